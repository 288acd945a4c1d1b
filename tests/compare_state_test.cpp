/*
 * Checks what initCompareState derives from a working directory: the two directory paths, the
 * selected file names, and the display texts that have to agree with them. Each call starts from a
 * fresh state and display, and the listing tests work on real temporary directories. Names are
 * sorted before they are compared with fixed lists, because the order of a directory listing is up
 * to the file system. A listing that is cut short or fails is reported through fields of the
 * state, and the last test covers the sentence that tells the user about files left out.
 */
#include "core/compare_state.h"
#include "core/files/file_services.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace twinlook {
namespace {

using testing::sorted;
using testing::TestDir;

// One ".dat" file is enough to keep b.txt out. The copy in temp must not be listed either, or
// a.dat would appear twice and the total would be 3.
TEST(InitCompareState, DatFilesOfTheWorkingDirectory) {
    TestDir dir;
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("b.txt", "2\r\n");
    dir.createFile("c.dat", "3\r\n");
    dir.createFile("temp/a.dat", "1\r\n");
    CompareState state;
    DisplayTexts display;
    initCompareState(state, display, dir.path());

    // Both paths end in a separator, so a file name can be appended as it is.
    EXPECT_EQ(state.workDir, dir.path() + kSeparator);
    EXPECT_EQ(state.targetDir, dir.path() + kSeparator + "temp" + kSeparator);
    EXPECT_EQ(sorted(state.fileNames), (std::vector<std::string>{"a.dat", "c.dat"}));
    EXPECT_EQ(state.runCount, 0);
    EXPECT_EQ(display.lblDir1, state.workDir);
    EXPECT_EQ(display.lblDir2, state.targetDir);
    EXPECT_EQ(display.lblTotal, "2");
    // The list keeps the enumeration order, each name followed by CR LF.
    const std::string expectedList = state.fileNames[0] + "\r\n" + state.fileNames[1];
    EXPECT_EQ(display.txtFiles1, expectedList + "\r\n");
    EXPECT_TRUE(display.txtText1.empty());
    EXPECT_TRUE(display.lblDifferent.empty());
}

// Without a ".dat" file the selection falls back to all files, but to files only: the temp
// directory must not turn up as a name.
TEST(InitCompareState, EveryFileWhenThereIsNoDatFile) {
    TestDir dir;
    dir.createFile("b.txt", "");
    dir.createFile("c.in", "");
    dir.createDir("temp");
    CompareState state;
    DisplayTexts display;
    initCompareState(state, display, dir.path());
    EXPECT_EQ(sorted(state.fileNames), (std::vector<std::string>{"b.txt", "c.in"}));
    EXPECT_EQ(display.lblTotal, "2");
}

#ifdef _WIN32
// Windows opens a device for CON.dat, never the file of that name: such files
// are left out and named, and they still keep the selection to ".dat" files.
TEST(InitCompareState, DatFilesWithDeviceNamesAreLeftOutAndNamed) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> selected;
        std::vector<std::string> devices;
    };
    // In the second row every ".dat" file is a device name, so nothing is selected, yet notes.txt
    // is not taken in their place. The expected lists are written in sorted order, capitals before
    // small letters.
    const Case cases[] = {
        {{"a.dat", "CON.dat", "notes.txt"}, {"a.dat"}, {"CON.dat"}},
        {{"CON.dat", "nul.dat", "COM1.dat", "notes.txt"}, {}, {"COM1.dat", "CON.dat", "nul.dat"}},
        {{"AUX.txt", "notes.txt"}, {"notes.txt"}, {"AUX.txt"}}, // every file, named too
    };
    for (const Case& c : cases) {
        TestDir dir;
        for (const std::string& name : c.files) {
            testing::createFileIn(dir.path(), name, "x\r\n");
        }
        CompareState state;
        DisplayTexts display;
        initCompareState(state, display, dir.path());
        EXPECT_EQ(sorted(state.fileNames), c.selected) << c.files.size() << " files";
        EXPECT_EQ(sorted(state.listingDeviceNames), c.devices) << c.files.size() << " files";
    }
}
#endif

