// File and directory services of the comparison core, the handles of the
// operating system: the current directory, directory handles, listing a
// directory by pattern, the existence probe, and files opened for input.
// Names are bytes, exactly as the file system gives them; the rules for them
// are in path_rules.h. The platform side is file_services_posix.cpp (or its
// counterpart for another platform).
#pragma once

#include "core/files/name_order.h"
#include "core/files/path_rules.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

// A platform handle held as an integer: a file descriptor on POSIX, a HANDLE's
// value on Windows; kNoHandle when there is none.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

// Closes handle, if there is one, and leaves kNoHandle in it; each platform's
// side defines it.
void closeNativeHandle(NativeHandle& handle);

// A path as the file system found it, or the system's error code why not.
struct FoundPath {
    FoundPath(std::string found = {}, int err = 0) : path(std::move(found)), error(err) {}
    std::string path;
    int error = 0;
};

// Why dir cannot be opened as a directory ("No such file or directory", "Not
// a directory", ...); nothing when it can.
std::optional<std::string> directoryProblem(const std::string& dir);

// The process's current directory, without a trailing separator except at the
// root; error is set when the system cannot say (the directory was removed).
FoundPath findCurrentDirectory();

// The same, "." when the system cannot say.
std::string currentDirectory();

// The absolute path of the directory that path names, as the file system
// resolves it: symbolic links followed before each "..", no length limit.
// A relative path is taken from the current directory.
FoundPath resolveDirectory(const std::string& path);

// What the existence probe finds under one exact name.
enum class Probe {
    Regular,    // a regular file (symbolic links followed)
    Missing,    // no such entry, or an entry that is not a regular file
    Unreadable, // the probe failed for another reason: permission, I/O
};

// Who a directory is, whatever path leads to it: the device and inode on
// POSIX, the volume and file index on Windows.
struct DirectoryId {
    std::uint64_t device = 0;
    std::uint64_t node = 0;

    friend bool operator==(const DirectoryId&, const DirectoryId&) = default;
};

// An open handle of a directory; files are probed and opened relative to it, so
// that they are the files of this directory whatever happens to the names above
// it, and so that depth beyond the platform's path limit does not matter.
class Directory {
public:
    explicit Directory(const std::string& path);
    // The subdirectory name of parent, opened relative to its handle; a
    // symbolic link (or, on Windows, any reparse point) is not followed.
    Directory(const Directory& parent, const std::string& name);
    ~Directory();
    Directory(Directory&& other) noexcept;
    Directory& operator=(Directory&& other) noexcept;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    bool isOpen() const { return handle_ != kNoHandle; }
    // Why the directory could not be opened, as an errno value (also on
    // Windows, whose codes are mapped), else 0.
    int error() const { return error_; }
    // The path the directory was opened by.
    const std::string& path() const { return path_; }
    NativeHandle handle() const { return handle_; }
    // Who the directory is; nothing when it is not open or the system cannot say.
    std::optional<DirectoryId> identity() const;

    // The existence probe of one exact name: no pattern, no hidden-name rule.
    // A name may be a relative path below the directory, its parts joined by
    // kSeparator (no "." or ".." part), as the tree's listing gives them.
    // A directory that is not open probes every name as Missing when it does
    // not exist, and as Unreadable when it could not be opened for another reason.
    Probe probe(const std::string& name) const;
    // The same, with the errno value of a probe that gives Unreadable in error
    // (0 for the other outcomes).
    Probe probe(const std::string& name, int& error) const;

private:
    std::string path_;
    NativeHandle handle_ = kNoHandle;
    int error_ = 0;
};

// The order in which a listing keeps names when there are more than it keeps.
enum class ListOrder {
    AsListed, // the first the system lists
    ByName,   // the first by name (core/files/name_order.h), whatever the system's order
};

struct Listing {
    // At most the limit: in the platform's order, or with ByName the first by
    // name, in no order (a heap while listing: sort them).
    std::vector<std::string> names;
    std::size_t leftOut = 0; // matching ordinary files beyond the limit
    ListOrder order = ListOrder::AsListed;
    // Matching files whose names the system takes for devices ("CON.dat" on
    // Windows): never opened, so never listed.
    std::vector<std::string> deviceNames;
    int error = 0; // nonzero when the directory could not be read to its end

    // Keeps name, or counts it as left out once limit names are kept.
    // By name, the kept names are a heap whose front is the last of them by
    // name: a name before it takes its place, so memory stays at the limit
    // however large the directory.
    void add(std::string_view name, std::size_t limit) {
        const bool byName = order == ListOrder::ByName;
        if (names.size() < limit) {
            names.emplace_back(name);
            if (byName) {
                std::push_heap(names.begin(), names.end(), nameLess);
            }
            return;
        }
        ++leftOut;
        if (byName && !names.empty() && nameLess(name, names.front())) {
            std::pop_heap(names.begin(), names.end(), nameLess);
            names.back() = name;
            std::push_heap(names.begin(), names.end(), nameLess);
        }
    }
};

// The ordinary files of dir that match pattern: regular files (symbolic links
// followed) whose names are not hidden (see listSubdirectories).
Listing listDirectory(const Directory& dir, std::string_view pattern, std::size_t limit,
                      ListOrder order = ListOrder::AsListed);

