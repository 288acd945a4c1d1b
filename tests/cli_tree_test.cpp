// twinlook-cli over a whole tree (-r, --include, --exclude, -x): against GNU
// diff -rq on a generated tree and its copy at several thread counts, and what
// the walk passes over said on standard error.
#include "cli/cli.h"
#include "core/files/name_order.h"
#include "test_dir.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace twinlook {
namespace {

namespace fs = std::filesystem;
using testing::native;
using testing::TestDir;

// Runs the command inside the test process on generated trees and checks its exit status, report
// and standard error. The main test takes GNU diff as its reference: a seeded random tree and its
// altered copy go through diff -rq, the lines diff prints are turned into sets of names, and the
// command's CSV report is parsed into the same shape for comparison. That test and the one on an
// unreadable folder are left out on Windows. The others use small fixed trees to pin what the walk
// selects, what it leaves out and which status it ends with.
struct CliOutcome {
    int status;
    std::string out;
    std::string err;
};

// Calls runCli directly with dir as the working directory, so relative names and the default temp/
// target start from there.
CliOutcome cliIn(const std::string& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, FoundPath(dir), out, err);
    return {status, out.str(), err.str()};
}

// The entries of a CSV report (no field of these tests needs quotes): name
// and note by report.
struct CsvReport {
    std::map<std::string, std::vector<std::string>> names; // by report
    std::map<std::string, std::string> notes;              // by name, of only-in-target
};

// Splits at each comma, so it fits only names and notes without commas. Of the four fields the
// first is the name, the second the report and the fourth the note; the third is not used.
CsvReport parseCsv(const std::string& csv) {
    CsvReport report;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        // getline cuts at the LF only. A CR left behind would become part of the note and break
        // the comparison with the notes built from diff.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> fields(1);
        for (const char c : line) {
            if (c == ',') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        // A malformed entry, an empty line included, fails the test, but reading goes on. Skipping
        // it keeps fields[1] and fields[3] in range.
        if (fields.size() != 4) {
            ADD_FAILURE() << "not a CSV entry: " << line;
            continue;
        }
        report.names[fields[1]].push_back(fields[0]);
        if (fields[1] == "only-in-target") {
            report.notes[fields[0]] = fields[3];
        }
    }
    return report;
}

#ifndef _WIN32
std::string crlfLines(std::mt19937& random, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += "value " + std::to_string(random() % 100000) + "\r\n";
    }
    return text;
}

// The .dat files below dir, as relative paths.
std::size_t datFilesBelow(const fs::path& dir) {
    std::size_t count = 0;
    // The iterator does not enter linked directories by default, so a loop of links cannot keep
    // this running.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".dat") {
            ++count;
        }
    }
    return count;
}

// Starts at root/relative but gives paths relative to root, as the report does: src and gone yield
// gone/g2.dat and gone/deep/g1.dat.
std::vector<std::string> datPathsBelow(const fs::path& root, const std::string& relative) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root / relative)) {
        if (entry.is_regular_file() && entry.path().extension() == ".dat") {
            paths.push_back(fs::relative(entry.path(), root).string());
        }
    }
    return paths;
}

// What diff -rq says, in the report's terms: the files that differ, those
// only in the source (a directory's files each), and the target's own files
// and directories ("dir/" with its .dat files' count).
struct DiffView {
    std::set<std::string> different;
    std::set<std::string> missing;
    std::map<std::string, std::string> onlyInTarget; // name -> note
};

