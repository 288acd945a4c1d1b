/*
 * Applies picks from an open dialog to a state that already holds a selection, and checks the
 * directories, file names and display texts that result. The cases are one table written with
 * POSIX paths, plus a second table of native paths built only on Windows. A case gives the pick as
 * NUL-separated result text and, where one exists, as a list of full paths; both forms must end in
 * the same state. For each form the test fills a fresh state with the earlier selection, applies
 * the pick, and then compares state and display with the row. The mapping to the platform's paths
 * comes first, so inputs and expected values stay in step.
 */
#include "core/run_comparison.h"
#include "selection/open_selection.h"
#include "tests/whole_run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

namespace twinlook {
namespace {

using testing::runComparison;
using testing::RunOutcome;

using namespace std::string_literals;

// "n1.dat" .. "n<count>.dat", or the other way round.
std::vector<std::string> numberedNames(int count, bool reversed = false) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        // Reversed, the number counts down: for a count of 150, i = 1 gives n150.dat and i = 150
        // gives n1.dat.
        names.push_back("n" + std::to_string(reversed ? count + 1 - i : i) + ".dat");
    }
    return names;
}

// Builds the text of a multiple pick: the directory, then a NUL before each name and none after
// the last. For "/data" and a.dat, b.dat that is "/data", NUL, "a.dat", NUL, "b.dat".
std::string nulJoined(const std::string& dir, const std::vector<std::string>& names) {
    std::string text = dir;
    for (const std::string& name : names) {
        // The NUL has to be a char here: as the string literal "\0" it would count as an empty C
        // string and add nothing.
        text += '\0' + name;
    }
    return text;
}

// No separator is put in, so dir must end with one, as "/data/" does.
std::vector<std::string> inDir(const std::string& dir, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back(dir + name);
    }
    return paths;
}

// Every name is followed by CR LF, the last one too; an empty list gives an empty text.
std::string listText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += name + "\r\n";
    }
    return text;
}

// The rows fill this by position, so a new field in the middle would shift the values of every
// row. An added field belongs at the end with a default, like asWritten.
struct OpenCase {
    // Becomes part of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* name;
    std::optional<OpenSelection> text; // the dialog's result text; nothing = cancelled
    // Left empty, the row runs with the result text alone.
    std::vector<std::string> paths;    // the same pick as a list of full paths, if it has one
    std::string workDir;
    std::string targetDir;
    std::vector<std::string> fileNames;
    std::string fileListText;
    // Kept apart from fileNames because a cancel empties the names but leaves the old count on
    // show.
    std::string lblTotal;
    bool asWritten = false; // paths in the platform's own form, not to be mapped
};

// The cases are written with POSIX paths; on Windows each becomes the same case
// on drive X: ("/data/a.dat" is "X:\\data\\a.dat", the root "/" is "X:\\").
std::string onPlatform(std::string path) {
#ifdef _WIN32
    // Replaces across the whole string, past embedded NULs, so a multiple pick is mapped in one
    // go. Only the front can then get the drive: bare names and empty strings stay without one.
    std::replace(path.begin(), path.end(), '/', '\\');
    if (!path.empty() && path.front() == '\\') {
        path = "X:" + path;
    }
#endif
    return path;
}