TEST(InitCompareState, EmptyDirectorySelectsNothing) {
    TestDir dir;
    dir.createDir("temp");
    CompareState state;
    DisplayTexts display;
    initCompareState(state, display, dir.path());
    EXPECT_EQ(state.fileCount(), 0);
    EXPECT_EQ(display.txtFiles1, "");
    EXPECT_EQ(display.lblTotal, "0");
}

// The separator is appended without looking at how the path ends, so "/" becomes "//". Only the
// paths are checked, since what a root directory holds differs between machines.
TEST(InitCompareState, RootGetsADoubledSeparator) {
    CompareState state;
    DisplayTexts display;
#ifdef _WIN32
    // A drive root's current directory already ends in a backslash.
    initCompareState(state, display, "X:\\");
    EXPECT_EQ(state.workDir, "X:\\\\");
    EXPECT_EQ(state.targetDir, "X:\\\\temp\\");
#else
    initCompareState(state, display, "/");
    EXPECT_EQ(state.workDir, "//");
    EXPECT_EQ(state.targetDir, "//temp/");
#endif
}

TEST(InitCompareState, ListingStopsAtTheTableBound) {
    TestDir dir;
    // 520 files are 20 more than the table's bound of 500, so both the kept and the left out count
    // can be checked exactly.
    for (int i = 0; i < 520; ++i) {
        dir.createFile(std::to_string(i) + "f.dat", "");
    }
    CompareState state;
    DisplayTexts display;
    initCompareState(state, display, dir.path());
    EXPECT_EQ(state.fileCount(), 500);
    EXPECT_EQ(display.lblTotal, "500");
    // Each listed name ends in one CR LF, so the line feeds count the names shown.
    EXPECT_EQ(std::count(display.txtFiles1.begin(), display.txtFiles1.end(), '\n'), 500);
    EXPECT_EQ(state.listingLeftOut, 20u);
    // Reaching the bound is not an error; it shows only in listingLeftOut.
    EXPECT_EQ(state.listingError, 0);
}

TEST(InitCompareState, AWorkingDirectoryThatCannotBeListedSaysWhy) {
    TestDir dir;
    dir.createFile("file", "");
    struct Case {
        std::string currentDir;
        int error;
    };
    // A missing path and a regular file in place of the directory must stay distinguishable, so
    // each keeps its own errno value.
    const Case cases[] = {{dir.path("missing"), ENOENT}, {dir.path("file"), ENOTDIR}};
    for (const Case& c : cases) {
        CompareState state;
        DisplayTexts display;
        initCompareState(state, display, c.currentDir);
        EXPECT_EQ(state.fileCount(), 0) << c.currentDir;
        EXPECT_EQ(state.listingError, c.error) << c.currentDir;
        EXPECT_EQ(state.listingLeftOut, 0u) << c.currentDir;
    }
}

// An empty first name selects the wording with the kept count. With a name given, the text uses
// that name and kept does not appear in it. Noun and verb both follow leftOut: 1 gives "file" and
// "was", 3 gives "files" and "were".
TEST(LeftOutText, CountsAndAgrees) {
    struct Case {
        std::size_t leftOut;
        std::size_t kept;
        const char* first;
        const char* text;
    };
    const Case cases[] = {
        {1, 500, "", "1 file beyond the first 500 was left out"},
        {3, 500, "", "3 files beyond the first 500 were left out"},
        {500, 100, "", "500 files beyond the first 100 were left out"},
        {1, 500, "f500.dat", "1 file, f500.dat, was left out"},
        {100, 500, "f500.dat", "100 files from f500.dat on were left out"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leftOutText(c.leftOut, c.kept, c.first), c.text);
    }
}

} // namespace
} // namespace twinlook
