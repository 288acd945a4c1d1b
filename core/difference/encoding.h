// The encoding a file's lines are shown in: found from the file's own bytes
// (a byte order mark, else a detector of the common encodings), or chosen by
// the user. Only the showing decodes: the comparison stays on bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

class InputFile;

// The encodings offered to choose from, by the names shown ("UTF-8",
// "Shift_JIS", "EUC-JP", "windows-1252", "UTF-16LE", "UTF-16BE").
const std::vector<std::string>& shownEncodings();

// The encoding of file, from its first bytes: "UTF-16LE" or "UTF-16BE" for
// a UTF-16 byte order mark; "UTF-8" for a UTF-8 one, bytes that are UTF-8
// (ASCII included) or anything the detector cannot tell; else what the
// detector finds, by the name shownEncodings spells it.
std::string detectEncoding(const InputFile& file);

// The same from bytes in memory.
std::string detectEncoding(std::string_view bytes);

// One character of a line's bytes in an encoding: bytes [offset, offset +
// length), as UTF-8; empty text for bytes that do not decode (one byte each).
// hidden: part of a UTF-16 line end that the line reader, which splits lines
// at the bytes 0D and 0A, left in the line: the other byte of the CR or LF
// that ended the line before or after it, or the LF of a CR LF at a line's
// start; shown as nothing.
struct DecodedCharacter {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string utf8;
    bool hidden = false;
};

// bytes, character by character, in encoding; every byte is in exactly one
// character. UTF-8 is taken as it is (invalid bytes one each, undecoded).
// fileOffset is where in its file bytes starts: UTF-16's two-byte units are
// aligned to the file's start (its byte order mark), so a line that starts at
// an odd offset starts with the second byte of a unit.
std::vector<DecodedCharacter> decodeCharacters(std::string_view bytes, const std::string& encoding,
                                               std::uint64_t fileOffset = 0);

// Whether the encoding is UTF-8 (the bytes are shown as they are).
bool isUtf8(const std::string& encoding);

// Whether the encoding is UTF-16 (either byte order).
bool isUtf16(const std::string& encoding);

} // namespace twinlook
