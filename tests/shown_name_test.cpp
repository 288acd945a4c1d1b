// Names escaped for showing: one name one line, and no two names alike.
#include "core/file_services.h"
#include "core/shown_name.h"

#include <gtest/gtest.h>

#include <string>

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
        {"next line (C1)",
         "a\xc2\x85"
         "b",
         "a\xc2\x85"
         "b",
         "a\\xc2\\x85b"},
        {"line separator",
         "a\xe2\x80\xa8"
         "b",
         "a\xe2\x80\xa8"
         "b",
         "a\\xe2\\x80\\xa8b"},
        {"right-to-left override",
         "x\xe2\x80\xae"
         "tad.exe",
         "x\xe2\x80\xae"
         "tad.exe",
         "x\\xe2\\x80\\xaetad.exe"},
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

} // namespace
} // namespace twinlook
