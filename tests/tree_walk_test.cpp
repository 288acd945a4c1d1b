// The selection of a whole tree: the walk against a model of it written here
// with std::filesystem (hidden names, links not followed, unreadable
// directories, the target passed over, the .dat rule over the whole tree),
// the order of paths, the globs, and runs over trees at several thread counts.
#include "core/compare_state.h"
#include "core/files/byte_path.h"
#include "core/files/glob.h"
#include "core/files/name_order.h"
#include "core/only_in_target.h"
#include "core/run_comparison.h"
#include "core/tree_run.h"
#include "core/tree_selection.h"
#include "test_dir.h"
#include "unprivileged.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fnmatch.h>
#include <sys/stat.h>
#endif

namespace twinlook {
namespace {

namespace fs = std::filesystem;
using testing::native;
using testing::TestDir;

// ---------------------------------------------------------------------------
// The model: what the walk is to give, from std::filesystem's own listing.

struct ModelListing {
    // Paths relative to the walked directory, with kSeparator between their parts. The comparison
    // with the walk is by whole vectors, so order and duplicates count as much as the names
    // themselves.
    std::vector<std::string> names;
    // Compared with == as well, so a notice has to agree in kind, path and error number.
    std::vector<WalkNotice> notices;
};

// Judges one name, not a path. modelVisit asks it before it looks at the type, so a hidden
// directory takes all that lies below it out of the listing, without a notice.
bool modelHidden(const std::string& name) {
#ifdef _WIN32
    static_cast<void>(name);
    return false; // the tests make no hidden files on Windows but through attributes
#else
    return !name.empty() && name[0] == '.';
#endif
}

// Looks at the last four bytes alone, so a whole path serves as well as a name: "b/c/d/only.DAT"
// ends in ".DAT", is folded to ".dat" and counts. Folding is limited to A to Z, which keeps the
// answer the same under any locale.
bool modelIsDat(const std::string& path) {
    // Without this the unsigned subtraction below would wrap round for a short path, and substr
    // would throw.
    if (path.size() < 4) {
        return false;
    }
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return end == ".dat";
}

// Every file below dir (relative to it), links to files followed, links to
// directories noted, directories that cannot be listed noted with the error,
// the target left out; in no particular order.
void modelVisit(const fs::path& root, const std::string& prefix, const fs::path& target,
                ModelListing& out) {
    // One error code serves the whole visit. Only the opening of the directory is judged by it; in
    // the type queries below a failure just makes the answer false, so the entry falls through
    // without a name.
    std::error_code ec;
    // The prefix is empty for the root and otherwise ends in a separator, so a name can be put
    // straight behind it.
    fs::directory_iterator it(root / pathFromBytes(prefix), ec);
    if (ec) {
        // The notice carries the path without the prefix's last separator: "locked/" is noted as
        // "locked", and the root itself as an empty path. The error value is kept because the walk
        // must report the same one.
        out.notices.push_back({WalkNotice::Kind::Unreadable,
                               prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1),
                               ec.value()});
        return;
    }
    for (const fs::directory_entry& entry : it) {
        const std::string name = bytesFromPath(entry.path().filename());
        // Asked first, so that a hidden link or a hidden unreadable directory leaves no notice
        // either.
        if (modelHidden(name)) {
            continue;
        }
        const std::string path = prefix + name;
#ifdef _WIN32
        // mingw-w64's std::filesystem asks for a file's type through the C
        // library's stat, which reaches no path past MAX_PATH: Windows' own
        // call, on the long form, does.
        const DWORD attributes = ::GetFileAttributesW(entry.path().c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Asks whether both paths are the same directory on disk, not whether they are spelled
            // alike. If the target does not exist the call gives false, and the directory is
            // walked like any other.
            if (!fs::equivalent(entry.path(), target, ec)) {
                modelVisit(root, path + kSeparator, target, out);
            }
        } else {
            out.names.push_back(path);
        }
        // Windows is done with the entry here; the std::filesystem queries below are for the other
        // systems.
        continue;
#endif
        // Links have to be sorted out before the directory test, because is_directory looks
        // through a link. In the other order "a/b/up", which leads back to "a", would send the
        // recursion round in circles.
        if (entry.is_symlink(ec)) {
            // Asks for the type of what the link leads to. For a dangling link that is "not
            // found", so neither branch below applies and the link yields no name and no notice.
            const fs::file_status through = fs::status(entry.path(), ec);
            if (fs::is_directory(through)) {
                // No comparison with the target here: a link that leads to the target is noted
                // like a link to any other directory, which the row linkToTheTarget relies on.
                out.notices.push_back({WalkNotice::Kind::LinkNotFollowed, path, 0});
            } else if (fs::is_regular_file(through)) {
                out.names.push_back(path);
            }
        } else if (entry.is_directory(ec)) {
            if (!fs::equivalent(entry.path(), target, ec)) {
                modelVisit(root, path + kSeparator, target, out);
            }
        } else if (entry.is_regular_file(ec)) {
            // Entries that are neither link, directory nor regular file, such as pipes and
            // sockets, match no branch and are dropped silently.
            out.names.push_back(path);
        }
    }
}

// The model's order: paths part by part, each part by the name order.
bool modelPathLess(const std::string& a, const std::string& b) {
    // Splitting first keeps the separator itself out of the comparison. As plain bytes "a-b/c.dat"
    // would come before "a/b.dat", since '-' is lower than '/'; by parts "a" is compared with
    // "a-b" and comes first.
    const auto parts = [](const std::string& path) {
        // Starts with one empty part, so that back() is valid from the first byte on. An empty
        // path, as in a notice about the root, is thus one empty part.
        std::vector<std::string> out(1);
        for (const char c : path) {
            if (c == kSeparator) {
                out.emplace_back();
            } else {
                out.back() += c;
            }
        }
        return out;
    };
    const std::vector<std::string> x = parts(a), y = parts(b);
    // The first differing part decides. If one path runs out of parts first, as "a" does against
    // "a/b", the shorter one is the lesser.
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), nameLess);
}

