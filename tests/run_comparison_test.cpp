/*
 * Builds small trees of files, compares a selection of names with the files of the same names in a
 * target directory, and checks the report texts, counts, findings and stored results. A typical
 * test creates the files first, calls select() to fill the state and run() to compare, then reads
 * the display and the state. The state carries over from run to run within a test, so run numbers
 * and stored results build up there. Later tests repeat a run with different thread counts and
 * demand the same findings, or go through computeReports() to check where a run ends.
 */
#include "core/run_comparison.h"
#include "core/scan/run_control.h"
#include "test_dir.h"
#include "tests/whole_run.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <numeric>
#include <sys/stat.h>

namespace twinlook {
namespace {

using testing::runComparison;
using testing::RunOutcome;

using testing::numberedLines;
using testing::sorted;
using testing::TestDir;

class RunComparisonTest : public ::testing::Test {
protected:
    // Sets just the two directories and the names. The run count and earlier results stay in the
    // state, so a test can select again and run on.
    void select(std::vector<std::string> names, const std::string& target = "temp") {
        state.workDir = dir.dir();
        state.targetDir = dir.dir(target);
        state.fileNames = std::move(names);
    }
    // Leaves the run control and the thread count at their defaults; tests that depend on them
    // call runComparison() directly.
    RunOutcome run() { return runComparison(state, display); }

