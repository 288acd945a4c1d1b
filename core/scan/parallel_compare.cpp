#include "core/scan/parallel_compare.h"

#include "core/files/file_services.h"
#include "core/scan/line_scan.h"
#include "core/scan/prefix_scan.h"
#include "core/scan/rules_compare.h"
#include "core/scan/run_control.h"
#include "core/scan/style_scan.h"
#include "core/scan/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

namespace twinlook {

namespace {

using scan::PrefixScan;
using scan::StyleScan;

constexpr char CR = '\r';
constexpr char LF = '\n';

// One side of a pair from a line start on, in chunks: the line ends of each
// (CRs, and lone LFs where they end lines; an LF after a CR belongs to it,
// across a chunk's edge too), so that the start of any line is found by
// reading one chunk.
class LineEndCount {
public:
    LineEndCount(const InputFile& file, std::uint64_t from, bool afterCR, bool lfEnds,
                 std::size_t chunk)
        : file_(file), from_(from), afterCR_(afterCR), lfEnds_(lfEnds), chunk_(chunk),
          chunks_(static_cast<std::size_t>((file.size() - from + chunk - 1) / chunk)),
          ends_(chunks_), first_(chunks_), last_(chunks_) {}

    std::size_t chunks() const { return chunks_; }

    // Counts chunk i with buffers of the thread; false on a read that failed
    // or came up short (the file changed).
    bool count(std::size_t i, ReadBuffers& buffers) {
        const std::size_t n = length(i);
        char* const data = buffers.reserve(1, chunk_);
        if (file_.readFullAt(start(i), data, n) != static_cast<std::ptrdiff_t>(n)) {
            return false;
        }
        std::int64_t ends = 0;
        // A chunk against itself: the kernels count as they compare.
        if (lfEnds_) {
            equalPrefixAllEnds(data, data, n, ends);
        } else {
            equalPrefix(data, data, n, ends);
        }
        ends_[i] = ends;
        first_[i] = data[0];
        last_[i] = data[n - 1];
        return true;
    }

    // After every chunk is counted: an LF that starts a chunk after a CR
    // was counted as lone; the sums of the chunks before each.
    void settle() {
        before_.assign(chunks_ + 1, 0);
        for (std::size_t i = 0; i < chunks_; ++i) {
            if (lfEnds_ && first_[i] == LF && byteBefore(i) == CR) {
                --ends_[i];
            }
            before_[i + 1] = before_[i] + ends_[i];
        }
    }
    std::int64_t ends() const { return before_.back(); }

    // The start of the line after the k-th line end (1 <= k <= ends()), or
    // nothing on a read that fails.
    std::optional<std::uint64_t> lineStart(std::int64_t k, ReadBuffers& buffers) const {
        const auto it = std::lower_bound(before_.begin() + 1, before_.end(), k);
        const auto i = static_cast<std::size_t>(it - before_.begin()) - 1;
        const std::size_t n = length(i);
        char* const data = buffers.reserve(1, chunk_);
        if (file_.readFullAt(start(i), data, n) != static_cast<std::ptrdiff_t>(n)) {
            return std::nullopt;
        }
        std::int64_t left = k - before_[i];
        char previous = byteBefore(i);
        for (std::size_t p = 0; p < n; ++p) {
            const char c = data[p];
            if (c == CR || (lfEnds_ && c == LF && previous != CR)) {
                if (--left == 0) {
                    const bool crLf =
                        c == CR &&
                        (p + 1 < n ? data[p + 1] == LF : i + 1 < chunks_ && first_[i + 1] == LF);
                    return start(i) + p + (crLf ? 2 : 1);
                }
            }
            previous = c;
        }
        return std::nullopt; // not reached while the counts hold
    }

private:
    std::uint64_t start(std::size_t i) const { return from_ + std::uint64_t{i} * chunk_; }
    std::size_t length(std::size_t i) const {
        return static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, file_.size() - start(i)));
    }
    char byteBefore(std::size_t i) const { return i > 0 ? last_[i - 1] : afterCR_ ? CR : '\0'; }

    const InputFile& file_;
    std::uint64_t from_;
    bool afterCR_;
    bool lfEnds_;
    std::size_t chunk_;
    std::size_t chunks_;
    std::vector<std::int64_t> ends_;
    std::vector<char> first_;
    std::vector<char> last_;
    std::vector<std::int64_t> before_;
};