// Builds the whole listing in three steps that depend on their order: collect the files, apply the
// .dat rule to all of them together, then sort. Tests compare the result directly with
// productWalk's.
ModelListing modelWalk(const std::string& workDir, const std::string& targetDir) {
    ModelListing listing;
    // Without its trailing separator: std::filesystem under Wine finds no
    // file with one to be equivalent to.
    std::string target = targetDir;
    // Stops at one character, so that a bare root directory keeps its only separator and does not
    // become an empty path.
    while (target.size() > 1 && isSeparator(target.back())) {
        target.pop_back();
    }
    std::string work = workDir;
    while (work.size() > 1 && isSeparator(work.back())) {
        work.pop_back();
    }
#ifdef _WIN32
    // The long form: the deepest rows go past the plain calls' MAX_PATH.
    modelVisit(fs::path(testing::longForm(work)), "", fs::path(testing::longForm(target)), listing);
#else
    modelVisit(pathFromBytes(work), "", pathFromBytes(target), listing);
#endif
    std::vector<std::string> dat;
    // The filter has to wait for the end of the walk, because a single .dat file anywhere changes
    // what is taken everywhere: "b/c/d/only.DAT" is enough to drop "a.txt" at the top.
    std::copy_if(listing.names.begin(), listing.names.end(), std::back_inserter(dat), modelIsDat);
    // With no .dat file in the whole tree the names stay as collected, so "x.txt", "s/y.csv" and
    // "s/t/z" are all taken.
    if (!dat.empty()) {
        listing.names = dat;
    }
    // A directory_iterator promises no order, so without this the comparison with the walk would
    // depend on the file system.
    std::sort(listing.names.begin(), listing.names.end(), modelPathLess);
    std::sort(
        listing.notices.begin(), listing.notices.end(),
        [](const WalkNotice& a, const WalkNotice& b) { return modelPathLess(a.path, b.path); });
    return listing;
}

// ---------------------------------------------------------------------------
// The table of trees.

struct TreeCase {
    // Becomes the last part of the test's name through the generator below, so it has to be unique
    // in the table and made of letters, digits and underscores.
    const char* name;
    // Fills an empty test directory. Three tests use each row and each calls this on a directory
    // of its own, so nothing a run leaves behind reaches the next.
    std::function<void(const TestDir&)> setUp;
    // The target directory, relative to the root; the default is temp/.
    std::string target = "temp";
    // On Windows the three tests of the table all skip such a row.
    bool links = false;        // needs symbolic links
    // Matters to the walk's test, which checks such a row without root's rights. The two run tests
    // give the directory its permissions back before they list.
    bool unprivileged = false; // permissions must apply
    // Such rows need a file system that keeps "a.dat" and "A.dat" apart.
    bool caseNames = false;    // needs names that differ only in case
    // Deeper than MAX_PATH: mingw-w64's std::filesystem under Wine lists
    // nothing that deep, so on Windows only mustHave judges the walk.
    bool beyondPathLimit = false;
    // What the walk must give beyond the model's agreement, to be sure the
    // row tests what it says.
    std::vector<std::string> mustHave;
};

// lines(2) is "line1\r\nline2\r\n" and lines(0) is empty. Two files made with different counts
// therefore share their first lines and differ only in where they end.
std::string lines(int n, const std::string& tag = "line") {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        text += tag + std::to_string(i) + "\r\n";
    }
    return text;
}

