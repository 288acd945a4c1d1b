/*
 * Text rules for file names and paths, and the platform-neutral parts of the file handles. Path
 * splitting rests on the root's length: the name is cut off first, and the directory is what
 * precedes it, so neither cuts into the root. Directory and InputFile hand their native handle on
 * when moved, so that one object closes it. Reads that copy and views into memory both ask the
 * same process-wide fault hook before they deliver bytes.
 */
#include "core/files/file_services.h"

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

namespace twinlook {

namespace {

// Folds A to Z only, whatever the locale; bytes of a multibyte character compare exactly.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Classic iterative glob with backtracking to the last '*': linear in practice,
// never recursive, so no pattern can blow the stack.
bool globMatch(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0;
    // starP is the last '*' met, starN the first byte of name after those it has swallowed so far.
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal match, so that a '*' in the pattern is a wildcard even where
        // name itself holds a '*'.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // The last '*' swallows one byte more and the rest of the pattern starts over. "aab"
            // against "*ab" fails at the second 'a', so n goes back to 1 and "ab" then matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up; only stars, which may stand for nothing, can still be left over.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    // Matches every name, also one without a dot, which the glob alone would refuse.
    if (pattern == "*.*") {
        return true;
    }
    return globMatch(name, pattern);
}

bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

std::string_view baseName(std::string_view path) {
    // The root ends before the name also where no separator does ("Z:a.dat").
    const std::size_t root = rootLength(path);
    // Stops at the root or after the last separator; a path that ends in a separator has an empty
    // name.
    std::size_t end = path.size();
    while (end > root && !isSeparator(path[end - 1])) {
        --end;
    }
    return path.substr(end);
}

std::string_view directoryPart(std::string_view path) {
    const std::size_t end = path.size() - baseName(path).size();
    // A root keeps its separator: "/a" gives "/", not an empty text. A bare name gives an empty
    // text, and "a/b" falls through to lose its separator and give "a".
    if (end == 0 || end <= rootLength(path)) {
        return path.substr(0, end);
    }
    return path.substr(0, end - 1);
}

std::size_t rootLength(std::string_view path) {
#ifdef _WIN32
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') {
        // "Z:\a" has a root of 3, "Z:a" one of 2.
        return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
    }
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        // \\server\share\: the share's separator ends the root.
        std::size_t separators = 0;
        for (std::size_t i = 2; i < path.size(); ++i) {
            if (isSeparator(path[i]) && ++separators == 2) {
                return i + 1;
            }
        }
        // Without a separator after the share, the whole path is root.
        return path.size();
    }
#endif
    return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

std::string withNativeSeparators(std::string path) {
    for (char& c : path) {
        if (isSeparator(c)) {
            c = kSeparator;
        }
    }
    return path;
}

std::string withSeparator(std::string dir) {
    // An empty dir becomes a lone separator, so a caller that means the current directory must not
    // pass it empty.
    if (dir.empty() || !isSeparator(dir.back())) {
        dir += kSeparator;
    }
    return dir;
}

#ifndef _WIN32 // Windows has its own words (file_services_win32.cpp)
std::string reasonText(int error) {
    // glibc's words, which Windows' C library does not all have.
    switch (error) {
    case 0:
        return "Unknown error";
    // InputFile reports ENXIO for what is neither a regular file nor a directory, hence words that
    // differ from the system's.
    case ENXIO:
        return "Not a regular file";
    case EPERM:
        return "Operation not permitted";
    case ENOENT:
        return "No such file or directory";
    case EIO:
        return "Input/output error";
    case EBADF:
        return "Bad file descriptor";
    case ENOMEM:
        return "Cannot allocate memory";
    case EACCES:
        return "Permission denied";
    case EBUSY:
        return "Device or resource busy";
    case ENOTDIR:
        return "Not a directory";
    case EISDIR:
        return "Is a directory";
    case ENFILE:
        return "Too many open files in system";
    case EMFILE:
        return "Too many open files";
    case ENOSPC:
        return "No space left on device";
    case EPIPE:
        return "Broken pipe";
    case ENAMETOOLONG:
        return "File name too long";
    case ELOOP:
        return "Too many levels of symbolic links";
    case EILSEQ:
        return "Invalid or incomplete multibyte or wide character";
    default:
        return std::generic_category().message(error); // strerror, but safe on any thread
    }
}
#endif

std::optional<std::string> directoryProblem(const std::string& dir) {
    // Opened only for the answer; the handle is closed on return.
    const Directory opened(dir);
    if (opened.isOpen()) {
        return std::nullopt;
    }
    return reasonText(opened.error());
}

Probe Directory::probe(const std::string& name) const {
    int error = 0;
    return probe(name, error);
}

Directory::~Directory() {
    closeNativeHandle(handle_);
}

Directory::Directory(Directory&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_), error_(other.error_) {
    // Without this both destructors would close the same handle.
    other.handle_ = kNoHandle;
}

Directory& Directory::operator=(Directory&& other) noexcept {
    // Moving an object to itself would otherwise close the handle it is to keep.
    if (this != &other) {
        closeNativeHandle(handle_);
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        error_ = other.error_;
        other.handle_ = kNoHandle;
    }
    return *this;
}

InputFile::~InputFile() {
    closeNativeHandle(handle_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(other.handle_), error_(other.error_), size_(other.size_), whole_(other.whole_),
      wholeLength_(other.wholeLength_), readError_(other.readError_.load()) {
    // Both marks of an open file are cleared, so the source no longer counts as open.
    other.handle_ = kNoHandle;
    other.whole_ = nullptr;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        closeNativeHandle(handle_);
        handle_ = other.handle_;
        error_ = other.error_;
        size_ = other.size_;
        whole_ = other.whole_;
        wholeLength_ = other.wholeLength_;
        // An atomic cannot be moved, so its value is carried over. The move as a whole is not
        // atomic: no other thread may use either object meanwhile.
        readError_ = other.readError_.load();
        other.handle_ = kNoHandle;
        other.whole_ = nullptr;
    }
    return *this;
}

std::ptrdiff_t InputFile::viewAt(std::uint64_t offset, std::size_t size, const char*& data) const {
    // Not a recorded read error: error() stays as it was, and data is left untouched.
    if (whole_ == nullptr) {
        return -1;
    }
    // Asked with the offset and size as requested, before they are clamped, just as readFullAt
    // does.
    if (const int injected = injectedReadError(size_, offset, size)) {
        readError_.store(injected, std::memory_order_relaxed);
        return -1;
    }
    // An offset past the end is clamped to it, so the subtraction below cannot wrap. With 100
    // bytes held, 64 asked for at 90 give 10, and at 150 give 0.
    const std::size_t from =
        static_cast<std::size_t>(std::min<std::uint64_t>(offset, wholeLength_));
    data = whole_ + from;
    return static_cast<std::ptrdiff_t>(std::min(size, wholeLength_ - from));
}

namespace {

std::atomic<ReadFault> readFault{nullptr};

} // namespace

void setReadFault(ReadFault fault) {
    // Release pairs with the acquire in injectedReadError: a thread that sees the fault also sees
    // what was written before it was set.
    readFault.store(fault, std::memory_order_release);
}

int injectedReadError(std::uint64_t fileSize, std::uint64_t offset, std::size_t size) {
    // Loaded once, so the pointer tested is the one called even if another thread clears it in
    // between.
    const ReadFault fault = readFault.load(std::memory_order_acquire);
    return fault == nullptr ? 0 : fault(fileSize, offset, size);
}

} // namespace twinlook
