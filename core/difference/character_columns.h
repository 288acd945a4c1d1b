// Where two lines differ, told as a person reads a line: columns counted in
// characters as an editor counts them (the byte beside them where the two
// counts part), and the code points of differing characters that are not
// ASCII, so that look-alikes (an accented letter against a letter and a
// combining accent) can be told apart.
#pragma once

#include "core/difference/difference.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace twinlook {

class InputFile;
class RunControl;

// The characters of bytes: each valid UTF-8 sequence one, each byte that is
// not part of one one (as the escapes show it).
std::uint64_t characterCount(std::string_view bytes);

// The characters of length bytes of file from offset on, read in blocks; none
// when a read fails or the file ends first.
std::optional<std::uint64_t> characterCount(const InputFile& file, std::uint64_t offset,
                                            std::uint64_t length);

// The column, counted from 1, of the character that holds byte offset of
// bytes: the characters before that character's first byte, plus one. A byte
// inside a multi-byte sequence belongs to the sequence's character; a byte
// that is not part of a valid sequence is a character of its own.
std::uint64_t columnOfByte(std::string_view bytes, std::size_t offset);

// The column in characters, counted from 1, of the first byte in which the
// finding's lines differ: within the shown bytes, or, for a line cut before
// them, counted from the line's start, found from where the run's finding
// began (or the file's start). None when not known (no finding in a line, a
// read that fails or is stopped).
std::optional<std::uint64_t> characterColumn(const ComparedPair& pair, const Difference& d,
                                             RunControl* control = nullptr);

// Marks that join the character before them (accents, vowel signs...) in the
// common scripts.
bool isCombiningMark(char32_t cp);

// "column 8, byte 22": both counted from 1, the byte only where it is not the
// column; "byte 22" alone when the column is not known.
std::string columnInWords(std::optional<std::uint64_t> column, std::uint64_t byte);

// The finding in words with the column in characters: "Line 3 differs at
// column 8, byte 22"; every other finding as findingInWords words it.
std::string findingInWords(const Difference& d, std::optional<std::uint64_t> column);

// The differing characters of two facing lines, as code points.
struct DifferingCodePoints {
    std::string source; // "U+00E9"; "nothing" for no character
    std::string target; // "U+0065 U+0301"
};

// The code points of the characters in which two lines differ: the bytes from
// offset (where they part) up to where they agree again to their ends, widened
// to whole characters and to the letters that carry combining marks. None when
// all those characters are ASCII. Works on the shown bytes of each line: a
// line cut before offset, or one whose difference runs past its excerpt, gives
// what its excerpt holds, the rest as "...".
std::optional<DifferingCodePoints>
differingCodePoints(const ShownLine& source, const ShownLine& target, std::uint64_t offset);

} // namespace twinlook
