/*
 * Name and path helpers that work on bytes alone, without touching the file system; pattern
 * matching goes through one special case before the general matcher.
 */
#include "core/file_services.h"

namespace twinlook {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Classic iterative glob with backtracking to the last '*': linear in practice,
// never recursive, so no pattern can blow the stack.
bool globMatch(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, or a '*' in the name would use up the pattern's
        // '*' as a plain character.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // The last '*' takes one more byte and the rest is retried: "aab" against "*ab" fails
            // at the second 'a', then matches from there.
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

} // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*") {
        return true;
    }
    return globMatch(name, pattern);
}

bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

std::string_view baseName(std::string_view path) {
    const auto slash = path.rfind(kSeparator);
    // A path ending in the separator gives an empty name.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string withSeparator(std::string dir) {
    // An empty dir becomes "/", the root.
    if (dir.empty() || dir.back() != kSeparator) {
        dir += kSeparator;
    }
    return dir;
}

} // namespace twinlook