OpenCase onPlatform(OpenCase c) {
    // A share path starts with a backslash too and would wrongly get "X:" put before it.
    if (c.asWritten) {
        return c;
    }
    // A cancelled pick has no text to map. Only FileName holds a directory; the other member,
    // fileNames and fileListText hold bare names in these rows and need no mapping.
    if (c.text) {
        c.text->FileName = onPlatform(c.text->FileName);
    }
    for (std::string& path : c.paths) {
        path = onPlatform(path);
    }
    c.workDir = onPlatform(c.workDir);
    c.targetDir = onPlatform(c.targetDir);
    return c;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OpenCase. Failures then show the row's name instead of a dump of its bytes.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

// Before every case: a selection of five, a chosen target and a finished run.
void earlierSelection(CompareState& state, DisplayTexts& display) {
    state.workDir = onPlatform("/old/");
    state.targetDir = onPlatform("/chosen/target/");
    state.fileNames = {"o1.dat", "o2.dat", "o3.dat", "o4.dat", "o5.dat"};
    // Fills the labels and the file list from the state, so it has to follow the assignments
    // above. The total of "5" that the cancel row expects comes from here.
    showSelection(state, display);
    display.txtText1 = "1, o1.dat: 3\r\n";
    display.txtText2 = "1, o2.dat: 9\r\n";
    display.txtText3 = "1, o3.dat\r\n";
    // These three counts differ from one another, so a mix-up between the labels would show.
    display.lblDifferent = "1 Files";
    display.lblSame = "2 Files";
    display.lblNotExist = "3 Files";
}

class OpenSelectionTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenSelectionTest, SetsWorkDirSelectionAndTarget) {
    const OpenCase c = onPlatform(GetParam());
    // The result text comes first, and a cancel stays in the list as an empty optional, so it is
    // applied like a pick.
    std::vector<std::optional<OpenSelection>> forms{c.text};
    if (!c.paths.empty()) {
        forms.push_back(openSelectionFromPaths(c.paths));
    }
    for (std::size_t f = 0; f < forms.size(); ++f) {
        const std::optional<OpenSelection>& form = forms[f];
        SCOPED_TRACE(f == 0 ? "result text" : "list of paths");
        // Made anew for each form, so the second cannot pass on what the first left behind.
        CompareState state;
        DisplayTexts display;
        earlierSelection(state, display);

        applyOpenSelection(state, display, form);

        EXPECT_EQ(state.workDir, c.workDir);
        EXPECT_EQ(state.targetDir, c.targetDir);
        EXPECT_EQ(state.fileNames, c.fileNames);
        EXPECT_EQ(state.fileListText(), c.fileListText);
        EXPECT_EQ(display.lblDir1, c.workDir);
        EXPECT_EQ(display.lblDir2, c.targetDir);
        EXPECT_EQ(display.lblTotal, c.lblTotal);
        EXPECT_EQ(display.txtFiles1, c.fileListText);
        // The reports of the earlier run are emptied by a pick and by a cancel alike.
        EXPECT_EQ(display.txtText1, "");
        EXPECT_EQ(display.txtText2, "");
        EXPECT_EQ(display.txtText3, "");
        // The counts of the earlier run, in contrast, stay as they were.
        EXPECT_EQ(display.lblDifferent, "1 Files");
        EXPECT_EQ(display.lblSame, "2 Files");
        EXPECT_EQ(display.lblNotExist, "3 Files");
        // Of the rows here only the cancel has no names. TrailingNul has an empty name in its
        // list, which still counts as an entry.
        if (c.fileNames.empty()) {
            EXPECT_EQ(runComparison(state, display), RunOutcome::EmptySelection);
        }
    }
}

