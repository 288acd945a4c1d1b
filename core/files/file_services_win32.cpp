// The Windows side of the file services. Texts stay UTF-8 inside the core and
// become UTF-16 at each call; every path is made absolute and given the form
// that starts with \\?\ so that paths longer than MAX_PATH work and no name is
// reinterpreted (no trailing dots or spaces dropped). Error codes are
// handed on as errno values, as on POSIX, so that callers need no second set.
#include "core/files/file_services.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>

namespace twinlook {

namespace {

HANDLE handleOf(NativeHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

NativeHandle nativeOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<NativeHandle>(handle);
}

// Windows codes that no errno value of the core's stands for travel as this
// base plus the code, beyond every errno value, so that reasonText can give
// Windows' own words for them ("being used by another process").
constexpr int kWindowsCodeBase = 0x10000;

// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw-w64's headers lack.
constexpr DWORD kErrorDirectoryNotSupported = 336;

// The errno value for the codes whose meaning the core and its callers act on
// (absence, a name too long, no memory, a loop of links, access denied); any
// other code is kept as it is.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME: // a loop of symbolic links
        return ELOOP;
    case ERROR_SUCCESS:
        return EIO; // a failure that set no code
    default:
        return error < 0x7fffffffu - kWindowsCodeBase ? kWindowsCodeBase + static_cast<int>(error)
                                                      : EIO;
    }
}

// The Windows code whose words stand for error: the code it carries, or the
// one Windows gives in the errno value's case.
DWORD windowsCodeOf(int error) {
    if (error >= kWindowsCodeBase) {
        return static_cast<DWORD>(error - kWindowsCodeBase);
    }
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_DIRECTORY;
    case EISDIR:
        return kErrorDirectoryNotSupported;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EIO:
        return ERROR_IO_DEVICE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
        return ERROR_BUSY;
    case ENFILE:
    case EMFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EPIPE:
        return ERROR_NO_DATA;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EILSEQ:
        return ERROR_NO_UNICODE_TRANSLATION;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    default:
        return ERROR_SUCCESS;
    }
}

// Windows' message for code in the user's language, without the period and
// line break it ends in; empty when Windows has none.
std::string systemMessage(DWORD code) {
    wchar_t text[1024];
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               code, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' ||
                     text[n - 1] == L'.')) {
        --n;
    }
    return utf8FromUtf16(std::wstring_view(text, n));
}

int lastErrno() {
    return errnoOf(::GetLastError());
}

bool isAbsence(int error) {
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == EILSEQ;
}

// UTF-8 to UTF-16; nothing for bytes that are not UTF-8, which no Windows name
// can be.
std::optional<std::wstring> wide(std::string_view utf8) {
    if (utf8.empty()) {
        return std::wstring();
    }
    const int in = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, nullptr, 0);
    if (n <= 0) {
        return std::nullopt;
    }
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, text.data(), n);
    return text;
}

// UTF-16 to UTF-8; nothing for a name with an unpaired surrogate, which has no
// UTF-8 form.
std::optional<std::string> narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return std::string();
    }
    const int in = static_cast<int>(utf16.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), in, nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), in, text.data(), n, nullptr,
                          nullptr);
    return text;
}

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// CON, PRN, AUX, NUL, COM0..COM9, LPT0..LPT9 (also with the superscript digits
// ¹ ² ³), CONIN$ and CONOUT$, with any extension: names that Windows takes for
// devices. They are never probed or opened as files.
bool isDeviceName(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == ':')) {
        stem.pop_back();
    }
    for (char& c : stem) {
        c = upperAscii(c);
    }
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$") {
        return true;
    }
    if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) {
        return false;
    }
    const std::string_view digit = std::string_view(stem).substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xc2\xb9" ||
           digit == "\xc2\xb2" || digit == "\xc2\xb3";
}

