// The scan of the byte-identical prefix of a large pair, and under the rules
// of the lines they let pass in it (see core/scan/chunk_scan.h for the words).
#pragma once

#include "core/files/file_services.h"
#include "core/scan/chunk_scan.h"
#include "core/scan/compare_pair.h"
#include "core/scan/line_scan.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/rules_compare.h"
#include "core/scan/run_control.h"
#include "core/scan/worker_pool.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace twinlook::scan {

// What one chunk showed: how many of its bytes agree, the CRs among them, and
// the last two of them (for the line-end state at a resume point).
struct ChunkResult {
    std::uint64_t equal = 0;
    std::int64_t crs = 0;
    bool whole = false; // every byte of the chunk agrees
    char tail[2] = {0, 0};
    unsigned tailLength = 0;
    bool firstLF = false; // the chunk starts with an LF (lone, unless a CR ends the chunk before)
    // Lines the rules let pass on the way, where they are judged: whether
    // any, and their largest differences at line numbers counted from the
    // chunk's start (the first line that reaches into the chunk is 1).
    bool ruled = false;
    ToleratedDifference tolerated;
};

// One line of one side as the rules read it: its text (without its line
// end) and where its line end starts and ends.
struct JudgedLine {
    std::string text;
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // its line end's first byte
    std::uint64_t past = 0; // past its line end
    char endByte = 0;       // its line end's first byte (CR, or LF)
};

// The longest line a chunk judges: a longer one would be read whole by each
// chunk that meets a difference in it, and kept in memory by each thread.
inline constexpr std::uint64_t kLongestJudgedLine = std::uint64_t{64} << 10;

// The line of file that holds the byte at `at`, read from the chunk's bytes
// where they have it (the chunk is `length` bytes at `from`) and from the
// file where not. False when its line end is not known before limit (the
// end of the shorter file, where the other may go on), or when the line is
// longer than kLongestJudgedLine.
inline bool lineAround(const InputFile& file, const char* chunk, std::uint64_t from,
                       std::size_t length, std::uint64_t at, std::uint64_t limit, bool lfEnds,
                       JudgedLine& line) {
    constexpr std::size_t kPiece = 4096;
    char piece[kPiece];
    const auto isEnd = [lfEnds](char c) { return c == CR || (lfEnds && c == LF); };
    // Back to the byte after the last line end before at (at is in the chunk).
    std::uint64_t start = at;
    while (start > from && !isEnd(chunk[start - 1 - from])) {
        --start;
    }
    // Before the chunk: from the file, a piece at a time.
    for (bool before = start == from; before && start > 0;) {
        if (at - start > kLongestJudgedLine) {
            return false;
        }
        const std::uint64_t back = start > kPiece ? start - kPiece : 0;
        const auto n = static_cast<std::size_t>(start - back);
        if (file.readFullAt(back, piece, n) != static_cast<std::ptrdiff_t>(n)) {
            return false;
        }
        std::size_t k = n;
        while (k > 0 && !isEnd(piece[k - 1])) {
            --k;
        }
        start = back + k;
        before = k == 0;
    }
    // The byte after a line end's CR: an LF there belongs to that line end.
    const auto byteAt = [&](std::uint64_t offset, char& c) {
        if (offset >= from && offset < from + length) {
            c = chunk[offset - from];
            return true;
        }
        return file.readFullAt(offset, &c, 1) == 1;
    };
    if (start > 0) {
        char before = 0;
        char first = 0;
        if (!byteAt(start - 1, before)) {
            return false;
        }
        if (before == CR && start < limit) {
            if (!byteAt(start, first)) {
                return false;
            }
            start += first == LF ? 1 : 0;
        }
    }
    if (start > at) {
        return false; // the byte at `at` belongs to a line end
    }
    // On to the line end, taking the text.
    line.text.clear();
    std::uint64_t end = start;
    for (;;) {
        if (end >= limit || end - start > kLongestJudgedLine) {
            return false;
        }
        const char* p = nullptr;
        std::size_t n = 0;
        if (end >= from && end < from + length) {
            p = chunk + (end - from);
            n = static_cast<std::size_t>(std::min<std::uint64_t>(from + length, limit) - end);
        } else {
            n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, limit - end));
            if (file.readFullAt(end, piece, n) != static_cast<std::ptrdiff_t>(n)) {
                return false;
            }
            p = piece;
        }
        std::size_t k = 0;
        while (k < n && !isEnd(p[k])) {
            ++k;
        }
        line.text.append(p, k);
        end += k;
        if (k < n) {
            break;
        }
    }
    line.start = start;
    line.end = end;
    char c = 0;
    if (!byteAt(end, c)) {
        return false;
    }
    line.endByte = c;
    line.past = end + 1;
    if (c == CR) {
        // Whether an LF follows is known only before limit.
        char next = 0;
        if (end + 1 >= limit || !byteAt(end + 1, next)) {
            return false;
        }
        line.past += next == LF ? 1 : 0;
    }
    return true;
}

