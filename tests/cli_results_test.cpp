// twinlook-cli's report as a user works with it: in name order, with the
// target's own files, and a target that is the working directory said.
#include "cli/cli.h"
#include "core/files/file_services.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace twinlook {
namespace {

using testing::TestDir;

// What one run leaves behind. The two streams are kept apart so that a test can require one of
// them to be empty.
struct CliOutcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in the test's own process, with dir handed over as the working directory and
// string streams in place of standard output and error.
CliOutcome cliIn(const std::string& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, FoundPath(dir), out, err);
    return {status, out.str(), err.str()};
}

// The lines of the report under heading, without their numbers.
std::vector<std::string> entriesUnder(const std::string& report, const std::string& heading) {
    std::vector<std::string> names;
    std::istringstream in(report);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // rfind() from position 0 can match only at the start of the line, so this is a prefix
        // test.
        if (line.rfind(heading + ": ", 0) == 0) {
            inside = true;
        } else if (inside && line.find(", ") != std::string::npos &&
                   std::isdigit(static_cast<unsigned char>(line[0]))) {
            // Cuts after the first ", " only: "1, x.dat" gives "x.dat", and a later comma stays
            // part of the entry.
            names.push_back(line.substr(line.find(", ") + 2));
        } else if (inside) {
            // The first line that is no numbered entry ends the section, so entries under the next
            // heading are not mixed in.
            break;
        }
    }
    return names;
}

TEST(CliNameOrder, TheListingIsReportedInNameOrder) {
    TestDir dir;
    // The names are mixed on purpose. Letters compare without case (a, B, F1) and digits by their
    // value, so f2 comes before f10 where a plain string sort would put f10 first.
    for (const char* name : {"f10", "B", "a", "f2", "F1", "z-last", "f1x"}) {
        dir.createFile(std::string(name) + ".dat", "1\r\n");
    }
    // The target is empty, so each file lands under the one heading that is read below.
    dir.createDir("temp");
    const CliOutcome r = cliIn(dir.path(), {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(entriesUnder(r.out, "Not Exist Files in Target Dir."),
              (std::vector<std::string>{"a.dat", "B.dat", "F1.dat", "f1x.dat", "f2.dat", "f10.dat",
                                        "z-last.dat"}));
}

TEST(CliNameOrder, FilesNamedKeepTheirOrder) {
    TestDir dir;
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
        dir.createFile(name, "1\r\n");
    }
    dir.createDir("temp");
    // The arguments are out of name order on purpose: sorting them would give a, b, c.
    const CliOutcome r = cliIn(dir.path(), {"c.dat", "a.dat", "b.dat"});
    EXPECT_EQ(entriesUnder(r.out, "Not Exist Files in Target Dir."),
              (std::vector<std::string>{"c.dat", "a.dat", "b.dat"}));
}

// Made in a shuffled order, so that the system's listing order is not the
// names' order: the first 500 by name are compared, and the rest said.
TEST(CliNameOrder, TheCapKeepsTheFirst500ByName) {
    TestDir dir;
    std::vector<int> numbers(600);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = static_cast<int>(i);
    }
    // The seed is fixed, so a failure can be repeated with the same order of creation.
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(600));
    for (const int i : numbers) {
        const std::string name = std::string("f").append(std::to_string(i)).append(".dat");
        dir.createFile(name, "1\r\n");
        dir.createFile("temp/" + name, "1\r\n");
    }
    const CliOutcome r = cliIn(dir.path(), {});
    // The compared files are all the same, yet the status is 2, because files were left out.
    EXPECT_EQ(r.status, 2);
    // By value the order runs from f0 to f499 for the first 500, so f500 is the first of the 100
    // left out. In a plain string order the cut would fall elsewhere.
    EXPECT_EQ(r.err, "twinlook-cli: 100 files from f500.dat on were left out\n");
    // All the same: the report says so, and --format=csv lists them in order.
    const CliOutcome csv = cliIn(dir.path(), {"--format=csv"});
    std::istringstream lines(csv.out);
    std::string line, last;
    // Starts one below zero so that the header line brings it to 0 and the count is that of the
    // files.
    int count = -1; // the header
    while (std::getline(lines, line)) {
        last = line;
        ++count;
    }
    EXPECT_EQ(count, 500);
    // The CSV lines end in CR LF and getline() removes only the LF, so the CR is still there to
    // compare.
    EXPECT_EQ(last, "f499.dat,same,1,\r");
}

struct TargetOnlyCase {
    const char* name;
    std::vector<std::string> work;
    std::vector<std::string> target;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> listed; // under the fourth heading; empty: no heading
    // Held apart from the list because the option prints its heading even when nothing is found:
    // the row NoneIsSaidToo expects "0 Files".
    bool heading;
};

void PrintTo(const TargetOnlyCase& c, std::ostream* os) {
    *os << c.name;
}

class CliTargetOnlyTest : public ::testing::TestWithParam<TargetOnlyCase> {};

