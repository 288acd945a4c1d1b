#include "core/files/file_services.h"
#include "core/run_comparison.h"
#include "scripted_dialogs.h"
#include "selection/target_directory.h"
#include "test_dir.h"
#include "tests/whole_run.h"
#include "ui/directory_lists.h"
#include "ui/frm_target.h"
#include "ui/open_files.h"
#include "widget_lookup.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <deque>

namespace twinlook {
namespace {

using testing::runComparison;
using testing::RunOutcome;

using testing::numberedLines;
using testing::ScriptedDialogs;
using testing::TestDir;

// A path as the window shows it, with the platform's separators.
QString qtext(const std::string& bytes) {
#ifdef _WIN32
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
#else
    return QFile::decodeName(QByteArray::fromStdString(bytes));
#endif
}

// A path as Qt's file dialog gives it: with '/' on Windows too.
QString qpath(const std::string& bytes) {
    return QDir::fromNativeSeparators(qtext(bytes));
}

class OpenFilesTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(dialogs.messages.empty()); }

    TestDir dir;
    ScriptedDialogs dialogs;
    CompareState state;
    DisplayTexts display;
};

TEST_F(OpenFilesTest, ConfirmedPickResetsAChosenTargetAndIsCompared) {
    dir.createFile("start/x.dat", "x\r\n");
    dir.createFile("data/a.dat", numberedLines(4));
    dir.createFile("data/b.dat", numberedLines(6));
    dir.createFile("data/c.dat", numberedLines(2));
    dir.createFile("data/unpicked.dat", numberedLines(2));
    dir.createFile("data/temp/a.dat", numberedLines(4));
    dir.createFile("data/temp/b.dat", numberedLines(3) + "changed\r\nline5\r\nline6\r\n");
    dir.createFile("data/temp/unpicked.dat", numberedLines(2));
    dir.createDir("ref");
    initCompareState(state, display, dir.path("start"));
    setTargetDirectory(state, display, dir.dir("ref"));
    display.txtText1 = "stale report\r\n";

    // A cancel empties the selection but keeps the chosen target.
    dialogs.answers = {std::nullopt,
                       QStringList{qpath(dir.path("data/a.dat")), qpath(dir.path("data/b.dat")),
                                   qpath(dir.path("data/c.dat"))}};
    int cleared = 0;
    const auto showCleared = [&] {
        ++cleared;
        EXPECT_EQ(state.fileCount(), 0);
        EXPECT_EQ(display.txtText1, "");
        EXPECT_EQ(dialogs.shown.size(), static_cast<std::size_t>(cleared - 1));
    };
    applyOpenFiles(dialogs, nullptr, state, display, showCleared);
    EXPECT_EQ(state.targetDir, dir.dir("ref"));
    EXPECT_EQ(runComparison(state, display), RunOutcome::EmptySelection);

    applyOpenFiles(dialogs, nullptr, state, display, showCleared);
    EXPECT_EQ(cleared, 2);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].startDirectory, qtext(dir.path("start")));
    EXPECT_EQ(dialogs.shown[1].filters.front(), "Data File (*.dat)");
    EXPECT_EQ(state.workDir, dir.dir("data"));
    EXPECT_EQ(state.targetDir, dir.dir("data/temp"));
    EXPECT_EQ(display.lblDir2, dir.dir("data/temp"));
    EXPECT_EQ(display.txtFiles1, "a.dat\r\nb.dat\r\nc.dat\r\n");

    // The sources are found in the new working directory, not the process's.
    ASSERT_EQ(runComparison(state, display), RunOutcome::Compared);
    EXPECT_EQ(display.txtText1, "1, b.dat: 4\r\n");
    EXPECT_EQ(display.txtText2, "1, a.dat: 4\r\n");
    EXPECT_EQ(display.txtText3, "1, c.dat\r\n");

    // A chooser made now starts there too, and the next dialog as well.
    frmTarget chooser(state.workDir);
    EXPECT_EQ(testing::findControl<DirectoryList>(&chooser, "Dir1")->path(), dir.path("data"));
    dialogs.answers = {std::nullopt};
    applyOpenFiles(dialogs, nullptr, state, display);
    EXPECT_EQ(dialogs.shown.back().startDirectory, qtext(dir.path("data")));
}