// The byte-identical prefix of the two files' first `end` bytes, chunk by
// chunk, on the calling thread and the threads of the pool that are free.
// Its lines are the line ends passed: CRs, and lone LFs too where the rules
// in the options make them line ends. Where the rules take lines one for one
// (judgesLines), a line they let pass that is as long on both sides, with the
// same line end, is no end of the prefix: the offsets stay alike after it.
class PrefixScan {
public:
    PrefixScan(InputFile& source, InputFile& target, std::uint64_t end, WorkerPool& pool,
               RunControl* control, const ParallelOptions& options)
        : source_(source), target_(target), end_(end), pool_(pool), control_(control),
          first_(std::min<std::uint64_t>(std::max<std::size_t>(options.firstChunkSize, 1), end)),
          chunk_(std::max<std::size_t>(options.chunkSize, 1)),
          chunks_(1 + (end - first_ + chunk_ - 1) / chunk_),
          maxHelpers_(
              static_cast<unsigned>(std::min<std::uint64_t>(pool.threads() - 1, chunks_ - 1))),
          window_(std::max<std::uint64_t>(kMinWindow, std::uint64_t{4} * (maxHelpers_ + 1))),
          lfEnds_(options.rules != nullptr && options.rules->rules().lineEnds == LineEnds::All),
          rules_(options.rules), judges_(judgesLines(options.rules)), ring_(window_) {}

    // Runs the scan; false if it was stopped. Then resumePoint() tells where
    // the sequential comparator takes over.
    bool run(ReadBuffers& buffers) {
        // The first chunk alone: most pairs that differ, differ early.
        settle(0, scan(0, ChunkBuffers(buffers, static_cast<std::size_t>(first_))));
        if (!finished_ && chunks_ > 1) {
            next_ = 1;
            work(ChunkBuffers(buffers, static_cast<std::size_t>(std::min(chunk_, end_))), true);
            ScanLock lock = lockScan(mutex_);
            helpers_.waitForAll(lock);
        }
        return !stopped_;
    }

    // What the rules let pass before the resume point.
    RulesSoFar rulesSoFar() const { return {ruled_, tolerated_}; }

    ResumePoint resumePoint() const {
        ResumePoint at;
        at.sourceOffset = at.targetOffset = agreed_;
        at.lines = lines_;
        const char last = tail_[1];
        at.sourceAfterCR = at.targetAfterCR = agreed_ > 0 && last == CR;
        at.lineOpen = agreed_ > 0 && last != CR && !(last == LF && agreed_ > 1 && tail_[0] == CR) &&
                      !(lfEnds_ && last == LF);
        return at;
    }

private:
    // Whether a chunk judges the lines where its bytes part: when the rules
    // take lines one for one, so that a line the same under them and as
    // long on both sides keeps the offsets of the two files alike. Lines
    // passed over (-B, -I), or white space that lets lengths differ (-b,
    // -w), leave the judging to the sequential comparison.
    static bool judgesLines(const LineRules* rules) {
        return rules != nullptr && rules->linesCanDiffer() && !rules->passesOver() &&
               (rules->rules().whiteSpace == WhiteSpace::Exact ||
                rules->rules().whiteSpace == WhiteSpace::Trailing);
    }

