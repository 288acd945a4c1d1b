// TestDir: a directory tree built for one test in a fresh temporary directory,
// removed again when the test ends. Paths are the core's byte texts (UTF-8 on
// Windows), relative ones written with '/' whatever the platform.
#pragma once

#include "core/byte_path.h"
#include "core/file_services.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

// Windows has no FIFOs, and a symbolic link there needs a privilege that a
// user normally lacks: a test that needs either skips on Windows, saying why.
#ifdef _WIN32
#define TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS()                                                    \
    GTEST_SKIP() << "needs a FIFO or a symbolic link, which Windows cannot give a test"
#else
#define TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS() static_cast<void>(0)
#endif

namespace twinlook::testing {

class TestDir {
public:
    TestDir() {
        namespace fs = std::filesystem;
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path() / ("twinlook-test-" + std::to_string(random()));
            // create_directory is false, not an error, when the name is taken.
            if (fs::create_directory(candidate)) {
                root_ = fs::canonical(candidate);
                return;
            }
        }
        throw std::runtime_error("no fresh temporary directory");
    }
    ~TestDir() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    // The root, without a trailing separator.
    std::string path() const { return bytesFromPath(root_); }
    std::string path(const std::string& relative) const { return bytesFromPath(at(relative)); }
    // The root (or a subdirectory) as a directory text, with a trailing separator.
    std::string dir(const std::string& relative = {}) const {
        return (relative.empty() ? path() : path(relative)) + kSeparator;
    }

    void createFile(const std::string& relative, const std::string& data) const {
        const auto p = at(relative);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
    }
    void createDir(const std::string& relative) const {
        std::filesystem::create_directories(at(relative));
    }
    // A file that directory listings leave out: on POSIX its name starts with
    // a dot, on Windows it has the hidden attribute (or the system attribute,
    // when asked). Returns the name it was given.
    std::string createHiddenFile(const std::string& name, bool system = false) const {
#ifdef _WIN32
        createFile(name, "");
        const DWORD attribute = system ? FILE_ATTRIBUTE_SYSTEM : FILE_ATTRIBUTE_HIDDEN;
        if (!::SetFileAttributesW(at(name).c_str(), attribute)) {
            throw std::runtime_error("cannot mark " + name);
        }
        return name;
#else
        static_cast<void>(system);
        createFile("." + name, "");
        return "." + name;
#endif
    }
    // A test that calls this skips on Windows first.
    void createFifo(const std::string& relative) const {
#ifdef _WIN32
        throw std::logic_error("no FIFO on Windows: " + relative);
#else
        if (::mkfifo(path(relative).c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
#endif
    }
    void createSymlink(const std::string& target, const std::string& relative) const {
        std::filesystem::create_symlink(pathFromBytes(target), at(relative));
    }

private:
    std::filesystem::path at(const std::string& relative) const {
        return (root_ / pathFromBytes(relative)).make_preferred();
    }

    std::filesystem::path root_;
};

// count lines "line<i>" joined by lineEnd, with a final line end when asked.
inline std::string numberedLines(int count, const std::string& lineEnd = "\r\n",
                                 bool finalEnd = true) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "line" + std::to_string(i);
        if (i < count || finalEnd) {
            text += lineEnd;
        }
    }
    return text;
}

// Names listed in the platform's order, sorted for comparing.
inline std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace twinlook::testing