// The absolute \\?\ form of a path: \\?\C:\dir, \\?\UNC\server\share\dir.
std::optional<std::wstring> extendedPath(const std::string& path) {
    const std::optional<std::wstring> given = wide(path);
    if (!given || given->empty()) {
        return std::nullopt;
    }
    if (given->rfind(L"\\\\?\\", 0) == 0) {
        return given;
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(given->c_str(), static_cast<DWORD>(full.size()),
                                           full.data(), nullptr);
        if (n == 0) {
            return std::nullopt;
        }
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    if (full.rfind(L"\\\\.\\", 0) == 0) {
        return full; // the device namespace has no \\?\ form
    }
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

std::wstring withBackslash(std::wstring dir) {
    if (dir.empty() || dir.back() != L'\\') {
        dir += L'\\';
    }
    return dir;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Opened {
    NativeHandle handle = kNoHandle;
    int error = 0;
    std::uint64_t size = 0;
};

// Opens a disk file for reading, with sharing that never gets in the way of
// another program; directories, pipes, consoles and devices are refused.
Opened openRegular(const std::wstring& path) {
    Opened result;
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Opening a directory as a file is refused as access denied.
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        result.error = error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                               (attributes & FILE_ATTRIBUTE_DIRECTORY)
                           ? EISDIR
                           : errnoOf(error);
        return result;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        result.error = ENXIO;
    } else if (!::GetFileInformationByHandle(h, &info)) {
        result.error = lastErrno();
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        result.error = EISDIR;
    }
    if (result.error != 0) {
        ::CloseHandle(h);
        return result;
    }
    result.handle = nativeOf(h);
    result.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return result;
}

// A failed probe: absent, or unreadable with its reason in error.
Probe failedProbe(int why, int& error) {
    if (isAbsence(why)) {
        return Probe::Missing;
    }
    error = why;
    return Probe::Unreadable;
}

// The attributes of what a symbolic link or junction leads to, for the probe
// and the listings, which follow links as on POSIX; FILE_ATTRIBUTE_DEVICE is
// added for what is no disk file. Nothing when it cannot be reached, with the
// errno value why in error.
std::optional<DWORD> linkTarget(const std::wstring& path, int& error) {
    const HANDLE h = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = lastErrno();
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(h, &info) != 0;
    error = known ? 0 : lastErrno();
    const bool disk = ::GetFileType(h) == FILE_TYPE_DISK;
    ::CloseHandle(h);
    if (!known) {
        return std::nullopt;
    }
    return disk ? info.dwFileAttributes : info.dwFileAttributes | FILE_ATTRIBUTE_DEVICE;
}

// The probe through a link; error as Directory::probe gives it.
Probe probeThroughLink(const std::wstring& path, int& error) {
    int why = 0;
    const std::optional<DWORD> target = linkTarget(path, why);
    if (!target) {
        return failedProbe(why, error);
    }
    return (*target & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) ? Probe::Missing
                                                                          : Probe::Regular;
}

Probe probeAttributes(const std::wstring& path, DWORD attributes, int& error) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        return Probe::Missing;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return probeThroughLink(path, error);
    }
    return Probe::Regular;
}

// A bare name of the directory: no separator in it, no device name.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.find_first_of("\\/") == std::string_view::npos &&
           !isDeviceName(name);
}

