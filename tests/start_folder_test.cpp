// Where the window starts: in the folder it was started in, except, on
// Windows, in the program's own folder, which it leaves for Documents.
#include "core/files/file_services.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "ui/frm_compare.h"
#include "ui/look.h"
#include "ui/start_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace twinlook {
namespace {

using testing::ScriptedDialogs;
using testing::TestDir;

std::string programFolder() {
    return toNativeBytes(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

// Runs with the current directory of its own and gives the process's back.
class StartFolderTest : public ::testing::Test {
protected:
    ~StartFolderTest() override { QDir::setCurrent(before_); }

    // The working directory the window shows after starting in dir.
    std::string shownAfterStartingIn(const std::string& dir) {
        EXPECT_TRUE(QDir::setCurrent(fromNativeBytes(dir))) << dir;
        leaveTheProgramFolder();
        ScriptedDialogs dialogs;
        const frmCompare window(dialogs);
        return toNativeBytes(testing::findControl<QLabel>(&window, "lblDir1")->text());
    }

    const QString before_ = QDir::currentPath();
};

TEST_F(StartFolderTest, TheProgramsOwnFolderIsLeftForDocuments) {
    const std::string shown = shownAfterStartingIn(programFolder());
#ifdef _WIN32
    const std::string documents = toNativeBytes(QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    ASSERT_TRUE(Directory(documents).isOpen()) << "no Documents folder: " << documents;
    EXPECT_TRUE(sameNames(shown, withSeparator(documents))) << shown;
    EXPECT_FALSE(isProgramFolder(currentDirectory(), programFolder()));
#else
    // Elsewhere the program's folder is a folder like any other.
    EXPECT_EQ(shown, withSeparator(currentDirectory()));
    EXPECT_TRUE(sameNames(currentDirectory(), resolveDirectory(programFolder()).path));
#endif
}

TEST_F(StartFolderTest, AnyOtherFolderIsKept) {
    TestDir dir;
    dir.createFile("a.dat", "a\r\n");
    dir.createDir("sub");
    const FoundPath parent = resolveDirectory(programFolder() + kSeparator + "..");
    ASSERT_EQ(parent.error, 0);
    for (const std::string& folder : {dir.path(), dir.path("sub"), parent.path}) {
        EXPECT_EQ(shownAfterStartingIn(folder), withSeparator(folder)) << folder;
    }
}

// The program's folder is found as the system names it: on Windows in any
// case and with a trailing separator; elsewhere never.
TEST(IsProgramFolder, AsTheSystemNamesFolders) {
    const std::string program = programFolder();
    std::string upper = program;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    TestDir other;
#ifdef _WIN32
    EXPECT_TRUE(isProgramFolder(program, program));
    EXPECT_TRUE(isProgramFolder(upper, program));
    EXPECT_TRUE(isProgramFolder(withSeparator(program), program));
#else
    EXPECT_FALSE(isProgramFolder(program, program));
#endif
    EXPECT_FALSE(isProgramFolder(other.path(), program));
    EXPECT_FALSE(isProgramFolder(other.path("missing"), program));
}

} // namespace
} // namespace twinlook
