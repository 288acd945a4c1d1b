// The encoding a file's lines are shown in: found from the file's own bytes
// (a byte order mark, else a detector of the common encodings), or chosen by
// the user. Only the showing decodes: the comparison stays on bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

class InputFile;

// The encodings offered to choose from, by the names shown ("UTF-8",
// "Shift_JIS", "EUC-JP", "windows-1252").
const std::vector<std::string>& shownEncodings();

// The encoding of file, from its first bytes: "UTF-8" for a UTF-8 byte order
// mark, bytes that are UTF-8 (ASCII included) or anything the detector cannot
// tell; else what the detector finds, by the name shownEncodings spells it.
// Where the program is built without the detector (Windows), only "UTF-8".
std::string detectEncoding(const InputFile& file);

// The same from bytes in memory.
std::string detectEncoding(std::string_view bytes);

// One character of a line's bytes in an encoding: bytes [offset, offset +
// length), as UTF-8; empty text for bytes that do not decode (one byte each).
struct DecodedCharacter {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string utf8;
};

// bytes, character by character, in encoding; every byte is in exactly one
// character. UTF-8 is taken as it is (invalid bytes one each, undecoded).
std::vector<DecodedCharacter> decodeCharacters(std::string_view bytes, const std::string& encoding);

// Whether the encoding is UTF-8 (the bytes are shown as they are).
bool isUtf8(const std::string& encoding);

} // namespace twinlook