// A name below a directory: plain names joined by separators, none of them
// "." or "..", as the tree's listing gives them.
bool isPlainRelative(std::string_view path) {
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = path.find_first_of("\\/", begin);
        const std::string_view part = path.substr(
            begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        if (!isPlainName(part) || part == "." || part == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        begin = end + 1;
    }
}

// The UTF-16 form of a relative name, '/' written as the separator the \\?\
// form needs.
std::optional<std::wstring> wideRelative(std::string_view name) {
    std::optional<std::wstring> text = wide(name);
    if (text) {
        std::replace(text->begin(), text->end(), L'/', L'\\');
    }
    return text;
}

// The directory's \\?\ path with a trailing backslash: Windows opens files
// relative to a handle only through its native API, so names are joined to the
// full path; the handle shows that the directory existed and could be opened.
std::wstring directoryBase(const std::string& path) {
    return withBackslash(extendedPath(path).value_or(std::wstring()));
}

constexpr std::size_t kMaxChunk = 1u << 30; // ReadFile counts in 32 bits

// Reads at offset until size bytes are in buf or the file ends.
std::ptrdiff_t readAt(HANDLE h, std::uint64_t offset, char* buf, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        OVERLAPPED at{};
        const std::uint64_t from = offset + got;
        at.Offset = static_cast<DWORD>(from & 0xffffffffu);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        const DWORD want = static_cast<DWORD>(std::min(size - got, kMaxChunk));
        DWORD n = 0;
        if (!::ReadFile(h, buf + got, want, &n, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return static_cast<std::ptrdiff_t>(got);
}

// Reads on from the system's file pointer until size bytes are in buf or the
// file ends.
std::ptrdiff_t readOn(HANDLE h, char* buf, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const DWORD want = static_cast<DWORD>(std::min(size - got, kMaxChunk));
        DWORD n = 0;
        if (!::ReadFile(h, buf + got, want, &n, nullptr)) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return static_cast<std::ptrdiff_t>(got);
}

// Whether the process runs under Wine. There a read at an explicit offset
// costs a round trip to the server, about 14 us, where a seek and a plain
// read take under 2 us.
bool underWine() {
    static const bool wine = [] {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

} // namespace

void closeNativeHandle(NativeHandle& handle) {
    if (handle != kNoHandle) {
        ::CloseHandle(handleOf(handle));
        handle = kNoHandle;
    }
}

std::string utf8FromUtf16(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int in = static_cast<int>(text.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), in, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(n, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), in, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::string reasonText(int error) {
    // Said in the program's own words, as on every platform: Windows has no
    // message for a name that is no file to read.
    if (error == ENXIO) {
        return "Not a regular file";
    }
    const DWORD code = error == 0 ? ERROR_SUCCESS : windowsCodeOf(error);
    std::string text = code == ERROR_SUCCESS ? std::string() : systemMessage(code);
    if (text.empty()) {
        text = error == 0 ? "Unknown error" : std::generic_category().message(error);
    }
    return text;
}

// Windows compares names ignoring case, with its own case table rather than a
// locale's; text that is not UTF-8 compares byte for byte.
bool sameNames(std::string_view a, std::string_view b) {
    const std::optional<std::wstring> wa = wide(a), wb = wide(b);
    if (!wa || !wb) {
        return a == b;
    }
    return ::CompareStringOrdinal(wa->data(), static_cast<int>(wa->size()), wb->data(),
                                  static_cast<int>(wb->size()), TRUE) == CSTR_EQUAL;
}

FoundPath findCurrentDirectory() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
        if (n == 0) {
            return {{}, lastErrno()};
        }
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(n);
    }
    const std::optional<std::string> utf8 = narrow(buf);
    if (!utf8) {
        return {{}, EILSEQ};
    }
    return *utf8;
}

std::string currentDirectory() {
    FoundPath cwd = findCurrentDirectory();
    return cwd.error == 0 ? std::move(cwd.path) : std::string(".");
}

// Windows takes ".." off the text before it looks at any name (links
// included), so the directory it opens is that of the full path name; the
// name the system then gives the open directory says how it is really spelt.
FoundPath resolveDirectory(const std::string& path) {
    const std::optional<std::wstring> full = extendedPath(path);
    if (!full) {
        return {{}, path.empty() ? ENOENT : EILSEQ};
    }
    const HANDLE h = ::CreateFileW(full->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return {{}, lastErrno()};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    int error = 0;
    std::wstring found(MAX_PATH, L'\0');
    if (!::GetFileInformationByHandle(h, &info)) {
        error = lastErrno();
    } else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = ENOTDIR;
    } else {
        for (;;) {
            const DWORD n = ::GetFinalPathNameByHandleW(
                h, found.data(), static_cast<DWORD>(found.size()), FILE_NAME_NORMALIZED);
            if (n == 0) {
                found = *full; // the system cannot say: the full path name stands
                break;
            }
            if (n < found.size()) {
                found.resize(n);
                break;
            }
            found.resize(n);
        }
    }
    ::CloseHandle(h);
    if (error != 0) {
        return {{}, error};
    }
    // Back from the \\?\ form to the one people write.
    if (found.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        found = L"\\\\" + found.substr(8);
    } else if (found.rfind(L"\\\\?\\", 0) == 0) {
        found = found.substr(4);
    }
    // No trailing separator except at a root.
    while (found.size() > 1 && found.back() == L'\\') {
        const std::optional<std::string> asText = narrow(found);
        if (!asText || found.size() <= rootLength(*asText)) {
            break;
        }
        found.pop_back();
    }
    const std::optional<std::string> utf8 = narrow(found);
    if (!utf8) {
        return {{}, EILSEQ};
    }
    return *utf8;
}

Directory::Directory(const std::string& path) : path_(path) {
    // Without its trailing separator, a file opens and is refused as not a
    // directory; with it, Windows would only say that the name is wrong.
    std::string bare = path;
    while (bare.size() > std::max<std::size_t>(rootLength(bare), 1) && isSeparator(bare.back())) {
        bare.pop_back();
    }
    // A device ("NUL", "C:\\x\\CON") is no directory, as /dev/null is none.
    if (isDeviceName(baseName(bare))) {
        error_ = ENOTDIR;
        return;
    }
    const std::optional<std::wstring> full = extendedPath(bare);
    if (!full) {
        error_ = path.empty() ? ENOENT : EILSEQ;
        return;
    }
    const HANDLE h = ::CreateFileW(full->c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = lastErrno();
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) {
        error_ = lastErrno();
    } else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error_ = ENOTDIR;
    }
    if (error_ != 0) {
        ::CloseHandle(h);
        return;
    }
    handle_ = nativeOf(h);
}

Directory::Directory(const Directory& parent, const std::string& name)
    : path_(withSeparator(parent.path()) + name) {
    if (!parent.isOpen()) {
        error_ = parent.error();
        return;
    }
    const std::optional<std::wstring> wideName = wide(name);
    if (!wideName || !isPlainName(name) || name == "." || name == "..") {
        error_ = ENOENT;
        return;
    }
    // The reparse point itself, never what it leads to: a walk follows no link.
    const HANDLE h = ::CreateFileW(
        (directoryBase(parent.path()) + *wideName).c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = lastErrno();
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) {
        error_ = lastErrno();
    } else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
               (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        error_ = ENOTDIR;
    }
    if (error_ != 0) {
        ::CloseHandle(h);
        return;
    }
    handle_ = nativeOf(h);
}

std::optional<DirectoryId> Directory::identity() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!isOpen() || !::GetFileInformationByHandle(handleOf(handle_), &info)) {
        return std::nullopt;
    }
    return DirectoryId{info.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                           info.nFileIndexLow};
}

