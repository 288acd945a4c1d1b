// The path and name rules of the comparison core: separators, roots, the
// parts of a path, the listing's pattern and hidden-name rule, how the
// platform compares names, and the system's reasons in words. Pure functions
// of their arguments: nothing here opens, lists or asks the file system (the
// handles that do are in file_services.h). The rules are defined in
// file_services.cpp, and where a platform decides them, in its side of the
// file services (file_services_posix.cpp, file_services_win32.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace twinlook {

// The platform's directory separator; directory texts always end in it. On
// Windows '/' is accepted as one too wherever a path is read.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// True for kSeparator, and on Windows for '/' as well.
constexpr bool isSeparator(char c) {
#ifdef _WIN32
    return c == kSeparator || c == '/';
#else
    return c == kSeparator;
#endif
}

// The length of the root that path starts with: "/" on POSIX; on Windows a
// drive ("X:\\" or "X:"), a share ("\\\\server\\share\\") or "\\". 0 when
// path is relative.
std::size_t rootLength(std::string_view path);

// Whether two names (or paths) name the same thing as the platform compares
// names: byte for byte on POSIX, ignoring case on Windows.
bool sameNames(std::string_view a, std::string_view b);

#ifdef _WIN32
// Windows' UTF-16 as the core's UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::wstring_view text);
#endif

// path with every separator written as kSeparator ('/' becomes '\\' on
// Windows; nothing changes elsewhere).
std::string withNativeSeparators(std::string path);

// Glob match of a bare pattern ('*' and '?') ignoring ASCII case; "*.*" matches
// every name, with or without a dot.
bool matchesPattern(std::string_view name, std::string_view pattern);

// A name that the startup listing leaves out: it starts with a dot.
bool isHiddenName(std::string_view name);

// The last component of a path: what follows its last separator or its root
// (on Windows "Z:a.dat" has the name "a.dat").
std::string_view baseName(std::string_view path);

// What comes before baseName(path), without its last separator unless that
// is the root's: "a/b" for "a/b/c", "/" for "/c", "" for "c".
std::string_view directoryPart(std::string_view path);

// dir with a separator at its end, added unless one is there.
std::string withSeparator(std::string dir);

// The reason an error of the services (or an errno value) stands for, in the
// system's words: glibc's on POSIX ("Permission denied"), Windows' own there
// ("The process cannot access the file because it is being used by another
// process"), without a final period; ENXIO, which an open gives for a FIFO,
// socket or device, is "Not a regular file" everywhere.
std::string reasonText(int error);

} // namespace twinlook