    TestDir dir;
    // GoogleTest builds a new fixture for each test, so run numbers start again at 1 in each.
    CompareState state;
    DisplayTexts display;
};

TEST_F(RunComparisonTest, SortsFilesIntoTheThreeReports) {
    dir.createFile("a.dat", numberedLines(5));
    dir.createFile("b.dat", numberedLines(5));
    dir.createFile("c.dat", numberedLines(5));
    dir.createFile("temp/a.dat", numberedLines(5));
    dir.createFile("temp/c.dat", "line1\r\nother\r\nline3\r\nline4\r\nline5\r\n");
    select({"a.dat", "b.dat", "c.dat"});

    EXPECT_EQ(run(), RunOutcome::Compared);
    EXPECT_EQ(display.txtText1, "1, c.dat: 2\r\n");
    EXPECT_EQ(display.txtText2, "1, a.dat: 5\r\n");
    EXPECT_EQ(display.txtText3, "1, b.dat\r\n");
    EXPECT_EQ(display.lblDifferent, "1 Files");
    EXPECT_EQ(display.lblSame, "1 Files");
    EXPECT_EQ(display.lblNotExist, "1 Files");
    // Target paths cover the whole selection in its order, including b.dat, which has no file
    // there.
    EXPECT_EQ(state.targetPaths,
              (std::vector<std::string>{dir.dir("temp") + "a.dat", dir.dir("temp") + "b.dat",
                                        dir.dir("temp") + "c.dat"}));
    ASSERT_NE(state.runResult(1), nullptr);
    EXPECT_EQ(state.runResult(1)->diffText, display.txtText1);
}

TEST_F(RunComparisonTest, EntriesAreNumberedPerReportWithTheirFindings) {
    dir.createFile("long.dat", numberedLines(40));
    dir.createFile("short.dat", numberedLines(3));
    dir.createFile("empty.dat", numberedLines(2));
    dir.createFile("diff.dat", numberedLines(20));
    dir.createFile("same.dat", "x");
    dir.createFile("temp/long.dat", numberedLines(38));
    dir.createFile("temp/short.dat", numberedLines(4));
    dir.createFile("temp/empty.dat", "");
    dir.createFile("temp/diff.dat",
                   numberedLines(16) + "changed\r\nline18\r\nline19\r\nline20\r\n");
    // The source "x" has no line ending and the target has one. An ending after the last line
    // makes no difference, so both count as one line.
    dir.createFile("temp/same.dat", "x\r\n");
    select({"diff.dat", "long.dat", "same.dat", "short.dat", "empty.dat"});

    run();
    // Entries follow the order of the selection. When one file merely runs on longer, the number
    // is the line count of the shorter: 40 lines against 38 give "38: Long Source", 3 against 4
    // give "3: Long Target", and an empty target gives 0.
    EXPECT_EQ(display.txtText1, "1, diff.dat: 17\r\n"
                                "2, long.dat: 38: Long Source\r\n"
                                "3, short.dat: 3: Long Target\r\n"
                                "4, empty.dat: 0: Long Source\r\n");
    EXPECT_EQ(display.txtText2, "1, same.dat: 1\r\n");
    EXPECT_EQ(display.lblDifferent, "4 Files");
    EXPECT_EQ(display.lblNotExist, "0 Files");
}

TEST_F(RunComparisonTest, AllSameGivesTheBannerInPlaceOfEntries) {
    dir.createFile("a.dat", numberedLines(2));
    dir.createFile("b.dat", numberedLines(3));
    dir.createFile("temp/a.dat", numberedLines(2));
    dir.createFile("temp/b.dat", numberedLines(3));
    select({"a.dat", "b.dat"});
    run();
    // The banner needs every selected file to be the same, here 2 of 2. It takes the place of the
    // entries, while the label still gives the count.
    EXPECT_EQ(display.txtText2, "\r\n\r\n\r\n       All Files are SAME !!!");
    EXPECT_EQ(state.runResult(1)->sameText, display.txtText2);
    EXPECT_EQ(display.txtText1, "");
    EXPECT_EQ(display.txtText3, "");
    EXPECT_EQ(display.lblSame, "2 Files");
}

TEST_F(RunComparisonTest, MissingTargetsAreResultsNotErrors) {
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("b.dat", "1\r\n");
    dir.createDir("temp");
#ifdef _WIN32
    dir.createDir("temp/b.dat"); // no FIFO there: a directory, reported missing as well
#else
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a run
    // that opened it would hang.
    dir.createFifo("temp/b.dat"); // must be reported missing, never opened
#endif
    select({"a.dat"});
    run();
    EXPECT_EQ(display.txtText3, "1, a.dat\r\n");
    EXPECT_EQ(display.txtText2, ""); // 0 same of 1 selected: no banner
    EXPECT_EQ(display.lblSame, "0 Files");

    // A target directory that does not exist gives the same entries as single missing files, one
    // per name.
    select({"a.dat", "b.dat"}, "no-such-dir");
    run();
    EXPECT_EQ(display.txtText3, "1, a.dat\r\n2, b.dat\r\n");
    // Back to "temp", where the name b.dat does exist but is not a regular file.
    select({"b.dat"});
    run();
    EXPECT_EQ(display.txtText3, "1, b.dat\r\n");
}

TEST_F(RunComparisonTest, UnreadableFilesAreReportedAndTheRunGoesOn) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    dir.createFile("gone.dat", "1\r\n");
    dir.createFile("locked.dat", "1\r\n");
    dir.createFile("ok.dat", "1\r\n");
    dir.createFile("temp/gone.dat", "1\r\n");
    dir.createFile("temp/ok.dat", "1\r\n");
    // A regular file that even root may not read.
    dir.createSymlink("/proc/sys/vm/drop_caches", "temp/locked.dat");
    select({"gone.dat", "locked.dat", "ok.dat"});
    std::filesystem::remove(dir.path("gone.dat")); // removed after it was selected

    run();
    // Pairs that cannot be read take numbered entries in the report of differences, and ok.dat
    // behind them is still compared.
    EXPECT_EQ(display.txtText1, "1, gone.dat: Cannot Read Source\r\n"
                                "2, locked.dat: Cannot Read Target\r\n");
    EXPECT_EQ(display.txtText2, "1, ok.dat: 1\r\n");
}

TEST_F(RunComparisonTest, AProbeThatFailsIsATargetThatCannotBeRead) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("b.dat", "1\r\n");
    dir.createFile("temp/b.dat", "1\r\n");
    // A relative link is resolved from the directory that holds it, so "a.dat" inside temp leads
    // back to temp/a.dat.
    dir.createSymlink("a.dat", "temp/a.dat"); // names itself: a loop, not an absence
    select({"a.dat", "b.dat"});
    run();
    EXPECT_EQ(display.txtText1, "1, a.dat: Cannot Read Target\r\n");
    EXPECT_EQ(display.txtText2, "1, b.dat: 1\r\n");
    EXPECT_EQ(display.txtText3, "");
    EXPECT_EQ(state.findings,
              (std::vector<Finding>{
                  {false, {PairVerdict::CannotReadTarget, 0}, "Too many levels of symbolic links"},
                  {false, {PairVerdict::Same, 1}, ""}}));
}

