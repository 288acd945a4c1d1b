#include "core/scan/compare_pair.h"

#include "core/files/file_services.h"
#include "core/scan/line_reader.h"
#include "core/scan/line_scan.h"
#include "core/scan/run_control.h"
#include "core/scan/worker_pool.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace twinlook {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr int kEnd = -1;

// The last c among the n bytes at p, or nullptr. glibc's memrchr is vectorised;
// elsewhere the search from the back is short, since it stops within the last
// line of the run.
const char* lastByte(const char* p, std::size_t n, char c) {
#if defined(__GLIBC__)
    return static_cast<const char*>(memrchr(p, c, n));
#else
    const std::size_t i = std::string_view(p, n).rfind(c);
    return i == std::string_view::npos ? nullptr : p + i;
#endif
}

// What agree() found: the raw bytes taken from each side, and the CRs (line
// ends) among them.
struct Agreement {
    std::size_t source = 0;
    std::size_t target = 0;
    std::int64_t crs = 0;
    bool lfStepped = false; // the line ends differ in form within the range
};

// How far two ranges of raw bytes agree as line-end-normalised streams. Where
// one side has CR LF and the other a lone CR, that LF is stepped over and the
// vector scan goes on: files with mixed line ends leave the fast path for a
// step, not for a line. That LF step is there for speed only: without it the
// caller would take the same step byte by byte, to the same verdict. The
// caller has found the first bytes equal and has consumed any LF of a line end
// in front of them.
Agreement agree(const char* a, std::size_t na, const char* b, std::size_t nb) {
    Agreement r;
    for (;;) {
        const std::size_t n = std::min(na - r.source, nb - r.target);
        const std::size_t k = equalPrefix(a + r.source, b + r.target, n, r.crs);
        r.source += k;
        r.target += k;
        if (k == n) {
            return r; // a side is used up
        }
        if (a[r.source] == LF && r.source > 0 && a[r.source - 1] == CR) {
            ++r.source;
            r.lfStepped = true;
        } else if (b[r.target] == LF && r.target > 0 && b[r.target - 1] == CR) {
            ++r.target;
            r.lfStepped = true;
        } else {
            return r; // the streams differ here
        }
    }
}

// How far back a stream that began inside a line looks for that line's start,
// so that the reading of a finding can begin there: far enough for the lines
// of any text file, and a bounded cost where a line is huge.
constexpr std::uint64_t kLineStartSearch = std::uint64_t{1} << 20;

// The start of the line that holds offset, which is not a line start: the
// byte after the last CR (and its LF) before it, or 0; none when it lies more
// than kLineStartSearch bytes back or a read fails.
std::optional<std::uint64_t> startOfLineAt(const InputFile& file, std::uint64_t offset) {
    constexpr std::size_t kBlock = std::size_t{64} * 1024;
    std::vector<char> block(kBlock);
    std::uint64_t at = offset;
    while (at > 0 && offset - at < kLineStartSearch) {
        const std::uint64_t from = at > kBlock ? at - kBlock : 0;
        const auto n = static_cast<std::size_t>(at - from);
        if (file.readFullAt(from, block.data(), n) != static_cast<std::ptrdiff_t>(n)) {
            return std::nullopt;
        }
        const char* cr = lastByte(block.data(), n, CR);
        if (cr != nullptr) {
            const std::uint64_t after = from + static_cast<std::uint64_t>(cr - block.data()) + 1;
            char next = 0;
            const bool lf = after < offset && file.readFullAt(after, &next, 1) == 1 && next == LF;
            return lf ? after + 1 : after;
        }
        at = from;
    }
    return at == 0 ? std::optional<std::uint64_t>(0) : std::nullopt;
}