// The subdirectories of dir (symbolic links followed) whose names are not
// hidden, all of them, in the platform's order. Listings leave out on POSIX a
// name that starts with a dot, on Windows an entry marked hidden or system.
Listing listSubdirectories(const Directory& dir);

// What a directory's entry is, as a walk of a tree needs to know it.
enum class EntryKind : unsigned char {
    File,            // a regular file, symbolic links followed
    Directory,       // a subdirectory itself, no link
    LinkToDirectory, // a link that leads to a directory (junctions too): never followed
    Device,          // on Windows, a name the system takes for a device ("CON.dat")
    Other,           // a FIFO, socket, device node, or a link that leads nowhere
};

struct DirectoryEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
};

// Every entry of dir whose name is not hidden (see listSubdirectories), with
// its kind, in the platform's order, appended to entries; the errno value that
// kept dir from being read to its end, else 0.
int listEntries(const Directory& dir, std::vector<DirectoryEntry>& entries);

// A regular file open for reading; closed when it goes out of scope. Anything
// that is not a regular file (directory, FIFO, socket, device) is refused
// without blocking, so a stray FIFO can never hang a comparison.
// The read-error seam: tests make reads of files fail where no real disk
// would fail on cue. While a fault is set, every InputFile::readFullAt asks
// it first, with the file's size and the read's offset and length; an errno
// value it returns (not 0) fails that read with it.
using ReadFault = int (*)(std::uint64_t fileSize, std::uint64_t offset, std::size_t size);
void setReadFault(ReadFault fault);
// The error the fault gives that read, 0 when none is set or it gives none.
int injectedReadError(std::uint64_t fileSize, std::uint64_t offset, std::size_t size);

class InputFile;

// The largest file that openWholePair reads whole.
inline constexpr std::uint64_t kWholeFileMax = std::uint64_t{256} << 10;

// Opens name below first and below second and reads each file whole into
// memory of the calling thread, in one request to the system, without a
// descriptor in the process's table (io_uring's direct descriptors, on Linux):
// the threads of a run of many small files then open and close them without
// meeting at that table's lock, and a pair costs three system calls, not eight.
// Both files open and read (a read of them copies from memory, the read-error
// seam asked as ever), their bytes kept until the thread opens its next pair
// so. Nothing whenever this way cannot answer alone (no io_uring, switched
// off, a name missing or not a regular file, a file larger than kWholeFileMax,
// any error of an open or a read): the caller then opens them as InputFile
// does, which finds every reason as ever.
// Safe to read from any thread while the pair is compared.
struct WholePair;
std::optional<WholePair> openWholePair(const Directory& first, const Directory& second,
                                       const std::string& name);
// Whether openWholePair may try at all: on unless the environment holds
// TWINLOOK_IO_URING=0 (for a comparison of both ways) or a test turned it off.
bool wholePairsEnabled();
void setWholePairsEnabled(bool on);

class InputFile {
public:
    // name may be a relative path below dir, as for Directory::probe.
    InputFile(const Directory& dir, const std::string& name);
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return handle_ != kNoHandle || whole_ != nullptr; }
    // Why the file could not be opened, or else why a read of it failed last,
    // as an errno value (also on Windows, whose codes are mapped); 0 when
    // neither happened. A refused directory gives EISDIR, any other file that
    // is not regular ENXIO.
    int error() const { return error_ != 0 ? error_ : readError_.load(std::memory_order_relaxed); }
    // The size when the file was opened.
    std::uint64_t size() const { return size_; }

    // Whether the file was read whole (openWholePair): its bytes are in memory.
    bool isWhole() const { return whole_ != nullptr; }
    // For a file read whole, what readFullAt would read, without the copy:
    // data is pointed at the bytes from offset on; the number of them (at
    // most size), or -1 on a read error (the read-error seam's).
    std::ptrdiff_t viewAt(std::uint64_t offset, std::size_t size, const char*& data) const;

    // Reads from offset until size bytes are in buf or the file ends; returns
    // the number of bytes read (0 at the end), or -1 on a read error. Safe to
    // call from several threads at once.
    std::ptrdiff_t readFullAt(std::uint64_t offset, char* buf, std::size_t size) const;

private:
    friend std::optional<WholePair> openWholePair(const Directory&, const Directory&,
                                                  const std::string&);
    // A file read whole, of size bytes when it was opened, length of them read.
    InputFile(std::uint64_t size, const char* bytes, std::size_t length)
        : size_(size), whole_(bytes), wholeLength_(length) {}

    NativeHandle handle_ = kNoHandle;
    int error_ = 0;
    std::uint64_t size_ = 0;
    // A file read whole by openWholePair: its bytes, no handle.
    const char* whole_ = nullptr;
    std::size_t wholeLength_ = 0;
    // Set by a failed read, from whichever thread read.
    mutable std::atomic<int> readError_{0};
#ifdef _WIN32
    // Held by the read that has moved the file pointer (under Wine, where a
    // seek and a plain read are faster than a read at an offset).
    mutable std::atomic<bool> seeking_{false};
#endif
};

struct WholePair {
    InputFile first;
    InputFile second;
};

} // namespace twinlook
