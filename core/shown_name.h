// Names made safe to show: every name is one line, and two different names
// never look the same. The command writes its report with these escapes, the
// window shows names with them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace twinlook {

// What to do with bytes that are not UTF-8.
enum class NonUtf8 {
    Keep,   // as they are: the command hands the name's bytes on
    Escape, // as \xHH, one escape a byte: a window would show each as the same mark
};

// name with its control bytes (below 0x20, and 0x7F) and backslashes written
// as C escapes (\r \n \t \\, else \xHH). On Windows, where no name can hold a
// backslash, it stays the separator it is there. With NonUtf8::Escape, bytes
// that do not form UTF-8 are escaped too, and so are the characters that
// break or reorder a line (C1 controls, line and paragraph separators,
// direction marks and overrides), each of their bytes as \xHH.
std::string escapeName(std::string_view name, NonUtf8 nonUtf8 = NonUtf8::Keep);

// The pieces of those escapes, for lines shown with the same rules: a control
// byte's or a backslash's C escape (empty for any other byte, and on every
// platform), one byte as \xHH, and the length of the UTF-8 sequence at the
// front of text with its code point (0 when the bytes there are not one:
// overlong forms and surrogates included).
std::string controlEscape(unsigned char byte);
std::string byteEscape(unsigned char byte);
std::size_t utf8Sequence(std::string_view text, char32_t& codePoint);

} // namespace twinlook