// One side of the comparison: the file, read by a LineReader, seen as a stream
// of line-end-normalised bytes, where every line end (CR or CR LF) reads as one
// CR and a last line without a line end gets a CR of its own. Two files have
// the same lines exactly when these streams are equal. The stream takes bytes
// a run at a time, not a line at a time, so it keeps where it stands in a line:
// - crPending_: the last byte consumed was a CR, so an LF next still belongs
//   to that line end and is skipped.
// - lineOpen_: bytes of a line without its line end yet have been consumed, so
//   the end of the file supplies a CR for it.
// - crPending_ and lineOpen_ are never both set: a CR closes the line.
class LineStream {
public:
    // Reads from the given point on, with the line-end state the bytes before
    // it leave behind.
    LineStream(InputFile& file, char* buf, std::size_t cap, std::uint64_t offset, bool afterCR,
               bool lineOpen, RunControl* control)
        : reader_(file, buf, cap, control, offset), file_(file), origin_(offset),
          crPending_(afterCR), lineOpen_(lineOpen), lineStart_(offset), startKnown_(!lineOpen) {}

    // A stream that began inside a line knows where that line starts only
    // once it looks back for it: done here, once a finding needs it.
    void findStartsBeforeOrigin() {
        const auto find = [this](std::uint64_t& start, bool& known) {
            if (!known && start == origin_) {
                if (const std::optional<std::uint64_t> found = startOfLineAt(file_, origin_)) {
                    start = *found;
                    known = true;
                }
            }
        };
        find(lineStart_, startKnown_);
        find(previousStart_, previousKnown_);
    }

    // Where the current line and the one before it start, as far as the
    // stream has seen them: the byte after the CR that ended the line before.
    std::uint64_t lineStart() const { return lineStart_; }
    std::uint64_t previousLineStart() const { return previousStart_; }
    bool lineStartKnown() const { return startKnown_; }
    bool previousLineStartKnown() const { return previousKnown_; }

    // A stop ends the stream as if the file ended, and so does a read error;
    // the caller asks these before it trusts what the end means.
    bool failed() const { return reader_.failed(); }
    bool stopped() const { return reader_.stopped(); }

    // The file offset of the next byte, and the line-end state in front of it.
    std::uint64_t position() const { return reader_.offset(); }
    bool crPending() const { return crPending_; }
    bool lineOpen() const { return lineOpen_; }

    // The next byte of the stream: a raw byte, CR for the line end a last line
    // lacks, or kEnd.
    int peek() {
        if (crPending_) {
            crPending_ = false;
            reader_.takeLfAfterCr();
        }
        const std::string_view next = reader_.bytes();
        if (next.empty()) {
            return lineOpen_ ? CR : kEnd;
        }
        return static_cast<unsigned char>(next.front());
    }

    // Consumes the byte peek() returned; c is that byte.
    void consume(int c) {
        if (available() == 0) {
            lineOpen_ = false; // the supplied line end of the last line
            lineEnded(position());
            return;
        }
        reader_.skip(1);
        crPending_ = c == CR;
        lineOpen_ = c != CR;
        if (c == CR) {
            lineEnded(position());
        }
    }

    // Raw bytes available now without a read; zero while the supplied line end
    // is the next byte. Only valid right after peek().
    std::size_t available() const { return reader_.buffered().size(); }
    const char* data() const { return reader_.buffered().data(); }

    // Consumes n raw bytes that peek() has already vetted at the front; hasCR
    // tells whether they hold a CR.
    void consumeRun(std::size_t n, bool hasCR) {
        const char* run = data();
        reader_.skip(n);
        const char* lastCR = hasCR ? lastByte(run, n, CR) : nullptr;
        if (lastCR == nullptr) {
            lineOpen_ = true;
            crPending_ = false;
            return;
        }
        const char* before = lastByte(run, static_cast<std::size_t>(lastCR - run), CR);
        const std::uint64_t runAt = position() - n;
        if (before != nullptr) {
            lineEnded(runAt + static_cast<std::uint64_t>(before - run) + 1);
        }
        lineEnded(runAt + static_cast<std::uint64_t>(lastCR - run) + 1);
        // What follows the last CR: nothing yet (an LF may still come), or
        // the LF of its CR LF, if there, and bytes of the next line.
        const std::size_t tail = n - 1 - static_cast<std::size_t>(lastCR - run);
        crPending_ = tail == 0;
        lineOpen_ = tail > (tail > 0 && run[n - tail] == LF ? 1u : 0u);
    }

