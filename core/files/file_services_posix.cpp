// The POSIX side of the file services: descriptors, openat and fstatat.
#include "core/files/file_services.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace twinlook {

namespace {

constexpr off_t kAdviseSequentialFrom = 1 << 20;

// A handle that only names the directory: it needs no read permission, which
// the probe and the opens relative to it do not need either; the listing
// opens the directory for reading on its own.
#ifdef O_PATH
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

int fdOf(NativeHandle handle) {
    return static_cast<int>(handle);
}

// Reads from offset until size bytes are in buf or the file ends, EINTR
// retried; the bytes read, or -1. A read that comes up short once the `left`
// bytes the file had when it was opened are in is taken as its end: a small
// file is read in one call, not two.
std::ptrdiff_t preadFull(int fd, std::uint64_t offset, char* buf, std::size_t size,
                         std::size_t left) {
    std::size_t got = 0;
    while (got < size && !(got > 0 && got >= left)) {
        const ssize_t n = ::pread(fd, buf + got, size - got, static_cast<off_t>(offset + got));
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

// A path too long for one open() is walked one component at a time, each
// opened relative to the one before.
int openLongDirectory(const std::string& path) {
    int fd = ::open(path.front() == '/' ? "/" : ".", kDirectoryFlags);
    std::size_t begin = 0;
    while (fd >= 0 && begin < path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > begin) {
            const std::string component = path.substr(begin, end - begin);
            const int next = ::openat(fd, component.c_str(), kDirectoryFlags);
            const int saved = errno;
            ::close(fd);
            errno = saved;
            fd = next;
        }
        begin = end + 1;
    }
    return fd;
}

int openDirectory(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path.c_str(), kDirectoryFlags);
    if (fd < 0 && errno == ENAMETOOLONG) {
        return openLongDirectory(path);
    }
    return fd;
}

bool isAbsence(int error) {
    // ENAMETOOLONG: no entry can have a name that long.
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

struct Opened {
    NativeHandle handle = kNoHandle;
    int error = 0;
    std::uint64_t size = 0;
};

// The status flags a file is opened with. O_NONBLOCK makes opening a FIFO
// without a writer return at once; it is cleared again for the regular file
// that passes the check where the system would heed it there.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Opens a regular file for reading relative to dirFd (or AT_FDCWD).
Opened openRegular(int dirFd, const char* name) {
    Opened result;
    const int fd = ::openat(dirFd, name, kOpenFlags);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = errno;
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        return result;
    }
#ifndef __linux__
    // Of what F_SETFL can change, O_NONBLOCK is the only flag the file was
    // opened with: the flags it was opened with, less that one, clear it alone
    // without asking for them first. Linux reads a regular file the same with
    // or without it, so there it stays set: a syscall fewer for every file.
    ::fcntl(fd, F_SETFL, kOpenFlags & ~O_NONBLOCK);
#endif
    // Read-ahead advice pays only for files longer than a few reads; for the
    // many small files of a run it would be one more syscall each.
    if (st.st_size > kAdviseSequentialFrom) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    result.handle = fd;
    result.size = static_cast<std::uint64_t>(st.st_size);
    return result;
}

// The text of the symbolic link name in dirFd, whatever its length.
bool readLink(int dirFd, const std::string& name, std::string& text) {
    text.assign(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(dirFd, name.c_str(), text.data(), text.size());
        if (n < 0) {
            return false;
        }
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return true;
        }
        text.resize(text.size() * 2);
    }
}

// Whether entry is of the file type `type` (DT_REG, DT_DIR), symbolic links
// followed; `mode` is the same type as stat gives it (S_IFREG, S_IFDIR).
bool isEntryOfType(int dirFd, const dirent& entry, unsigned char type, mode_t mode) {
    if (entry.d_type == type) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat st {};
    return ::fstatat(dirFd, entry.d_name, &st, 0) == 0 && (st.st_mode & S_IFMT) == mode;
}

