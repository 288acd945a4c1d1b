#include "core/files/shown_name.h"

#include "core/files/path_rules.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace twinlook {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendHex(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

} // namespace

std::size_t utf8Sequence(std::string_view text, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

namespace {

constexpr UnseenRange kUnseen[] = {
    {0x0080, 0x009F, Unseen::Break}, // C1 controls, NEL among them
    {0x00A0, 0x00A0, Unseen::Space},
    {0x00AD, 0x00AD, Unseen::Ignorable}, // soft hyphen
    {0x034F, 0x034F, Unseen::Ignorable}, // combining grapheme joiner
    {0x061C, 0x061C, Unseen::Ignorable}, // Arabic letter mark
    {0x115F, 0x1160, Unseen::Ignorable}, // Hangul fillers
    {0x17B4, 0x17B5, Unseen::Ignorable}, // Khmer inherent vowels
    {0x180B, 0x180F, Unseen::Ignorable}, // Mongolian variation selectors, vowel separator
    {0x2000, 0x200A, Unseen::Space},
    {0x200B, 0x200F, Unseen::Ignorable}, // zero widths, direction marks
    {0x2028, 0x2029, Unseen::Break},     // line and paragraph separators
    {0x202A, 0x202E, Unseen::Ignorable}, // direction embeddings and overrides
    {0x202F, 0x202F, Unseen::Space},
    {0x205F, 0x205F, Unseen::Space},
    {0x2060, 0x206F, Unseen::Ignorable}, // word joiner, invisible operators, isolates
    {0x2800, 0x2800, Unseen::Blank},     // braille pattern blank
    {0x3000, 0x3000, Unseen::Space},
    {0x3164, 0x3164, Unseen::Ignorable}, // Hangul filler
    {0xFE00, 0xFE0F, Unseen::Ignorable}, // variation selectors
    {0xFEFF, 0xFEFF, Unseen::Ignorable}, // byte order mark
    {0xFFA0, 0xFFA0, Unseen::Ignorable}, // halfwidth Hangul filler
    {0xFFF0, 0xFFF8, Unseen::Ignorable},
    {0x1BCA0, 0x1BCA3, Unseen::Ignorable}, // shorthand format controls
    {0x1D173, 0x1D17A, Unseen::Ignorable}, // musical beams and phrases
    {0xE0000, 0xE0FFF, Unseen::Ignorable}, // tags, variation selectors 17-256
};

} // namespace

std::span<const UnseenRange> unseenRanges() {
    return kUnseen;
}

namespace {

// The characters that end or reorder the line they stand in: a reader that
// splits lines on them (Python's str.splitlines), a terminal that obeys C1
// controls, or a bidi-aware display would show a report line other than it
// is. Each is among kUnseen.
constexpr std::pair<char32_t, char32_t> kLineBreaking[] = {
    {0x0080, 0x009F}, // C1 controls, NEL (U+0085) among them
    {0x061C, 0x061C}, // Arabic letter mark
    {0x200E, 0x200F}, // left-to-right and right-to-left marks
    {0x2028, 0x2029}, // line and paragraph separators
    {0x202A, 0x202E}, // embeddings, pop, overrides
    {0x2066, 0x2069}, // isolates
};

} // namespace

bool breaksTheLine(char32_t c) {
    return std::any_of(std::begin(kLineBreaking), std::end(kLineBreaking),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

bool isUnseen(char32_t c) {
    const auto* end = std::end(kUnseen);
    const auto* at = std::upper_bound(std::begin(kUnseen), end, c,
                                      [](char32_t v, const UnseenRange& r) { return v < r.first; });
    return at != std::begin(kUnseen) && c <= (at - 1)->last;
}

std::string escapeName(std::string_view name, NonUtf8 nonUtf8) {
    std::string escaped;
    escaped.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            char32_t codePoint = 0;
            const std::size_t length = utf8Sequence(name.substr(i), codePoint);
            if (length == 0) {
                if (nonUtf8 == NonUtf8::Keep) {
                    escaped += c;
                } else {
                    appendHex(escaped, byte);
                }
                continue;
            }
            const std::string_view sequence = name.substr(i, length);
            if (nonUtf8 == NonUtf8::Keep ? breaksTheLine(codePoint) : isUnseen(codePoint)) {
                for (const char b : sequence) {
                    appendHex(escaped, static_cast<unsigned char>(b));
                }
            } else {
                escaped += sequence;
            }
            i += length - 1;
            continue;
        }
        // Windows names cannot hold a backslash: there it is only the separator.
        const bool separator = c == '\\' && kSeparator == '\\';
        if (!separator && (byte < 0x20 || byte == 0x7F || c == '\\')) {
            escaped += controlEscape(byte);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string controlEscape(unsigned char byte) {
    switch (byte) {
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return byte < 0x20 || byte == 0x7F ? byteEscape(byte) : std::string();
    }
}

std::string byteEscape(unsigned char byte) {
    std::string escaped;
    appendHex(escaped, byte);
    return escaped;
}

} // namespace twinlook