// A row added here is run by three tests: the walk against the model, the run against the bytes,
// and listing while comparing. Fields a row leaves out keep the defaults given in TreeCase.
const TreeCase kTrees[] = {
    {.name = "nested",
     .setUp =
         [](const TestDir& d) {
             d.createFile("a.dat", lines(2));
             d.createFile("d1/b.dat", lines(3));
             d.createFile("d1/d2/c.dat", lines(1));
             d.createFile("d1/d2/d3/d4/e.dat", lines(4));
             // Left out by the .dat rule, since the tree has .dat files; it shows that the rule
             // reaches into subdirectories.
             d.createFile("d1/notes.txt", "x");
             d.createFile("temp/a.dat", lines(2));
             // Two lines against the three in the source, so this pair is found not the same,
             // while a.dat matches and the two deeper files are missing from the target.
             d.createFile("temp/d1/b.dat", lines(2));
         },
     .mustHave = {"a.dat", "d1/b.dat", "d1/d2/c.dat", "d1/d2/d3/d4/e.dat"}},
    {.name = "noDatAnywhereTakesEveryFile",
     .setUp =
         [](const TestDir& d) {
             d.createFile("x.txt", "1\r\n");
             d.createFile("s/y.csv", "2\r\n");
             // A name with no extension at all, taken like the others. It is listed before
             // "s/y.csv" because the part "t" comes before "y.csv".
             d.createFile("s/t/z", "3\r\n");
         },
     .mustHave = {"s/t/z", "s/y.csv", "x.txt"}},
    {.name = "datDeepDownDecidesForTheWholeTree",
     .setUp =
         [](const TestDir& d) {
             d.createFile("a.txt", "1\r\n");
             d.createFile("b/c/d/only.DAT", "2\r\n");
         },
     .mustHave = {"b/c/d/only.DAT"}},
    {.name = "emptyFolders",
     .setUp =
         [](const TestDir& d) {
             d.createDir("e1");
             // Directories without files leave no trace in the listing, neither a name nor a
             // notice.
             d.createDir("e2/e3/e4");
             d.createFile("f.dat", lines(1));
         },
     .mustHave = {"f.dat"}},
    {.name = "folderOnlyInTheSource",
     .setUp =
         [](const TestDir& d) {
             d.createFile("only/x.dat", lines(1));
             d.createFile("only/deeper/y.dat", lines(1));
             d.createFile("both/z.dat", lines(1));
             // The only file with a counterpart, so the run has to give one pair the same and the
             // two files below "only" as missing.
             d.createFile("temp/both/z.dat", lines(1));
         },
     .mustHave = {"both/z.dat", "only/deeper/y.dat", "only/x.dat"}},
    {.name = "fileWhereTheTargetHasAFolder",
     .setUp =
         [](const TestDir& d) {
             d.createFile("x.dat", lines(1));
             // A directory bears the name of the file looked for. It is no regular file, so the
             // pair counts as missing, not as different.
             d.createDir("temp/x.dat");
             d.createFile("y/z.dat", lines(1));
             // Here the path to the counterpart, "temp/y/z.dat", leads through a plain file and
             // cannot exist, so this pair is missing too.
             d.createFile("temp/y", "a file where the source has a folder");
         },
     .mustHave = {"x.dat", "y/z.dat"}},
    {.name = "linkToAFolder",
     .setUp =
         [](const TestDir& d) {
             d.createFile("real/r.dat", lines(1));
             // The first argument is what the link holds, the second is where it is made. Were the
             // link followed, r.dat would be listed a second time as "linked/r.dat".
             d.createSymlink("real", "linked");
             d.createFile("file.dat", lines(1));
             d.createSymlink("file.dat", "alias.dat"); // a link to a file is followed
         },
     .links = true,
     .mustHave = {"alias.dat", "file.dat", "real/r.dat"}},
    {.name = "loopThroughLinks",
     .setUp =
         [](const TestDir& d) {
             d.createFile("a/b/f.dat", lines(1));
             // A link is resolved from the directory it lies in, so ".." and "../../a" both lead
             // back to "a", an ancestor of the links. The third link leads to nothing and is left
             // out without a notice.
             d.createSymlink("..", "a/b/up");
             d.createSymlink("../../a", "a/b/again");
             d.createSymlink("nowhere", "a/dangling.dat");
         },
     .links = true,
     .mustHave = {"a/b/f.dat"}},
    {.name = "unreadableFolder",
     .setUp =
         [](const TestDir& d) {
             d.createFile("open/o.dat", lines(1));
             // Out of reach in the walk's test, where the directory becomes a notice. In the run
             // tests the directory is opened again, and this file is listed and compared.
             d.createFile("locked/l.dat", lines(1));
             d.createFile("z.dat", lines(1));
#ifndef _WIN32
             ::chmod(d.path("locked").c_str(), 0);
#endif
         },
     .unprivileged = true,
     .mustHave = {"open/o.dat", "z.dat"}},
    {.name = "targetInsideTheSource",
     .setUp =
         [](const TestDir& d) {
             d.createFile("a.dat", lines(1));
             d.createFile("temp/a.dat", lines(1));
             // Lies below the target, so leaving out only the target's own files would not be
             // enough: the walk must not enter the directory.
             d.createFile("temp/deep/t.dat", lines(1));
             d.createFile("data/b.dat", lines(1));
         },
     .mustHave = {"a.dat", "data/b.dat"}},
    {.name = "namedTargetDeeperInside",
     .setUp =
         [](const TestDir& d) {
             d.createFile("a.dat", lines(1));
             d.createFile("backup/copy/a.dat", lines(1));
             // Only "backup/copy" is passed over; its parent and the parent's other files belong
             // to the source as usual.
             d.createFile("backup/other.dat", lines(1));
             d.createFile("temp/t.dat", lines(1)); // not the target: walked
         },
     .target = "backup/copy",
     .mustHave = {"a.dat", "backup/other.dat", "temp/t.dat"}},
    {.name = "linkToTheTarget",
     .setUp =
         [](const TestDir& d) {
             d.createFile("a.dat", lines(1));
             d.createFile("temp/a.dat", lines(1));
             // Two rules meet: a link is not followed, and the target is left out. The link rule
             // wins, so "also-temp" appears as a notice.
             d.createSymlink("temp", "also-temp");
         },
     .links = true,
     .mustHave = {"a.dat"}},
    {.name = "namesDifferingOnlyInCase",
     .setUp =
         [](const TestDir& d) {
             d.createFile("a.dat", lines(1));
             // The two names differ in case alone and their contents differ in length, so mixing
             // them up would show. The target holds "a.dat" only, which leaves "A.dat" missing.
             d.createFile("A.dat", lines(2));
             d.createFile("D/x.dat", lines(1));
             d.createFile("d/x.dat", lines(1));
             d.createFile("temp/a.dat", lines(1));
         },
     .caseNames = true,
     .mustHave = {"A.dat", "a.dat", "D/x.dat", "d/x.dat"}},
    {.name = "relativePathsOf300Characters",
     .setUp =
         [](const TestDir& d) {
             std::string deep;
             for (int i = 0; i < 6; ++i) {
                 // Six parts of 49 bytes make 294, and the file name adds 27, so the relative path
                 // is 321 bytes long, past MAX_PATH even before the test directory's own path is
                 // put in front.
                 deep += std::string(48, static_cast<char>('a' + i)) + "/";
             }
             d.createFile(deep + "long-name-at-the-bottom.dat", lines(2));
             d.createFile("temp/" + deep + "long-name-at-the-bottom.dat", lines(2));
         },
     .beyondPathLimit = true,
     .mustHave = {std::string(48, 'a') + "/" + std::string(48, 'b') + "/" + std::string(48, 'c') +
                  "/" + std::string(48, 'd') + "/" + std::string(48, 'e') + "/" +
                  std::string(48, 'f') + "/long-name-at-the-bottom.dat"}},
    {.name = "hiddenNamesPassedOver",
     .setUp =
         [](const TestDir& d) {
             d.createFile("seen/a.dat", lines(1));
#ifndef _WIN32
             // The file's own name is not hidden; it has to be left out because a directory above
             // it is.
             d.createFile(".git/objects/x.dat", lines(1));
             d.createFile("seen/.hidden.dat", lines(1));
#endif
         },
     .mustHave = {"seen/a.dat"}},
    {.name = "orderByPathParts",
     .setUp =
         [](const TestDir& d) {
             // In plain byte order this would be listed first, then "a.dat", then "a/b.dat", and
             // "f10" would come before "f2". The expected list differs in both places, so it tells
             // the two orders apart.
             d.createFile("a-b/c.dat", "1\r\n");
             d.createFile("a/b.dat", "1\r\n");
             d.createFile("a.dat", "1\r\n");
             d.createFile("f10/x.dat", "1\r\n");
             d.createFile("f2/x.dat", "1\r\n");
         },
     .mustHave = {"a/b.dat", "a-b/c.dat", "a.dat", "f2/x.dat", "f10/x.dat"}},
};

// Holds no state; each test builds its own directory and CompareState from the row.
class TreeTable : public ::testing::TestWithParam<TreeCase> {};

// The walk's listing as the state gets it.
ModelListing productWalk(const std::string& workDir, const std::string& targetDir) {
    // Nothing but the two directories and recursion is set, so the other rules stay at their
    // defaults and the .dat rule applies, as in the model.
    CompareState state;
    state.workDir = workDir;
    state.targetDir = targetDir;
    state.selection.recursive = true;
    listWorkingDirectory(state);
    EXPECT_EQ(state.listingError, 0);
    // A recursive listing has no cap, so no file may be counted as left out.
    EXPECT_EQ(state.listingLeftOut, 0u);
    return {state.fileNames, state.listingNotices};
}

