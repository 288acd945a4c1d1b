#include "core/files/name_order.h"

#include "core/files/path_rules.h"

#include <algorithm>

namespace twinlook {

namespace {

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

unsigned char folded(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

unsigned char at(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// The end of the digit run of s that starts at i.
std::size_t digitsEnd(std::string_view s, std::size_t i) {
    while (i < s.size() && isDigit(at(s, i))) {
        ++i;
    }
    return i;
}

// Two digit runs by value: leading zeros dropped, then the longer is greater,
// then the first digit that differs. Runs of any length, never overflowing.
int compareNumbers(std::string_view a, std::string_view b) {
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

int compareNames(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(at(a, i)) && isDigit(at(b, j))) {
            const std::size_t ie = digitsEnd(a, i);
            const std::size_t je = digitsEnd(b, j);
            if (const int c = compareNumbers(a.substr(i, ie - i), b.substr(j, je - j)); c != 0) {
                return sign(c);
            }
            i = ie;
            j = je;
            continue;
        }
        const unsigned char x = folded(at(a, i));
        const unsigned char y = folded(at(b, j));
        if (x != y) {
            return x < y ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1; // the one that goes on comes after
    }
    // Equal but for case or leading zeros: the bytes decide ("B" before "b").
    return sign(a.compare(b));
}

int comparePaths(std::string_view a, std::string_view b) {
    // The part of path that starts at i, and where the next one starts.
    const auto part = [](std::string_view path, std::size_t& i) {
        std::size_t end = i;
        while (end < path.size() && !isSeparator(path[end])) {
            ++end;
        }
        const std::string_view found = path.substr(i, end - i);
        i = end + 1; // past the separator, or past the end
        return found;
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i <= a.size() && j <= b.size()) {
        const std::string_view x = part(a, i);
        const std::string_view y = part(b, j);
        if (const int c = compareNames(x, y); c != 0) {
            return c;
        }
    }
    if (i <= a.size() || j <= b.size()) {
        return i <= a.size() ? 1 : -1; // the one that goes on comes after
    }
    return 0;
}

void sortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), nameLess);
}

} // namespace twinlook
