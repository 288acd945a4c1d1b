// File and directory services of the comparison core: the current directory,
// listing a directory by pattern, the existence probe, and files opened for
// sequential input. Names are bytes, exactly as the file system gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

// The platform's directory separator; directory texts always end in it.
inline constexpr char kSeparator = '/';

// The process's current directory, without a trailing separator except at the root.
std::string currentDirectory();

// Glob match of a bare pattern ('*' and '?') ignoring ASCII case; "*.*" matches
// every name, with or without a dot.
bool matchesPattern(std::string_view name, std::string_view pattern);

// True for an ordinary file: a regular file (symbolic links followed) whose
// name does not start with a dot.
bool isOrdinaryFile(const std::string& path);

// The names of the ordinary files in dir that match pattern, in the order the
// platform lists them, at most limit names. An unreadable or missing directory
// lists nothing.
std::vector<std::string> listDirectory(const std::string& dir, std::string_view pattern,
                                       std::size_t limit);

// A regular file open for sequential reading; closed when it goes out of scope.
// Anything that is not a regular file (directory, FIFO, socket, device) is
// refused without blocking, so a stray FIFO can never hang a comparison.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Reads until size bytes are in buf or the file ends; returns the number of
    // bytes read (0 at the end), or -1 on a read error.
    std::ptrdiff_t readFull(char* buf, std::size_t size);

    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }

    // Reads from offset until size bytes are in buf or the file ends, without
    // moving the file position; returns as readFull does. Safe to call from
    // several threads at once.
    std::ptrdiff_t readFullAt(std::uint64_t offset, char* buf, std::size_t size) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace twinlook