// Gives one line for each name and each notice, the kind as its number. It is used only when walk
// and model disagree.
std::string describe(const ModelListing& l) {
    std::string text;
    for (const std::string& n : l.names) {
        text += "  " + n + "\n";
    }
    for (const WalkNotice& n : l.notices) {
        text += "  notice " + std::to_string(static_cast<int>(n.kind)) + " " + n.path + " " +
                std::to_string(n.error) + "\n";
    }
    return text;
}

TEST_P(TreeTable, TheWalkAgreesWithTheModel) {
    const TreeCase& c = GetParam();
#ifdef _WIN32
    if (c.links || c.unprivileged || c.caseNames) {
        GTEST_SKIP() << "needs links, permissions or names differing in case, which a Windows "
                        "test cannot have";
    }
#endif
    TestDir dir;
    c.setUp(dir);
    // The paths from dir() end in a separator: the tests below put relative names straight behind
    // them.
    const std::string workDir = dir.dir();
    const std::string targetDir = dir.dir(c.target);
    std::vector<std::string> mustHave;
    for (const std::string& n : c.mustHave) {
        mustHave.push_back(native(n));
    }
    // Returns its verdict instead of asserting, so that the same check can run directly or inside
    // runUnprivileged, whose callback has to answer with a number.
    const auto check = [&] {
        const ModelListing model = modelWalk(workDir, targetDir);
        const ModelListing product = productWalk(workDir, targetDir);
        bool ok = product.names == model.names && product.notices == model.notices;
#ifdef _WIN32
        // Replaces the verdict rather than adding to it, because the model's listing cannot be
        // relied on at this depth. The names are still checked against mustHave just below.
        if (c.beyondPathLimit) {
            ok = product.notices.empty();
        }
#endif
        // An exact match, order included, not a test that the names occur somewhere. A row without
        // mustHave rests on the model alone.
        if (!mustHave.empty()) {
            ok = ok && product.names == mustHave;
        }
        if (!ok) {
            std::cerr << "walk:\n" << describe(product) << "model:\n" << describe(model);
        }
        return ok;
    };
    if (c.unprivileged) {
        // The number is 0 when all holds and 1 when it does not; an empty result means the check
        // could not be run without root's rights, and leads to the skip below.
        const std::optional<int> result = testing::runUnprivileged([&] {
            const bool ok = check();
            const ModelListing model = modelWalk(workDir, targetDir);
            // The row is only a test if the model itself saw the directory unread.
            return ok && model.notices.size() == 1 && model.notices[0].path == "locked" ? 0 : 1;
        });
#ifndef _WIN32
        ::chmod(dir.path("locked").c_str(), 0755);
#endif
        // Comes after the permissions are put back, so the skip and the failure below both leave
        // the directory readable again.
        if (!result) {
            GTEST_SKIP() << "no user without root's rights to run as: permissions do not apply";
        }
        EXPECT_EQ(*result, 0) << "the walk disagrees with the model (above)";
        return;
    }
    EXPECT_TRUE(check());
}

// One instantiation serves the three TEST_P tests of the fixture, including the two defined
// further down. The generator names each test after its row instead of by its index.
INSTANTIATE_TEST_SUITE_P(Trees, TreeTable, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<TreeCase>& row) {
                             return std::string(row.param.name);
                         });