// Calls take(fd, entry) for each entry of dir whose name is not hidden, fd being
// the descriptor the entries are read by; the errno value that kept dir from
// being read to its end, else 0.
template <typename Take> int forEachVisibleEntry(const Directory& dir, Take take) {
    if (!dir.isOpen()) {
        return dir.error();
    }
    // A descriptor of its own: the handle may name the directory without the
    // right to read it, and the stream owns and moves what it is given.
    const int fd = ::openat(fdOf(dir.handle()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(fd), ::closedir);
    if (!d) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(d.get());
        if (entry == nullptr) {
            return errno;
        }
        if (!isHiddenName(entry->d_name)) {
            take(fd, *entry);
        }
    }
}

} // namespace

void closeNativeHandle(NativeHandle& handle) {
    if (handle != kNoHandle) {
        ::close(fdOf(handle));
        handle = kNoHandle;
    }
}

FoundPath findCurrentDirectory() {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) {
            buf.resize(std::char_traits<char>::length(buf.c_str()));
            return buf;
        }
        if (errno != ERANGE) {
            return {{}, errno};
        }
        buf.resize(buf.size() * 2);
    }
}

std::string currentDirectory() {
    FoundPath cwd = findCurrentDirectory();
    return cwd.error == 0 ? std::move(cwd.path) : std::string(".");
}

FoundPath resolveDirectory(const std::string& path) {
    if (path.empty()) {
        return {{}, ENOENT};
    }
    std::string start = "/";
    if (path.front() != '/') {
        FoundPath cwd = findCurrentDirectory();
        if (cwd.error != 0) {
            return cwd;
        }
        start = std::move(cwd.path);
    }
    // The components still to walk, the next one last; each step is taken
    // relative to the directory reached so far, so no path is ever too long.
    std::vector<std::string> pending;
    const auto push = [&pending](std::string_view text) {
        std::size_t end = text.size();
        while (end > 0) {
            const std::size_t slash = text.rfind('/', end - 1);
            const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
            if (end > begin) {
                pending.emplace_back(text.substr(begin, end - begin));
            }
            if (slash == std::string_view::npos) {
                break;
            }
            end = slash;
        }
    };
    push(path);
    push(start);
    std::vector<std::string> reached;
    int fd = ::open("/", kDirectoryFlags);
    int error = fd < 0 ? errno : 0;
    const auto step = [&fd, &error](int next) {
        error = next < 0 ? errno : 0;
        ::close(fd);
        fd = next;
    };
    int links = 0;
    while (fd >= 0 && !pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (!reached.empty()) {
                reached.pop_back();
                step(::openat(fd, "..", kDirectoryFlags));
            }
            continue;
        }
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            error = errno;
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            // As the system does: at most 40 links on one path.
            if (++links > 40) {
                error = ELOOP;
                break;
            }
            std::string target;
            if (!readLink(fd, name, target)) {
                error = errno;
                break;
            }
            push(target);
            if (!target.empty() && target.front() == '/') {
                reached.clear();
                step(::open("/", kDirectoryFlags));
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            error = ENOTDIR;
            break;
        }
        step(::openat(fd, name.c_str(), kDirectoryFlags));
        reached.push_back(name);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (error != 0) {
        return {{}, error};
    }
    std::string found;
    for (const std::string& name : reached) {
        found += '/';
        found += name;
    }
    return found.empty() ? std::string("/") : found;
}

bool sameNames(std::string_view a, std::string_view b) {
    return a == b;
}

Directory::Directory(const std::string& path) : path_(path) {
    const int fd = openDirectory(path);
    if (fd < 0) {
        error_ = errno;
    } else {
        handle_ = fd;
    }
}

Directory::Directory(const Directory& parent, const std::string& name)
    : path_(withSeparator(parent.path()) + name) {
    if (!parent.isOpen()) {
        error_ = parent.error();
        return;
    }
    const int fd = ::openat(fdOf(parent.handle()), name.c_str(), kDirectoryFlags | O_NOFOLLOW);
    if (fd < 0) {
        error_ = errno;
    } else {
        handle_ = fd;
    }
}

std::optional<DirectoryId> Directory::identity() const {
    struct stat st {};
    if (!isOpen() || ::fstat(fdOf(handle_), &st) != 0) {
        return std::nullopt;
    }
    return DirectoryId{static_cast<std::uint64_t>(st.st_dev),
                       static_cast<std::uint64_t>(st.st_ino)};
}