// Each file that could not be read keeps the system's reason with its
// finding, on whichever side and at whichever step it failed.
TEST_F(RunComparisonTest, UnreadableFilesKeepTheirReasons) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    struct Row {
        const char* name;
        // Called after all pairs have been created and selected, so each row spoils a pair that
        // was sound when it was picked.
        std::function<void(const TestDir&)> setUp;
        PairVerdict verdict;
        const char* reason;
    };
    const Row rows[] = {
        {"same.dat", [](const TestDir&) {}, PairVerdict::Same, ""},
        {"gone.dat", [](const TestDir& d) { std::filesystem::remove(d.path("gone.dat")); },
         PairVerdict::CannotReadSource, "No such file or directory"},
        {"fifo.dat",
         [](const TestDir& d) {
             // The regular file has to go first, because a FIFO cannot be created under a name
             // that exists.
             std::filesystem::remove(d.path("fifo.dat"));
             d.createFifo("fifo.dat"); // put in its place after the selection
         },
         PairVerdict::CannotReadSource, "Not a regular file"},
        {"locked.dat",
         [](const TestDir& d) {
             std::filesystem::remove(d.path("temp/locked.dat"));
             d.createSymlink("/proc/sys/vm/drop_caches", "temp/locked.dat");
         },
         PairVerdict::CannotReadTarget, "Permission denied"},
        {"loop.dat",
         [](const TestDir& d) {
             std::filesystem::remove(d.path("temp/loop.dat"));
             d.createSymlink("loop.dat", "temp/loop.dat");
         },
         PairVerdict::CannotReadTarget, "Too many levels of symbolic links"},
        {"failing.dat",
         [](const TestDir& d) {
             std::filesystem::remove(d.path("temp/failing.dat"));
             // This file can be opened, but address 0 is not mapped in the process, so the first
             // read fails. The row covers a failure after a successful open.
             d.createSymlink("/proc/self/mem", "temp/failing.dat"); // reads fail at 0
         },
         PairVerdict::CannotReadTarget, "Input/output error"},
    };
    std::vector<std::string> names;
    for (const Row& row : rows) {
        dir.createFile(row.name, "1\r\n");
        dir.createFile(std::string("temp/") + row.name, "1\r\n");
        names.emplace_back(row.name);
    }
    select(names);
    for (const Row& row : rows) {
        row.setUp(dir);
    }
    // The tree stays as it is between the two passes, so one thread and four must arrive at the
    // same verdicts and reasons.
    for (const unsigned jobs : {1u, 4u}) {
        ASSERT_EQ(runComparison(state, display, nullptr, jobs), RunOutcome::Compared);
        // Stops the test before the loop can index past the end. On the second pass it also shows
        // that findings are replaced, not appended.
        ASSERT_EQ(state.findings.size(), std::size(rows));
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            EXPECT_EQ(state.findings[i].pair.verdict, rows[i].verdict) << rows[i].name;
            EXPECT_EQ(state.findings[i].reason, rows[i].reason) << rows[i].name << jobs;
        }
    }
}

