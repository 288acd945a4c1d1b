/*
 * Passes over files line by line, with one block in view per reader. bytes() calls refill() once
 * pos_ has reached end_, and a line is passed by finding its end, skipping to it and taking the
 * line end. A view from bytes() holds only until the next refill, so it must be used before
 * reading on. readLinePair() drives two readers in step; the functions after it use positional
 * reads of the file and no reader.
 */
#include "core/scan/line_reader.h"

#include "core/files/file_services.h"
#include "core/scan/run_control.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace twinlook {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

} // namespace

// The buffer is reserved only after the delegated constructor has set cap_, which it raises to at
// least 1.
LineReader::LineReader(InputFile& file, std::size_t blockSize, RunControl* control,
                       std::uint64_t offset)
    : LineReader(file, nullptr, blockSize, control, offset) {
    block_ = buffers_.reserve(1, cap_);
    buf_ = block_;
}

LineReader::LineReader(InputFile& file, char* buffer, std::size_t blockSize, RunControl* control,
                       std::uint64_t offset)
    : file_(file), control_(control), cap_(std::max<std::size_t>(blockSize, 1)), block_(buffer),
      buf_(buffer), base_(offset), counted_(offset) {}

void LineReader::seek(std::uint64_t offset) {
    // The block's end counts as inside: with base_ 1000 and end_ 200, offset 1200 only sets pos_
    // to 200, and the next bytes() refills.
    if (offset >= base_ && offset <= base_ + end_) {
        pos_ = static_cast<std::size_t>(offset - base_);
        return;
    }
    // With end_ at 0 the next refill adds nothing to base_ and reads at offset. counted_ stays, so
    // bytes read again are not counted twice.
    base_ = offset;
    pos_ = end_ = 0;
    eof_ = stopped_ = false;
    error_ = 0;
}

void LineReader::refill() {
    base_ += end_;
    pos_ = end_ = 0;
    if (eof_) {
        return;
    }
    if (control_ != nullptr && control_->stopRequested()) {
        // A stop looks like the file's end to bytes(); stopped() tells the two apart.
        eof_ = stopped_ = true;
        return;
    }
    // The min keeps the subtraction from wrapping when base_ is already past limit_.
    const std::uint64_t left = limit_ - std::min(limit_, base_);
    const std::size_t want = left < cap_ ? static_cast<std::size_t>(left) : cap_;
    std::ptrdiff_t n = 0;
    buf_ = block_;
    if (want == 0) {
        n = 0;
    } else if (source_ != nullptr) {
        // The source is asked for a full block even near limit_; the surplus is cut off
        // afterwards.
        const BlockSource::Block block = source_->blockAt(base_, block_, cap_);
        n = block.size < 0 ? block.size : std::min(block.size, static_cast<std::ptrdiff_t>(want));
        buf_ = block.data;
    } else if (file_.isWhole()) {
        // A file read whole is read where its bytes lie, without a copy.
        n = file_.viewAt(base_, want, buf_);
    } else {
        n = file_.readFullAt(base_, block_, want);
    }
    if (n < 0) {
        // The file keeps why its read failed, as the system gave it.
        error_ = file_.error() != 0 ? file_.error() : EIO;
        eof_ = true;
        return;
    }
    end_ = static_cast<std::size_t>(n);
    const std::uint64_t reached = base_ + end_;
    if (control_ != nullptr && reached > counted_) {
        // Only bytes beyond counted_ are new: counted_ 1000, base_ 800 and reached 1200 add 200.
        // After a seek forward the gap is left out.
        control_->bytesRead(reached - std::max(counted_, base_));
    }
    counted_ = std::max(counted_, reached);
    eof_ = end_ < cap_; // a full read stops short only at the end (or at limit_)
}

void LineReader::takeLineEnd(LineSpan& line) {
    // Looked at before the skip, since takeLfAfterCr() may load another block. At least one byte
    // must be buffered.
    const bool lf = buffered().front() == LF;
    skip(1);
    line.end = lf ? LineEnd::Lf : takeLfAfterCr() ? LineEnd::CrLf : LineEnd::Cr;
}

std::size_t findCR(std::string_view bytes) {
    const void* cr = std::memchr(bytes.data(), CR, bytes.size());
    return cr == nullptr ? bytes.size()
                         : static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data());
}

std::size_t findCRorLF(std::string_view bytes) {
    // Eight bytes at a time: a byte equal to CR or LF shows as a zero byte of
    // the word xor'ed with that byte repeated.
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    // This tells whether the word has a zero byte, not reliably which one, so the byte loop below
    // finds the place.
    const auto hasZero = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i, 8);
        if (hasZero(w ^ (ones * CR)) || hasZero(w ^ (ones * LF))) {
            break;
        }
    }
    for (; i < bytes.size(); ++i) {
        if (bytes[i] == CR || bytes[i] == LF) {
            return i;
        }
    }
    return bytes.size();
}

