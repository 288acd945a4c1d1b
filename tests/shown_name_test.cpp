// Names escaped for showing: one name one line, and no two names alike.
#include "core/difference/difference.h"
#include "core/files/path_rules.h"
#include "core/files/shown_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace twinlook {
namespace {

struct EscapeCase {
    const char* what;
    std::string name;
    std::string kept;    // NonUtf8::Keep: bytes above 0x7F as they are
    std::string escaped; // NonUtf8::Escape
};

const std::string kBackslash = kSeparator == '\\' ? "\\" : "\\\\";

TEST(EscapeName, BothModes) {
    const EscapeCase cases[] = {
        {"plain", "plain.dat", "plain.dat", "plain.dat"},
        {"line ends and tab", "a\nb\r\tc", "a\\nb\\r\\tc", "a\\nb\\r\\tc"},
        {"ESC and DEL", "\x1b[1m\x7f", "\\x1b[1m\\x7f", "\\x1b[1m\\x7f"},
        {"NUL", std::string("nul\0x", 5), "nul\\x00x", "nul\\x00x"},
        {"backslash", "back\\slash", "back" + kBackslash + "slash", "back" + kBackslash + "slash"},
        {"UTF-8 letters stay", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.dat",
         "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.dat", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.dat"},
        {"four-byte letter stays", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"lone bytes", "\xff.dat\xfe", "\xff.dat\xfe", "\\xff.dat\\xfe"},
        {"Latin-1 name", "\xe9t\xe9", "\xe9t\xe9", "\\xe9t\\xe9"},
        {"cut sequence", "a\xe6\x97", "a\xe6\x97", "a\\xe6\\x97"},
        {"overlong slash", "\xc0\xaf", "\xc0\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        // What ends or reorders a line is escaped in both modes.
        {"next line (C1)",
         "a\xc2\x85"
         "b",
         "a\\xc2\\x85b", "a\\xc2\\x85b"},
        {"line separator",
         "a\xe2\x80\xa8"
         "b",
         "a\\xe2\\x80\\xa8b", "a\\xe2\\x80\\xa8b"},
        {"right-to-left override",
         "x\xe2\x80\xae"
         "tad.exe",
         "x\\xe2\\x80\\xaetad.exe", "x\\xe2\\x80\\xaetad.exe"},
        {"C1 CSI",
         "\xc2\x9b"
         "1m",
         "\\xc2\\x9b1m", "\\xc2\\x9b1m"},
        // What only shows as nothing the command hands on.
        {"zero width space", "a\xe2\x80\x8b", "a\xe2\x80\x8b", "a\\xe2\\x80\\x8b"},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(escapeName(c.name), c.kept) << c.what;
        EXPECT_EQ(escapeName(c.name, NonUtf8::Keep), c.kept) << c.what;
        EXPECT_EQ(escapeName(c.name, NonUtf8::Escape), c.escaped) << c.what;
    }
}

// Escaped names are told apart: the escapes of one name cannot be the plain
// text of another, because the backslash itself is escaped.
TEST(EscapeName, DifferentNamesStayDifferent) {
    const std::string names[] = {"a\nb", "a\\nb", "a\xff", "a\xfe", "a\\xff", "a\xef\xbf\xbd"};
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            if (a != b && (kSeparator != '\\' || (a.find('\\') == std::string::npos &&
                                                  b.find('\\') == std::string::npos))) {
                EXPECT_NE(escapeName(a, NonUtf8::Escape), escapeName(b, NonUtf8::Escape))
                    << escapeName(a) << " / " << escapeName(b);
            }
        }
    }
}

std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::string byteEscapesOf(const std::string& bytes) {
    std::string escaped;
    for (const char b : bytes) {
        escaped += byteEscape(static_cast<unsigned char>(b));
    }
    return escaped;
}

// text between two letters that stay as they are.
std::string inWord(const std::string& text) {
    return std::string("a").append(text).append("b");
}

std::string codePointText(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, c > 0xFFFF ? "\\u%06X" : "\\u%04X", static_cast<unsigned>(c));
    return text;
}

TEST(UnseenTable, IsOrderedAndDisjoint) {
    const auto table = unseenRanges();
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_LE(table[i].first, table[i].last) << i;
        EXPECT_LE(table[i].last, 0x10FFFFu) << i;
        if (i > 0) {
            EXPECT_LT(table[i - 1].last, table[i].first) << i;
        }
    }
}

// Every character of the table is escaped in a name and in a line, each in
// its own form, between two letters that stay; the characters at either side
// of a range that are not in the table stay as they are.
TEST(UnseenTable, EveryCharacterIsEscapedInNamesAndLines) {
    std::size_t walked = 0;
    for (const UnseenRange& range : unseenRanges()) {
        for (char32_t c = range.first; c <= range.last; ++c) {
            const std::string bytes = utf8Of(c);
            ASSERT_TRUE(isUnseen(c)) << codePointText(c);
            EXPECT_EQ(escapeName(inWord(bytes), NonUtf8::Escape), inWord(byteEscapesOf(bytes)))
                << codePointText(c);
            EXPECT_EQ(visibleText(inWord(bytes), false), inWord(codePointText(c)))
                << codePointText(c);
            // The command hands the name's bytes on, but for those that end
            // or reorder the line.
            EXPECT_EQ(escapeName(inWord(bytes), NonUtf8::Keep),
                      inWord(breaksTheLine(c) ? byteEscapesOf(bytes) : bytes))
                << codePointText(c);
            ++walked;
        }
        for (const char32_t beside : {range.first - 1, range.last + 1}) {
            if (beside < 0x80 || isUnseen(beside) || (beside >= 0xD800 && beside <= 0xDFFF)) {
                continue;
            }
            const std::string bytes = utf8Of(beside);
            EXPECT_EQ(escapeName(bytes, NonUtf8::Escape), bytes) << codePointText(beside);
            EXPECT_EQ(visibleText(bytes, false), bytes) << codePointText(beside);
        }
    }
    EXPECT_GT(walked, 4000u);
}

