// Progress and stop requests of a run, on real file pairs: what the comparison
// reports while it reads, how soon a stop ends a pair or a run, and that a run
// that is not stopped gives the same verdicts as one without a control.
#include "compare_files.h"
#include "core/run_comparison.h"
#include "core/scan/compare_pair.h"
#include "core/scan/run_control.h"
#include "test_dir.h"
#include "tests/whole_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace twinlook {
namespace {

using testing::runComparison;
using testing::RunOutcome;

using testing::numberedLines;
using testing::TestDir;

// Records what the run reports; asks to stop once stopAfterBytes have been
// read, or when the entry stopAtFile is done.
// Called from the run's threads, as any control is: one lock over the record.
class RecordingControl : public RunControl {
public:
    bool stopRequested() const override { return stop_; }
    void fileStarted(std::size_t index, const std::string& name) override {
        const std::lock_guard<std::mutex> hold(lock_);
        events.push_back("start " + std::to_string(index) + " " + name);
    }
    void bytesRead(std::uint64_t bytes) override {
        const std::lock_guard<std::mutex> hold(lock_);
        total += bytes;
        if (total >= stopAfterBytes && !stop_) {
            stop_ = true;
            atStop = total;
        }
    }
    void fileDone(std::size_t index) override {
        const std::lock_guard<std::mutex> hold(lock_);
        events.push_back("done " + std::to_string(index));
        if (index == stopAtFile) {
            stop_ = true;
        }
    }

    std::uint64_t stopAfterBytes = UINT64_MAX;
    std::size_t stopAtFile = SIZE_MAX;
    std::uint64_t total = 0;
    std::uint64_t atStop = 0;
    std::vector<std::string> events;

private:
    std::mutex lock_;
    std::atomic<bool> stop_{false};
};

constexpr std::size_t kBlock = 4096;

struct StopCase {
    const char* name;
    std::string text;        // both files hold it, so only a stop ends the pair early
    std::uint64_t stopAfter; // bytes of both files read when the stop is asked
};

std::string longLine(std::size_t bytes) {
    return std::string(bytes, 'x') + "\r\n";
}

const StopCase kStopCases[] = {
    // The stop lands exactly when a block of each file has been read.
    {"AtABlockEdge", numberedLines(40000), 2 * kBlock},
    {"AtTheFirstBlock", numberedLines(40000), 1},
    // Deep inside a line of 1 MiB: no line end near, the stop still lands.
    {"InsideALongLine", longLine(1 << 20), 8 * kBlock + 1},
    {"InsideAFileWithoutLineEnds", std::string(1 << 20, 'y'), 3 * kBlock},
};

class StopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopTest, AStopEndsThePairBeforeTheNextBlock) {
    const StopCase& c = GetParam();
    TestDir dir;
    dir.createFile("a.dat", c.text);
    dir.createFile("b.dat", c.text);
    RecordingControl control;
    control.stopAfterBytes = c.stopAfter;

    const PairResult r = comparePair(dir.path("a.dat"), dir.path("b.dat"), kBlock, &control);

    EXPECT_EQ(r.verdict, PairVerdict::Stopped);
    // Not one block is read after the request.
    EXPECT_EQ(control.total, control.atStop);
    EXPECT_LT(control.total, 2 * c.text.size());
}

TEST_P(StopTest, WithoutAStopTheVerdictAndTheLineCountAreUnchanged) {
    const StopCase& c = GetParam();
    TestDir dir;
    dir.createFile("a.dat", c.text);
    dir.createFile("b.dat", c.text + "\r\nmore\r\n");
    RecordingControl control;

    const PairResult plain = comparePair(dir.path("a.dat"), dir.path("b.dat"), kBlock);
    const PairResult watched = comparePair(dir.path("a.dat"), dir.path("b.dat"), kBlock, &control);

    EXPECT_EQ(watched, plain);
    EXPECT_EQ(watched.verdict, PairVerdict::LongTarget);
    // Each file is read to its end, the source once and the target at least
    // as far as the source.
    EXPECT_GE(control.total, 2 * c.text.size());
    EXPECT_LE(control.total, 2 * c.text.size() + 8);
}

INSTANTIATE_TEST_SUITE_P(Pairs, StopTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ComparePairProgress, AStopAskedBeforeTheFirstReadReadsNothing) {
    TestDir dir;
    dir.createFile("a.dat", numberedLines(10));
    dir.createFile("b.dat", numberedLines(10));
    RecordingControl control;
    control.stopAfterBytes = 0;
    control.bytesRead(0); // asks to stop at once

    EXPECT_EQ(comparePair(dir.path("a.dat"), dir.path("b.dat"), kBlock, &control).verdict,
              PairVerdict::Stopped);
    EXPECT_EQ(control.total, 0u);
}

class RunProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.createFile("a.dat", numberedLines(5));
        dir.createFile("temp/a.dat", numberedLines(5));
        dir.createFile("b.dat", numberedLines(5));
        dir.createFile("c.dat", numberedLines(7));
        dir.createFile("temp/c.dat", numberedLines(6));
        state.workDir = dir.dir();
        state.targetDir = dir.dir("temp");
        state.fileNames = {"a.dat", "b.dat", "c.dat"};
    }
    TestDir dir;
    CompareState state;
    DisplayTexts display;
};

TEST_F(RunProgressTest, EveryEntryIsStartedAndDoneInTheSelectionsOrder) {
    const std::vector<std::string> inOrder{"start 0 a.dat", "done 0",        "start 1 b.dat",
                                           "done 1",        "start 2 c.dat", "done 2"};
    {
        // On several threads, in whatever order: each entry once.
        RecordingControl control;
        ASSERT_EQ(runComparison(state, display, &control, 4), RunOutcome::Compared);
        std::vector<std::string> seen = control.events;
        std::vector<std::string> expected = inOrder;
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
    }
    RecordingControl control;
    ASSERT_EQ(runComparison(state, display, &control, 1), RunOutcome::Compared);
    EXPECT_EQ(control.events, inOrder);
    // a.dat twice, c.dat and its shorter copy; nothing for the missing b.dat.
    EXPECT_EQ(control.total,
              2 * numberedLines(5).size() + numberedLines(7).size() + numberedLines(6).size());
    EXPECT_EQ(display.txtText1, "1, c.dat: 6: Long Source\r\n");
}

TEST_F(RunProgressTest, AWatchedRunShowsWhatAnUnwatchedRunShows) {
    RecordingControl control;
    CompareState plainState = state;
    DisplayTexts plainDisplay;
    ASSERT_EQ(runComparison(plainState, plainDisplay), RunOutcome::Compared);
    ASSERT_EQ(runComparison(state, display, &control), RunOutcome::Compared);
    EXPECT_EQ(state.runResults, plainState.runResults);
    EXPECT_EQ(state.targetPaths, plainState.targetPaths);
    EXPECT_EQ(display.txtText2, plainDisplay.txtText2);
    EXPECT_EQ(display.lblNotExist, plainDisplay.lblNotExist);
}

// A run stopped between files or inside one leaves the stored runs, the target
// paths and every display text as they were; it keeps its run number.
TEST_F(RunProgressTest, AStoppedRunChangesNothingButTheRunCount) {
    ASSERT_EQ(runComparison(state, display), RunOutcome::Compared);
    dir.createFile("temp/b.dat", numberedLines(5)); // a second run would differ
    const CompareState before = state;
    const DisplayTexts shown = display;

    for (const bool insideAFile : {false, true}) {
        SCOPED_TRACE(insideAFile ? "inside a file" : "between files");
        RecordingControl control;
        if (insideAFile) {
            control.stopAfterBytes = 1;
        } else {
            control.stopAtFile = 0;
        }
        const int runCount = state.runCount;
        EXPECT_EQ(runComparison(state, display, &control), RunOutcome::Cancelled);
        EXPECT_EQ(state.runCount, runCount + 1);
        EXPECT_EQ(state.runResults, before.runResults);
        EXPECT_EQ(state.targetPaths, before.targetPaths);
        EXPECT_EQ(display.txtText1, shown.txtText1);
        EXPECT_EQ(display.txtText2, shown.txtText2);
        EXPECT_EQ(display.txtText3, shown.txtText3);
        EXPECT_EQ(display.lblDifferent, shown.lblDifferent);
        EXPECT_EQ(display.lblSame, shown.lblSame);
        EXPECT_EQ(display.lblNotExist, shown.lblNotExist);
    }
    // The next run is whole again, and stored under its own number.
    EXPECT_EQ(runComparison(state, display), RunOutcome::Compared);
    EXPECT_EQ(state.runCount, 4);
    ASSERT_NE(state.runResult(4), nullptr);
    EXPECT_EQ(state.runResult(4)->sameCount, 2);
    EXPECT_EQ(display.txtText3, "");
}

} // namespace
} // namespace twinlook