TEST_F(RunComparisonTest, ATargetWithoutSearchPermissionCannotBeRead) {
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("temp/a.dat", "1\r\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Without the execute bit the names in temp can be listed, but looking up an entry is denied.
    // Whether a.dat exists cannot be told, so it must not be reported missing.
    ASSERT_EQ(::chmod(dir.path("temp").c_str(), 0644), 0); // listable, not searchable
    select({"a.dat"});
    // The callback reduces the check to a number, 0 for the expected entry, and the expectation on
    // it is made outside.
    const std::optional<int> result = testing::runUnprivileged([this] {
        run();
        return display.txtText1 == "1, a.dat: Cannot Read Target\r\n" && display.txtText3.empty()
                   ? 0
                   : 1;
    });
    ::chmod(dir.path("temp").c_str(), 0755);
    // The mode is put back before this point because the skip leaves the function, and removing
    // the files in temp needs search permission on it.
    if (!result) {
        GTEST_SKIP() << "no user without root's rights to run as: permissions do not apply";
    }
    EXPECT_EQ(*result, 0) << "the entry is not Cannot Read Target";
}

TEST_F(RunComparisonTest, DotNamedFilesAreComparedWhenSelected) {
    // Picked with OPEN FILES or named on the command line: the hidden-name
    // rule belongs to the startup listing alone.
    dir.createFile(".profile.dat", numberedLines(3));
    dir.createFile("temp/.profile.dat", numberedLines(3));
    dir.createFile(".other", numberedLines(3));
    dir.createFile("temp/.other", numberedLines(2));
    select({".profile.dat", ".other"});
    run();
    EXPECT_EQ(display.txtText1, "1, .other: 2: Long Source\r\n");
    EXPECT_EQ(display.txtText2, "1, .profile.dat: 3\r\n");
    EXPECT_EQ(display.txtText3, "");
}

TEST_F(RunComparisonTest, EmptySelectionIsRefusedButConsumesARunNumber) {
    select({});
    // A marker: a refused run must leave the texts as they were.
    display.txtText1 = "kept";
    EXPECT_EQ(run(), RunOutcome::EmptySelection);
    EXPECT_EQ(state.runCount, 1);
    EXPECT_EQ(display.txtText1, "kept");
    EXPECT_EQ(display.lblDifferent, "");

    dir.createFile("a.dat", "1\r\n");
    select({"a.dat"});
    EXPECT_EQ(run(), RunOutcome::Compared);
    EXPECT_EQ(state.runCount, 2);
    ASSERT_NE(state.runResult(2), nullptr);
    // The refused run used up number 1, so this result is found under 2. The file a.dat has no
    // target and is listed as missing.
    EXPECT_EQ(state.runResult(2)->missingText, "1, a.dat\r\n");
}

TEST_F(RunComparisonTest, RunsDoNotAccumulateAndThe501stIsShownNotKept) {
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("b.dat", "1\r\n");
    dir.createFile("temp/a.dat", "2\r\n");
    select({"a.dat", "b.dat"});
    run();
    // A copy, so the comparison below does not depend on where the state keeps its results as runs
    // are added.
    const RunResult first = *state.runResult(1);
    run();
    EXPECT_EQ(*state.runResult(2), first);
    EXPECT_EQ(display.txtText1, "1, a.dat: 1\r\n");

    while (state.runCount < 500) {
        run();
    }
    // Cleared so that the text checked below can come from run 501 alone.
    display = {};
    EXPECT_EQ(run(), RunOutcome::Compared);
    EXPECT_EQ(state.runCount, 501);
    EXPECT_EQ(display.txtText1, "1, a.dat: 1\r\n");
    // Run 501 compares and displays as usual, but the store stays at 500 results and a lookup of
    // 501 gives null.
    EXPECT_EQ(state.runResult(501), nullptr);
    EXPECT_EQ(state.runResults.size(), 500u);
}

TEST_F(RunComparisonTest, NamesThatAreNotUtf8AreListedAndCompared) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16: bytes that are not UTF-8 name no file there";
#endif
    // In UTF-8 the byte e9 must be followed by continuation bytes, which "-" is not, and ff never
    // occurs at all.
    const std::string name = "caf\xe9-\xff.dat";
    dir.createFile(name, "1\r\n2\r\n");
    // A lone CR ends a line just as CR LF does, so both files have the same two lines.
    dir.createFile("temp/" + name, "1\r2\r");
    // Takes the names from the startup listing instead of select(). The expected list holds one
    // name, so the directory temp must not appear in it.
    initCompareState(state, display, dir.path());
    ASSERT_EQ(state.fileNames, std::vector<std::string>{name});
    run();
    EXPECT_EQ(display.txtText2, kAllSameBanner);
    EXPECT_EQ(state.runResult(1)->sameCount, 1);
}

