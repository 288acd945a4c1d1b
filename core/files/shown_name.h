// Names made safe to show: every name is one line, and two different names
// never look the same. The command writes its report with these escapes, the
// window shows names with them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace twinlook {

// What to do with bytes that are not UTF-8.
enum class NonUtf8 {
    Keep,   // as they are: the command hands the name's bytes on
    Escape, // as \xHH, one escape a byte: a window would show each as the same mark
};

// name with its control bytes (below 0x20, and 0x7F) and backslashes written
// as C escapes (\r \n \t \\, else \xHH), and the characters that end or
// reorder a line (breaksTheLine) each of their bytes as \xHH, so that every
// name is one line that reads as it is stored. On Windows, where no name can
// hold a backslash, it stays the separator it is there. With NonUtf8::Escape,
// bytes that do not form UTF-8 are escaped too, and so are the characters
// that show as nothing or as a blank (every character of unseenRanges), each
// of their bytes as \xHH. Names that differ only in how their letters are
// composed (NFC against NFD) stay as they are: they are different names, and
// every file manager draws them alike.
std::string escapeName(std::string_view name, NonUtf8 nonUtf8 = NonUtf8::Keep);

// The pieces of those escapes, for lines shown with the same rules: a control
// byte's or a backslash's C escape (empty for any other byte, and on every
// platform), one byte as \xHH, and the length of the UTF-8 sequence at the
// front of text with its code point (0 when the bytes there are not one:
// overlong forms and surrogates included).
std::string controlEscape(unsigned char byte);
std::string byteEscape(unsigned char byte);
std::size_t utf8Sequence(std::string_view text, char32_t& codePoint);

// Why a character is not shown as itself.
enum class Unseen : unsigned char {
    Ignorable, // drawn as nothing: Unicode's Default_Ignorable_Code_Point
    Blank,     // a letter or sign that draws as an empty cell (braille blank)
    Space,     // a space other than U+0020, which looks like one
    Break,     // ends or breaks the line it stands in (C1 controls, separators)
};

struct UnseenRange {
    char32_t first;
    char32_t last;
    Unseen kind;
};

// The one table of characters that names and lines show as escapes: in
// order, not overlapping.
std::span<const UnseenRange> unseenRanges();

// Whether c is one of them.
bool isUnseen(char32_t c);

// Whether c ends or reorders the line it stands in: the C1 controls (U+0085
// among them), U+2028, U+2029 and the bidi controls (U+061C, U+200E, U+200F,
// U+202A-U+202E, U+2066-U+2069). Every such character is unseen too.
bool breaksTheLine(char32_t c);

} // namespace twinlook
