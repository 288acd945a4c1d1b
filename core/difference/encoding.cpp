#include "core/difference/encoding.h"

#include "core/files/file_services.h"
#include "core/files/shown_name.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <uchardet.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace twinlook {

namespace {

constexpr std::size_t kDetectBytes = std::size_t{64} * 1024;

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool allUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = utf8Sequence(bytes.substr(i), cp);
        if (n == 0) {
            // A sequence cut by the end of what was read still counts.
            return bytes.size() - i < 4;
        }
        i += n;
    }
    return true;
}

// The detector's name for an encoding as shownEncodings spells it; the
// detector's own for others.
std::string shownName(const std::string& detected) {
    const std::string name = upper(detected);
    if (name == "SHIFT_JIS" || name == "SJIS" || name == "CP932" || name == "WINDOWS-31J") {
        return "Shift_JIS";
    }
    if (name == "EUC-JP") {
        return "EUC-JP";
    }
    if (name == "WINDOWS-1252" || name == "ISO-8859-1" || name == "ISO-8859-15") {
        return "windows-1252";
    }
    if (name.empty() || name == "ASCII" || name == "UTF-8") {
        return "UTF-8";
    }
    return detected;
}

#ifdef _WIN32
// The code page of an encoding; 0 for none known.
unsigned codePageOf(const std::string& encoding) {
    const std::string name = upper(encoding);
    if (name == "SHIFT_JIS") {
        return 932;
    }
    if (name == "EUC-JP") {
        return 20932;
    }
    if (name == "WINDOWS-1252") {
        return 1252;
    }
    return 0;
}

// One character from the front of bytes, in code page: its length and text.
std::size_t decodeOne(std::string_view bytes, unsigned codePage, std::string& utf8) {
    for (std::size_t n = 1; n <= std::min<std::size_t>(bytes.size(), 4); ++n) {
        wchar_t wide[4];
        const int got = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(n), wide, 4);
        if (got > 0) {
            char out[16];
            const int length =
                WideCharToMultiByte(CP_UTF8, 0, wide, got, out, sizeof out, nullptr, nullptr);
            utf8.assign(out, length > 0 ? static_cast<std::size_t>(length) : 0);
            return n;
        }
    }
    return 0;
}
#else
// One character from the front of bytes through an iconv converter to
// UTF-8: its length and text; 0 for bytes that start none.
std::size_t decodeOne(std::string_view bytes, iconv_t converter, std::string& utf8) {
    for (std::size_t n = 1; n <= std::min<std::size_t>(bytes.size(), 4); ++n) {
        iconv(converter, nullptr, nullptr, nullptr, nullptr); // a fresh state
        std::array<char, 4> in{};
        std::copy_n(bytes.data(), n, in.data());
        char* inAt = in.data();
        std::size_t inLeft = n;
        std::array<char, 32> out{};
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) &&
            inLeft == 0 && outAt != out.data()) {
            utf8.assign(out.data(), static_cast<std::size_t>(outAt - out.data()));
            return n;
        }
    }
    return 0;
}

// glibc's names for the shown ones.
std::string iconvName(const std::string& encoding) {
    if (encoding == "Shift_JIS") {
        return "CP932"; // Windows' Shift_JIS: its extensions (NEC, IBM) decode too
    }
    if (encoding == "windows-1252") {
        return "CP1252";
    }
    return encoding;
}
#endif