    std::uint64_t chunkStart(std::uint64_t i) const {
        return i == 0 ? 0 : first_ + (i - 1) * chunk_;
    }
    std::uint64_t chunkEnd(std::uint64_t i) const {
        return i == 0 ? first_ : std::min(end_, first_ + i * chunk_);
    }

    ChunkResult scan(std::uint64_t i, const ChunkBuffers& buffers) const {
        const std::uint64_t at = chunkStart(i);
        const std::size_t length = static_cast<std::size_t>(chunkEnd(i) - at);
        const std::ptrdiff_t s = source_.readFullAt(at, buffers.source, length);
        const std::ptrdiff_t t = target_.readFullAt(at, buffers.target, length);
        if (control_ != nullptr) {
            control_->bytesRead(static_cast<std::uint64_t>(std::max<std::ptrdiff_t>(s, 0)) +
                                static_cast<std::uint64_t>(std::max<std::ptrdiff_t>(t, 0)));
        }
        ChunkResult r;
        if (s < 0 || t < 0) {
            return r; // the sequential comparator meets the error again and reports it
        }
        // A side that came up short has changed since it was opened: the
        // sequential comparator takes over where it ends.
        const std::size_t n = static_cast<std::size_t>(std::min(s, t));
        r.equal = lfEnds_ ? equalPrefixAllEnds(buffers.source, buffers.target, n, r.crs)
                          : equalPrefix(buffers.source, buffers.target, n, r.crs);
        r.firstLF = lfEnds_ && r.equal > 0 && buffers.source[0] == LF;
        while (judges_ && r.equal < n && passLine(at, buffers, n, r)) {
        }
        r.whole = r.equal == length;
        r.tailLength = static_cast<unsigned>(std::min<std::uint64_t>(r.equal, 2));
        for (unsigned k = 0; k < r.tailLength; ++k) {
            r.tail[k] = buffers.source[r.equal - r.tailLength + k];
        }
        return r;
    }

    // Where the bytes of chunk r part (at r.equal): when the line there is
    // the same under the rules and as long on both sides, with the same line
    // end, takes it into r and the bytes after it up to the next place
    // where they part (or the chunk's end), and says true.
    bool passLine(std::uint64_t at, const ChunkBuffers& buffers, std::size_t n,
                  ChunkResult& r) const {
        const std::uint64_t differs = at + r.equal;
        JudgedLine a;
        JudgedLine b;
        if (!lineAround(source_, buffers.source, at, n, differs, end_, lfEnds_, a) ||
            !lineAround(target_, buffers.target, at, n, differs, end_, lfEnds_, b) ||
            a.start != b.start || a.end != b.end || a.past != b.past || a.endByte != b.endByte) {
            // Line ends of another form or byte are left to the sequential
            // comparison: the hand-over's line-end state is the source's.
            return false;
        }
        // The line's number from the chunk's start: the line ends before it
        // in the chunk, less an LF at the chunk's start that a CR before
        // began (settle takes that one off the lines before, as for any).
        ToleratedDifference found;
        const std::int64_t number = r.crs + 1;
        if (!rules_->same(a.text, b.text, &found, number)) {
            return false;
        }
        r.ruled = true;
        r.tolerated.merge(found);
        const std::uint64_t chunkEnd = at + n;
        if (a.end >= chunkEnd) {
            r.equal = n; // the rest of the chunk is within the line
            return false;
        }
        ++r.crs;
        if (a.past >= chunkEnd) {
            r.equal = n;
            return false;
        }
        const auto from = static_cast<std::size_t>(a.past - at);
        const std::size_t k =
            lfEnds_
                ? equalPrefixAllEnds(buffers.source + from, buffers.target + from, n - from, r.crs)
                : equalPrefix(buffers.source + from, buffers.target + from, n - from, r.crs);
        r.equal = from + k;
        return true;
    }

