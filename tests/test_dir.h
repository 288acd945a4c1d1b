// TestDir: a directory tree built for one test in a fresh temporary directory,
// removed again when the test ends.
#pragma once

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace twinlook::testing {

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

class TestDir {
public:
    TestDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "twinlook-test-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        root_ = tmpl;
    }
    ~TestDir() { removeTree(AT_FDCWD, root_.c_str()); }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    // The root, without a trailing separator.
    std::string path() const { return root_.string(); }
    std::string path(const std::string& relative) const { return (root_ / relative).string(); }
    // The root (or a subdirectory) as a directory text, with a trailing separator.
    std::string dir(const std::string& relative = {}) const {
        return relative.empty() ? path() + "/" : path(relative) + "/";
    }

    void createFile(const std::string& relative, const std::string& data) const {
        const auto p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
    }
    void createDir(const std::string& relative) const {
        std::filesystem::create_directories(root_ / relative);
    }
    void createFifo(const std::string& relative) const {
        if (::mkfifo(path(relative).c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
    }
    void createSymlink(const std::string& target, const std::string& relative) const {
        std::filesystem::create_symlink(target, root_ / relative);
    }

    // A chain of directories below the root whose path is longer than
    // minLength bytes, made one step at a time; returns its path.
    std::string createDeepDir(std::size_t minLength) const {
        const std::string step(200, 'd');
        std::string deep = path();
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
        return deep;
    }

private:
    std::filesystem::path root_;
};

// A file of data at relative (one subdirectory at most, made if needed) below
// dir, created relative to a descriptor, so dir may be deeper than the path limit.
inline void createFileIn(const std::string& dir, const std::string& relative,
                         const std::string& data) {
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