TEST_P(CliTargetOnlyTest, ListsTheTargetsOwnFiles) {
    const TargetOnlyCase& c = GetParam();
    TestDir dir;
    dir.createDir("temp");
    for (const std::string& name : c.work) {
        // Every file has the same content, so the status and the lists depend on the names alone.
        dir.createFile(name, "same\r\n");
    }
    for (const std::string& name : c.target) {
        dir.createFile("temp/" + name, "same\r\n");
    }
    const CliOutcome r = cliIn(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
    // The check on the order below also fails when the heading it compares with is missing, since
    // find() then gives npos, the largest value.
    const std::size_t heading = r.out.find("Only in Target Dir.: ");
    EXPECT_EQ(heading != std::string::npos, c.heading);
    if (c.heading) {
        EXPECT_EQ(r.out.substr(heading).substr(0, r.out.find('\n', heading) - heading),
                  "Only in Target Dir.: " + std::to_string(c.listed.size()) + " Files");
        // The fourth report comes last.
        EXPECT_GT(heading, r.out.find("Not Exist Files in Target Dir.: "));
        EXPECT_EQ(entriesUnder(r.out, "Only in Target Dir."), c.listed);
    }
}

// The first row leaves out notes.txt because only .dat files are listed when the working directory
// has some; without any, as in the fourth, every file is. That row's status 1 comes from y.txt,
// missing in the target; files only in the target leave the status alone. In the last row b.dat is
// not named but is in the working directory, so only c.dat is listed.
INSTANTIATE_TEST_SUITE_P(
    Trees, CliTargetOnlyTest,
    ::testing::Values(
        TargetOnlyCase{"AStaleFileAllTheSame",
                       {"a.dat", "b.dat"},
                       {"a.dat", "b.dat", "stale.dat", "notes.txt"},
                       {"--target-only"},
                       0,
                       {"stale.dat"},
                       true},
        TargetOnlyCase{
            "WithoutTheOptionNothingMore", {"a.dat"}, {"a.dat", "stale.dat"}, {}, 0, {}, false},
        TargetOnlyCase{"NoneIsSaidToo", {"a.dat"}, {"a.dat"}, {"--target-only"}, 0, {}, true},
        TargetOnlyCase{"EveryFileWithoutDatAndStatusUnchanged",
                       {"x.txt", "y.txt"},
                       {"x.txt", "old10.txt", "old9.csv"},
                       {"--target-only"},
                       1,
                       {"old9.csv", "old10.txt"},
                       true},
        TargetOnlyCase{"NamedFilesKeepTheListingRule",
                       {"a.dat", "b.dat"},
                       {"a.dat", "b.dat", "c.dat"},
                       {"--target-only", "a.dat"},
                       0,
                       {"c.dat"},
                       true}),
    [](const ::testing::TestParamInfo<TargetOnlyCase>& row) {
        return std::string(row.param.name);
    });

// The whole text of standard error, compared for equality, so any further message fails the tests
// as well.
constexpr const char* kItself = "twinlook-cli: the target directory is the working directory: "
                                "every file is compared with itself\n";

TEST(CliTargetItself, ALinkToTheWorkingDirectoryIsResolvedAndSaid) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    TestDir dir;
    dir.createFile("a.dat", "1\r\n");
    // The link points to the directory it lies in, so the default target temp is the working
    // directory under another name.
    dir.createSymlink(".", "temp");
    const CliOutcome r = cliIn(dir.path(), {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, kItself);
    EXPECT_NE(r.out.find("Target Directory: " + dir.dir() + "\n"), std::string::npos) << r.out;
}

TEST(CliTargetItself, ANamedTargetThatIsTheWorkingDirectoryIsSaid) {
    TestDir dir;
    dir.createFile("w/a.dat", "1\r\n");
    dir.createDir("w/temp");
    // Three ways to the same directory: a relative ".", a full path with a separator at its end,
    // and a file named by way of its folder. In the third the working directory is the parent, but
    // w/a.dat would still be compared with itself.
    EXPECT_EQ(cliIn(dir.path("w"), {"--target", "."}).err, kItself);
    EXPECT_EQ(cliIn(dir.path("w"), {"--target", dir.path("w") + kSeparator}).err, kItself);
    EXPECT_EQ(cliIn(dir.path(), {"--target", dir.path("w"), "w/a.dat"}).err, kItself);
    // Another directory, and the default temp/, are not.
    EXPECT_EQ(cliIn(dir.path("w"), {}).err, "");
    EXPECT_EQ(cliIn(dir.path("w"), {"--target", ".."}).err, "");
}

// Each option of these reports is in --help, with what it takes.
TEST(CliFormat, HelpNamesTheOptions) {
    TestDir dir;
    const CliOutcome r = cliIn(dir.path(), {"--help"});
    EXPECT_EQ(r.status, 0);
    // The line break and indent in front tie the two options to the start of their own help lines;
    // the other two texts may stand anywhere.
    for (const char* option :
         {"\n      --target-only ", "\n      --format=FORMAT ", "csv or json", "name order"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
}

TEST(CliFormat, AnUnknownFormatIsAUsageError) {
    TestDir dir;
    const CliOutcome r = cliIn(dir.path(), {"--format=xml"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "twinlook-cli: invalid argument 'xml' for '--format' (text, csv or json)\n"
                     "Try 'twinlook-cli --help' for more information.\n");
    // A usage error stops before any report: standard output stays empty, and the status is 2, not
    // the 1 that stands for files missing or different.
    EXPECT_EQ(r.out, "");
}

} // namespace
} // namespace twinlook