Probe Directory::probe(const std::string& name, int& error) const {
    error = 0;
    if (!isOpen()) {
        if (isAbsence(error_)) {
            return Probe::Missing;
        }
        error = error_;
        return Probe::Unreadable;
    }
    const std::optional<std::wstring> wideName = wideRelative(name);
    if (!wideName || !isPlainRelative(name)) {
        return Probe::Missing;
    }
    const std::wstring path = directoryBase(path_) + *wideName;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        error = lastErrno();
        if (isAbsence(error)) {
            error = 0;
            return Probe::Missing;
        }
        return Probe::Unreadable;
    }
    return probeAttributes(path, data.dwFileAttributes, error);
}

namespace {

// Calls take(name, entry) for each entry of dir that is not marked hidden or
// system (Windows marks what a listing should not show; a dot starts an
// ordinary name there) and whose name has a UTF-8 form (one that has none, an
// unpaired surrogate, could not be opened by its UTF-8 text); the errno value
// that kept dir from being read to its end, else 0.
template <typename Take> int forEachVisibleEntry(const Directory& dir, Take take) {
    if (!dir.isOpen()) {
        return dir.error();
    }
    const std::wstring base = directoryBase(dir.path());
    WIN32_FIND_DATAW entry{};
    const HANDLE find =
        ::FindFirstFileExW((base + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // An empty drive root has not even "." to list.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : lastErrno();
    }
    do {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
            continue;
        }
        if (const std::optional<std::string> name = narrow(entry.cFileName)) {
            take(*name, base + entry.cFileName, entry.dwFileAttributes);
        }
    } while (::FindNextFileW(find, &entry));
    const int error = ::GetLastError() == ERROR_NO_MORE_FILES ? 0 : lastErrno();
    ::FindClose(find);
    return error;
}

} // namespace

