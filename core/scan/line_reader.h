// One file seen as lines by the comparison's rules: a line ends at CR, an LF
// directly after that CR belongs to the same line end (CR and CR LF are one
// line end), and a lone LF is an ordinary byte of its line, unless the rules
// say that a lone LF ends a line too (LineEnds::All). The file is read
// in blocks from any offset; only the current block is held, whatever the
// lengths of the lines.
#pragma once

#include "core/rules/compare_rules.h"
#include "core/scan/worker_pool.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace twinlook {

class InputFile;
class RunControl;

// How a line ends: CR LF, a lone CR, not at all (the file ends with it), or a
// lone LF (only where the rules make it a line end).
enum class LineEnd { CrLf, Cr, None, Lf };

// Where a line lies in its file.
struct LineSpan {
    std::uint64_t start = 0;
    std::uint64_t length = 0; // the line end not counted
    LineEnd end = LineEnd::None;

    std::uint64_t next() const {
        return start + length + (end == LineEnd::CrLf ? 2 : end == LineEnd::None ? 0 : 1);
    }
};

// Blocks of a file read ahead of a reader, elsewhere: the block at offset,
// of size bytes or fewer only at the file's end, held until the next call;
// read into the reader's own buffer (of size bytes) or given from the source's.
class BlockSource {
public:
    struct Block {
        const char* data = nullptr;
        std::ptrdiff_t size = -1; // -1 on a read error (the file's error() says which)
    };
    virtual ~BlockSource() = default;
    virtual Block blockAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
    BlockSource() = default;
    BlockSource(const BlockSource&) = delete;
    BlockSource& operator=(const BlockSource&) = delete;
    BlockSource(BlockSource&&) = delete;
    BlockSource& operator=(BlockSource&&) = delete;
};

class LineReader {
public:
    // Reads file from offset on (a line start) in blocks of blockSize bytes.
    // With a control, a stop request ends the reading at the next block, and
    // the bytes read are counted there once each, also when the reader is
    // moved back and reads them again.
    LineReader(InputFile& file, std::size_t blockSize, RunControl* control,
               std::uint64_t offset = 0);
    // The same in the caller's buffer of blockSize bytes at least, which
    // outlives the reader: one that reads many small files allocates nothing.
    LineReader(InputFile& file, char* buffer, std::size_t blockSize, RunControl* control,
               std::uint64_t offset = 0);

    // The bytes from the current position to the end of the block, read on
    // when none are left: empty at the end of the file, after a read error and
    // after a stop.
    std::string_view bytes() {
        if (pos_ == end_) {
            refill();
        }
        return {buf_ + pos_, end_ - pos_};
    }
    bool atEnd() { return bytes().empty(); }
    // The bytes of the current block not passed yet, without a read.
    std::string_view buffered() const { return {buf_ + pos_, end_ - pos_}; }
    void skip(std::size_t n) { pos_ += n; }
    std::uint64_t offset() const { return base_ + pos_; }
    // Goes on from offset, which must be a line start.
    void seek(std::uint64_t offset);

    // Blocks from now on come from source (which outlives the reader), not
    // from reads into the reader's own buffer.
    void setBlockSource(BlockSource* source) { source_ = source; }
    // Reads no byte from end on: the file seems to end there (a line start
    // that a comparison of one stretch of lines stops at).
    void setEnd(std::uint64_t end) { limit_ = end; }

    // Where lines end: at CR (the default), or at a lone LF too.
    void setLineEnds(LineEnds ends) { lfEnds_ = ends == LineEnds::All; }
    bool lfEndsLine() const { return lfEnds_; }
    // The length of the bytes before the first line end among them.
    std::size_t findEnd(std::string_view bytes) const;

    bool failed() const { return error_ != 0; }
    bool stopped() const { return stopped_; }
    int error() const { return error_; }
    InputFile& file() const { return file_; }

    // The next line; take(bytes) is given its bytes, in pieces, as they are
    // passed. At the end of the file: an empty line without a line end.
    template <typename Take> LineSpan readLine(Take&& take);
    LineSpan readLine() {
        return readLine([](std::string_view) {});
    }

    // The reader stands on the CR (or, with LF line ends, the LF) that ends
    // line: takes it, and an LF after a CR.
    void takeLineEnd(LineSpan& line);
    // Just after a CR: takes the LF that makes it a CR LF, if one is next
    // (read on for it when the block ends with the CR).
    bool takeLfAfterCr() {
        const std::string_view next = bytes();
        if (!next.empty() && next.front() == '\n') {
            skip(1);
            return true;
        }
        return false;
    }
    // Reads on to the end of line, which has line.length bytes behind the reader.
    void finishLine(LineSpan& line) {
        finishLine(line, [](std::string_view) {});
    }
    template <typename Take> void finishLine(LineSpan& line, Take&& take);

private:
    void refill();

    InputFile& file_;
    RunControl* control_;
    BlockSource* source_ = nullptr;
    ReadBuffers buffers_; // page-aligned: the system copies into it fastest
    std::size_t cap_;
    char* block_;                      // where reads land
    const char* buf_;                  // the bytes of the block: block_, or a file's own in memory
    std::uint64_t base_ = 0;           // the file offset of buf_[0]
    std::uint64_t counted_ = 0;        // bytes up to here have been counted
    std::uint64_t limit_ = UINT64_MAX; // see setEnd
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool stopped_ = false;
    bool lfEnds_ = false;
    int error_ = 0;
};

// The length of the bytes before the first CR among them.
std::size_t findCR(std::string_view bytes);
// The same for the first CR or LF.
std::size_t findCRorLF(std::string_view bytes);

inline std::size_t LineReader::findEnd(std::string_view bytes) const {
    return lfEnds_ ? findCRorLF(bytes) : findCR(bytes);
}

template <typename Take> void LineReader::finishLine(LineSpan& line, Take&& take) {
    for (;;) {
        const std::string_view piece = bytes();
        if (piece.empty()) {
            line.end = LineEnd::None;
            return;
        }
        const std::size_t n = findEnd(piece);
        take(piece.substr(0, n));
        line.length += n;
        skip(n);
        if (n < piece.size()) {
            takeLineEnd(line);
            return;
        }
    }
}

template <typename Take> LineSpan LineReader::readLine(Take&& take) {
    LineSpan line{offset()};
    finishLine(line, take);
    return line;
}

// The next line of each side, read side by side, and the first byte in which
// they differ, if they do (their line ends aside).
struct LinePair {
    LineSpan source;
    LineSpan target;
    std::optional<std::uint64_t> offset;
};

LinePair readLinePair(LineReader& a, LineReader& b);

// offset, or the byte after it when it is the LF of a CR LF.
std::uint64_t pastLineEnd(const InputFile& file, std::uint64_t offset);

// Whether offset starts a line of file: its start, or just after a line end.
// A file changed since offset was found may no longer have one there.
bool startsLine(const InputFile& file, std::uint64_t offset);

// The start of the line before the one that starts at offset (not 0).
std::uint64_t previousLineStart(const InputFile& file, std::uint64_t offset);

} // namespace twinlook