    // Whether more lines follow the current one, which has begun (peek() is
    // not kEnd). Reads on to the end of that line.
    bool moreLinesAfterCurrent() {
        LineSpan rest;
        reader_.finishLine(rest);
        crPending_ = false;
        lineOpen_ = rest.end == LineEnd::None;
        return !lineOpen_ && !reader_.atEnd();
    }

private:
    void lineEnded(std::uint64_t next) {
        previousStart_ = lineStart_;
        previousKnown_ = startKnown_;
        lineStart_ = next;
        startKnown_ = true;
    }

    LineReader reader_;
    const InputFile& file_;
    std::uint64_t origin_; // where the stream began
    bool crPending_;
    bool lineOpen_;
    std::uint64_t lineStart_;
    std::uint64_t previousStart_ = 0;
    bool startKnown_;
    bool previousKnown_ = false;
};

// The verdict r with where its line starts on both sides, when the streams
// have seen it: the current line for a difference within it, the line before
// for a side that ended.
PairResult placed(PairResult r, LineStream& source, LineStream& target, std::int64_t lines) {
    const bool inLine = r.lineNo == lines + 1;
    if (r.lineNo < 1 ||
        (r.verdict != PairVerdict::Different && r.verdict != PairVerdict::LongTarget &&
         r.verdict != PairVerdict::LongSource)) {
        return r;
    }
    source.findStartsBeforeOrigin();
    target.findStartsBeforeOrigin();
    const bool known = inLine ? source.lineStartKnown() && target.lineStartKnown()
                              : source.previousLineStartKnown() && target.previousLineStartKnown();
    if (known) {
        r.sourceStart = inLine ? source.lineStart() : source.previousLineStart();
        r.targetStart = inLine ? target.lineStart() : target.previousLineStart();
        r.startLines = r.lineNo - 1;
    }
    return r;
}

// A stop or a read error that ended a stream before the verdict, the
// source's error reported first.
std::optional<PairResult> interruption(const LineStream& source, const LineStream& target,
                                       std::int64_t lines) {
    if (source.stopped() || target.stopped()) {
        return PairResult{PairVerdict::Stopped, lines};
    }
    if (source.failed()) {
        return PairResult{PairVerdict::CannotReadSource, lines};
    }
    if (target.failed()) {
        return PairResult{PairVerdict::CannotReadTarget, lines};
    }
    return std::nullopt;
}

// The verdict once the streams differ inside line k = lines + 1, where both
// files have begun that line: what matters is whether more lines follow it.
PairResult verdictInLine(LineStream& source, LineStream& target, std::int64_t lines) {
    const bool sourceGoesOn = source.moreLinesAfterCurrent();
    const bool targetGoesOn = target.moreLinesAfterCurrent();
    if (const std::optional<PairResult> cut = interruption(source, target, lines)) {
        return *cut;
    }
    if (!sourceGoesOn && targetGoesOn) {
        return {PairVerdict::LongTarget, lines + 1};
    }
    if (!targetGoesOn && sourceGoesOn) {
        return {PairVerdict::LongSource, lines + 1};
    }
    return {PairVerdict::Different, lines + 1};
}