DiffView gnuDiffRq(const std::string& src, const std::string& tgt) {
    DiffView view;
    // With --no-dereference links are compared as links, so the loop is not followed and two links
    // with the same target give no line. Errors go into the output too, where they match no known
    // line and fail the test.
    const std::string command = "diff -rq --no-dereference '" + src + "' '" + tgt + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run diff";
        return view;
    }
    std::string output;
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) {
        output.append(buf, n);
    }
    ::pclose(pipe);
    // "X/rest" as rest, for X the source or the target.
    const auto under = [](const std::string& path, const std::string& root) {
        // rfind from position 0 tests for a prefix only. The slash after root keeps src2 from
        // passing as src; a path that is not below root gives an empty string.
        return path.rfind(root + "/", 0) == 0 ? path.substr(root.size() + 1) : std::string();
    };
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::string a, b;
        if (line.rfind("Files ", 0) == 0 && line.size() > 7 &&
            line.compare(line.size() - 7, 7, " differ") == 0) {
            // "Files " has 6 characters and " differ" 7, hence 13. Searching for " and " together
            // with the target's path lets a file name contain " and " itself. From "Files /s/a.dat
            // and /t/a.dat differ", both is "/s/a.dat and /t/a.dat", and_ is 8 and the name is
            // a.dat.
            const std::string both = line.substr(6, line.size() - 13);
            const std::size_t and_ = both.find(" and " + tgt + "/");
            view.different.insert(under(both.substr(0, and_), src));
        } else if (line.rfind("Only in ", 0) == 0) {
            // The search starts at 8, right after "Only in ". From "Only in /t/d1/d4: f7.dat", dir
            // is /t/d1/d4 and relative becomes d1/d4/f7.dat; right below the root, relative is the
            // name alone.
            const std::size_t colon = line.find(": ", 8);
            const std::string dir = line.substr(8, colon - 8);
            const std::string name = line.substr(colon + 2);
            const bool inSource = dir == src || dir.rfind(src + "/", 0) == 0;
            const std::string root = inSource ? src : tgt;
            const std::string relative =
                (dir == root ? std::string() : under(dir, root) + "/") + name;
            const fs::path full = fs::path(root) / relative;
            if (inSource) {
                // diff gives one line for a whole folder while the report names each missing file,
                // so the folder is expanded here. symlink_status looks at the link itself, so a
                // link to a directory is not expanded.
                if (fs::is_directory(fs::symlink_status(full))) {
                    for (const std::string& p : datPathsBelow(src, relative)) {
                        view.missing.insert(p);
                    }
                } else {
                    view.missing.insert(relative);
                }
            } else if (fs::is_directory(fs::symlink_status(full))) {
                // For the target's own folders the report has one entry with a count over all
                // depths: old/ holds o1, o2 and o3, so its note is "3 files". A folder without
                // .dat files is expected to have no entry.
                if (const std::size_t n = datFilesBelow(full); n > 0) {
                    view.onlyInTarget[relative + "/"] =
                        std::to_string(n) + (n == 1 ? " file" : " files");
                }
            } else {
                view.onlyInTarget[relative] = "";
            }
        } else if (line.rfind("File ", 0) == 0 &&
                   line.find(" is a regular file while file ") != std::string::npos) {
            // A file of the source where the target has a directory: missing
            // there, and the directory's files are the target's own.
            const std::string path = line.substr(5, line.find(" is a regular file") - 5);
            const std::string relative = under(path, src);
            // For x.dat this enters x.dat as missing and x.dat/ with "1 file", which is
            // inside.dat.
            view.missing.insert(relative);
            if (const std::size_t n = datFilesBelow(fs::path(tgt) / relative); n > 0) {
                view.onlyInTarget[relative + "/"] =
                    std::to_string(n) + (n == 1 ? " file" : " files");
            }
        } else {
            // Failing here keeps a line that was not understood from silently dropping out of the
            // reference.
            ADD_FAILURE() << "a line of diff this test does not know: " << line;
        }
    }
    return view;
}

// A tree and its copy with every kind of difference: changed files, files
// and folders missing in the copy, files and folders only in the copy, a file
// where the copy has a folder, and a loop of links in both.
void buildTrees(const TestDir& dir, std::mt19937& random) {
    std::vector<std::string> dirs = {""};
    // Parents are drawn from the folders made so far, which nests them. The first round can draw
    // only the root, so d0-x/ lands there whatever the seed; the loop links and the expected error
    // text rely on it.
    for (int i = 0; i < 24; ++i) {
        const std::string parent = dirs[random() % dirs.size()];
        dirs.push_back(parent + "d" + std::to_string(i) + (i % 3 == 0 ? "-x" : "") + "/");
    }
    std::vector<std::string> files;
    for (int i = 0; i < 160; ++i) {
        const std::string path = dirs[random() % dirs.size()] + "f" + std::to_string(i) + ".dat";
        const std::string data = crlfLines(random, 1 + static_cast<int>(random() % 30));
        dir.createFile("src/" + path, data);
        dir.createFile("tgt/" + path, data);
        files.push_back(path);
    }
    // Gives both sides the folders that drew no file as well. It must come before the removals, or
    // it would put removed folders back.
    for (const std::string& d : dirs) {
        dir.createDir("src/" + d);
        dir.createDir("tgt/" + d);
    }
    for (int i = 0; i < 6; ++i) { // changed, in the middle of a line
        const std::string& path = files[random() % files.size()];
        // The generated lines start with "value", so a last line "changed" makes the file differ
        // whatever numbers are drawn.
        dir.createFile("tgt/" + path, crlfLines(random, 3) + "changed\r\n");
    }
    for (int i = 0; i < 5; ++i) { // missing files
        // Draws may repeat, so 5 is an upper limit. Removing a file that is already gone returns
        // false and does not throw.
        fs::remove(dir.path("tgt/" + files[random() % files.size()]));
    }
    for (int i = 0; i < 2; ++i) { // missing folders
        // Drawing from 1 up leaves out dirs[0], the root, whose removal would take the whole copy.
        fs::remove_all(dir.path("tgt/" + dirs[1 + random() % (dirs.size() - 1)]));
    }
    dir.createFile("src/gone/deep/g1.dat", "1\r\n");
    dir.createFile("src/gone/g2.dat", "2\r\n");
    dir.createFile("tgt/stale.dat", "s\r\n");
    dir.createFile("tgt/" + dirs[2] + "stale2.dat", "s\r\n");
    dir.createFile("tgt/old/o1.dat", "o\r\n");
    dir.createFile("tgt/old/inner/o2.dat", "o\r\n");
    dir.createFile("tgt/old/inner/o3.dat", "o\r\n");
    dir.createFile("src/x.dat", "file here\r\n");
    dir.createFile("tgt/x.dat/inside.dat", "folder there\r\n");
    // dirs[1] is d0-x/, at the root.
    dir.createSymlink("..", "src/" + dirs[1] + "loop");
    dir.createSymlink("..", "tgt/" + dirs[1] + "loop");
}

class CliTreeTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CliTreeTest, NamesTheSameFilesAsDiffRq) {
    TestDir dir;
    // The fixed seed gives the same trees at each thread count.
    std::mt19937 random(37);
    buildTrees(dir, random);
    const DiffView diff = gnuDiffRq(dir.path("src"), dir.path("tgt"));
    // With an empty reference the comparisons below could pass without testing anything.
    ASSERT_FALSE(diff.different.empty());
    ASSERT_FALSE(diff.missing.empty());
    ASSERT_FALSE(diff.onlyInTarget.empty());

    std::vector<std::string> args = {"-r", "--target=" + dir.path("tgt"), "--target-only",
                                     "--format=csv"};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    const CliOutcome r = cliIn(dir.path("src"), args);
    EXPECT_EQ(r.status, 1) << r.err;
    // The loop is said once, and so is the folder where the source has a file.
    EXPECT_EQ(r.err,
              "twinlook-cli: " + dir.path("src/d0-x/loop") +
                  ": a link to a directory, not followed\ntwinlook-cli: " + dir.path("tgt/x.dat") +
                  ": a directory, not a file: reported as not in the target\n");
    CsvReport report = parseCsv(r.out);
    // The order is checked here because the sets compared below lose it.
    for (const auto& [kind, names] : report.names) {
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), pathLess)) << kind;
    }
    const auto asSet = [&](const std::string& kind) {
        const std::vector<std::string>& v = report.names[kind];
        return std::set<std::string>(v.begin(), v.end());
    };
    EXPECT_EQ(asSet("different"), diff.different);
    EXPECT_EQ(asSet("missing"), diff.missing);
    EXPECT_EQ(report.notes, diff.onlyInTarget);
    // diff -rq is silent about equal files, so these names have no reference; it is only checked
    // that there are some.
    EXPECT_FALSE(report.names["same"].empty());
}

INSTANTIATE_TEST_SUITE_P(Jobs, CliTreeTest,
                         ::testing::Values(std::vector<std::string>{"--jobs=1"},
                                           std::vector<std::string>{"--jobs=4"},
                                           std::vector<std::string>{}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& row) {
                             // Test names may hold only letters, digits and underscores: --jobs=4
                             // loses its first 7 characters and becomes jobs4.
                             return row.param.empty() ? std::string("defaultJobs")
                                                      : "jobs" + row.param[0].substr(7);
                         });

TEST(CliTree, AnUnreadableFolderIsNamedWithItsReasonAndIsTrouble) {
    TestDir dir;
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("temp/a.dat", "1\r\n");
    dir.createFile("locked/b.dat", "1\r\n");
    ASSERT_EQ(::chmod(dir.path("locked").c_str(), 0), 0);
    const std::string expected = "twinlook-cli: cannot read the directory " + dir.path("locked") +
                                 "/: " + reasonText(EACCES) + "\n";
    // Root can read the folder despite mode 0, so the run needs a user without root's rights. The
    // lambda reports by its return value and prints the details itself; an empty result means
    // there was no such user.
    const std::optional<int> result = testing::runUnprivileged([&] {
        const CliOutcome r = cliIn(dir.path(), {"-r"});
        if (r.status != 2 || r.err != expected ||
            r.out.find("Same Files and Lines: 1 Files") == std::string::npos) {
            std::fprintf(stderr, "status %d\nerr: %s\nout: %s\n", r.status, r.err.c_str(),
                         r.out.c_str());
            return 1;
        }
        return 0;
    });
    ::chmod(dir.path("locked").c_str(), 0755);
    if (!result) {
        GTEST_SKIP() << "no user without root's rights to run as: permissions do not apply";
    }
    EXPECT_EQ(*result, 0) << "see the run above";
}
#endif

