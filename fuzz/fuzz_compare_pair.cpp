// The pair comparison, sequential and in chunks on several threads, with
// blocks and chunks of any size, against the tests' reference reader written
// straight from the line rules: the same verdict and the same line.
#include "core/files/file_services.h"
#include "core/scan/compare_pair.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/worker_pool.h"
#include "fuzz/fuzz_support.h"
#include "tests/reference_compare.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace twinlook;

// The target: the source itself, the source with one edit, or bytes of its own.
std::string targetOf(FuzzedDataProvider& in, const std::string& source) {
    // Unrelated bytes tend to differ early, so three of the four choices derive the target from
    // the source and let equal or nearly equal files be compared to a late line.
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return source;
    case 1: {
        std::string target = source;
        // at may equal the size, which appends, and cut is bounded by what follows at, so
        // replace() stays in range. With "abcd", at 1, cut 2 and bytes "X" the target is "aXd"; a
        // cut of 0 only inserts, and empty bytes only delete.
        const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, target.size());
        const std::string bytes = in.ConsumeRandomLengthString(8);
        const std::size_t cut = in.ConsumeIntegralInRange<std::size_t>(0, target.size() - at);
        return target.replace(at, cut, bytes);
    }
    case 2: {
        // Line ends of the other form: CR LF for CR, CR for CR LF.
        std::string target;
        for (std::size_t i = 0; i < source.size(); ++i) {
            target += source[i];
            // The CR is already copied, so only the LF after it is left out or added: "a\r\nb\rc"
            // becomes "a\rb\r\nc". An LF without a CR before it is copied as it is.
            if (source[i] == '\r') {
                if (i + 1 < source.size() && source[i + 1] == '\n') {
                    ++i;
                } else {
                    target += '\n';
                }
            }
        }
        return target;
    }
    default:
        // This uses up the input, so whatever else is drawn from it has to be drawn before
        // targetOf is called.
        return in.ConsumeRemainingBytesAsString();
    }
}

std::string describe(const PairResult& r) {
    return std::string(verdictName(r.verdict)) + " at " + std::to_string(r.lineNo);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first call and kept for the later ones, so that inputs share the pools instead
    // of each making its own.
    static std::array<std::unique_ptr<WorkerPool>, 3> pools = {std::make_unique<WorkerPool>(2),
                                                               std::make_unique<WorkerPool>(3),
                                                               std::make_unique<WorkerPool>(8)};
    FuzzedDataProvider in(data, size);
    // Sizes this small put block and chunk edges inside short files, even between a CR and its LF;
    // at 1 each byte is a block of its own. Each draw is a statement of its own, which fixes the
    // order in which the input is used up.
    const std::size_t block = in.ConsumeIntegralInRange<std::size_t>(1, 70);
    const std::size_t chunk = in.ConsumeIntegralInRange<std::size_t>(1, 70);
    const std::size_t first = in.ConsumeIntegralInRange<std::size_t>(1, 70);
    WorkerPool& pool = *pools[in.ConsumeIntegralInRange<std::size_t>(0, pools.size() - 1)];
    const std::string source = in.ConsumeRandomLengthString(4096);
    const std::string target = targetOf(in, source);
    const std::string sourcePath = fuzz::writeFile("source", source);
    const std::string targetPath = fuzz::writeFile("target", target);

    // The reference takes no block or chunk size, so one result serves as the measure for both
    // comparisons below.
    const PairResult expected = comparePairByLines(sourcePath, targetPath);
    {
        // Each comparison opens the files anew in its own scope, so the second does not depend on
        // how far the first has read.
        InputFile s(sourcePath);
        InputFile t(targetPath);
        ReadBuffers buffers;
        const PairResult got = comparePair(s, t, buffers, block);
        FUZZ_CHECK(got.verdict == expected.verdict && got.lineNo == expected.lineNo,
                   "blocks of " + std::to_string(block) + ": " + describe(got) +
                       ", the reference " + describe(expected));
    }
    {
        InputFile s(sourcePath);
        InputFile t(targetPath);
        ParallelOptions options;
        options.blockSize = block;
        options.chunkSize = chunk;
        options.firstChunkSize = first;
        options.parallelFrom = 0;
        const PairResult got = comparePairParallel(s, t, pool, nullptr, options);
        // The line must agree as well as the verdict, since a chunked comparison could find the
        // right difference and still miscount the lines before it. The message carries the drawn
        // sizes and the thread count, to tell which split went wrong.
        FUZZ_CHECK(got.verdict == expected.verdict && got.lineNo == expected.lineNo,
                   std::to_string(pool.threads()) + " threads, chunks of " + std::to_string(chunk) +
                       ", first " + std::to_string(first) + ", blocks of " + std::to_string(block) +
                       ": " + describe(got) + ", the reference " + describe(expected));
    }
    return 0;
}