// The verdict, or nothing once the source has passed sourceLimit after line
// ends that differ in form: then at says where both streams stand. With
// sameOnly, a line that differs is Different at once: nothing more is read
// to tell whether the pair is Same.
std::optional<PairResult> compareStreams(LineStream& source, LineStream& target, std::int64_t lines,
                                         std::uint64_t sourceLimit, ResumePoint& at,
                                         bool sameOnly = false) {
    bool formsDiffer = false;
    for (;;) {
        if (formsDiffer && source.position() > sourceLimit) {
            at = {source.position(),  target.position(),  lines,
                  source.crPending(), target.crPending(), source.lineOpen()};
            return std::nullopt;
        }
        const int a = source.peek();
        // An empty source is Same whatever the target holds: nothing of the
        // target is read for it (no byte consumed and no line passed is an
        // empty source).
        const int b = a == kEnd && lines == 0 ? kEnd : target.peek();
        if (const std::optional<PairResult> cut = interruption(source, target, lines)) {
            return cut;
        }
        if (a != b) {
            // A side at its end settles it at the last line read, without
            // the rest of the other side's line.
            if (sameOnly) {
                return PairResult{PairVerdict::Different, lines + 1};
            }
            if (a == kEnd) {
                return placed({PairVerdict::LongTarget, lines}, source, target, lines);
            }
            if (b == kEnd) {
                return placed({PairVerdict::LongSource, lines}, source, target, lines);
            }
            return placed(verdictInLine(source, target, lines), source, target, lines);
        }
        if (a == kEnd) {
            return PairResult{PairVerdict::Same, lines};
        }
        if (source.available() == 0 || target.available() == 0) {
            // A supplied line end on one side or both: step over it singly.
            source.consume(a);
            target.consume(b);
            lines += a == CR;
            continue;
        }
        const Agreement run =
            agree(source.data(), source.available(), target.data(), target.available());
        lines += run.crs;
        formsDiffer = formsDiffer || run.lfStepped;
        source.consumeRun(run.source, run.crs > 0);
        target.consumeRun(run.target, run.crs > 0);
    }
}

} // namespace

std::optional<PairResult> unopenedPair(const InputFile& source, const InputFile& target) {
    if (!source.isOpen()) {
        return PairResult{PairVerdict::CannotReadSource, 0};
    }
    if (!target.isOpen()) {
        return PairResult{PairVerdict::CannotReadTarget, 0};
    }
    return std::nullopt;
}

PairResult comparePair(InputFile& source, InputFile& target, ReadBuffers& buffers,
                       std::size_t blockSize, RunControl* control) {
    if (const std::optional<PairResult> unopened = unopenedPair(source, target)) {
        return *unopened;
    }
    return comparePairFrom(source, target, ResumePoint{}, buffers, blockSize, control);
}

PairResult comparePairFrom(InputFile& source, InputFile& target, const ResumePoint& from,
                           ReadBuffers& buffers, std::size_t blockSize, RunControl* control) {
    ResumePoint at = from;
    return *comparePairUntil(source, target, at, buffers, blockSize, control, UINT64_MAX);
}

std::optional<PairResult> comparePairUntil(InputFile& source, InputFile& target, ResumePoint& at,
                                           ReadBuffers& buffers, std::size_t blockSize,
                                           RunControl* control, std::uint64_t sourceLimit) {
    blockSize = std::max<std::size_t>(blockSize, 1);
    char* const both = buffers.reserve(2, blockSize);
    LineStream s(source, both, blockSize, at.sourceOffset, at.sourceAfterCR, at.lineOpen, control);
    LineStream t(target, both + ReadBuffers::stride(blockSize), blockSize, at.targetOffset,
                 at.targetAfterCR, at.lineOpen, control);
    return compareStreams(s, t, at.lines, sourceLimit, at);
}

bool samePairFrom(InputFile& source, InputFile& target, const ResumePoint& from,
                  ReadBuffers& buffers, std::size_t blockSize, RunControl* control,
                  PairResult& cut) {
    blockSize = std::max<std::size_t>(blockSize, 1);
    char* const both = buffers.reserve(2, blockSize);
    LineStream s(source, both, blockSize, from.sourceOffset, from.sourceAfterCR, from.lineOpen,
                 control);
    LineStream t(target, both + ReadBuffers::stride(blockSize), blockSize, from.targetOffset,
                 from.targetAfterCR, from.lineOpen, control);
    ResumePoint at = from;
    cut = *compareStreams(s, t, from.lines, UINT64_MAX, at, true);
    return cut.verdict == PairVerdict::Same;
}

const char* verdictName(PairVerdict verdict) {
    switch (verdict) {
    case PairVerdict::Same:
        return "Same";
    case PairVerdict::Different:
        return "Different";
    case PairVerdict::LongTarget:
        return "LongTarget";
    case PairVerdict::LongSource:
        return "LongSource";
    case PairVerdict::CannotReadSource:
        return "CannotReadSource";
    case PairVerdict::CannotReadTarget:
        return "CannotReadTarget";
    case PairVerdict::Stopped:
        return "Stopped";
    }
    return "?";
}

} // namespace twinlook
