// The chunked comparison of one large pair on several threads: how much it
// reads past a difference, a stop request, and files that change after they
// were opened. Its verdicts against the reference are in the rule table and
// the differential test.
#include "compare_files.h"
#include "core/files/file_services.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/run_control.h"
#include "core/scan/worker_pool.h"
#include "reference_compare.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace twinlook {
namespace {

using testing::numberedLines;
using testing::TestDir;

// Counts the bytes read, and whether any thread but the caller's read them;
// asks to stop once stopAfter bytes are read.
class CountingControl : public RunControl {
public:
    explicit CountingControl(std::uint64_t stopAfter = UINT64_MAX) : stopAfter_(stopAfter) {}
    bool stopRequested() const override { return bytes_.load() >= stopAfter_; }
    void bytesRead(std::uint64_t bytes) override {
        bytes_ += bytes;
        if (std::this_thread::get_id() != caller_) {
            otherThreadRead_ = true;
        }
    }
    std::uint64_t bytes() const { return bytes_.load(); }
    bool otherThreadRead() const { return otherThreadRead_.load(); }

private:
    const std::uint64_t stopAfter_;
    const std::thread::id caller_ = std::this_thread::get_id();
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<bool> otherThreadRead_{false};
};

constexpr std::size_t kChunk = 4096;
constexpr std::size_t kFirstChunk = 1024;
constexpr unsigned kThreads = 4;

ParallelOptions smallChunks() {
    ParallelOptions options;
    options.chunkSize = kChunk;
    options.firstChunkSize = kFirstChunk;
    options.parallelFrom = 0;
    options.blockSize = kChunk;
    return options;
}

// About 4 MiB of CR LF lines.
const std::string& bigText() {
    static const std::string text = numberedLines(400000);
    return text;
}

std::string changedAt(std::string text, std::size_t at) {
    text[at] = '#';
    return text;
}

struct ReadCase {
    const char* name;
    std::string target;
    // At most this many bytes of each file may be read, the sequential
    // comparator's blocks included.
    std::uint64_t maxReadPerFile;
    // The pair is settled on the calling thread alone: no other thread starts.
    bool callerOnly;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ParallelReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ParallelReadTest, ReadsLittlePastTheFirstDifference) {
    const ReadCase& c = GetParam();
    TestDir dir;
    dir.createFile("s", bigText());
    dir.createFile("t", c.target);
    CountingControl control;
    WorkerPool pool(kThreads);
    const PairResult got =
        comparePairParallel(dir.path("s"), dir.path("t"), pool, &control, smallChunks());
    EXPECT_EQ(got, comparePairByLines(dir.path("s"), dir.path("t")));
    EXPECT_LE(control.bytes(), 2 * c.maxReadPerFile) << "read " << control.bytes();
    EXPECT_GT(control.bytes(), 0u);
    if (c.callerOnly) {
        EXPECT_FALSE(control.otherThreadRead());
    }
}

// The look-ahead: chunks are taken at most 32 (or four per thread) past the
// first one not yet decided.
constexpr std::uint64_t kWindow = std::max<std::uint64_t>(32, std::uint64_t{4} * kThreads) * kChunk;

// The sequential comparator reads blocks of this size from the first
// difference on.
constexpr std::uint64_t kBlock = kChunk;

const ReadCase kReadCases[] = {
    {"firstLine", changedAt(bigText(), 3), kFirstChunk + kBlock, true},
    // The lines are the same, so all of each file is read, once, in chunks
    // of each side's own from the first line end on.
    {"lineEndStyleOnly", numberedLines(400000, "\r"), bigText().size(), false},
    {"afterOneMiB", changedAt(bigText(), std::size_t{1} << 20),
     (std::uint64_t{1} << 20) + kChunk + kWindow + kBlock, false},
    {"identical", bigText(), bigText().size(), false},
};

INSTANTIATE_TEST_SUITE_P(Parallel, ParallelReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Pairs whose verdict falls before the other side's bytes matter: at most
// maxRead bytes of both files together may be read, by either comparator.
struct NeedCase {
    const char* name;
    std::string source;
    std::string target;
    PairResult expected;
    std::uint64_t maxRead;
};

void PrintTo(const NeedCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kMiB(std::size_t{1} << 20, 'x');
const std::string kNuls(std::size_t{1} << 20, '\0');

const NeedCase kNeedCases[] = {
    // An empty source is Same whatever the target holds: nothing is read.
    {"emptySource", "", kMiB, {PairVerdict::Same, 0}, 0},
    {"emptySourceTargetOfLines", "", bigText(), {PairVerdict::Same, 0}, 0},
    // A side that ended settles it without the rest of the other's line:
    // "x\r" of each side and one block of the side that goes on.
    {"sourceEndedTargetGoesOn", "x\r", "x\r" + kNuls, {PairVerdict::LongTarget, 1}, kBlock + 4},
    {"targetEndedSourceGoesOn", "x\r" + kNuls, "x\r", {PairVerdict::LongSource, 1}, kBlock + 4},
    {"targetWithoutLines", kMiB, "", {PairVerdict::LongSource, 0}, kBlock},
};

class NeededReadTest : public ::testing::TestWithParam<NeedCase> {};

TEST_P(NeededReadTest, ReadsNothingTheVerdictDoesNotNeed) {
    const NeedCase& c = GetParam();
    TestDir dir;
    dir.createFile("s", c.source);
    dir.createFile("t", c.target);
    EXPECT_EQ(comparePairByLines(dir.path("s"), dir.path("t")), c.expected);
    CountingControl sequential;
    EXPECT_EQ(comparePair(dir.path("s"), dir.path("t"), kBlock, &sequential), c.expected);
    EXPECT_LE(sequential.bytes(), c.maxRead);
    CountingControl chunked;
    WorkerPool pool(kThreads);
    EXPECT_EQ(comparePairParallel(dir.path("s"), dir.path("t"), pool, &chunked, smallChunks()),
              c.expected);
    EXPECT_LE(chunked.bytes(), c.maxRead);
}

INSTANTIATE_TEST_SUITE_P(Parallel, NeededReadTest, ::testing::ValuesIn(kNeedCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ParallelCompare, StopRequestEndsEveryThreadWithinAChunk) {
    TestDir dir;
    dir.createFile("s", bigText());
    dir.createFile("t", bigText());
    const std::uint64_t stopAfter = 64 * kChunk;
    CountingControl control(stopAfter);
    WorkerPool pool(kThreads);
    // A hang guard, not a speed claim: the stop must end the comparison.
    auto done = std::async(std::launch::async, [&] {
        return comparePairParallel(dir.path("s"), dir.path("t"), pool, &control, smallChunks());
    });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    done.get();
    // Each thread finishes the chunk it holds and takes no other.
    EXPECT_LE(control.bytes(), stopAfter + std::uint64_t{2} * kThreads * kChunk);
    // Every helper has returned its thread to the pool (a moment after its
    // last chunk; the wait is a hang guard).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pool.idleThreads() < kThreads - 1 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    EXPECT_EQ(pool.idleThreads(), kThreads - 1);
}

TEST(ParallelCompare, FilesChangedAfterOpeningAreComparedAsTheyAreRead) {
    for (const bool shrink : {true, false}) {
        TestDir dir;
        dir.createFile("s", bigText());
        dir.createFile("t", bigText());
        InputFile source(dir.path("s"));
        InputFile target(dir.path("t"));
        ASSERT_TRUE(source.isOpen() && target.isOpen());
        if (shrink) {
            std::filesystem::resize_file(dir.path("t"), bigText().size() / 2 + 3);
        } else {
            std::ofstream(dir.path("t"), std::ios::app | std::ios::binary) << "more\r\n";
        }
        WorkerPool pool(kThreads);
        const PairResult got = comparePairParallel(source, target, pool, nullptr, smallChunks());
        EXPECT_EQ(got, comparePairByLines(dir.path("s"), dir.path("t")))
            << (shrink ? "shrunk" : "grown") << ": " << verdictName(got.verdict) << " at "
            << got.lineNo;
    }
}

TEST(ParallelCompare, SmallPairsAndASingleThreadTakeTheSequentialPath) {
    TestDir dir;
    dir.createFile("s", bigText());
    dir.createFile("t", bigText());
    const PairResult expected{PairVerdict::Same, 400000};
    CountingControl control;
    WorkerPool one(1);
    EXPECT_EQ(comparePairParallel(dir.path("s"), dir.path("t"), one, &control, smallChunks()),
              expected);
    WorkerPool four(kThreads);
    ParallelOptions options = smallChunks();
    options.parallelFrom = bigText().size() + 1;
    EXPECT_EQ(comparePairParallel(dir.path("s"), dir.path("t"), four, &control, options), expected);
    // Only the caller's thread read: each call read both files once, block by block.
    EXPECT_FALSE(control.otherThreadRead());
    EXPECT_EQ(control.bytes(), 4 * bigText().size());
}

TEST(ParallelCompare, UnopenableFilesAreReportedSourceFirst) {
    TestDir dir;
    dir.createFile("s", "a\r\n");
    dir.createDir("adir");
    WorkerPool pool(kThreads);
    EXPECT_EQ(comparePairParallel(dir.path("missing"), dir.path("adir"), pool, nullptr).verdict,
              PairVerdict::CannotReadSource);
    EXPECT_EQ(comparePairParallel(dir.path("s"), dir.path("adir"), pool, nullptr).verdict,
              PairVerdict::CannotReadTarget);
    // An empty source is Same only against a target that could be opened.
    dir.createFile("empty", "");
    EXPECT_EQ(comparePairParallel(dir.path("empty"), dir.path("adir"), pool, nullptr).verdict,
              PairVerdict::CannotReadTarget);
    EXPECT_EQ(comparePair(dir.path("empty"), dir.path("adir")).verdict,
              PairVerdict::CannotReadTarget);
}

} // namespace
} // namespace twinlook

namespace twinlook {
namespace {

// Line ends of different forms (CR LF against CR) on a pair of many more
// chunks than the look-ahead holds, so that slots are reused: a difference
// late in the pair, in a reused slot, is found where it is, on every thread
// count; a chunk is never counted before it has been compared.
TEST(ParallelCompare, LineEndFormsThatDifferFindALateDifferenceInAReusedSlot) {
    const std::string& crlf = bigText();
    std::string cr;
    cr.reserve(crlf.size());
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        if (!(crlf[i] == '\n' && i > 0 && crlf[i - 1] == '\r')) {
            cr += crlf[i];
        }
    }
    ASSERT_GT(cr.size() / kChunk, 256U);
    for (const std::size_t at : {cr.size() - 10, cr.size() * 3 / 4, cr.size() / 2 + 1}) {
        TestDir dir;
        dir.createFile("s", crlf);
        dir.createFile("t", changedAt(cr, at));
        for (const unsigned threads : {2U, 4U, 8U}) {
            WorkerPool pool(threads);
            const PairResult got =
                comparePairParallel(dir.path("s"), dir.path("t"), pool, nullptr, smallChunks());
            EXPECT_EQ(got, comparePairByLines(dir.path("s"), dir.path("t")))
                << "at " << at << " on " << threads << " threads: " << verdictName(got.verdict)
                << " at " << got.lineNo;
        }
    }
}

} // namespace
} // namespace twinlook