// Runs over the same trees: each name's finding as a model of the run
// expects it from the bytes (same bytes: Same; no regular file in the target:
// missing; else not Same), at 1, 2, 4 and 8 threads alike.
TEST_P(TreeTable, TheRunFindsWhatTheBytesSayAtEveryThreadCount) {
    const TreeCase& c = GetParam();
#ifdef _WIN32
    if (c.links || c.caseNames) {
        GTEST_SKIP() << "needs links or names differing in case";
    }
#endif
    TestDir dir;
    c.setUp(dir);
#ifndef _WIN32
    if (c.unprivileged) {
        ::chmod(dir.path("locked").c_str(), 0755); // walked unread above; here the run's files
    }
#endif
    CompareState state;
    state.workDir = dir.dir();
    state.targetDir = dir.dir(c.target);
    state.selection.recursive = true;
    listWorkingDirectory(state);
    // With an empty listing the loops below would check nothing and the test would pass.
    ASSERT_FALSE(state.fileNames.empty());
    // Reports through "regular" whether there is a file to read at all, so that a missing file and
    // an empty one, which both give an empty string, stay apart. Links are looked through, so
    // "alias.dat" reads as "file.dat".
    const auto read = [](const std::string& path, bool& regular) {
        std::error_code ec;
        regular = fs::is_regular_file(pathFromBytes(path), ec);
        if (!regular) {
            return std::string();
        }
        // Binary, so that "\r\n" is not turned into "\n" on Windows and the bytes are compared as
        // they lie on disk.
        std::ifstream in(pathFromBytes(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<RunReports> runs;
    for (const unsigned jobs : {1u, 2u, 4u, 8u}) {
        // A new request for each thread count, from the same listing, so the runs differ in
        // nothing but the number of threads.
        std::optional<RunRequest> request = startRun(state);
        ASSERT_TRUE(request);
        runs.push_back(computeReports(*request, nullptr, jobs));
        // The loop below goes by index and relies on finding i belonging to name i, so the sizes
        // must agree before it starts.
        ASSERT_EQ(runs.back().findings.size(), state.fileNames.size());
    }
    for (std::size_t i = 0; i < state.fileNames.size(); ++i) {
        const std::string& name = state.fileNames[i];
        bool sourceRegular = false, targetRegular = false;
        const std::string source = read(state.workDir + name, sourceRegular);
        const std::string target = read(state.targetDir + name, targetRegular);
        const Finding& f = runs[0].findings[i];
        EXPECT_EQ(runs[0].targetPaths[i], state.targetDir + name);
        // Covers a target path that does not exist and one that is a directory alike.
        if (!targetRegular) {
            EXPECT_TRUE(f.missing) << name;
        } else {
            EXPECT_FALSE(f.missing) << name;
            // Checks both directions: Same for differing bytes fails, and so does any other
            // verdict for equal bytes. This holds because the comparison's rules are left at their
            // defaults.
            EXPECT_EQ(f.pair.verdict == PairVerdict::Same, source == target) << name;
        }
        // The first run has just been checked against the bytes; requiring the others to equal it
        // covers them as well.
        for (const RunReports& other : runs) {
            EXPECT_EQ(other.findings[i], f) << name;
        }
    }
}

// Listing while comparing gives what listing first and comparing after gives,
// at every thread count.
TEST_P(TreeTable, ListingWhileComparingIsListingThenComparing) {
    const TreeCase& c = GetParam();
#ifdef _WIN32
    if (c.links || c.caseNames) {
        GTEST_SKIP() << "needs links or names differing in case";
    }
#endif
    TestDir dir;
    c.setUp(dir);
#ifndef _WIN32
    if (c.unprivileged) {
        ::chmod(dir.path("locked").c_str(), 0755);
    }
#endif
    CompareState listed;
    listed.workDir = dir.dir();
    listed.targetDir = dir.dir(c.target);
    listed.selection.recursive = true;
    listWorkingDirectory(listed);
    std::optional<RunRequest> request = startRun(listed);
    ASSERT_TRUE(request);
    // The reference: the listing is complete before any comparing starts. Two threads are enough
    // here, as the test above checks that the count makes no difference.
    const RunReports after = computeReports(*request, nullptr, 2);
    for (const unsigned jobs : {1u, 2u, 4u, 8u}) {
        CompareState state;
        // The directories and the selection are copied, but not the names, so what is compared
        // afterwards is what listAndCompare itself put into this state.
        state.workDir = listed.workDir;
        state.targetDir = listed.targetDir;
        state.selection = listed.selection;
        const RunReports at = listAndCompare(state, *request, nullptr, jobs);
        EXPECT_EQ(state.fileNames, listed.fileNames) << jobs;
        EXPECT_EQ(state.listingNotices, listed.listingNotices) << jobs;
        // Findings are compared by position, so pairs that finish out of order must still be
        // reported in the order of the listing.
        EXPECT_EQ(at.findings, after.findings) << jobs;
        EXPECT_FALSE(at.stopped);
    }
}

// ---------------------------------------------------------------------------
// Globs.

struct GlobCase {
    // Given to the matcher as written, while the path is first turned into native separators. On
    // Windows a '/' in a glob therefore has to match the native separator.
    const char* glob;
    const char* path; // written with '/'
    bool matches;
};

const GlobCase kGlobs[] = {
    {"*.dat", "a.dat", true},
    {"*.dat", "day1/a.dat", true}, // no separator: the name alone
    {"*.dat", "a.dat.bak", false},
    {"*.dat", "day1.dat/a.txt", false},
    {"a?.dat", "ab.dat", true},
    {"a?.dat", "a.dat", false},
    {"[ab]*.dat", "b1.dat", true},
    {"[ab]*.dat", "c1.dat", false},
    {"[!ab]*.dat", "c1.dat", true},
    {"[^ab]*.dat", "a1.dat", false},
    {"f[0-9].dat", "f7.dat", true},
    {"f[0-9].dat", "fx.dat", false},
    {"[]x].dat", "].dat", true},
    {"day1/*.dat", "day1/a.dat", true},
    {"day1/*.dat", "day1/sub/a.dat", false}, // '*' never crosses a separator
    {"day1/*.dat", "x/day1/a.dat", false},   // with a separator: the whole path
    {"*/a.dat", "day1/a.dat", true},
    {"*/a.dat", "a.dat", false},
    {"day?/a.dat", "day1/a.dat", true},
    {"**/a.dat", "a.dat", true}, // none included
    {"**/a.dat", "x/y/z/a.dat", true},
    {"**/a.dat", "x/y/z/b.dat", false},
    {"day1/**", "day1/a/b/c.dat", true},
    {"day1/**/c.dat", "day1/c.dat", true},
    {"day1/**/c.dat", "day1/a/b/c.dat", true},
    {"day1/**/c.dat", "day2/a/c.dat", false},
    {"**/old/**", "x/old/y.dat", true},
    {"**/old/**", "x/older/y.dat", false},
    {"a/**/b/**/c", "a/x/b/y/z/c", true},
    {"a/**/b/**/c", "a/x/y/z/c", false},
    {"**", "anything/at/all", true},
    {"*", "x/y", true}, // the name "y"
    {"d*/*/f.dat", "d1/s/f.dat", true},
    {"d*/*/f.dat", "d1/f.dat", false},
#ifdef _WIN32
    {"*.DAT", "a.dat", true}, // as Windows compares names
    {"day1\\*.dat", "day1/a.dat", true},
#else
    {"*.DAT", "a.dat", false},
    {"\\*.dat", "*.dat", true}, // an escaped star is itself
    {"\\*.dat", "a.dat", false},
#endif
};

class GlobTable : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobTable, MatchesAsTheShellWould) {
    const GlobCase& c = GetParam();
    EXPECT_EQ(globMatches(c.glob, native(c.path)), c.matches) << c.glob << " on " << c.path;
}

INSTANTIATE_TEST_SUITE_P(Globs, GlobTable, ::testing::ValuesIn(kGlobs));

#ifndef _WIN32
// The matcher the Windows build uses for one part, against glibc's fnmatch on
// patterns and names drawn from a small alphabet with every special byte.
TEST(GlobPart, TheWindowsMatcherAgreesWithFnmatch) {
    // A fixed seed makes the draws repeatable, so a reported disagreement can be met again by
    // running the test once more.
    std::mt19937 random(20270103);
    // No '/', as the matcher handles a single part of a path. The ':', '.' and '=' are there so
    // that openings like "[:", "[." and "[=" turn up, complete or broken off.
    const std::string patternBytes = "ab*?[]!^-\\.:=";
    const std::string nameBytes = "ab.-]!^\\*?";
    const auto draw = [&random](const std::string& from, std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i) {
            // Needs a non-empty alphabet, since size() - 1 would wrap round otherwise.
            s += from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
        }
        return s;
    };
    int disagreements = 0;
    // Ends early once ten disagreements are counted, so a broken matcher does not flood the
    // output. The count is checked between draws, and one draw can add two.
    for (int i = 0; i < 200000 && disagreements < 10; ++i) {
        // Lengths run from 0 to 6 here and from 0 to 5 for the name, so the empty pattern and the
        // empty name are drawn as well.
        const std::string glob = draw(patternBytes, random() % 7);
        const std::string name = draw(nameBytes, random() % 6);
        // Each pair is tried both ways, since a backslash either makes the next byte literal or,
        // under FNM_NOESCAPE, stands for itself.
        for (const bool escapes : {true, false}) {
            const int flags = FNM_PATHNAME | (escapes ? 0 : FNM_NOESCAPE);
            // fnmatch gives 0 for a match; anything else, an error included, counts as no match.
            // Without FNM_PERIOD a leading dot is an ordinary byte to it.
            const bool expected = ::fnmatch(glob.c_str(), name.c_str(), flags) == 0;
            if (globPartMatches(glob, name, escapes, false) != expected) {
                ADD_FAILURE() << "'" << glob << "' on '" << name << "' escapes " << escapes
                              << ": fnmatch says " << expected;
                ++disagreements;
            }
        }
    }
}

// The table holds inputs only; fnmatch supplies the expected answer. Among them are an unknown
// class, brackets left open, a range that runs backwards, and ']' or '-' in places where they may
// stand for themselves.
TEST(GlobPart, ClassesAndCollatingElementsAsFnmatch) {
    for (const auto& [glob, name] :
         std::vector<std::pair<std::string, std::string>>{{"[[:alpha:]]", "a"},
                                                          {"[[:alpha:]]", "1"},
                                                          {"[[:foo:]]", "f"},
                                                          {"[[.a.]]", "a"},
                                                          {"[[=a=]]", "a"},
                                                          {"[[:alpha:]", "a"},
                                                          {"[a[:]", "a"},
                                                          {"[a[=]", "a"},
                                                          {"[!]]", "a"},
                                                          {"[]-a]", "-"},
                                                          {"[a-]", "-"},
                                                          {"[z-a]", "m"},
                                                          {"[[:digit:]-z]", "-"},
                                                          {"x[[:space:]]y", "x y"},
                                                          {"[[:xdigit:]]*", "Fz"},
                                                          {"[[:punct:]]", "_"},
                                                          {"[[:upper:]]", "a"},
                                                          {"[[.ab.]]", "a"}}) {
        EXPECT_EQ(globPartMatches(glob, name, true, false),
                  ::fnmatch(glob.c_str(), name.c_str(), FNM_PATHNAME) == 0)
            << glob << " " << name;
    }
}

TEST(GlobPart, FoldingCaseMatchesAsFnmatchCasefold) {
    // The capitals stand now in the pattern, now in the name, and at the ends of a range, so
    // folding only one side would be noticed.
    for (const auto& [glob, name] : std::vector<std::pair<std::string, std::string>>{
             {"*.DAT", "a.dat"}, {"[A-C]x", "bx"}, {"[a-c]X", "Bx"}, {"A?", "ab"}, {"q", "Q"}}) {
        EXPECT_EQ(globPartMatches(glob, name, true, true),
                  ::fnmatch(glob.c_str(), name.c_str(), FNM_PATHNAME | FNM_CASEFOLD) == 0)
            << glob << " " << name;
    }
}
#endif

// ---------------------------------------------------------------------------
// The selection's rules over a tree, and their listing without -r.

TEST(SelectionRulesTest, GlobsReplaceTheDatRuleAndExcludeLeavesFilesAndFoldersOut) {
    TestDir dir;
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("b.csv", "1\r\n");
    dir.createFile("day1/c.csv", "1\r\n");
    dir.createFile("day1/d.dat", "1\r\n");
    dir.createFile("old/e.csv", "1\r\n");
    dir.createFile("day2/old/f.csv", "1\r\n");
    dir.createFile("day2/g.csv", "1\r\n");
    CompareState state;
    state.workDir = dir.dir();
    state.targetDir = dir.dir("temp");
    state.selection.recursive = true;
    state.selection.include = {"*.csv"};
    // A glob without a separator is matched against names at any depth, so this prunes both "old"
    // and "day2/old", and neither e.csv nor f.csv is listed. "day1/d.dat" is gone because the
    // include glob stands in for the .dat rule.
    state.selection.exclude = {"old"};
    listWorkingDirectory(state);
    EXPECT_EQ(state.fileNames,
              (std::vector<std::string>{"b.csv", native("day1/c.csv"), native("day2/g.csv")}));
    // With a separator the glob is matched against the whole path: all below "day2" goes, f.csv
    // included. "old" is no longer excluded, so "old/e.csv" is back; the new listing replaces the
    // one already in the state.
    state.selection.exclude = {"day2/**"};
    listWorkingDirectory(state);
    EXPECT_EQ(state.fileNames,
              (std::vector<std::string>{"b.csv", native("day1/c.csv"), native("old/e.csv")}));
    // Exclude globs alone replace the .dat rule too: every other file.
    state.selection.include.clear();
    state.selection.exclude = {"day1/*", "old"};
    listWorkingDirectory(state);
    EXPECT_EQ(state.fileNames, (std::vector<std::string>{"a.dat", "b.csv", native("day2/g.csv")}));
}

TEST(SelectionRulesTest, GlobsWithoutRecursionListTheFolderAloneUnderTheCap) {
    TestDir dir;
    // Three files more than the 500 the checks below expect to be kept, so f500 to f502 are left
    // out and f500.csv is the first of them.
    for (int i = 0; i < 503; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        dir.createFile(name + ".csv", "");
    }
    dir.createFile("x.dat", "");
    // Matches the glob but lies in a subdirectory, so without recursion it must not add to the
    // count of files left out. x.dat beside it does not match and must not count either.
    dir.createFile("sub/deep.csv", "");
    CompareState state;
    state.workDir = dir.dir();
    state.targetDir = dir.dir("temp");
    state.selection.include = {"*.csv"};
    listWorkingDirectory(state);
    // Fatal, because front() and back() below need a listing that is not empty.
    ASSERT_EQ(state.fileNames.size(), kMaxSelected);
    EXPECT_EQ(state.fileNames.front(), "f0.csv");
    EXPECT_EQ(state.fileNames.back(), "f499.csv");
    EXPECT_EQ(state.listingLeftOut, 3u);
    EXPECT_EQ(state.listingFirstLeftOut, "f500.csv");
    EXPECT_TRUE(state.listingNotices.empty());
}

TEST(SelectionRulesTest, RecursionHasNoCap) {
    TestDir dir;
    // Six directories of 100 files make 600, which is past the cap of the listing without
    // recursion.
    for (int d = 0; d < 6; ++d) {
        for (int i = 0; i < 100; ++i) {
            std::string name = "d";
            name += std::to_string(d);
            name += "/f";
            name += std::to_string(i);
            dir.createFile(name + ".dat", "");
        }
    }
    CompareState state;
    state.workDir = dir.dir();
    state.targetDir = dir.dir("temp");
    state.selection.recursive = true;
    listWorkingDirectory(state);
    EXPECT_EQ(state.fileNames.size(), 600u);
    EXPECT_EQ(state.listingLeftOut, 0u);
    // Directory d0 fills the indexes 0 to 99, so index 100 is the first file of d1. A walk that
    // added files as it met them, without the order, would be caught here.
    EXPECT_EQ(state.fileNames[100], native("d1/f0.dat"));
}

TEST(SelectionRulesTest, WithoutRulesTheListingIsTheFlatOneAsBefore) {
    TestDir dir;
    dir.createFile("b.dat", "");
    dir.createFile("a.dat", "");
    // Not listed, as a state without selection rules stays in the one directory.
    dir.createFile("sub/c.dat", "");
    CompareState state;
    DisplayTexts display;
    initCompareState(state, display, dir.path());
    EXPECT_EQ(state.fileNames, (std::vector<std::string>{"a.dat", "b.dat"}));
    EXPECT_EQ(display.txtFiles1, "a.dat\r\nb.dat\r\n");
}

// A larger tree than the table's, so that threads start while the walk goes
// on: the same findings at every thread count, and -s's rule (stop at the
// first not the same in the walk's order) holds while listing.
TEST(ListAndCompare, ManyFoldersAtEveryThreadCountAndUntilNotSame) {
    TestDir dir;
    // Seeded with a constant, so that the sizes and the missing or changed pairs are repeatable.
    std::mt19937 random(11);
    for (int d = 0; d < 40; ++d) {
        for (int f = 0; f < 25; ++f) {
            std::string path = "d";
            path += std::to_string(d);
            path += "/f";
            path += std::to_string(f);
            path += ".dat";
            const std::string data = lines(1 + static_cast<int>(random() % 20));
            dir.createFile(path, data);
            // Of 50 values, 0 and 1 leave the target without the file, 2 gives it one line more,
            // and the rest make an equal copy. Over 1000 files that is about 40 missing and 20
            // longer ones.
            const auto roll = random() % 50;
            if (roll > 1) {
                dir.createFile("temp/" + path, roll == 2 ? data + "more\r\n" : data);
            }
        }
    }
    CompareState base;
    base.workDir = dir.dir();
    base.targetDir = dir.dir("temp");
    base.selection.recursive = true;
    listWorkingDirectory(base);
    ASSERT_EQ(base.fileNames.size(), 1000u);
    std::optional<RunRequest> request = startRun(base);
    ASSERT_TRUE(request);
    // The single-threaded run over a finished listing is the measure for all that follows.
    const RunReports expected = computeReports(*request, nullptr, 1);
    // Finds the place where a run with untilNotSame may stop: the first pair, in the order of the
    // walk, that is missing or not Same.
    const auto firstNotSame =
        std::find_if(expected.findings.begin(), expected.findings.end(), [](const Finding& f) {
            return f.missing || f.pair.verdict != PairVerdict::Same;
        });
    // If all the pairs were the same, there would be no stopping place and the index taken below
    // would lie past the end.
    ASSERT_NE(firstNotSame, expected.findings.end());
    const auto first = static_cast<std::size_t>(firstNotSame - expected.findings.begin());
    for (const unsigned jobs : {1u, 3u, 8u, 16u}) {
        // The copy already holds the full list of names, so this also checks that listing again
        // replaces them instead of appending.
        CompareState state = base;
        RunReports at = listAndCompare(state, *request, nullptr, jobs);
        EXPECT_EQ(state.fileNames, base.fileNames) << jobs;
        EXPECT_EQ(at.findings, expected.findings) << jobs;
        RunRequest quiet = *request;
        quiet.untilNotSame = true;
        at = listAndCompare(state, quiet, nullptr, jobs);
        // A run may have gone on past the first pair that is not the same, so only a lower bound
        // is asked of the size. It also guards the indexes in the loop.
        ASSERT_GT(at.findings.size(), first) << jobs;
        // Up to and including the stopping place the findings must be the full run's. What may
        // follow depends on the threads and is left unchecked.
        for (std::size_t i = 0; i <= first; ++i) {
            EXPECT_EQ(at.findings[i], expected.findings[i]) << jobs << " " << i;
        }
    }
}

// A folder whose relative path is longer than one open of the system takes
// (PATH_MAX on Linux, MAX_PATH on Windows): listed and compared all the same.
TEST(ListAndCompare, FoldersDeeperThanThePathLimitCompare) {
    // Two separate directories, so the target does not lie inside the source and there is nothing
    // to pass over.
    TestDir source, target;
    const std::size_t depth = testing::kPathLimit + 200;
    // The root's own length is added, so the part below the root alone is 200 longer than the
    // limit. A check on the relative name further down confirms it.
    const std::string deepSource = source.createDeepDir(source.path().size() + depth);
    const std::string deepTarget = target.createDeepDir(target.path().size() + depth);
    testing::createFileIn(deepSource, "deep.dat", "1\r\n2\r\n");
    testing::createFileIn(deepTarget, "deep.dat", "1\r\n2\r\n");
    testing::createFileIn(deepSource, "other.dat", "1\r\n");
    testing::createFileIn(deepTarget, "other.dat", "2\r\n");
    CompareState state;
    state.workDir = source.dir();
    state.targetDir = target.dir();
    state.selection.recursive = true;
    RunRequest request;
    // Built by hand from the directories alone, with no listing beforehand: the names must come
    // from listAndCompare's own walk.
    request.workDir = state.workDir;
    request.targetDir = state.targetDir;
    const RunReports reports = listAndCompare(state, request, nullptr, 2);
    ASSERT_EQ(state.fileNames.size(), 2u);
    EXPECT_GT(state.fileNames[0].size(), testing::kPathLimit);
    EXPECT_EQ(std::string(baseName(state.fileNames[0])), "deep.dat");
    ASSERT_EQ(reports.findings.size(), 2u);
    EXPECT_FALSE(reports.findings[0].missing);
    EXPECT_EQ(reports.findings[0].pair.verdict, PairVerdict::Same);
    // For two files of two equal lines the finding's lineNo is 2, which shows that the contents
    // were read and not just the files found.
    EXPECT_EQ(reports.findings[0].pair.lineNo, 2);
    EXPECT_EQ(reports.findings[1].pair.verdict, PairVerdict::Different);
}

// The comparison's rules hold for a tree's run as for any run: pairs that
// differ only in case or white space find what a plain run finds.
TEST(ListAndCompare, TheComparisonsRulesHoldAsInAPlainRun) {
    TestDir dir;
    dir.createFile("a/case.dat", "Alpha\r\nBeta\r\n");
    dir.createFile("temp/a/case.dat", "alpha\r\nBETA\r\n");
    dir.createFile("a/space.dat", "x  y\r\n");
    // One blank where the source has two, and one more at the end of the line, so both kinds of
    // difference in white space are put to the rule.
    dir.createFile("temp/a/space.dat", "x y \r\n");
    dir.createFile("b/same.dat", "1\r\n");
    dir.createFile("temp/b/same.dat", "1\r\n");
    CompareState state;
    state.workDir = dir.dir();
    state.targetDir = dir.dir("temp");
    state.selection.recursive = true;
    state.rules.ignoreCase = true;
    state.rules.whiteSpace = WhiteSpace::Amount;
    listWorkingDirectory(state);
    std::optional<RunRequest> request = startRun(state);
    ASSERT_TRUE(request);
    // listAndCompare is given its rules through the request, so startRun has to carry them over
    // from the state; otherwise the comparison below would prove nothing about them.
    EXPECT_TRUE(request->rules.ignoreCase);
    const RunReports plain = computeReports(*request, nullptr, 2);
    for (const unsigned jobs : {1u, 4u}) {
        CompareState again = state;
        // Only agreement with the plain run is asked for. What the verdicts are is not stated
        // here.
        EXPECT_EQ(listAndCompare(again, *request, nullptr, jobs).findings, plain.findings) << jobs;
    }
}

// ---------------------------------------------------------------------------
// The order of paths, and what the notices say.

TEST(PathOrder, PartByPartByTheNameOrder) {
    const std::vector<std::string> ordered = {
        "a/b", "a/c/d", "a-b/c", "a.dat", "B/x", "b/x", "f2/y", "f10/y", "z",
    };
    // Tries all 81 pairs, both ways round and each path against itself, so the order must be
    // strict and consistent, not just right for neighbours.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            const std::string a = native(ordered[i]), b = native(ordered[j]);
            EXPECT_EQ(pathLess(a, b), i < j) << a << " " << b;
            // Zero is allowed for identical paths only: "B/x" and "b/x" lie next to each other in
            // the order but must not count as equal.
            EXPECT_EQ(comparePaths(a, b) == 0, i == j) << a << " " << b;
        }
    }
}