// temp/ is the default target and lies inside the walked folder. Were it walked as well,
// temp/a.dat would be looked for as temp/temp/a.dat and counted as not existing; the 0 in the last
// line of the report rules that out.
TEST(CliTree, TheTargetInsideTheSourceIsNeverWalked) {
    TestDir dir;
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("day1/b.dat", "1\r\n");
    dir.createFile("temp/a.dat", "1\r\n");
    dir.createFile("temp/day1/b.dat", "2\r\n");
    dir.createFile("temp/temp/x.dat", "1\r\n");
    const CliOutcome r = cliIn(dir.path(), {"-r"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Working Directory: " + dir.dir() + "\nTarget Directory: " + dir.dir("temp") +
                         "\nDifferent Files and Lines: 1 Files\n1, " + native("day1/b.dat") +
                         ": 1\nSame Files and Lines: 1 Files\n1, a.dat: 1\nNot Exist Files in "
                         "Target Dir.: 0 Files\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliTree, GlobsSelectWithAndWithoutRecursion) {
    TestDir dir;
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("b.csv", "1\r\n");
    dir.createFile("c.csv", "1\r\n");
    dir.createFile("sub/d.csv", "1\r\n");
    dir.createFile("old/e.csv", "1\r\n");
    for (const char* name : {"a.dat", "b.csv", "c.csv", "sub/d.csv", "old/e.csv"}) {
        dir.createFile(std::string("temp/") + name, "1\r\n");
    }
    // All files are equal on both sides, so the names in the "same" report are exactly what the
    // globs selected.
    const auto same = [&](const std::vector<std::string>& args) {
        const CliOutcome r = cliIn(dir.path(), args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> names = parseCsv(r.out).names["same"];
        return names;
    };
    EXPECT_EQ(same({"--include=*.csv", "--format=csv"}),
              (std::vector<std::string>{"b.csv", "c.csv"}));
    // c.csv matches both globs, and the exclude wins.
    EXPECT_EQ(same({"--include=*.csv", "-x", "c*", "--format=csv"}),
              (std::vector<std::string>{"b.csv"}));
    // A glob without a slash matches at any depth, hence sub/d.csv; excluding old takes out what
    // is below that folder.
    EXPECT_EQ(same({"-r", "--include", "*.csv", "--exclude=old", "--format=csv"}),
              (std::vector<std::string>{"b.csv", "c.csv", native("sub/d.csv")}));
    EXPECT_EQ(
        same({"--recursive", "--include=**/*.csv", "--include=a.dat", "-x", "b.csv",
              "--format=csv"}),
        (std::vector<std::string>{"a.dat", "c.csv", native("old/e.csv"), native("sub/d.csv")}));
    // Without an include only the .dat file is taken.
    EXPECT_EQ(same({"-r", "--format=csv"}), (std::vector<std::string>{"a.dat"}));
}

TEST(CliTree, ATreeWithoutFilesIsTheEmptySelection) {
    TestDir dir;
    dir.createDir("empty/deeper");
    // The extension alone would select x.dat; being hidden keeps it out.
    dir.createHiddenFile("empty", "x.dat", "1\r\n");
    const CliOutcome r = cliIn(dir.path(), {"-r"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // As without -r: the missing temp/ is not said when nothing is compared.
    EXPECT_EQ(r.err, "twinlook-cli: You did not select any file !!!\n");
}

TEST(CliTree, WithRecursionAnyNumberOfFilesIsTaken) {
    TestDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 501; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        name += ".dat";
        dir.createFile(name, "1\r\n");
        dir.createFile("temp/" + name, "1\r\n");
        files.push_back(name);
    }
    // The same 501 names are refused without -r and taken with it, so -r lifts the limit even for
    // files given by name.
    EXPECT_EQ(cliIn(dir.path(), files).status, 2);
    files.push_back("-r");
    const CliOutcome r = cliIn(dir.path(), files);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Same Files and Lines: 501 Files"), std::string::npos);
}

} // namespace
} // namespace twinlook
