// The pair comparison on the cases that settle its rules, run through the block
// comparator at several block sizes and through the reference line reader.
#include "compare_files.h"
#include "core/scan/compare_pair.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/worker_pool.h"
#include "reference_compare.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace twinlook {
namespace {

using testing::numberedLines;
using testing::TestDir;

// One row of the table. The name becomes part of the gtest test name, so it has to be unique and
// made of letters, digits and underscores.
struct PairCase {
    const char* name;
    std::string source;
    std::string target;
    PairResult expected;
    // The smallest block and chunk size the row is compared with: a row of
    // many lines tests the count, which blocks of a byte or two only slow
    // down (the other rows meet every edge at those sizes).
    std::size_t smallestBlock = 1;
};

std::string tenLinesThen(const std::string& line10, int extra) {
    std::string text = numberedLines(9) + line10 + "\r\n";
    for (int i = 0; i < extra; ++i) {
        text += "extra\r\n";
    }
    return text;
}

// changed counts from 1. The other lines have to match what numberedLines writes, or a row would
// report an earlier line than the one replaced here.
std::string withLine(int lines, int changed, const std::string& replacement) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        text += (i == changed ? replacement : "line" + std::to_string(i)) + "\r\n";
    }
    return text;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Lines of the given lengths, of letters that change from line to line.
std::string linesOfLengths(std::initializer_list<int> lengths, const std::string& lineEnd) {
    // A length of 0 gives an empty line but still uses up a letter, so {15, 0, 200} is 15 times a,
    // an empty line, then 200 times c.
    std::string text;
    char letter = 'a';
    for (int length : lengths) {
        text += std::string(static_cast<std::size_t>(length), letter++) + lineEnd;
    }
    return text;
}

std::string withByte(std::string text, std::size_t at, char c) {
    text[at] = c;
    return text;
}

const PairCase kPairCases[] = {
    {"identical3", numberedLines(3), numberedLines(3), {PairVerdict::Same, 3}},
    {"differAt5of9", numberedLines(9), withLine(9, 5, "other"), {PairVerdict::Different, 5}},
    {"targetTwoLonger", numberedLines(10), numberedLines(12), {PairVerdict::LongTarget, 10}},
    {"sourceTwoLonger", numberedLines(12), numberedLines(10), {PairVerdict::LongSource, 10}},
    {"differAt3TargetLonger", numberedLines(10), withLine(12, 3, "x"), {PairVerdict::Different, 3}},
    {"differOnlyInLast", numberedLines(10), withLine(10, 10, "x"), {PairVerdict::Different, 10}},
    {"endTestWinsOverLineTest",
     numberedLines(10),
     tenLinesThen("x", 2),
     {PairVerdict::LongTarget, 10}},
    {"endTestWinsForSource",
     tenLinesThen("x", 2),
     numberedLines(10),
     {PairVerdict::LongSource, 10}},
    {"bothEmpty", "", "", {PairVerdict::Same, 0}},
    {"emptySourceAnyTarget", "", numberedLines(4), {PairVerdict::Same, 0}},
    {"emptyTargetSourceWithLines", numberedLines(4), "", {PairVerdict::LongSource, 0}},
    {"caseCounts", "abc\r\n", "ABC\r\n", {PairVerdict::Different, 1}},
    {"spacesCount", "a b\r\n", "a  b\r\n", {PairVerdict::Different, 1}},
    {"lineFeedsOnlyAreOneLine", "a\nb\nc\n", "a\nb\nc\n", {PairVerdict::Same, 1}},
    {"loneLineFeedIsText", "a\nb", "a\rb", {PairVerdict::LongTarget, 1}},
    {"finalLineEndOptional", "a\r\nb\r\n", "a\r\nb", {PairVerdict::Same, 2}},
    {"crAndCrLfSameLineEnd", "a\rb\rc\r", "a\r\nb\r\nc\r\n", {PairVerdict::Same, 3}},
    {"emptyLineAfterLineEnd", "a\r\n\r\n", "a\r\n", {PairVerdict::LongSource, 1}},
    {"emptyLinesEqual", "\r\n\r\n\r", "\r\r\n\r\n", {PairVerdict::Same, 3}},
    {"lfAfterCrLfIsText", "a\r\n\n", "a\r\n", {PairVerdict::LongSource, 1}},
    {"lfAfterCrLfBothSides", "a\r\n\nb\r", "a\r\n\nb", {PairVerdict::Same, 2}},
    {"lfAfterCrIsLineEndNotText", "a\r\nb", "a\rb", {PairVerdict::Same, 2}},
    {"lastLineShorter", "ab\r\ncd", "ab\r\nc", {PairVerdict::Different, 2}},
    {"lastLineLongerWithMoreLines", "ab\r\nc", "ab\r\ncd\r\ne", {PairVerdict::LongTarget, 2}},
    {"noLineEndAtAll", std::string(10000, 'x'), std::string(10000, 'x'), {PairVerdict::Same, 1}},
    {"noLineEndDifferAtEnd",
     std::string(9999, 'x') + "y",
     std::string(10000, 'x'),
     {PairVerdict::Different, 1}},
    {"fortyThousandLines",
     numberedLines(40000),
     numberedLines(40000),
     {PairVerdict::Same, 40000},
     7},
    {"pastSixteenBits",
     numberedLines(40000),
     withLine(40000, 39999, "x"),
     {PairVerdict::Different, 39999},
     7},
    {"bytesNotText",
     std::string("\0\xff\r\x80", 4),
     std::string("\0\xff\r\x80", 4),
     {PairVerdict::Same, 2}},
    {"nulDiffers", std::string("a\0b", 3), std::string("a\0c", 3), {PairVerdict::Different, 1}},
    // Edges of the vector scan: 16/32/64-byte steps and the folding of its
    // byte-lane CR counters.
    {"manyEmptyLines",
     std::string(100000, '\r'),
     std::string(100000, '\r'),
     {PairVerdict::Same, 100000}},
    {"manyEmptyLinesCrLfAgainstCr",
     repeated("\r\n", 5000),
     std::string(5000, '\r'),
     {PairVerdict::Same, 5000}},
    {"crLfAgainstCrAtStepEdges",
     linesOfLengths({15, 31, 63, 64, 65, 127, 0, 200}, "\r\n"),
     linesOfLengths({15, 31, 63, 64, 65, 127, 0, 200}, "\r"),
     {PairVerdict::Same, 8}},
    {"differAtByte64OfLine3",
     linesOfLengths({10, 10, 100}, "\r\n"),
     withByte(linesOfLengths({10, 10, 100}, "\r\n"), 24 + 64, '#'),
     {PairVerdict::Different, 3}},
    {"differAfterLongEqualRun",
     repeated("abcdefgh\r\n", 3000) + "x\r\n",
     repeated("abcdefgh\r\n", 3000) + "y\r\n",
     {PairVerdict::Different, 3001}},
    {"lfOfLineEndAtStepEdge",
     std::string(63, 'a') + "\r\n" + std::string(70, 'b'),
     std::string(63, 'a') + "\r" + std::string(70, 'b'),
     {PairVerdict::Same, 2}},
    {"loneLfAtStepEdgeIsText",
     std::string(64, 'a') + "\n" + std::string(70, 'b'),
     std::string(64, 'a') + std::string(70, 'b'),
     {PairVerdict::Different, 1}},
};

