// What the fuzz targets share: a folder of their own for the files they
// write, and a check that stops the fuzzer with a message (libFuzzer keeps
// the input that made it fail).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace twinlook::fuzz {

// A folder made once a process, under TMPDIR (tools/fuzz.sh points it at a
// memory file system where there is one), removed with its files at exit.
inline const std::string& scratch() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/twinlook-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::string removed = pattern;
        std::atexit([] {
            const std::string command = "rm -rf '" + removed + "'";
            (void)std::system(command.c_str());
        });
        return pattern + "/";
    }();
    return dir;
}

// name's path in the folder, holding data.
inline std::string writeFile(const std::string& name, std::string_view data) {
    const std::string path = scratch() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out.flush()) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace twinlook::fuzz

// Stops the fuzzer when cond is false, with the message that follows (made
// only then: the checks run millions of times).
#define FUZZ_CHECK(cond, ...)                                                                      \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ::twinlook::fuzz::fail(__VA_ARGS__);                                                   \
        }                                                                                          \
    } while (false)
