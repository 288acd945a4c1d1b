// The whole difference when the files move after the run: a pair that
// changed says so (in the output and as a note for standard error) and shows
// the difference the files have now; a pair that can no longer be read gives
// its reason and is trouble, in -u, in JSON, in --patch and in the Difference
// window's index alike. Read errors come from the read-error seam.
#include "cli/patch.h"
#include "cli/unified.h"
#include "core/difference/whole_difference.h"
#include "core/files/file_services.h"
#include "test_dir.h"
#include "tests/whole_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace twinlook {
namespace {

using testing::RunOutcome;
using testing::TestDir;

// The first different pair of a run over x.dat, source against target.
struct RunPair {
    TestDir dir;
    CompareState state;
    ComparedPair pair;

    RunPair(const std::string& source, const std::string& target) {
        dir.createFile("x.dat", source);
        dir.createFile("temp/x.dat", target);
        DisplayTexts display;
        initCompareState(state, display, dir.path());
        state.fileNames = {"x.dat"};
        EXPECT_EQ(testing::runComparison(state, display), RunOutcome::Compared);
        pair = *differentEntry(state, 0);
    }
};

const std::string kSource = "a\r\nb\r\nc\r\nd\r\n";
const std::string kTarget = "a\r\nB\r\nc\r\nd\r\n";

TEST(WholeTruth, APairThatDidNotMoveSaysNothing) {
    RunPair run(kSource, kTarget);
    std::ostringstream out;
    EXPECT_FALSE(printUnified(out, run.pair, 0));
    EXPECT_EQ(out.str(), "    @@ -2 +2 @@\n    -b\n    +B\n");
    EXPECT_EQ(indexChanges(run.pair).changedSinceRun, "");
}

TEST(WholeTruth, ATargetChangedSinceTheRunShowsItsNewDifferenceAndSaysSo) {
    RunPair run(kSource, kTarget);
    run.dir.createFile("temp/x.dat", "a\r\nb\r\nc\r\nD\r\n"); // the change moved
    std::ostringstream out;
    const std::optional<UnifiedNote> note = printUnified(out, run.pair, 0);
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->trouble);
    EXPECT_NE(note->message.find("x.dat: the files changed since the run"), std::string::npos)
        << note->message;
    EXPECT_EQ(out.str().rfind("    ! the files changed since the run", 0), 0U) << out.str();
    EXPECT_NE(out.str().find("    @@ -4 +4 @@\n    -d\n    +D\n"), std::string::npos) << out.str();
    EXPECT_NE(indexChanges(run.pair).changedSinceRun, "");
}

TEST(WholeTruth, ATargetMadeTheSameSaysSoAndHasNoHunk) {
    RunPair run(kSource, kTarget);
    run.dir.createFile("temp/x.dat", kSource);
    std::ostringstream out;
    const std::optional<UnifiedNote> note = printUnified(out, run.pair, 3);
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->trouble);
    EXPECT_EQ(out.str(), "    ! the files changed since the run: they are the same now\n");
    const ChangeIndex index = indexChanges(run.pair);
    EXPECT_TRUE(index.changes.empty());
    EXPECT_EQ(index.changedSinceRun, "the files changed since the run: they are the same now");
}

TEST(WholeTruth, ADeletedTargetGivesItsReasonAndIsTrouble) {
    RunPair run(kSource, kTarget);
    std::filesystem::remove(run.dir.path("temp/x.dat"));
    const std::string reason = reasonText(ENOENT); // the platform's own words
    std::ostringstream out;
    const std::optional<UnifiedNote> note = printUnified(out, run.pair, 3);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->trouble);
    EXPECT_EQ(note->message, run.dir.path("temp/x.dat") + ": " + reason);
    EXPECT_EQ(out.str(), "    ! the difference could not be read: " + reason + "\n");
    std::ostringstream json;
    ASSERT_TRUE(printJsonHunks(json, run.pair, 3));
    EXPECT_EQ(json.str(),
              "[], \"hunksNote\": \"the difference could not be read: " + reason + "\"");
    const ChangeIndex index = indexChanges(run.pair);
    EXPECT_EQ(index.scan.verdict, PairVerdict::CannotReadTarget);
    EXPECT_EQ(index.scan.reason, reason);
    std::ostringstream patch, err;
    EXPECT_TRUE(writePatch(patch, err, run.state, 3));
    EXPECT_EQ(patch.str(), "");
    EXPECT_NE(err.str().find(reason), std::string::npos) << err.str();
}

// Reads of the target (the file of 2,000,000 bytes) fail past its first
// block: the reading stops there with the system's words for EIO.
int failLateReadsOfTheTarget(std::uint64_t fileSize, std::uint64_t offset, std::size_t) {
    return fileSize == 2000000 && offset >= 300000 ? EIO : 0;
}

class ReadFaultSet {
public:
    explicit ReadFaultSet(ReadFault fault) { setReadFault(fault); }
    ~ReadFaultSet() { setReadFault(nullptr); }
    ReadFaultSet(const ReadFaultSet&) = delete;
    ReadFaultSet& operator=(const ReadFaultSet&) = delete;
};

TEST(WholeTruth, AReadErrorPartWayGivesItsReasonAndIsTrouble) {
    std::string source;
    for (int i = 0; source.size() < 1999990; ++i) {
        source += std::to_string(i % 10) + "\r\n";
    }
    std::string target = source;
    target[0] = 'X'; // the first line differs: the run's finding
    source.append(1999999 - source.size(), 'y');
    target.append(2000000 - target.size(), 'z'); // and the last one
    RunPair run(source, target);
    const ReadFaultSet fault(&failLateReadsOfTheTarget);
    const std::string reason = reasonText(EIO);
    std::ostringstream out;
    const std::optional<UnifiedNote> note = printUnified(out, run.pair, 0);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->trouble);
    EXPECT_EQ(note->message, run.dir.path("temp/x.dat") + ": " + reason);
    EXPECT_NE(out.str().find("    ! the difference could not be read: " + reason + "\n"),
              std::string::npos);
    const ChangeIndex index = indexChanges(run.pair);
    EXPECT_EQ(index.scan.verdict, PairVerdict::CannotReadTarget);
    EXPECT_EQ(index.scan.error, EIO);
    const ChangeLines lines = readChangeLines(run.pair, Change{0, 1, 0, 1, 0, 3, 0, 3}, 2);
    EXPECT_EQ(lines.verdict, PairVerdict::Different); // the first block still reads
    std::ostringstream patch, err;
    EXPECT_TRUE(writePatch(patch, err, run.state, 0));
    EXPECT_NE(err.str().find(reason), std::string::npos) << err.str();
}

} // namespace
} // namespace twinlook