Listing listDirectory(const Directory& dir, std::string_view pattern, std::size_t limit,
                      ListOrder order) {
    Listing listing;
    listing.order = order;
    int unused = 0; // why a link could not be followed: such an entry is not listed
    listing.error = forEachVisibleEntry(
        dir, [&](const std::string& name, const std::wstring& path, DWORD attributes) {
            if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) ||
                !matchesPattern(name, pattern)) {
                return;
            }
            if (isDeviceName(name)) {
                listing.deviceNames.push_back(name);
                return;
            }
            if (isPlainName(name) && probeAttributes(path, attributes, unused) == Probe::Regular) {
                listing.add(name, limit);
            }
        });
    return listing;
}

Listing listSubdirectories(const Directory& dir) {
    Listing listing;
    listing.error = forEachVisibleEntry(
        dir, [&listing](const std::string& name, const std::wstring& path, DWORD attributes) {
            if (name == "." || name == ".." || !isPlainName(name) ||
                !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
                return;
            }
            int unused = 0; // a link that cannot be followed leads to no directory
            const std::optional<DWORD> target = (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                                                    ? linkTarget(path, unused)
                                                    : std::optional<DWORD>(attributes);
            if (target && (*target & FILE_ATTRIBUTE_DIRECTORY) &&
                !(*target & FILE_ATTRIBUTE_DEVICE)) {
                listing.names.push_back(name);
            }
        });
    return listing;
}

int listEntries(const Directory& dir, std::vector<DirectoryEntry>& entries) {
    return forEachVisibleEntry(
        dir, [&entries](const std::string& name, const std::wstring& path, DWORD attributes) {
            if (name == "." || name == ".." || !isPlainName(name)) {
                if (isDeviceName(name) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    entries.push_back({name, EntryKind::Device});
                }
                return;
            }
            EntryKind kind = EntryKind::File;
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                int unused = 0; // a link that cannot be followed leads nowhere
                const std::optional<DWORD> target = linkTarget(path, unused);
                kind = !target || (*target & FILE_ATTRIBUTE_DEVICE) ? EntryKind::Other
                       : (*target & FILE_ATTRIBUTE_DIRECTORY)       ? EntryKind::LinkToDirectory
                                                                    : EntryKind::File;
            } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                kind = EntryKind::Directory;
            } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
                kind = EntryKind::Other;
            }
            entries.push_back({name, kind});
        });
}

InputFile::InputFile(const Directory& dir, const std::string& name) {
    if (!dir.isOpen()) {
        error_ = dir.error();
        return;
    }
    const std::optional<std::wstring> wideName = wideRelative(name);
    if (name.empty() || name == "." || name == "..") {
        error_ = EISDIR;
        return;
    }
    if (!wideName || !isPlainRelative(name)) {
        error_ = isDeviceName(baseName(name)) ? ENXIO : ENOENT;
        return;
    }
    const Opened opened = openRegular(directoryBase(dir.path()) + *wideName);
    handle_ = opened.handle;
    error_ = opened.error;
    size_ = opened.size;
}

InputFile::InputFile(const std::string& path) {
    const std::optional<std::wstring> full = extendedPath(path);
    if (!full || isDeviceName(baseName(path))) {
        error_ = full ? ENXIO : ENOENT;
        return;
    }
    const Opened opened = openRegular(*full);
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
    const HANDLE h = handleOf(handle_);
    if (!underWine()) {
        const std::ptrdiff_t got = readAt(h, offset, buf, size);
        if (got < 0) {
            readError_.store(lastErrno(), std::memory_order_relaxed);
        }
        return got;
    }
    // Under Wine: a seek and plain reads, one thread at a time, since they
    // share the file pointer.
    while (seeking_.exchange(true, std::memory_order_acquire)) {
        std::this_thread::yield();
    }
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    const std::ptrdiff_t got =
        ::SetFilePointerEx(h, to, nullptr, FILE_BEGIN) ? readOn(h, buf, size) : -1;
    if (got < 0) {
        readError_.store(lastErrno(), std::memory_order_relaxed);
    }
    seeking_.store(false, std::memory_order_release);
    return got;
}

} // namespace twinlook
