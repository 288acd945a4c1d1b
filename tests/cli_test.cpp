#include "cli/cli.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace twinlook {
namespace {

using testing::numberedLines;
using testing::TestDir;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun runIn(const std::string& currentDir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, currentDir, out, err);
    return {status, out.str(), err.str()};
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.createFile("a.dat", numberedLines(5));
        dir.createFile("b.dat", numberedLines(5));
        dir.createFile("c.dat", numberedLines(5));
        dir.createFile("temp/a.dat", numberedLines(5));
        dir.createFile("temp/c.dat", "line1\r\nline2 changed\r\nline3\r\n");
        dir.createFile("ref/a.dat", numberedLines(5));
        dir.createFile("ref/b.dat", numberedLines(5));
        dir.createFile("ref/c.dat", numberedLines(5));
    }
    TestDir dir;
};

TEST_F(CliTest, PrintsTheThreeReportsOfTheStartupSelection) {
    const CliRun r = runIn(dir.path(), {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Working Directory: " + dir.dir() + "\n" +
                         "Target Directory: " + dir.dir("temp") + "\n" +
                         "Different Files and Lines: 1 Files\n"
                         "1, c.dat: 2\n"
                         "Same Files and Lines: 1 Files\n"
                         "1, a.dat: 5\n"
                         "Not Exist Files in Target Dir.: 1 Files\n"
                         "1, b.dat\n");
}

TEST_F(CliTest, NamedFilesAndTargetDirectory) {
    const CliRun r =
        runIn("/", {"--target", dir.path("ref"), dir.path("c.dat"), dir.path("a.dat")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Working Directory: " + dir.dir() + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("Target Directory: " + dir.dir("ref") + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("Same Files and Lines: 2 Files\n\n\n\n       All Files are SAME !!!\n"),
              std::string::npos)
        << r.out;

    // Relative names resolve against the current directory; a trailing
    // separator on the target is not doubled.
    const CliRun rel = runIn(dir.path(), {"--target", "ref/", "b.dat"});
    EXPECT_EQ(rel.status, 1); // ref/ is relative to the process, not to dir: missing here
    EXPECT_NE(rel.out.find("Target Directory: ref/\n"), std::string::npos);
}

TEST_F(CliTest, BadArgumentsAndEmptySelectionExitWithTwo) {
    TestDir empty;
    const CliRun none = runIn(empty.path(), {});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "You did not select any file !!!\n");
    EXPECT_EQ(none.out, "");

    const CliRun split = runIn(dir.path(), {dir.path("a.dat"), dir.path("ref/b.dat")});
    EXPECT_EQ(split.status, 2);
    EXPECT_NE(split.err.find("one directory"), std::string::npos);

    EXPECT_EQ(runIn(dir.path(), {"--target"}).status, 2);
    EXPECT_EQ(runIn(dir.path(), {"--bogus"}).status, 2);
}

TEST_F(CliTest, JobsSetsTheThreadsButNotTheReport) {
    const CliRun oneThread = runIn(dir.path(), {"--jobs", "1"});
    EXPECT_EQ(oneThread.status, 1);
    EXPECT_EQ(oneThread.out, runIn(dir.path(), {}).out);
    for (const char* jobs : {"2", "16", "1024"}) {
        const CliRun r = runIn(dir.path(), {"--jobs", jobs, dir.path("c.dat"), dir.path("a.dat")});
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_EQ(r.out, runIn(dir.path(), {dir.path("c.dat"), dir.path("a.dat")}).out) << jobs;
    }
    for (const char* bad : {"0", "-1", "1025", "2x", "", "99999"}) {
        const CliRun r = runIn(dir.path(), {"--jobs", bad});
        EXPECT_EQ(r.status, 2) << "--jobs '" << bad << "'";
        EXPECT_NE(r.err.find("--jobs"), std::string::npos) << bad;
        EXPECT_EQ(r.out, "") << bad;
    }
    EXPECT_EQ(runIn(dir.path(), {"--jobs"}).status, 2);
}

} // namespace
} // namespace twinlook