LinePair readLinePair(LineReader& a, LineReader& b) {
    LinePair p{{a.offset()}, {b.offset()}, std::nullopt};
    bool ended = false; // both lines read to their ends
    while (!ended) {
        const std::string_view sa = a.bytes();
        const std::string_view sb = b.bytes();
        if (sa.empty() || sb.empty()) {
            break; // a side has ended: the other reads on alone
        }
        // The blocks of the two sides need not line up, so only the length both have is compared.
        const std::size_t n = std::min(sa.size(), sb.size());
        const std::size_t ca = a.findEnd(sa.substr(0, n));
        const std::size_t cb = b.findEnd(sb.substr(0, n));
        const std::size_t m = std::min(ca, cb);
        if (!p.offset && std::memcmp(sa.data(), sb.data(), m) != 0) {
            const auto at =
                std::mismatch(sa.begin(), sa.begin() + static_cast<std::ptrdiff_t>(m), sb.begin());
            // length does not yet include this piece: 10 bytes passed and a mismatch at 3 give 13.
            p.offset = p.source.length + static_cast<std::uint64_t>(at.first - sa.begin());
        }
        p.source.length += m;
        p.target.length += m;
        a.skip(m);
        b.skip(m);
        if (m < n) { // a line end on one side, or on both
            if (ca == m) {
                a.takeLineEnd(p.source);
            } else {
                // This side's line is longer: for "ab" against "abc" the other side stops at 2,
                // and this one reads on to count its length.
                a.finishLine(p.source);
            }
            if (cb == m) {
                b.takeLineEnd(p.target);
            } else {
                b.finishLine(p.target);
            }
            ended = true;
        }
    }
    if (!ended) {
        a.finishLine(p.source);
        b.finishLine(p.target);
    }
    // The shared bytes are equal, so the first difference is where the shorter line ends.
    if (!p.offset && p.source.length != p.target.length) {
        p.offset = std::min(p.source.length, p.target.length);
    }
    return p;
}

std::uint64_t pastLineEnd(const InputFile& file, std::uint64_t offset) {
    char around[2] = {};
    // Fewer than two bytes means the file's end or a failed read; offset then stays as it is.
    if (offset == 0 || file.readFullAt(offset - 1, around, 2) != 2) {
        return offset;
    }
    return around[0] == CR && around[1] == LF ? offset + 1 : offset;
}

bool startsLine(const InputFile& file, std::uint64_t offset) {
    if (offset == 0) {
        return true;
    }
    if (offset > file.size()) {
        return false;
    }
    char before[2] = {};
    const std::uint64_t from = offset >= 2 ? offset - 2 : 0;
    const auto n = static_cast<std::size_t>(offset - from);
    if (file.readFullAt(from, before, n) != static_cast<std::ptrdiff_t>(n)) {
        return false;
    }
    const char last = before[n - 1];
    char next = 0;
    const bool more = file.readFullAt(offset, &next, 1) == 1;
    if (last == CR) {
        // Between a CR and its LF no line starts: in "a CR LF b" offset 2 is refused and 3
        // accepted.
        return !more || next != LF;
    }
    return last == LF && n == 2 && before[0] == CR;
}

std::uint64_t previousLineStart(const InputFile& file, std::uint64_t offset) {
    // Step over the line end of the line before, then look back for the CR
    // that ends the line before that one.
    char end[2] = {};
    std::uint64_t at = offset;
    // The line end directly before offset must be left out of the search, or its CR would be found
    // first. In "a CR b CR LF c", offset 5 becomes 3, the CR at 1 is found and the result is 2.
    if (at >= 2 && file.readFullAt(at - 2, end, 2) == 2 && end[0] == CR && end[1] == LF) {
        at -= 2;
    } else if (at >= 1) {
        at -= 1;
    }
    constexpr std::size_t kBack = std::size_t{64} * 1024;
    std::vector<char> block(kBack);
    while (at > 0) {
        const std::uint64_t from = at > kBack ? at - kBack : 0;
        const auto n = static_cast<std::size_t>(at - from);
        if (file.readFullAt(from, block.data(), n) != static_cast<std::ptrdiff_t>(n)) {
            return 0;
        }
        const std::string_view bytes(block.data(), n);
        const std::size_t cr = bytes.rfind(CR);
        if (cr != std::string_view::npos) {
            // The LF after this CR may lie in the window searched before, so it is looked up in
            // the file.
            return pastLineEnd(file, from + cr + 1);
        }
        at = from;
    }
    return 0;
}

} // namespace twinlook
