#include "core/scan/parallel_compare.h"

#include "core/files/file_services.h"
#include "core/scan/prefix_scan.h"
#include "core/scan/rules_compare.h"
#include "core/scan/style_scan.h"
#include "core/scan/worker_pool.h"

#include <algorithm>
#include <optional>

namespace twinlook {

namespace {

using scan::PrefixScan;
using scan::StyleScan;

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
