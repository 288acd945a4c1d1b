// The globs of a selection (--include, --exclude): shell patterns over
// relative paths. One part of a path is matched by fnmatch(3) on POSIX; the
// Windows C library has none, so there the same rules are matched by
// globPartMatches below. fnmatch has no "**" (with FNM_PATHNAME it is two
// stars, neither crossing a separator): the parts of a path are therefore
// matched one by one here, and a part "**" takes any number of them.
#pragma once

#include <string_view>

namespace twinlook {

// Whether glob matches the file or directory at path (relative to the
// working directory, parts joined by kSeparator; '/' too on Windows). A glob
// that holds a separator is matched against the whole path, one that holds
// none against the path's last part, its name. '*' matches any run of bytes
// and '?' one byte, neither of them a separator; "[...]" one byte of a set
// ("[a-c]", "[!0-9]" or "[^0-9]", "]" first for itself); a part that is "**"
// matches any number of parts, none included ("**/x.dat" also matches
// "x.dat"). On POSIX a backslash takes the next byte as itself and case
// counts; on Windows the backslash is a separator and ASCII case is ignored,
// as Windows compares names.
bool globMatches(std::string_view glob, std::string_view path);

// One part: glob against name, neither holding a separator, by the rules of
// fnmatch(3) with FNM_PATHNAME (and FNM_NOESCAPE when escapes is false;
// ASCII case ignored when foldCase). Used where the system has no fnmatch.
bool globPartMatches(std::string_view glob, std::string_view name, bool escapes, bool foldCase);

} // namespace twinlook
