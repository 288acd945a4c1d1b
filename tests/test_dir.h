// TestDir: a directory tree built for one test in a fresh temporary directory,
// removed again when the test ends.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace twinlook::testing {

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
    ~TestDir() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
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

private:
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