// On Windows a confirmed pick leaves its folder current, as Windows' own
// dialog does, so that the chooser's drive list opens that drive there; a
// cancel leaves the current directory alone, and so does every pick elsewhere.
TEST_F(OpenFilesTest, AConfirmedPickLeavesItsFolderCurrentOnWindows) {
    const QString before = QDir::currentPath();
    dir.createFile("data/a.dat", "a\r\n");
    dir.createDir("elsewhere");
    ASSERT_TRUE(QDir::setCurrent(qtext(dir.path("elsewhere"))));
    initCompareState(state, display, dir.path("elsewhere"));
    dialogs.answers = {QStringList{qpath(dir.path("data/a.dat"))}, std::nullopt};
    applyOpenFiles(dialogs, nullptr, state, display);
    ASSERT_EQ(state.workDir, dir.dir("data"));
#ifdef _WIN32
    const std::string expected = dir.path("data");
#else
    const std::string expected = dir.path("elsewhere");
#endif
    EXPECT_TRUE(sameNames(currentDirectory(), expected)) << currentDirectory();
    applyOpenFiles(dialogs, nullptr, state, display);
    EXPECT_TRUE(sameNames(currentDirectory(), expected)) << currentDirectory();
#ifdef _WIN32
    // The drive list of a chooser started elsewhere: choosing the drive opens
    // it at the picked folder.
    frmTarget chooser(dir.dir("elsewhere"));
    auto* drives = testing::findControl<DriveList>(&chooser, "Drive1");
    const std::string root = testing::rootOf(dir.path());
    const int index = drives->findData(QByteArray::fromStdString(root));
    ASSERT_GE(index, 0) << root;
    drives->setCurrentIndex(index);
    EXPECT_TRUE(sameNames(drives->drive(), expected)) << drives->drive();
#endif
    QDir::setCurrent(before);
}

// The dialog does not insist that a typed name exists: such a name is
// selected, and the run reports it by its own rules.
TEST_F(OpenFilesTest, NamesThatDoNotExistAreSelectedAndReported) {
    dir.createFile("data/a.dat", numberedLines(2));
    dir.createFile("data/temp/a.dat", numberedLines(2));
    dir.createFile("data/temp/gone.dat", numberedLines(2)); // its source is missing
    initCompareState(state, display, dir.path("data"));
    dialogs.answers = {QStringList{qpath(dir.path("data/a.dat")),
                                   qpath(dir.path("data/missing.dat")),
                                   qpath(dir.path("data/gone.dat"))}};
    applyOpenFiles(dialogs, nullptr, state, display);
    EXPECT_EQ(display.txtFiles1, "a.dat\r\ngone.dat\r\nmissing.dat\r\n");
    ASSERT_EQ(runComparison(state, display), RunOutcome::Compared);
    EXPECT_EQ(display.txtText1, "1, gone.dat: Cannot Read Source\r\n");
    EXPECT_EQ(display.txtText2, "1, a.dat: 2\r\n");
    EXPECT_EQ(display.txtText3, "1, missing.dat\r\n");
}

TEST_F(OpenFilesTest, DialogOffersTheThreeFiltersAsCaptioned) {
    const OpenDialogSettings settings = openDialogSettings(dir.dir());
    EXPECT_EQ(settings.title, "Save Wave Scatter Table. (Multiple Selection Available!)");
    EXPECT_EQ(settings.filters,
              QStringList({"Data File (*.dat)", "Input File (*.in)", "All File (*.*)"}));
}

TEST_F(OpenFilesTest, APickedHiddenFileIsComparedWithItsNamesake) {
    const std::string name = dir.createHiddenFile("data", "profile.dat", numberedLines(3));
    dir.createFile("data/temp/" + name, numberedLines(3));
    initCompareState(state, display, dir.path("data"));
    EXPECT_EQ(state.fileCount(), 0); // the startup listing leaves it out

    dialogs.answers = {QStringList{qpath(dir.path("data/" + name))}};
    applyOpenFiles(dialogs, nullptr, state, display);
    ASSERT_EQ(runComparison(state, display), RunOutcome::Compared);
    EXPECT_EQ(display.txtText2, kAllSameBanner);
    EXPECT_EQ(display.txtText3, "");
}

TEST_F(OpenFilesTest, AtTheRootTheDialogStartsAtTheRoot) {
    // "/", or the drive root "C:\\" that holds the test directory.
    const std::string root = testing::rootOf(dir.path());
    initCompareState(state, display, root);
    ASSERT_EQ(state.workDir, root + kSeparator);
    dialogs.answers = {std::nullopt};
    applyOpenFiles(dialogs, nullptr, state, display);
    EXPECT_EQ(dialogs.shown.back().startDirectory, QString::fromStdString(root));
}

// The name's bytes reach the core as the file system has them: UTF-8 on
// Windows, whatever its ANSI code page.
TEST_F(OpenFilesTest, APickedNonAsciiNameIsComparedWithItsNamesake) {
    const std::string name = "\xc3\xa9t\xc3\xa9-\xe6\x97\xa5\xe6\x9c\xac.dat"; // été-日本.dat
    dir.createFile("data/" + name, numberedLines(3));
    dir.createFile("data/temp/" + name, numberedLines(3));
    dialogs.answers = {QStringList{qpath(dir.path("data/" + name))}};
    applyOpenFiles(dialogs, nullptr, state, display);
    EXPECT_EQ(state.workDir, dir.dir("data"));
    EXPECT_EQ(state.fileNames, std::vector<std::string>{name});
    ASSERT_EQ(runComparison(state, display), RunOutcome::Compared);
    EXPECT_EQ(display.txtText2, kAllSameBanner);
    EXPECT_EQ(display.txtText3, "");
}

} // namespace
} // namespace twinlook
