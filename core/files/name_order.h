// The order in which file names are listed and compared: as file managers
// sort them. Letters compare without regard to ASCII case, a run of digits
// compares by its value ("f2" before "f10"), and names that are equal so far
// are told apart by their bytes, so the order is total. The same on every
// platform: no locale is consulted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

// Negative when a comes before b, zero when they are the same bytes, else positive.
int compareNames(std::string_view a, std::string_view b);

inline bool nameLess(std::string_view a, std::string_view b) {
    return compareNames(a, b) < 0;
}

// Relative paths in that order part by part: the parts between separators
// (kSeparator; '/' too on Windows) compared as names, so that a directory's
// files stay together ("a/b" before "a-b/c", as a walk in name order gives
// them); a path that ends where the other goes on comes first.
int comparePaths(std::string_view a, std::string_view b);

inline bool pathLess(std::string_view a, std::string_view b) {
    return comparePaths(a, b) < 0;
}

// names in that order.
void sortNames(std::vector<std::string>& names);

} // namespace twinlook