    // Takes chunk i's result into the agreed prefix; the chunks before it are
    // settled already. Called under the lock, or before any helper runs.
    void settle(std::uint64_t i, const ChunkResult& r) {
        // An LF at the chunk's start after a CR at the end of the chunk before
        // belongs to that CR's line end.
        if (r.firstLF && agreed_ > 0 && tail_[1] == CR) {
            --lines_;
        }
        agreed_ = chunkStart(i) + r.equal;
        if (r.ruled) {
            ruled_ = true;
            ToleratedDifference found = r.tolerated;
            found.absoluteLine += found.absoluteLine != 0 ? lines_ : 0;
            found.relativeLine += found.relativeLine != 0 ? lines_ : 0;
            tolerated_.merge(found);
        }
        lines_ += r.crs;
        for (unsigned k = 0; k < r.tailLength; ++k) {
            tail_[0] = tail_[1];
            tail_[1] = r.tail[k];
        }
        settled_ = i + 1;
        // Decided at the first chunk that differs, or after the last.
        finished_ = !r.whole || settled_ == chunks_;
    }

    // Takes chunks in turn until the prefix is decided; the lead thread also
    // asks the pool for help as its threads come free.
    void work(const ChunkBuffers& buffers, bool lead) {
        ScanLock lock = lockScan(mutex_);
        for (;;) {
            if (finished_ || stopped_ || next_ >= std::min(firstDifferent_, chunks_)) {
                return;
            }
            if (next_ >= settled_ + window_) {
                wake_.wait(lock);
                continue;
            }
            if (control_ != nullptr && control_->stopRequested()) {
                stopped_ = true;
                wake_.notify_all();
                return;
            }
            if (lead && helpers_.wanted()) {
                helpers_.askOne([this](ReadBuffers& own) {
                    try {
                        work(ChunkBuffers(own, static_cast<std::size_t>(std::min(chunk_, end_))),
                             false);
                    } catch (const std::bad_alloc&) {
                        // No buffers for this helper: the others take its chunks.
                    }
                });
            }
            const std::uint64_t i = next_++;
            lock.unlock();
            const ChunkResult r = scan(i, buffers);
            relock(lock);
            Slot& slot = ring_[i % window_];
            slot.result = r;
            slot.done = true;
            if (!r.whole) {
                firstDifferent_ = std::min(firstDifferent_, i);
            }
            while (!finished_ && settled_ < next_ && ring_[settled_ % window_].done) {
                Slot& ready = ring_[settled_ % window_];
                ready.done = false;
                settle(settled_, ready.result);
            }
            wake_.notify_all();
        }
    }

    struct Slot {
        ChunkResult result;
        bool done = false;
    };

    InputFile& source_;
    InputFile& target_;
    const std::uint64_t end_;
    WorkerPool& pool_;
    RunControl* const control_;
    const std::uint64_t first_;
    const std::uint64_t chunk_;
    const std::uint64_t chunks_;
    const unsigned maxHelpers_;
    // Chunks taken at most this far past the first unsettled one. Wide
    // enough that a thread the scheduler has put aside for a few time slices
    // does not hold the others up: with two chunks per thread, two threads
    // sharing their two cores with other work ran 10% slower than one.
    static constexpr std::uint64_t kMinWindow = 32;
    const std::uint64_t window_;
    const bool lfEnds_; // a lone LF ends a line too
    const LineRules* const rules_;
    const bool judges_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Slot> ring_;
    Helpers helpers_{pool_, mutex_, wake_, maxHelpers_};
    std::uint64_t next_ = 0;
    std::uint64_t settled_ = 0;
    std::uint64_t firstDifferent_ = UINT64_MAX;
    bool finished_ = false;
    bool stopped_ = false;
    // The agreed prefix so far: its length, its CRs, its last two bytes.
    std::uint64_t agreed_ = 0;
    std::int64_t lines_ = 0;
    char tail_[2] = {0, 0};
    // Lines before agreed_ that only the rules made the same.
    bool ruled_ = false;
    ToleratedDifference tolerated_;
};

} // namespace twinlook::scan
