#include "core/files/glob.h"

#include "core/files/path_rules.h"

#include <cstddef>
#include <string>

#ifndef _WIN32
#include <fnmatch.h>
#endif

namespace twinlook {

namespace {

unsigned char foldedIf(bool fold, unsigned char c) {
    return fold && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The set "[...]" that starts at glob[p] against c: p moves past it. False,
// with p where it was, when the set has no closing bracket: the '[' is then
// an ordinary byte.
bool matchSet(std::string_view glob, std::size_t& p, unsigned char c, bool escapes, bool fold,
              bool& matched) {
    std::size_t q = p + 1;
    const bool negated = q < glob.size() && (glob[q] == '!' || glob[q] == '^');
    if (negated) {
        ++q;
    }
    bool found = false;
    bool first = true;
    c = foldedIf(fold, c);
    while (q < glob.size() && (first || glob[q] != ']')) {
        first = false;
        if (escapes && glob[q] == '\\' && q + 1 < glob.size()) {
            ++q;
        }
        unsigned char low = foldedIf(fold, static_cast<unsigned char>(glob[q]));
        unsigned char high = low;
        ++q;
        if (q + 1 < glob.size() && glob[q] == '-' && glob[q + 1] != ']') {
            ++q;
            if (escapes && glob[q] == '\\' && q + 1 < glob.size()) {
                ++q;
            }
            high = foldedIf(fold, static_cast<unsigned char>(glob[q]));
            ++q;
        }
        if (low <= c && c <= high) {
            found = true;
        }
    }
    if (q >= glob.size()) {
        return false;
    }
    p = q + 1;
    matched = found != negated;
    return true;
}

// One element of glob at p (not '*') against c; p moves past it when it matches.
bool matchOne(std::string_view glob, std::size_t& p, unsigned char c, bool escapes, bool fold) {
    const char g = glob[p];
    if (g == '?') {
        ++p;
        return true;
    }
    if (g == '[') {
        std::size_t q = p;
        bool matched = false;
        if (matchSet(glob, q, c, escapes, fold, matched)) {
            if (matched) {
                p = q;
            }
            return matched;
        }
    }
    std::size_t q = p;
    if (escapes && g == '\\' && q + 1 < glob.size()) {
        ++q;
    }
    if (foldedIf(fold, static_cast<unsigned char>(glob[q])) != foldedIf(fold, c)) {
        return false;
    }
    p = q + 1;
    return true;
}

// One part of a path against one part of a glob, by the system's fnmatch
// where there is one.
bool partMatches(std::string_view glob, std::string_view name) {
#ifdef _WIN32
    return globPartMatches(glob, name, false, true);
#else
    return ::fnmatch(std::string(glob).c_str(), std::string(name).c_str(), FNM_PATHNAME) == 0;
#endif
}

// The part of text that starts at i, up to the next separator; i moves past
// that separator (or to past the end).
std::string_view nextPart(std::string_view text, std::size_t& i) {
    std::size_t end = i;
    while (end < text.size() && !isSeparator(text[end])) {
        ++end;
    }
    const std::string_view part = text.substr(i, end - i);
    i = end + 1;
    return part;
}

bool hasSeparator(std::string_view text) {
    for (const char c : text) {
        if (isSeparator(c)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool globPartMatches(std::string_view glob, std::string_view name, bool escapes, bool foldCase) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    // Backtracking to the last '*' only: linear in practice, never recursive.
    while (n < name.size()) {
        if (p < glob.size() && glob[p] == '*') {
            while (p < glob.size() && glob[p] == '*') {
                ++p;
            }
            starP = p;
            starN = n;
            continue;
        }
        if (p < glob.size() &&
            matchOne(glob, p, static_cast<unsigned char>(name[n]), escapes, foldCase)) {
            ++n;
            continue;
        }
        if (starP == std::string_view::npos) {
            return false;
        }
        p = starP;
        n = ++starN;
    }
    while (p < glob.size() && glob[p] == '*') {
        ++p;
    }
    return p == glob.size();
}

bool globMatches(std::string_view glob, std::string_view path) {
    if (!hasSeparator(glob)) {
        return partMatches(glob, baseName(path));
    }
    // The parts of the glob against those of the path, "**" as a '*' over
    // parts: the same backtracking to the last "**" as within a part.
    std::size_t g = 0;
    std::size_t n = 0;
    std::size_t starG = std::string_view::npos;
    std::size_t starN = 0;
    const auto globPart = [&glob](std::size_t at) {
        std::size_t i = at;
        return nextPart(glob, i);
    };
    while (n <= path.size()) {
        if (g <= glob.size() && globPart(g) == "**") {
            nextPart(glob, g);
            starG = g;
            starN = n;
            continue;
        }
        std::size_t nextN = n;
        const std::string_view name = nextPart(path, nextN);
        std::size_t nextG = g;
        if (g <= glob.size() && partMatches(nextPart(glob, nextG), name)) {
            g = nextG;
            n = nextN;
            continue;
        }
        if (starG == std::string_view::npos || starN > path.size()) {
            return false;
        }
        g = starG;
        nextPart(path, starN);
        n = starN;
    }
    while (g <= glob.size() && globPart(g) == "**") {
        nextPart(glob, g);
    }
    return g > glob.size();
}

} // namespace twinlook
