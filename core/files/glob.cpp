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

// Whether c is of the character class name ("alpha", "digit"...), in the C
// locale; false in known when there is no class of that name.
bool inClass(std::string_view name, unsigned char c, bool& known) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    const bool alpha = upper || lower;
    const bool space = c == ' ' || (c >= '\t' && c <= '\r');
    const bool print = c >= 0x20 && c < 0x7f;
    known = true;
    if (name == "alpha") {
        return alpha;
    }
    if (name == "digit") {
        return digit;
    }
    if (name == "alnum") {
        return alpha || digit;
    }
    if (name == "upper") {
        return upper;
    }
    if (name == "lower") {
        return lower;
    }
    if (name == "space") {
        return space;
    }
    if (name == "blank") {
        return c == ' ' || c == '\t';
    }
    if (name == "punct") {
        return print && c != ' ' && !alpha && !digit;
    }
    if (name == "print") {
        return print;
    }
    if (name == "graph") {
        return print && c != ' ';
    }
    if (name == "cntrl") {
        return c < 0x20 || c == 0x7f;
    }
    if (name == "xdigit") {
        return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    known = false;
    return false;
}

// How a set "[...]" came out.
enum class SetMatch { Matched, NotMatched, NoSet, Invalid };

// The set that starts at glob[p] against c; p moves past it unless it is
// NoSet (no closing bracket: the '[' is then an ordinary byte). A class of
// no known name, or a collating element "[.x.]" or equivalence class "[=x=]"
// without its end or of more than one byte, is Invalid: the glob then
// matches nothing, as fnmatch has it.
SetMatch matchSet(std::string_view glob, std::size_t& p, unsigned char c, bool escapes, bool fold) {
    std::size_t q = p + 1;
    const bool negated = q < glob.size() && (glob[q] == '!' || glob[q] == '^');
    if (negated) {
        ++q;
    }
    bool found = false;
    bool first = true;
    const unsigned char folded = foldedIf(fold, c);
    while (q < glob.size() && (first || glob[q] != ']')) {
        first = false;
        if (glob[q] == '[' && q + 1 < glob.size() &&
            (glob[q + 1] == ':' || glob[q + 1] == '.' || glob[q + 1] == '=')) {
            const char kind = glob[q + 1];
            const std::size_t end = glob.find(std::string{kind, ']'}, q + 2);
            if (end == std::string_view::npos) {
                if (kind != ':') {
                    return SetMatch::Invalid;
                }
                // "[:" without its end: an ordinary '[' of the set.
            } else {
                const std::string_view inside = glob.substr(q + 2, end - q - 2);
                if (kind == ':') {
                    bool known = false;
                    found = inClass(inside, c, known) || found;
                    if (!known) {
                        return SetMatch::Invalid;
                    }
                } else if (inside.size() != 1) {
                    return SetMatch::Invalid;
                } else {
                    found =
                        found || foldedIf(fold, static_cast<unsigned char>(inside[0])) == folded;
                }
                q = end + 2;
                continue;
            }
        }
        if (escapes && glob[q] == '\\' && q + 1 < glob.size()) {
            ++q;
        }
        const unsigned char low = foldedIf(fold, static_cast<unsigned char>(glob[q]));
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
        if (low <= folded && folded <= high) {
            found = true;
        }
    }
    if (q >= glob.size()) {
        return SetMatch::NoSet;
    }
    p = q + 1;
    return found != negated ? SetMatch::Matched : SetMatch::NotMatched;
}

// One element of glob at p (not '*') against c; p moves past it when it
// matches. invalid is set for a set that makes the glob match nothing.
bool matchOne(std::string_view glob, std::size_t& p, unsigned char c, bool escapes, bool fold,
              bool& invalid) {
    const char g = glob[p];
    if (g == '?') {
        ++p;
        return true;
    }
    if (g == '[') {
        std::size_t q = p;
        switch (matchSet(glob, q, c, escapes, fold)) {
        case SetMatch::Matched:
            p = q;
            return true;
        case SetMatch::NotMatched:
            return false;
        case SetMatch::Invalid:
            invalid = true;
            return false;
        case SetMatch::NoSet:
            break;
        }
    }
    std::size_t q = p;
    if (escapes && g == '\\') {
        if (q + 1 == glob.size()) {
            return false; // a backslash with nothing to escape matches nothing
        }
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
        bool invalid = false;
        if (p < glob.size() &&
            matchOne(glob, p, static_cast<unsigned char>(name[n]), escapes, foldCase, invalid)) {
            ++n;
            continue;
        }
        if (invalid) {
            return false;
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