// Texts with NULs need the s suffix, or they would end at the first NUL. A name after \0 must not
// begin with an octal digit, which would join the escape. Names are expected with numbers in
// numeric order: A2 before a10, and n1 to n100 kept out of n150 down to n1. Several files in the
// root give "//" because a separator is added to "/", while one file there gives "/".
INSTANTIATE_TEST_SUITE_P(
    Picks, OpenSelectionTest,
    ::testing::Values(OpenCase{"OneFile",
                               OpenSelection{"/data/run1.dat", "run1.dat"},
                               {"/data/run1.dat"},
                               "/data/",
                               "/data/temp/",
                               {"run1.dat"},
                               "run1.dat\r\n",
                               "1"},
                      OpenCase{"ThreeFilesInNameOrder",
                               OpenSelection{"/data\0c.dat\0a10.dat\0A2.dat"s, ""},
                               {"/data/c.dat", "/data/a10.dat", "/data/A2.dat"},
                               "/data/",
                               "/data/temp/",
                               {"A2.dat", "a10.dat", "c.dat"},
                               "A2.dat\r\na10.dat\r\nc.dat\r\n",
                               "3"},
                      OpenCase{"OneFileInTheRoot",
                               OpenSelection{"/run1.dat", "run1.dat"},
                               {"/run1.dat"},
                               "/",
                               "/temp/",
                               {"run1.dat"},
                               "run1.dat\r\n",
                               "1"},
                      OpenCase{"SeveralInTheRootDoubleTheSeparator",
                               OpenSelection{"/\0a.dat\0b.dat"s, ""},
                               {"/a.dat", "/b.dat"},
                               "//",
                               "//temp/",
                               {"a.dat", "b.dat"},
                               "a.dat\r\nb.dat\r\n",
                               "2"},
                      OpenCase{"TrailingNulGivesAnEmptyLastName",
                               OpenSelection{"/data\0a.dat\0"s, ""},
                               {},
                               "/data/",
                               "/data/temp/",
                               {"", "a.dat"},
                               "\r\na.dat\r\n",
                               "2"},
                      // The first hundred by name, not by the dialog's order.
                      OpenCase{"OnlyTheFirstHundredOf150AreKept",
                               OpenSelection{nulJoined("/data", numberedNames(150, true)), ""},
                               inDir("/data/", numberedNames(150, true)), "/data/", "/data/temp/",
                               numberedNames(100), listText(numberedNames(100)), "100"},
                      OpenCase{"CancelKeepsDirectoriesAndTheShownCount",
                               std::nullopt,
                               {},
                               "/old/",
                               "/chosen/target/",
                               {},
                               "",
                               "5"}),
    [](const ::testing::TestParamInfo<OpenCase>& row) { return row.param.name; });

#ifdef _WIN32
// The closing true in each row keeps its paths as written. The first row lists its paths with
// forward slashes yet expects backslashes in the result. In a share, too, the separator doubles
// only for several files directly in the root: one file there, or several in a subdirectory, gives
// a single one.
INSTANTIATE_TEST_SUITE_P(
    WindowsPicks, OpenSelectionTest,
    ::testing::Values(OpenCase{"SlashesFromTheDialog",
                               OpenSelection{"X:\\data\0a.dat\0b.dat"s, ""},
                               {"X:/data/a.dat", "X:/data/b.dat"},
                               "X:\\data\\",
                               "X:\\data\\temp\\",
                               {"a.dat", "b.dat"},
                               "a.dat\r\nb.dat\r\n",
                               "2",
                               true},
                      OpenCase{"OneFileInAShare",
                               OpenSelection{"\\\\server\\share\\run1.dat", "run1.dat"},
                               {"\\\\server\\share\\run1.dat"},
                               "\\\\server\\share\\",
                               "\\\\server\\share\\temp\\",
                               {"run1.dat"},
                               "run1.dat\r\n",
                               "1",
                               true},
                      OpenCase{"SeveralInAShareRootDoubleTheSeparator",
                               OpenSelection{"\\\\server\\share\\\0a.dat\0b.dat"s, ""},
                               {"\\\\server\\share\\a.dat", "\\\\server\\share\\b.dat"},
                               "\\\\server\\share\\\\",
                               "\\\\server\\share\\\\temp\\",
                               {"a.dat", "b.dat"},
                               "a.dat\r\nb.dat\r\n",
                               "2",
                               true},
                      OpenCase{"SeveralInASubdirectoryOfAShare",
                               OpenSelection{"\\\\server\\share\\data\0a.dat\0b.dat"s, ""},
                               {"\\\\server\\share\\data\\a.dat", "\\\\server\\share\\data\\b.dat"},
                               "\\\\server\\share\\data\\",
                               "\\\\server\\share\\data\\temp\\",
                               {"a.dat", "b.dat"},
                               "a.dat\r\nb.dat\r\n",
                               "2",
                               true}),
    [](const ::testing::TestParamInfo<OpenCase>& row) { return row.param.name; });
#endif

} // namespace
} // namespace twinlook
