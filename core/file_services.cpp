#include "core/file_services.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace twinlook {

namespace {

constexpr off_t kAdviseSequentialFrom = 1 << 20;

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Classic iterative glob with backtracking to the last '*': linear in practice,
// never recursive, so no pattern can blow the stack.
bool globMatch(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

std::string_view baseName(std::string_view path) {
    const auto slash = path.rfind(kSeparator);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string currentDirectory() {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) {
            buf.resize(std::char_traits<char>::length(buf.c_str()));
            return buf;
        }
        if (errno != ERANGE) {
            return ".";
        }
        buf.resize(buf.size() * 2);
    }
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*") {
        return true;
    }
    return globMatch(name, pattern);
}

bool isOrdinaryFile(const std::string& path) {
    if (path.empty() || isHiddenName(baseName(path))) {
        return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> listDirectory(const std::string& dir, std::string_view pattern,
                                       std::size_t limit) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d) {
        return names;
    }
    const int dfd = ::dirfd(d.get());
    while (names.size() < limit) {
        errno = 0;
        const dirent* entry = ::readdir(d.get());
        if (entry == nullptr) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (isHiddenName(name) || !matchesPattern(name, pattern)) {
            continue;
        }
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(dfd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) {
            names.emplace_back(name);
        }
    }
    return names;
}

InputFile::InputFile(const std::string& path) {
    // O_NONBLOCK makes opening a FIFO without a writer return at once; it is
    // cleared again for the regular file that passes the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // Of the status flags F_SETFL changes, O_NONBLOCK is the only one set, so
    // clearing them all needs no F_GETFL first: one syscall fewer a file.
    ::fcntl(fd, F_SETFL, 0);
    // Read-ahead advice pays only for files longer than a few reads; for the
    // many small files of a run it would be one more syscall each.
    if (st.st_size > kAdviseSequentialFrom) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
}

InputFile::~InputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::ptrdiff_t InputFile::readFull(char* buf, std::size_t size) {
    if (fd_ < 0) {
        return -1;
    }
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd_, buf + got, size - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(got);
}

std::ptrdiff_t InputFile::readFullAt(std::uint64_t offset, char* buf, std::size_t size) const {
    if (fd_ < 0) {
        return -1;
    }
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, buf + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(got);
}

} // namespace twinlook