TEST_F(RunComparisonTest, NamesOutsideTheAnsiCodePageAreListedAndCompared) {
    const std::string same = "\xe6\x97\xa5\xe6\x9c\xac.dat";                  // Japanese
    const std::string other = "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1.dat"; // Greek
    dir.createFile(same, "1\r\n2\r\n");
    dir.createFile("temp/" + same, "1\r2\r");
    dir.createFile(other, "1\r\n2\r\n");
    dir.createFile("temp/" + other, "1\r\nX\r\n");
    initCompareState(state, display, dir.path());
    // Directory listings come in no fixed order, so both sides are sorted. The select() that
    // follows fixes the order, and with it the numbering.
    ASSERT_EQ(sorted(state.fileNames), sorted({same, other}));
    select({same, other});
    run();
    EXPECT_EQ(display.txtText1, "1, " + other + ": 2\r\n");
    EXPECT_EQ(display.txtText2, "1, " + same + ": 2\r\n");
}

TEST_F(RunComparisonTest, ControlZAndLoneLineFeedsAreData) {
    // Text-mode input would end a file at Ctrl-Z and read CR LF as one byte.
    dir.createFile("z.dat", "a\r\n\x1a\r\nafter\r\n");
    dir.createFile("temp/z.dat", "a\r\n\x1a\r\nother\r\n");
    dir.createFile("lf.dat", "a\nb\r\nc\r\n");
    dir.createFile("temp/lf.dat", "a\r\nb\r\nc\r\n");
    select({"z.dat", "lf.dat"});
    run();
    EXPECT_EQ(display.txtText1, "1, z.dat: 3\r\n2, lf.dat: 1\r\n");
}

// Which entries a run started, from any thread.
class StartCounter final : public RunControl {
public:
    // Never asks for a stop, so a run that ends early does so because of its request.
    bool stopRequested() const override { return false; }
    // Workers may call this at the same time, hence the lock around the shared list.
    void fileStarted(std::size_t index, const std::string&) override {
        const std::lock_guard hold(lock_);
        started_.push_back(index);
    }
    // Returns a sorted copy, as the order in which threads start files varies.
    std::vector<std::size_t> started() {
        const std::lock_guard hold(lock_);
        std::vector<std::size_t> order = started_;
        std::sort(order.begin(), order.end());
        return order;
    }

private:
    std::mutex lock_;
    std::vector<std::size_t> started_;
};

// A run asked to end at the first file that is not the same: every finding up
// to that one is complete, on one thread as on many; one thread starts none
// after it.
TEST_F(RunComparisonTest, UntilNotSameEndsAtTheFirstInTheSelectionsOrder) {
    struct Row {
        const char* name;
        std::size_t missingAt, differentAt; // SIZE_MAX: none
        std::size_t first;                  // the first not the same, SIZE_MAX: none
    };
    const Row rows[] = {
        {"allSame", SIZE_MAX, SIZE_MAX, SIZE_MAX},
        {"missingFirst", 6, 11, 6},
        {"differentFirst", 9, 3, 3},
        {"lastDiffers", SIZE_MAX, 19, 19},
    };
    const std::string big = numberedLines(300000); // compared in chunks
    for (const Row& row : rows) {
        TestDir tree;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < 20; ++i) {
            const std::string name = std::to_string(i) + ".dat";
            names.push_back(name);
            // Entries 2, 7, 12 and 17 are large, so with several threads the small files after
            // them can finish first and the selection's order is put to the test.
            const std::string text = i % 5 == 2 ? big : numberedLines(static_cast<int>(i) + 1);
            tree.createFile(name, text);
            if (i != row.missingAt) {
                // The differing target has one line more than its source, which is why the verdict
                // expected below is LongTarget.
                tree.createFile("temp/" + name, i == row.differentAt ? text + "more\r\n" : text);
            }
        }
        // The final true asks the run to end at the first file that is not the same.
        RunRequest request{1, tree.dir(), tree.dir("temp"), names, true};
        for (const unsigned jobs : {1u, 8u}) {
            StartCounter counter;
            const RunReports reports = computeReports(request, &counter, jobs);
            EXPECT_FALSE(reports.stopped) << row.name;
            // The last entry whose finding is certain: 6 for missingFirst, and 19 for allSame,
            // where SIZE_MAX is cut to the last index. Findings beyond it are not checked, since
            // they may be incomplete.
            const std::size_t decided = std::min(row.first, names.size() - 1);
            for (std::size_t i = 0; i <= decided; ++i) {
                const Finding& f = reports.findings[i];
                EXPECT_EQ(f.missing, i == row.missingAt) << row.name << " " << i << " " << jobs;
                const PairVerdict verdict =
                    i == row.differentAt ? PairVerdict::LongTarget : PairVerdict::Same;
                if (!f.missing) {
                    EXPECT_EQ(f.pair.verdict, verdict) << row.name << " " << i << " " << jobs;
                }
            }
            // With one thread the started files are exactly 0 to decided. With eight, others may
            // have begun later files before the first difference was known.
            if (jobs == 1) {
                std::vector<std::size_t> expected(decided + 1);
                std::iota(expected.begin(), expected.end(), std::size_t{0});
                EXPECT_EQ(counter.started(), expected) << row.name;
            }
        }
    }
}

