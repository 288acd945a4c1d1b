/*
 * Turns file names into text that stays on one line, by replacing bytes with visible escapes.
 * escapeName goes through a name once from front to back, copying what may stand and sending the
 * rest through appendHex or controlEscape. Bytes from 0x80 up are decoded by utf8Sequence only
 * under NonUtf8::Escape; otherwise they pass unchanged. No state is kept between calls.
 */
#include "core/shown_name.h"

#include "core/file_services.h"

namespace twinlook {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendHex(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

} // namespace

// text must hold at least one byte, since the lead is read before the length is checked. codePoint
// is written while decoding, so its value counts only when the result is not 0. For E2 80 A8 the
// lead gives 2, the next byte makes it 0x80 and the last 0x2028, with length 3.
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
    // Bytes of the right shape can still spell no character: E0 80 80 decodes to 0, below the
    // 0x800 a three-byte form must reach, and F4 90 80 80 to 0x110000, past the last code point.
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

namespace {

// Characters that are no mark of their own but end, break or reorder the line
// they stand in.
bool breaksLine(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) ||     // C1 controls, NEL among them
           c == 0x2028 || c == 0x2029 ||   // line and paragraph separators
           c == 0x200E || c == 0x200F ||   // direction marks
           (c >= 0x202A && c <= 0x202E) || // direction embeddings and overrides
           (c >= 0x2066 && c <= 0x2069);   // direction isolates
}

} // namespace

std::string escapeName(std::string_view name, NonUtf8 nonUtf8) {
    std::string escaped;
    escaped.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            if (nonUtf8 == NonUtf8::Keep) {
                escaped += c;
                continue;
            }
            char32_t codePoint = 0;
            const std::size_t length = utf8Sequence(name.substr(i), codePoint);
            if (length == 0) {
                // Only this one byte is used up, so decoding starts again at the next: E2 41
                // becomes \xe2 followed by a plain A.
                appendHex(escaped, byte);
                continue;
            }
            const std::string_view sequence = name.substr(i, length);
            if (breaksLine(codePoint)) {
                for (const char b : sequence) {
                    appendHex(escaped, static_cast<unsigned char>(b));
                }
            } else {
                escaped += sequence;
            }
            // The loop's own ++i steps over the last byte of the sequence.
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
