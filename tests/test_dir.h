// TestDir: a directory tree built for one test in a fresh temporary directory,
// removed again when the test ends. Paths are the core's byte texts (UTF-8 on
// Windows), relative ones written with '/' whatever the platform.
#pragma once

#include "core/files/byte_path.h"
#include "core/files/path_rules.h"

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
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

#ifdef _WIN32
// The longest path the plain Windows calls take; deeper ones need the \\?\ form.
inline constexpr std::size_t kPathLimit = MAX_PATH;

// An absolute path in the form that Windows does not limit in length.
inline std::wstring longForm(const std::string& path) {
    return L"\\\\?\\" + pathFromBytes(path).make_preferred().wstring();
}

// Removes path and everything below it, in the long form, so that trees
// deeper than MAX_PATH go too.
inline void removeTree(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring child = path + L"\\" + name;
            ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(child);
            } else {
                ::DeleteFileW(child.c_str());
            }
        } while (::FindNextFileW(find, &entry));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(path.c_str());
}
#else
inline constexpr std::size_t kPathLimit = PATH_MAX;

// Removes name in parentFd and everything below it, relative to descriptors
// all the way down, so that trees deeper than the path limit go too.
inline void removeTree(int parentFd, const char* name) {
    if (::unlinkat(parentFd, name, 0) == 0) {
        return;
    }
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    if (DIR* d = ::fdopendir(fd)) {
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(d)) {
            const std::string entry = e->d_name;
            if (entry != "." && entry != "..") {
                names.push_back(entry);
            }
        }
        for (const std::string& entry : names) {
            removeTree(fd, entry.c_str());
        }
        ::closedir(d);
    } else {
        ::close(fd);
    }
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}
#endif

// relative with each '/' written as the platform's separator: the form in
// which the programs show it ("temp/" is "temp\\" on Windows).
inline std::string native(const std::string& relative) {
    return withNativeSeparators(relative);
}

// The root of the file system that holds path: "/" on POSIX, the drive root
// ("C:\\") or the share on Windows.
inline std::string rootOf(const std::string& path) {
    return path.substr(0, rootLength(path));
}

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
#ifdef _WIN32
        removeTree(longForm(path()));
#else
        removeTree(AT_FDCWD, root_.c_str());
#endif
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    // The root, without a trailing separator.
    std::string path() const {
        return bytesFromPath(root_);
    }
    std::string path(const std::string& relative) const {
        return bytesFromPath(at(relative));
    }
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
    // The same with data, in the subdirectory dir (made if needed).
    std::string createHiddenFile(const std::string& dir, const std::string& name,
                                 const std::string& data) const {
#ifdef _WIN32
        createFile(dir + "/" + name, data);
        if (!::SetFileAttributesW(at(dir + "/" + name).c_str(), FILE_ATTRIBUTE_HIDDEN)) {
            throw std::runtime_error("cannot mark " + name);
        }
        return name;
#else
        createFile(dir + "/." + name, data);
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

    // A chain of directories below the root whose path is longer than
    // minLength bytes, made one step at a time; returns its path.
    std::string createDeepDir(std::size_t minLength) const {
        const std::string step(200, 'd');
        std::string deep = path();
#ifdef _WIN32
        while (deep.size() <= minLength) {
            deep += kSeparator + step;
            if (!::CreateDirectoryW(longForm(deep).c_str(), nullptr)) {
                throw std::runtime_error("cannot build a deep directory");
            }
        }
#else
        int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd >= 0 && deep.size() <= minLength) {
            ::mkdirat(fd, step.c_str(), 0700);
            const int next = ::openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            deep += "/" + step;
        }
        if (fd < 0) {
            throw std::runtime_error("cannot build a deep directory");
        }
        ::close(fd);
#endif
        return deep;
    }

private:
    std::filesystem::path at(const std::string& relative) const {
        return (root_ / pathFromBytes(relative)).make_preferred();
    }

    std::filesystem::path root_;
};

// A file of data at relative (one subdirectory at most, made if needed) below
// dir, created relative to a descriptor (on Windows by its long form), so dir
// may be deeper than the path limit.
inline void createFileIn(const std::string& dir, const std::string& relative,
                         const std::string& data) {
#ifdef _WIN32
    const std::size_t slash = relative.find('/');
    if (slash != std::string::npos) {
        ::CreateDirectoryW(longForm(dir + kSeparator + relative.substr(0, slash)).c_str(), nullptr);
    }
    const HANDLE file = ::CreateFileW(longForm(dir + kSeparator + relative).c_str(), GENERIC_WRITE,
                                      0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok =
        file != INVALID_HANDLE_VALUE &&
        ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
        written == data.size();
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
    if (!ok) {
        throw std::runtime_error("cannot create " + relative);
    }
#else
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t begin = 1; fd >= 0 && begin < dir.size();) {
        const std::size_t end = std::min(dir.find('/', begin), dir.size());
        const std::string step = dir.substr(begin, end - begin);
        const int next = ::openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        begin = end + 1;
    }
    std::string name = relative;
    if (const std::size_t slash = relative.find('/'); slash != std::string::npos && fd >= 0) {
        const std::string sub = relative.substr(0, slash);
        ::mkdirat(fd, sub.c_str(), 0700);
        const int next = ::openat(fd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        name = relative.substr(slash + 1);
    }
    const int file = fd < 0 ? -1 : ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
    if (file < 0 || ::write(file, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
        throw std::runtime_error("cannot create " + relative);
    }
    ::close(file);
#endif
}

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