// The characters that end or reorder a line, each escaped in every view:
// exactly these, and all of them unseen.
TEST(UnseenTable, LineBreakingCharacters) {
    std::vector<char32_t> breaking;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (breaksTheLine(c)) {
            EXPECT_TRUE(isUnseen(c)) << codePointText(c);
            breaking.push_back(c);
        }
    }
    std::vector<char32_t> expected;
    for (char32_t c = 0x80; c <= 0x9F; ++c) {
        expected.push_back(c);
    }
    for (const char32_t c : {0x061Cu, 0x200Eu, 0x200Fu, 0x2028u, 0x2029u, 0x202Au, 0x202Bu, 0x202Cu,
                             0x202Du, 0x202Eu, 0x2066u, 0x2067u, 0x2068u, 0x2069u}) {
        expected.push_back(c);
    }
    EXPECT_EQ(breaking, expected);
}

// The characters that two names were told apart by nothing else but are
// drawn alike, and letters that must stay letters.
TEST(UnseenTable, NamedCharacters) {
    const char32_t hidden[] = {0x200B,  0x200C,  0x200D,  0x2060,  0x2061,  0x2062,  0x2063,
                               0x2064,  0xFEFF,  0x00AD,  0x061C,  0x180E,  0xFE00,  0xFE0F,
                               0xE0100, 0xE01EF, 0xE0000, 0xE0001, 0xE0041, 0xE007F, 0x115F,
                               0x1160,  0x3164,  0xFFA0,  0x2800,  0x17B4,  0x17B5,  0x1D173,
                               0x1D17A, 0x00A0,  0x3000,  0x2028,  0x202E,  0x2067,  0x0085};
    for (const char32_t c : hidden) {
        EXPECT_TRUE(isUnseen(c)) << codePointText(c);
    }
    const char32_t shown[] = {0x00E9, 0x0301,  0x05E9,  0x0627,  0x1100, 0x2801, 0x3042,
                              0xFFFD, 0x1F600, 0x1D172, 0x1D17B, 0x0020, 0x007E};
    for (const char32_t c : shown) {
        EXPECT_FALSE(isUnseen(c)) << codePointText(c);
    }
    // zwsp.dat and zw U+200B sp.dat are two names, and look it.
    EXPECT_NE(escapeName("zwsp.dat", NonUtf8::Escape),
              escapeName("zw\xe2\x80\x8bsp.dat", NonUtf8::Escape));
    EXPECT_EQ(escapeName("zw\xe2\x80\x8bsp.dat", NonUtf8::Escape), "zw\\xe2\\x80\\x8bsp.dat");
    // Composed and decomposed forms are different names drawn alike by every
    // file manager: both stay as they are.
    EXPECT_EQ(escapeName("caf\xc3\xa9", NonUtf8::Escape), "caf\xc3\xa9");
    EXPECT_EQ(escapeName("cafe\xcc\x81", NonUtf8::Escape), "cafe\xcc\x81");
}

// The Ignorable entries are Unicode's Default_Ignorable_Code_Point, read from
// the Unicode character database where the system has it.
TEST(UnseenTable, IgnorableIsUnicodesDefaultIgnorable) {
    std::ifstream data("/usr/share/unicode/DerivedCoreProperties.txt");
    if (!data) {
        GTEST_SKIP() << "no Unicode character database on this system";
    }
    std::set<char32_t> unicode;
    for (std::string line; std::getline(data, line);) {
        const auto semicolon = line.find(';');
        if (line.empty() || line[0] == '#' || semicolon == std::string::npos ||
            line.find("; Default_Ignorable_Code_Point") == std::string::npos) {
            continue;
        }
        std::istringstream range(line.substr(0, semicolon));
        unsigned first = 0;
        unsigned last = 0;
        range >> std::hex >> first;
        if (line.compare(line.find_first_not_of("0123456789ABCDEF"), 2, "..") == 0) {
            range.ignore(2);
            range >> std::hex >> last;
        } else {
            last = first;
        }
        for (unsigned c = first; c <= last; ++c) {
            unicode.insert(c);
        }
    }
    ASSERT_GT(unicode.size(), 4000u);
    std::set<char32_t> ours;
    for (const UnseenRange& range : unseenRanges()) {
        for (char32_t c = range.first; c <= range.last && range.kind == Unseen::Ignorable; ++c) {
            ours.insert(c);
        }
    }
    EXPECT_EQ(ours, unicode);
}

} // namespace
} // namespace twinlook