// The rest of a pair from a line start (at) on, where the rules take lines
// one for one: both sides' line ends are counted in chunks on the threads;
// the lines are cut into stretches of as many lines on both sides, and the
// threads compare the stretches under the rules side by side. The first
// stretch in line order with a finding is compared again from its start
// without an end, so that its verdict is as if the rest had been read in
// one go; the tolerated differences merge in line order, the first of equal
// ones kept, as the one-thread comparison keeps them. Nothing when a read
// failed or came up short: the one-thread comparison from at tells why.
std::optional<PairResult> compareInLineStretches(InputFile& source, InputFile& target,
                                                 const LineRules& rules, WorkerPool& pool,
                                                 RunControl* control, ReadBuffers& buffers,
                                                 const ParallelOptions& options,
                                                 const ResumePoint& at, const RulesSoFar& so) {
    const bool lfEnds = rules.rules().lineEnds == LineEnds::All;
    const std::size_t chunk = std::max<std::size_t>(options.chunkSize, 1);
    LineEndCount sourceEnds(source, at.sourceOffset, at.sourceAfterCR, lfEnds, chunk);
    LineEndCount targetEnds(target, at.targetOffset, at.targetAfterCR, lfEnds, chunk);
    std::atomic<bool> counted{true};
    const std::size_t sourceChunks = sourceEnds.chunks();
    pool.forEachIndex(sourceChunks + targetEnds.chunks(), control,
                      [&](std::size_t i, ReadBuffers& own) -> std::uint64_t {
                          const bool ok = i < sourceChunks
                                              ? sourceEnds.count(i, own)
                                              : targetEnds.count(i - sourceChunks, own);
                          if (!ok) {
                              counted.store(false, std::memory_order_relaxed);
                          }
                          return chunk;
                      });
    if (!counted.load() || (control != nullptr && control->stopRequested())) {
        return std::nullopt;
    }
    sourceEnds.settle();
    targetEnds.settle();
    const std::int64_t lines = std::min(sourceEnds.ends(), targetEnds.ends());
    const std::uint64_t rest =
        std::min(source.size() - at.sourceOffset, target.size() - at.targetOffset);
    const std::uint64_t stretches = std::max<std::uint64_t>(
        1, std::min<std::uint64_t>({std::uint64_t{options.stretchesPerThread} * pool.threads(),
                                    rest / std::max<std::uint64_t>(options.stretchAtLeast, 1),
                                    static_cast<std::uint64_t>(lines)}));
    // Stretch j starts after the cuts[j]-th line end from at; the last has no end.
    std::vector<std::int64_t> cuts(stretches);
    for (std::uint64_t j = 1; j < stretches; ++j) {
        cuts[j] = static_cast<std::int64_t>(static_cast<std::uint64_t>(lines) * j / stretches);
    }
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const std::size_t count = cuts.size();
    std::vector<ResumePoint> starts(count, at);
    for (std::size_t j = 1; j < count; ++j) {
        starts[j].lines = at.lines + cuts[j];
        starts[j].sourceAfterCR = starts[j].targetAfterCR = starts[j].lineOpen = false;
    }
    // Each side's offsets on threads of their own: the two of a start are
    // written apart.
    std::atomic<bool> found{true};
    pool.forEachIndex(2 * (count - 1), control,
                      [&](std::size_t i, ReadBuffers& own) -> std::uint64_t {
                          const std::size_t j = 1 + i / 2;
                          ResumePoint& start = starts[j];
                          const std::optional<std::uint64_t> offset =
                              i % 2 == 0 ? sourceEnds.lineStart(cuts[j], own)
                                         : targetEnds.lineStart(cuts[j], own);
                          if (!offset) {
                              found.store(false, std::memory_order_relaxed);
                              return chunk;
                          }
                          (i % 2 == 0 ? start.sourceOffset : start.targetOffset) = *offset;
                          return chunk;
                      });
    if (!found.load() || (control != nullptr && control->stopRequested())) {
        return std::nullopt;
    }
    struct Stretch {
        bool done = false;
        std::optional<PairResult> verdict;
        RulesSoFar soFar;
    };
    std::vector<Stretch> results(count);
    std::atomic<std::size_t> firstFinding{count};
    pool.forEachIndex(count, control, [&](std::size_t j, ReadBuffers& own) -> std::uint64_t {
        if (j > firstFinding.load(std::memory_order_relaxed)) {
            return 0; // a stretch before it decides
        }
        LineStretch stretch;
        if (j + 1 < count) {
            stretch.sourceEnd = starts[j + 1].sourceOffset;
            stretch.targetEnd = starts[j + 1].targetOffset;
        }
        ResumePoint from = starts[j];
        RulesSoFar soFar;
        Stretch& r = results[j];
        r.verdict = compareLinesUnderRules(source, target, rules, own, options.blockSize, control,
                                           from, soFar, stretch);
        r.done = true;
        if (r.verdict && r.verdict->verdict != PairVerdict::Same) {
            std::size_t seen = firstFinding.load();
            while (j < seen && !firstFinding.compare_exchange_weak(seen, j)) {
            }
        }
        return (std::min(stretch.sourceEnd, source.size()) - starts[j].sourceOffset) +
               (std::min(stretch.targetEnd, target.size()) - starts[j].targetOffset);
    });
    RulesSoFar before = so;
    for (std::size_t j = 0; j < count; ++j) {
        const Stretch& r = results[j];
        if (!r.done || !r.verdict) {
            return std::nullopt; // stopped before it ran: the one-thread comparison says so
        }
        PairResult verdict = *r.verdict;
        if (verdict.verdict == PairVerdict::Same && j + 1 < count) {
            before.sameUnderRules = before.sameUnderRules || verdict.sameUnderRules;
            before.tolerated.merge(verdict.tolerated);
            continue;
        }
        if (j + 1 < count) {
            // A stretch with a finding ends where the file goes on: its verdict
            // (the file ends after it or not) comes from a read without an end.
            ResumePoint from = starts[j];
            RulesSoFar soFar = before;
            return compareLinesUnderRules(source, target, rules, buffers, options.blockSize,
                                          control, from, soFar, {});
        }
        ToleratedDifference tolerated = before.tolerated;
        tolerated.merge(verdict.tolerated);
        verdict.tolerated = tolerated;
        verdict.sameUnderRules = verdict.verdict == PairVerdict::Same &&
                                 (before.sameUnderRules || verdict.sameUnderRules);
        return verdict;
    }
    return std::nullopt;
}

} // namespace