TEST_F(RunComparisonTest, SeveralThreadsGiveExactlyTheOneThreadRun) {
    // Mixed verdicts in an order that no thread schedule reproduces by
    // chance, and large pairs (compared in chunks) between small ones.
    std::vector<std::string> names;
    const std::string big = numberedLines(300000); // about 3 MiB
    for (int i = 0; i < 120; ++i) {
        // 37 and 120 share no factor, so each number from 0 to 119 occurs once: 0, 37, 74, 111, 28
        // and so on.
        const std::string name = std::to_string((i * 37) % 120) + ".dat";
        names.push_back(name);
        // The large texts fall on i = 7, 47 and 87, which the switch turns into a changed byte, a
        // shortened copy and a missing copy.
        const std::string text = i % 40 == 7 ? big : numberedLines(1 + i % 23);
        dir.createFile(name, text);
        switch (i % 6) {
        case 0:
            dir.createFile("temp/" + name, text);
            break;
        case 1: { // differs in a middle line
            std::string other = text;
            // Replacing one byte keeps the size equal, so the difference shows in the content
            // alone.
            other[other.size() / 2] = '#';
            dir.createFile("temp/" + name, other);
            break;
        }
        case 2:
            dir.createFile("temp/" + name, text + numberedLines(2));
            break;
        case 3:
            break; // no copy
        case 4: {  // the same lines, CR only
            std::string cr;
            for (char c : text) {
                if (c != '\n') {
                    cr += c;
                }
            }
            dir.createFile("temp/" + name, cr);
            break;
        }
        default:
            // The cut can fall inside a line or at its end, so these pairs may give a differing
            // line or a longer source.
            dir.createFile("temp/" + name, text.substr(0, text.size() / 3));
            break;
        }
    }
    select(names);
    ASSERT_EQ(runComparison(state, display, nullptr, 1), RunOutcome::Compared);
    const DisplayTexts oneThread = display;
    const RunResult oneThreadRun = *state.runResult(1);
    // If one report were empty, the comparisons below would prove nothing for it.
    EXPECT_NE(oneThread.txtText1, "");
    EXPECT_NE(oneThread.txtText2, "");
    EXPECT_NE(oneThread.txtText3, "");

    // A count of 0 is accepted too and must give the same result as the others.
    for (const unsigned jobs : {2u, 8u, 0u}) {
        display = {};
        ASSERT_EQ(runComparison(state, display, nullptr, jobs), RunOutcome::Compared);
        EXPECT_EQ(display.txtText1, oneThread.txtText1) << jobs << " jobs";
        EXPECT_EQ(display.txtText2, oneThread.txtText2) << jobs << " jobs";
        EXPECT_EQ(display.txtText3, oneThread.txtText3) << jobs << " jobs";
        EXPECT_EQ(display.lblDifferent, oneThread.lblDifferent);
        EXPECT_EQ(display.lblSame, oneThread.lblSame);
        EXPECT_EQ(display.lblNotExist, oneThread.lblNotExist);
        // Each pass adds a run, so the latest result is under the current run count: 2, 3, then 4.
        EXPECT_EQ(*state.runResult(state.runCount), oneThreadRun) << jobs << " jobs";
    }
}

} // namespace
} // namespace twinlook
