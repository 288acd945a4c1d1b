#include "core/run_comparison.h"
#include "selection/open_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace twinlook {
namespace {

using namespace std::string_literals;

// "n1.dat" .. "n<count>.dat", or the other way round.
std::vector<std::string> numberedNames(int count, bool reversed = false) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        names.push_back("n" + std::to_string(reversed ? count + 1 - i : i) + ".dat");
    }
    return names;
}

std::string nulJoined(const std::string& dir, const std::vector<std::string>& names) {
    std::string text = dir;
    for (const std::string& name : names) {
        text += '\0' + name;
    }
    return text;
}

std::vector<std::string> inDir(const std::string& dir, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back(dir + name);
    }
    return paths;
}

std::string listText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += name + "\r\n";
    }
    return text;
}

struct OpenCase {
    const char* name;
    std::optional<OpenSelection> text; // the dialog's result text; nothing = cancelled
    std::vector<std::string> paths;    // the same pick as a list of full paths, if it has one
    std::string workDir;
    std::string targetDir;
    std::vector<std::string> fileNames;
    std::string fileListText;
    std::string lblTotal;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

// Before every case: a selection of five, a chosen target and a finished run.
void earlierSelection(CompareState& state, DisplayTexts& display) {
    state.workDir = "/old/";
    state.targetDir = "/chosen/target/";
    state.fileNames = {"o1.dat", "o2.dat", "o3.dat", "o4.dat", "o5.dat"};
    showSelection(state, display);
    display.txtText1 = "1, o1.dat: 3\r\n";
    display.txtText2 = "1, o2.dat: 9\r\n";
    display.txtText3 = "1, o3.dat\r\n";
    display.lblDifferent = "1 Files";
    display.lblSame = "2 Files";
    display.lblNotExist = "3 Files";
}

class OpenSelectionTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenSelectionTest, SetsWorkDirSelectionAndTarget) {
    const OpenCase& c = GetParam();
    std::vector<std::optional<OpenSelection>> forms{c.text};
    if (!c.paths.empty()) {
        forms.push_back(openSelectionFromPaths(c.paths));
    }
    for (std::size_t f = 0; f < forms.size(); ++f) {
        const std::optional<OpenSelection>& form = forms[f];
        SCOPED_TRACE(f == 0 ? "result text" : "list of paths");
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
        EXPECT_EQ(display.txtText1, "");
        EXPECT_EQ(display.txtText2, "");
        EXPECT_EQ(display.txtText3, "");
        EXPECT_EQ(display.lblDifferent, "1 Files");
        EXPECT_EQ(display.lblSame, "2 Files");
        EXPECT_EQ(display.lblNotExist, "3 Files");
        if (c.fileNames.empty()) {
            EXPECT_EQ(runComparison(state, display), RunOutcome::EmptySelection);
        }
    }
}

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
                      OpenCase{"ThreeFilesInReverse",
                               OpenSelection{"/data\0a.dat\0b.dat\0c.dat"s, ""},
                               {"/data/a.dat", "/data/b.dat", "/data/c.dat"},
                               "/data/",
                               "/data/temp/",
                               {"c.dat", "b.dat", "a.dat"},
                               "c.dat\r\nb.dat\r\na.dat\r\n",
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
                               {"b.dat", "a.dat"},
                               "b.dat\r\na.dat\r\n",
                               "2"},
                      OpenCase{"TrailingNulGivesAnEmptyLastName",
                               OpenSelection{"/data\0a.dat\0"s, ""},
                               {},
                               "/data/",
                               "/data/temp/",
                               {"", "a.dat"},
                               "\r\na.dat\r\n",
                               "2"},
                      OpenCase{"OnlyTheFirstHundredOf150AreKept",
                               OpenSelection{nulJoined("/data", numberedNames(150)), ""},
                               inDir("/data/", numberedNames(150)), "/data/", "/data/temp/",
                               numberedNames(100, true), listText(numberedNames(100, true)), "100"},
                      OpenCase{"CancelKeepsDirectoriesAndTheShownCount",
                               std::nullopt,
                               {},
                               "/old/",
                               "/chosen/target/",
                               {},
                               "",
                               "5"}),
    [](const ::testing::TestParamInfo<OpenCase>& row) { return row.param.name; });

} // namespace
} // namespace twinlook