// gtest finds this through the namespace of PairCase, so it has to stay beside the struct. Without
// it a failing row would be printed as a dump of the object's bytes.
void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class PairCaseTest : public ::testing::TestWithParam<PairCase> {};

// Each row is written to two real files and judged three ways against the same expected result: by
// the reference reader, by the block comparator and by the chunked one. The checks are EXPECTs, so
// one run shows every way that disagrees.
TEST_P(PairCaseTest, BlockComparatorAndReferenceAgreeOnTheRule) {
    const PairCase& c = GetParam();
    TestDir dir;
    dir.createFile("source", c.source);
    dir.createFile("target", c.target);
    const std::string s = dir.path("source"), t = dir.path("target");

    EXPECT_EQ(comparePairByLines(s, t), c.expected) << "reference";
    // At block size 1 the CR and LF of a line end always fall into different blocks, so the
    // comparator has to carry its state across the edge. The larger sizes move that edge to other
    // places in the line.
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                              std::size_t{64}, kDefaultBlockSize}) {
        // A row with smallestBlock 7 skips sizes 1, 2 and 3 and still runs at 7, 64 and the
        // default.
        if (block < c.smallestBlock) {
            continue;
        }
        const PairResult got = comparePair(s, t, block);
        EXPECT_EQ(got, c.expected)
            << "block " << block << ": " << verdictName(got.verdict) << " at " << got.lineNo;
    }
    // The chunked path, with chunks small enough that every rule meets a
    // chunk edge, and the first chunk of other sizes than the rest.
    for (unsigned threads : {2u, 4u}) {
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                  std::size_t{64}, std::size_t{4096}}) {
            if (chunk < c.smallestBlock) {
                continue;
            }
            // Each combination gets a pool of its own, which ends with the loop pass, so no state
            // of one run can reach the next. A row without a size limit goes through twelve pools.
            WorkerPool pool(threads);
            ParallelOptions options;
            options.chunkSize = chunk;
            // Halving 1 would give a first chunk of 0 bytes, so that case takes 5 instead. The
            // others become 1, 1, 3, 32 and 2048, which shifts all later chunk edges away from
            // multiples of the chunk size.
            options.firstChunkSize = chunk == 1 ? 5 : chunk / 2;
            options.parallelFrom = 0;
            // The type is spelled out because the literal 3 is an int and std::max could not
            // deduce one type from both arguments. The result is 3 for most rows and 7 for the two
            // rows of forty thousand lines.
            options.blockSize = std::max<std::size_t>(3, c.smallestBlock);
            const PairResult got = comparePairParallel(s, t, pool, nullptr, options);
            EXPECT_EQ(got, c.expected) << threads << " threads, chunk " << chunk << ": "
                                       << verdictName(got.verdict) << " at " << got.lineNo;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, PairCaseTest, ::testing::ValuesIn(kPairCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ComparePair, OnThreadsThatEnd) {
    // Each thread keeps read buffers of its own, which must go when it ends
    // (mingw-w64 once freed a thread_local's storage before its destructor).
    TestDir dir;
    dir.createFile("source", numberedLines(50));
    dir.createFile("target", withLine(50, 20, "other"));
    // 64 rounds of 16 threads make 1024 threads that each run one comparison and end.
    for (int round = 0; round < 64; ++round) {
        // Sized before the first thread starts and not resized afterwards, so the references the
        // threads hold stay valid. Each thread writes an element of its own, which needs no lock.
        std::vector<PairResult> results(16);
        std::vector<std::thread> threads;
        threads.reserve(results.size());
        for (PairResult& r : results) {
            // Capturing r by reference binds to the vector element, not to the loop variable, so
            // it outlives the loop pass.
            threads.emplace_back(
                [&r, &dir] { r = comparePair(dir.path("source"), dir.path("target")); });
        }
        for (std::thread& t : threads) {
            // The join makes each result visible to the checks below, and destroying a thread that
            // was not joined would end the program.
            t.join();
        }
        for (const PairResult& r : results) {
            EXPECT_EQ(r, (PairResult{PairVerdict::Different, 20}));
        }
    }
}

TEST(ComparePairFailures, UnreadableFilesAreReportedSourceFirst) {
    TestDir dir;
    dir.createFile("source", "a\r\n");
    dir.createFile("target", "a\r\n");
    dir.createDir("adir");

    EXPECT_EQ(comparePair(dir.path("missing"), dir.path("target")).verdict,
              PairVerdict::CannotReadSource);
    EXPECT_EQ(comparePair(dir.path("source"), dir.path("missing")).verdict,
              PairVerdict::CannotReadTarget);
    // With both files missing, only the order of the checks decides the verdict, and the source
    // has to win.
    EXPECT_EQ(comparePair(dir.path("missing"), dir.path("missing")).verdict,
              PairVerdict::CannotReadSource);
    // On POSIX systems a directory can be opened for reading and only the read fails, so a
    // successful open alone does not make a file readable.
    EXPECT_EQ(comparePair(dir.path("adir"), dir.path("target")).verdict,
              PairVerdict::CannotReadSource);
#ifdef _WIN32
    // A device name is never opened, not even as a file of that name.
    EXPECT_EQ(comparePair(dir.path("source"), dir.path("NUL")).verdict,
              PairVerdict::CannotReadTarget);
    EXPECT_EQ(comparePair(dir.path("CON.dat"), dir.path("target")).verdict,
              PairVerdict::CannotReadSource);
#endif
}

TEST(ComparePairFailures, AFifoIsNeverRead) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    TestDir dir;
    dir.createFile("source", "a\r\n");
    // Nothing ever opens the other end for writing, so an ordinary blocking open for reading would
    // hang the test rather than fail it.
    dir.createFifo("fifo");
    // Opening the FIFO must not block.
    EXPECT_EQ(comparePair(dir.path("source"), dir.path("fifo")).verdict,
              PairVerdict::CannotReadTarget);
    // The reference reader has to keep the same rule, or the two could not be compared on such a
    // pair.
    EXPECT_EQ(comparePairByLines(dir.path("source"), dir.path("fifo")).verdict,
              PairVerdict::CannotReadTarget);
}

TEST(ComparePairFailures, ReadErrorAfterOpenIsCannotRead) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    // Reading /proc/self/mem at offset 0 opens fine and then fails with EIO.
    TestDir dir;
    dir.createFile("plain", "a\r\n");
    dir.createSymlink("/proc/self/mem", "mem");
    // If the failed read were taken for the end of the file, mem would count as an empty source
    // and the verdict would be Same at 0.
    EXPECT_EQ(comparePair(dir.path("mem"), dir.path("plain")).verdict,
              PairVerdict::CannotReadSource);
    // Here the same mistake would show as LongSource at 0, the verdict for an empty target.
    EXPECT_EQ(comparePair(dir.path("plain"), dir.path("mem")).verdict,
              PairVerdict::CannotReadTarget);
}

} // namespace
} // namespace twinlook