TEST(WalkNoticeText, NamesThePathAndTheReason) {
    // The directory's path and the notice's are joined and a separator is put at the end, marking
    // it as a directory. The system's reason comes from the error number in the notice.
    EXPECT_EQ(
        walkNoticeText(native("/w/"), {WalkNotice::Kind::Unreadable, native("d/locked"), EACCES}),
        "cannot read the directory " + native("/w/d/locked/") + ": " + reasonText(EACCES));
    // A link is named without a separator at the end, and its error of 0 does not appear in the
    // text.
    EXPECT_EQ(walkNoticeText(native("/w/"), {WalkNotice::Kind::LinkNotFollowed, "ln", 0}),
              native("/w/ln") + ": a link to a directory, not followed");
}

// ---------------------------------------------------------------------------
// The target's own files, over a tree.

TEST(OnlyInTargetTree, FilesByPathAndLackingFoldersAsOneEntryWithTheirCount) {
    TestDir dir;
    dir.createFile("src/a.dat", "");
    dir.createFile("src/day1/b.dat", "");
    // The names agree but the kinds do not, so the target's directory "x" counts as lacking in the
    // source and is reported as a whole.
    dir.createFile("src/x", ""); // a file where the target has a folder
    dir.createFile("tgt/a.dat", "");
    dir.createFile("tgt/stale.dat", "");
    dir.createFile("tgt/day1/b.dat", "");
    dir.createFile("tgt/day1/c.dat", "");
    dir.createFile("tgt/day1/notes.txt", ""); // not by the .dat rule
    dir.createFile("tgt/old/o1.dat", "");
    dir.createFile("tgt/old/deep/o2.dat", "");
    dir.createFile("tgt/old/deep/o3.dat", "");
    dir.createFile("tgt/x/inside.dat", "");
    // Holds no files at any depth, so it gets no entry, although the source has no such directory.
    dir.createDir("tgt/empty/empty");
    // Has no .dat file, so the first call leaves the directory out altogether. Once a glob
    // replaces the .dat rule it appears with a count of 1.
    dir.createFile("tgt/notdat/n.txt", "");
    SelectionRules rules;
    rules.recursive = true;
    const std::vector<TargetOnlyEntry> only =
        onlyInTargetBySelection(dir.dir("src"), dir.dir("tgt"), rules, true);
    // A file has no count, while a directory ends in a separator and carries the number of
    // selected files at all depths below it: o1, o2 and o3 make 3 for "old/". "day1" exists on
    // both sides, so its extra file is listed by itself.
    EXPECT_EQ(only, (std::vector<TargetOnlyEntry>{{native("day1/c.dat"), std::nullopt},
                                                  {native("old/"), 3},
                                                  {"stale.dat", std::nullopt},
                                                  {native("x/"), 1}}));
    // A glob replaces the .dat rule in the target as well.
    rules.exclude = {"old"};
    // With "old" excluded its entry goes, and the .txt files now count: notes.txt is listed as a
    // file, since day1 exists in the source, and n.txt through its directory.
    EXPECT_EQ(onlyInTargetBySelection(dir.dir("src"), dir.dir("tgt"), rules, true),
              (std::vector<TargetOnlyEntry>{{native("day1/c.dat"), std::nullopt},
                                            {native("day1/notes.txt"), std::nullopt},
                                            {native("notdat/"), 1},
                                            {"stale.dat", std::nullopt},
                                            {native("x/"), 1}}));
}

} // namespace
} // namespace twinlook