Probe Directory::probe(const std::string& name, int& error) const {
    error = 0;
    const auto failed = [&error](int why) {
        if (isAbsence(why)) {
            return Probe::Missing;
        }
        error = why;
        return Probe::Unreadable;
    };
    if (!isOpen()) {
        return failed(error_);
    }
    struct stat st {};
    if (::fstatat(fdOf(handle_), name.c_str(), &st, 0) != 0) {
        return failed(errno);
    }
    return S_ISREG(st.st_mode) ? Probe::Regular : Probe::Missing;
}

Listing listDirectory(const Directory& dir, std::string_view pattern, std::size_t limit,
                      ListOrder order) {
    Listing listing;
    listing.order = order;
    listing.error = forEachVisibleEntry(dir, [&](int fd, const dirent& entry) {
        const std::string_view name = entry.d_name;
        if (matchesPattern(name, pattern) && isEntryOfType(fd, entry, DT_REG, S_IFREG)) {
            listing.add(name, limit);
        }
    });
    return listing;
}

namespace {

// The kind of what a symbolic link leads to.
EntryKind kindThroughLink(int dirFd, const char* name) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, 0) != 0) {
        return EntryKind::Other; // it leads nowhere
    }
    return S_ISREG(st.st_mode)   ? EntryKind::File
           : S_ISDIR(st.st_mode) ? EntryKind::LinkToDirectory
                                 : EntryKind::Other;
}

// The kind of entry, from its d_type where the file system gives one: a
// stat only for links and for file systems that leave the type unknown.
EntryKind kindOf(int dirFd, const dirent& entry) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return EntryKind::Other;
        }
        type = S_ISREG(st.st_mode)   ? DT_REG
               : S_ISDIR(st.st_mode) ? DT_DIR
               : S_ISLNK(st.st_mode) ? DT_LNK
                                     : DT_UNKNOWN;
    }
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Directory;
    case DT_LNK:
        return kindThroughLink(dirFd, entry.d_name);
    default:
        return EntryKind::Other;
    }
}

} // namespace

int listEntries(const Directory& dir, std::vector<DirectoryEntry>& entries) {
    return forEachVisibleEntry(dir, [&entries](int fd, const dirent& entry) {
        entries.push_back({entry.d_name, kindOf(fd, entry)});
    });
}

Listing listSubdirectories(const Directory& dir) {
    Listing listing;
    listing.error = forEachVisibleEntry(dir, [&listing](int fd, const dirent& entry) {
        if (isEntryOfType(fd, entry, DT_DIR, S_IFDIR)) {
            listing.names.emplace_back(entry.d_name);
        }
    });
    return listing;
}

InputFile::InputFile(const Directory& dir, const std::string& name) {
    if (!dir.isOpen()) {
        error_ = dir.error();
        return;
    }
    const Opened opened = openRegular(fdOf(dir.handle()), name.c_str());
    handle_ = opened.handle;
    error_ = opened.error;
    size_ = opened.size;
}

InputFile::InputFile(const std::string& path) {
    const Opened opened = openRegular(AT_FDCWD, path.c_str());
    handle_ = opened.handle;
    error_ = opened.error;
    size_ = opened.size;
}

std::ptrdiff_t InputFile::readFullAt(std::uint64_t offset, char* buf, std::size_t size) const {
    if (!isOpen()) {
        return -1;
    }
    if (const int injected = injectedReadError(size_, offset, size)) {
        readError_.store(injected, std::memory_order_relaxed);
        return -1;
    }
    if (whole_ != nullptr) {
        if (offset >= wholeLength_) {
            return 0;
        }
        const std::size_t n = std::min<std::size_t>(size, wholeLength_ - offset);
        std::memcpy(buf, whole_ + offset, n);
        return static_cast<std::ptrdiff_t>(n);
    }
    const std::uint64_t left = offset < size_ ? size_ - offset : 0;
    const std::ptrdiff_t got =
        preadFull(fdOf(handle_), offset, buf, size,
                  static_cast<std::size_t>(std::min<std::uint64_t>(left, SIZE_MAX)));
    if (got < 0) {
        readError_.store(errno, std::memory_order_relaxed);
    }
    return got;
}

} // namespace twinlook
