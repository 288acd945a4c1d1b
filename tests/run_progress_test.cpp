// The counts of a run's progress: what a real run reports into them (pairs
// sized by their shorter file, both files counted), and what the counts make
// of it (the bytes to expect, the part done, the time left).
#include "core/report/run_progress.h"
#include "core/run_comparison.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace twinlook {
namespace {

using testing::TestDir;
using namespace std::chrono_literals;

// One row of counts as a run could leave them, with the three figures that have to come out. The
// figures are written by hand, so the test does not repeat the arithmetic it checks.
struct CountsCase {
    const char* name;
    // Filled by position in the rows with plain integers: a field moved within ProgressCounts
    // would still compile, but each row would then mean something else.
    ProgressCounts counts;
    std::uint64_t expected, done;
    // Bytes done over bytes expected, or entries done over all entries while no bytes are
    // expected: 2 done of 4 gives 0.5.
    double fraction;
};

class ProgressCountsTest : public ::testing::TestWithParam<CountsCase> {};

// Entries not yet started are expected to be as large as the mean sized pair: 600 planned for 2
// pairs is 300 each, so 2 unstarted entries bring the total to 1200. Bytes done are the larger of
// the bytes read and the plan of the finished pairs, 300 against 10 in the row that parted early,
// and are held to the expected total, so 1100 read of 1000 count as 1000.
TEST_P(ProgressCountsTest, ExpectedAndDone) {
    const CountsCase& c = GetParam();
    EXPECT_EQ(c.counts.expectedBytes(), c.expected);
    EXPECT_EQ(c.counts.doneBytes(), c.done);
    EXPECT_DOUBLE_EQ(c.counts.fraction(), c.fraction);
}

// {files, started, done, sized, bytes, planned, donePlanned}
INSTANTIATE_TEST_SUITE_P(
    Rows, ProgressCountsTest,
    ::testing::Values(
        CountsCase{"NothingYet", {4, 0, 0, 0, 0, 0, 0}, 0, 0, 0.0},
        CountsCase{"ByFilesWhileNoPairIsSized", {4, 3, 2, 0, 0, 0, 0}, 0, 0, 0.5},
        CountsCase{"OneHugePairHalfRead", {1, 1, 0, 1, 500, 1000, 0}, 1000, 500, 0.5},
        CountsCase{"TheRestEstimatedByTheMean", {4, 2, 1, 2, 300, 600, 200}, 1200, 300, 0.25},
        CountsCase{"APairThatPartedEarlyCountsWhole", {2, 2, 1, 2, 10, 400, 300}, 400, 300, 0.75},
        CountsCase{
            "ReadPastTheShorterFileStaysWithin", {1, 1, 0, 1, 1100, 1000, 0}, 1000, 1000, 1.0},
        CountsCase{"EmptyPairsGoByFiles", {2, 2, 1, 1, 0, 0, 0}, 0, 0, 0.5}),
    [](const ::testing::TestParamInfo<CountsCase>& row) { return std::string(row.param.name); });

TEST(RunProgress, ARealRunSizesEachPairByItsShorterFile) {
    TestDir dir;
    dir.createFile("a.dat", std::string(3000, 'a'));
    dir.createFile("temp/a.dat", std::string(3000, 'a'));
    dir.createFile("b.dat", std::string(5000, 'b'));
    dir.createFile("temp/b.dat", std::string(2000, 'b')); // shorter: counted twice
    dir.createFile("c.dat", "no namesake");
    dir.createDir("temp/d.dat"); // not a file: no pair to size
    dir.createFile("d.dat", "a directory's namesake");
    const RunRequest request{1, dir.dir(), dir.dir("temp"), {"a.dat", "b.dat", "c.dat", "d.dat"}};

    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        // Made anew for each job count, as the counts add up over a run; its size has to match the
        // names in the request.
        RunProgress progress(request.names.size());
        const RunReports reports = computeReports(request, &progress, jobs);
        ASSERT_FALSE(reports.stopped);
        const ProgressCounts counts = progress.counts();
        EXPECT_EQ(counts.files, 4u);
        EXPECT_EQ(counts.started, 4u);
        EXPECT_EQ(counts.done, 4u);
        EXPECT_EQ(counts.sized, 2u);
        // 6000 for a.dat and 4000 for b.dat; the 3000 bytes that the longer b.dat has beyond its
        // copy are not planned.
        EXPECT_EQ(counts.planned, 2u * 3000 + 2u * 2000);
        // c.dat and d.dat were never sized, yet nothing is added for them: only entries still to
        // be started are estimated by the mean.
        EXPECT_EQ(counts.expectedBytes(), counts.planned);
        EXPECT_EQ(counts.doneBytes(), counts.planned);
        EXPECT_DOUBLE_EQ(counts.fraction(), 1.0);
        // With four jobs any entry may be the last one started, so the test asks only that some
        // name is left.
        EXPECT_FALSE(progress.currentName().empty());
    }
}

