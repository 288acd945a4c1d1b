#include "core/difference/encoding.h"

#include "core/files/file_services.h"
#include "core/files/shown_name.h"

#include <algorithm>
#include <array>
#include <cctype>

#ifdef TWINLOOK_UCHARDET
#include <uchardet.h>
#endif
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

} // namespace

const std::vector<std::string>& shownEncodings() {
    static const std::vector<std::string> names = {"UTF-8", "Shift_JIS", "EUC-JP", "windows-1252"};
    return names;
}

bool isUtf8(const std::string& encoding) {
    return upper(encoding) == "UTF-8";
}

std::string detectEncoding(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF" || allUtf8(bytes)) {
        return "UTF-8";
    }
#ifdef TWINLOOK_UCHARDET
    uchardet_t detector = uchardet_new();
    std::string found;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(detector);
        found = uchardet_get_charset(detector);
    }
    uchardet_delete(detector);
    return shownName(found);
#else
    return shownName({});
#endif
}

std::string detectEncoding(const InputFile& file) {
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kDetectBytes)),
                      '\0');
    const std::ptrdiff_t n = file.readFullAt(0, bytes.data(), bytes.size());
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return detectEncoding(bytes);
}

std::vector<DecodedCharacter> decodeCharacters(std::string_view bytes,
                                               const std::string& encoding) {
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