PairResult comparePairParallel(InputFile& source, InputFile& target, WorkerPool& pool,
                               RunControl* control, ReadBuffers& buffers,
                               const ParallelOptions& options) {
    if (const std::optional<PairResult> unopened = unopenedPair(source, target)) {
        return *unopened;
    }
    ResumePoint at;
    const std::uint64_t common = std::min(source.size(), target.size());
    if (options.rules != nullptr && options.rules->any()) {
        RulesSoFar so;
        if (common > 0 && common >= options.parallelFrom && pool.threads() > 1 &&
            (common >= options.chunkAlwaysFrom || pool.idleThreads() > 0)) {
            PrefixScan scan(source, target, common, pool, control, options);
            if (!scan.run(buffers)) {
                return {PairVerdict::Stopped, 0};
            }
            at = scan.resumePoint();
            so = scan.rulesSoFar();
        }
        const std::uint64_t rest =
            std::min(source.size() - at.sourceOffset, target.size() - at.targetOffset);
        if (!options.rules->passesOver() && pool.threads() > 1 && rest >= options.stretchesFrom &&
            (rest >= options.chunkAlwaysFrom || pool.idleThreads() > 0)) {
            // One thread goes on for a while first: a pair that parts
            // within it is not read to its end.
            ResumePoint from = at;
            RulesSoFar soFar = so;
            LineStretch first;
            first.until = at.sourceOffset + options.stretchesAfter;
            std::optional<PairResult> r =
                compareLinesUnderRules(source, target, *options.rules, buffers, options.blockSize,
                                       control, from, soFar, first);
            if (!r && std::min(source.size() - from.sourceOffset,
                               target.size() - from.targetOffset) >= options.stretchesFrom) {
                r = compareInLineStretches(source, target, *options.rules, pool, control, buffers,
                                           options, from, soFar);
            }
            if (!r) {
                r = compareLinesUnderRules(source, target, *options.rules, buffers,
                                           options.blockSize, control, from, soFar, {});
            }
            return checkSameUnderRules(source, target, *r, at, so, buffers, options.blockSize,
                                       control);
        }
        return comparePairUnderRules(source, target, *options.rules, buffers, options.blockSize,
                                     control, at, so);
    }
    // Chunks pay only when another thread can take some: a pair met while
    // every thread is busy is compared as it is, unless it is so large that
    // threads may well come free before it ends.
    if (common > 0 && common >= options.parallelFrom && pool.threads() > 1 &&
        (common >= options.chunkAlwaysFrom || pool.idleThreads() > 0)) {
        PrefixScan scan(source, target, common, pool, control, options);
        if (!scan.run(buffers)) {
            return {PairVerdict::Stopped, 0};
        }
        at = scan.resumePoint();
    }
    // From the first byte that differs the sequential comparator goes on; a
    // pair that parts there, parts within a few lines. Once a stretch past
    // it shows line ends that differ only in form, each side is read in
    // chunks of its own.
    const std::size_t stretch = 2 * std::max<std::size_t>(options.chunkSize, 1);
    if (const std::optional<PairResult> verdict = comparePairUntil(
            source, target, at, buffers, options.blockSize, control, at.sourceOffset + stretch)) {
        return *verdict;
    }
    StyleScan style(source, target, at, pool, control, options.chunkSize, true);
    if (!style.run(buffers)) {
        return {PairVerdict::Stopped, 0};
    }
    at = style.resumePoint();
    if (style.plainSideChanged()) {
        // The side read as it is has CR LFs from here on too: both in chunks.
        StyleScan both(source, target, at, pool, control, options.chunkSize, false);
        if (!both.run(buffers)) {
            return {PairVerdict::Stopped, 0};
        }
        at = both.resumePoint();
    }
    return comparePairFrom(source, target, at, buffers, options.blockSize, control);
}

PairResult comparePairParallel(InputFile& source, InputFile& target, WorkerPool& pool,
                               RunControl* control, const ParallelOptions& options) {
    ReadBuffers buffers;
    return comparePairParallel(source, target, pool, control, buffers, options);
}

} // namespace twinlook