// A code point as UTF-8.
std::string toUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// UTF-16 in its byte order, decoded here rather than by a converter: the
// bytes of a line need not start or end on a unit, and a converter would
// take a unit from the bytes of two lines.
std::vector<DecodedCharacter> decodeUtf16(std::string_view bytes, bool bigEndian,
                                          std::uint64_t fileOffset) {
    std::vector<DecodedCharacter> out;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto unitAt = [&](std::size_t i) {
        return static_cast<char16_t>(bigEndian ? (byteAt(i) << 8) | byteAt(i + 1)
                                               : (byteAt(i + 1) << 8) | byteAt(i));
    };
    // A byte whose unit's other byte lies past an edge of bytes. The line
    // reader ends lines at the bytes 0D and 0A, so that other byte is mostly
    // the low byte of a CR or LF: this one, its high byte 00, belongs to that
    // line end (before the line in little-endian order, after it in
    // big-endian). Any other is shown as the byte it is.
    const auto stray = [&](std::size_t i, bool leading) {
        const bool highByte = leading != bigEndian;
        out.push_back({i, 1, {}, highByte && byteAt(i) == 0});
    };
    std::size_t i = 0;
    if (fileOffset % 2 == 1 && !bytes.empty()) {
        stray(0, true);
        i = 1;
    }
    // Where lines end at CR alone, the LF of a CR LF starts the next line's
    // bytes: it is that line end's too. A line after a CR starts on the
    // CR's high byte in little-endian order, on the unit after it in
    // big-endian.
    const bool afterCr =
        fileOffset > 0 && (bigEndian ? fileOffset % 2 == 0 : i == 1 && out[0].hidden);
    if (afterCr && i + 1 < bytes.size() && unitAt(i) == 0x000A) {
        out.push_back({i, 2, {}, true});
        i += 2;
    }
    while (i + 1 < bytes.size()) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                    (static_cast<char32_t>(low) - 0xDC00);
                out.push_back({i, 4, toUtf8(cp)});
                i += 4;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its other half: its bytes as they are.
            out.push_back({i, 1, {}});
            out.push_back({i + 1, 1, {}});
        } else {
            out.push_back({i, 2, toUtf8(unit)});
        }
        i += 2;
    }
    if (i < bytes.size()) {
        stray(i, false);
    }
    return out;
}

} // namespace

const std::vector<std::string>& shownEncodings() {
    static const std::vector<std::string> names = {"UTF-8",        "Shift_JIS", "EUC-JP",
                                                   "windows-1252", "UTF-16LE",  "UTF-16BE"};
    return names;
}

bool isUtf8(const std::string& encoding) {
    return upper(encoding) == "UTF-8";
}

bool isUtf16(const std::string& encoding) {
    const std::string name = upper(encoding);
    return name == "UTF-16LE" || name == "UTF-16BE";
}

std::string detectEncoding(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        return "UTF-16LE";
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        return "UTF-16BE";
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF" || allUtf8(bytes)) {
        return "UTF-8";
    }
    uchardet_t detector = uchardet_new();
    std::string found;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(detector);
        found = uchardet_get_charset(detector);
    }
    uchardet_delete(detector);
    return shownName(found);
}

std::string detectEncoding(const InputFile& file) {
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kDetectBytes)),
                      '\0');
    const std::ptrdiff_t n = file.readFullAt(0, bytes.data(), bytes.size());
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return detectEncoding(bytes);
}

std::vector<DecodedCharacter> decodeCharacters(std::string_view bytes, const std::string& encoding,
                                               std::uint64_t fileOffset) {
    if (isUtf16(encoding)) {
        return decodeUtf16(bytes, upper(encoding) == "UTF-16BE", fileOffset);
    }
    std::vector<DecodedCharacter> out;
    const auto asUtf8 = [&] {
        for (std::size_t i = 0; i < bytes.size();) {
            char32_t cp = 0;
            std::size_t n =
                static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : utf8Sequence(bytes.substr(i), cp);
            if (n == 0) {
                out.push_back({i, 1, {}});
                ++i;
            } else {
                out.push_back({i, n, std::string(bytes.substr(i, n))});
                i += n;
            }
        }
        return out;
    };
    if (isUtf8(encoding)) {
        return asUtf8();
    }
#ifdef _WIN32
    const unsigned codePage = codePageOf(encoding);
    if (codePage == 0) {
        return asUtf8();
    }
    const auto decode = [codePage](std::string_view b, std::string& utf8) {
        return decodeOne(b, codePage, utf8);
    };
#else
    iconv_t converter = iconv_open("UTF-8", iconvName(encoding).c_str());
    if (converter ==
        reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr): its failure
        return asUtf8();
    }
    const auto decode = [converter](std::string_view b, std::string& utf8) {
        return decodeOne(b, converter, utf8);
    };
#endif
    for (std::size_t i = 0; i < bytes.size();) {
        std::string utf8;
        // ASCII is the same in every encoding offered: no call for it.
        const std::size_t n = static_cast<unsigned char>(bytes[i]) < 0x80
                                  ? (utf8 = bytes[i], 1)
                                  : decode(bytes.substr(i), utf8);
        if (n == 0) {
            out.push_back({i, 1, {}});
            ++i;
        } else {
            out.push_back({i, n, std::move(utf8)});
            i += n;
        }
    }
#ifndef _WIN32
    iconv_close(converter);
#endif
    return out;
}

} // namespace twinlook