// Each kind of report is made once before the reset, and the new file count differs from the old,
// so a value left over would show.
TEST(RunProgress, ResetCountsFromNothing) {
    RunProgress progress(2);
    progress.fileStarted(0, "a.dat");
    progress.pairSized(0, 100);
    progress.bytesRead(100);
    progress.fileDone(0);
    progress.requestStop();
    progress.reset(3);
    const ProgressCounts counts = progress.counts();
    EXPECT_EQ(counts.files, 3u);
    EXPECT_EQ(counts.started + counts.done + counts.sized, 0u);
    EXPECT_EQ(counts.bytes + counts.planned + counts.donePlanned, 0u);
    EXPECT_FALSE(progress.stopRequested());
    EXPECT_EQ(progress.currentName(), "");
}

// While a large pair is compared, smaller entries start and end beside it:
// the name shown is the first one still in progress.
TEST(RunProgress, TheNameIsTheFirstEntryInProgress) {
    RunProgress progress(3);
    progress.fileStarted(0, "big.dat");
    progress.fileStarted(1, "a.dat");
    EXPECT_EQ(progress.currentName(), "big.dat");
    progress.fileDone(1);
    progress.fileStarted(2, "b.dat");
    EXPECT_EQ(progress.currentName(), "big.dat");
    // Entry 1 is done already, so the name moves on to entry 2.
    progress.fileDone(0);
    EXPECT_EQ(progress.currentName(), "b.dat");
    progress.fileDone(2);
    EXPECT_EQ(progress.currentName(), "b.dat"); // the one started last
}

struct TimeLeftCase {
    const char* name;
    ProgressCounts counts;
    RunProgress::Clock::duration elapsed;
    // nullopt stands for no estimate, which differs from 0 s: a run with all its bytes read has a
    // real answer of 0 s.
    std::optional<std::chrono::seconds> left;
};

class TimeLeftTest : public ::testing::TestWithParam<TimeLeftCase> {};

// The elapsed time is scaled by bytes left over bytes done: 300 of 1000 bytes in 3 s leave 700, so
// 3 s * 700 / 300 gives 7 s.
TEST_P(TimeLeftTest, AtTheRateSoFar) {
    EXPECT_EQ(timeLeft(GetParam().counts, GetParam().elapsed), GetParam().left);
}

// An estimate needs a plan, some bytes read and enough time: 2.9 s gives none, 3 s does.
INSTANTIATE_TEST_SUITE_P(
    Rows, TimeLeftTest,
    ::testing::Values(TimeLeftCase{"TooYoung", {1, 1, 0, 1, 500, 1000, 0}, 2900ms, std::nullopt},
                      TimeLeftCase{"HalfInFourSeconds", {1, 1, 0, 1, 500, 1000, 0}, 4s, 4s},
                      TimeLeftCase{"RoundedUp", {1, 1, 0, 1, 300, 1000, 0}, 3s, 7s},
                      TimeLeftCase{"NothingReadYet", {1, 1, 0, 1, 0, 1000, 0}, 10s, std::nullopt},
                      TimeLeftCase{"NothingSized", {3, 1, 0, 0, 0, 0, 0}, 10s, std::nullopt},
                      TimeLeftCase{"AllRead", {1, 1, 0, 1, 1000, 1000, 0}, 5s, 0s}),
    [](const ::testing::TestParamInfo<TimeLeftCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace twinlook
