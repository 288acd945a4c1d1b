// Where the window starts: in the folder it was started in, except, on
// Windows, in the installed program's own folder, which it leaves for
// Documents; a copy of the program elsewhere starts where it is.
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

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

    // The working directory the window shows after starting in dir, the
    // setup having recorded installFolders.
    std::string shownAfterStartingIn(const std::string& dir,
                                     const std::vector<std::string>& installFolders) {
        EXPECT_TRUE(QDir::setCurrent(fromNativeBytes(dir))) << dir;
        leaveTheProgramFolder(installFolders);
        ScriptedDialogs dialogs;
        const frmCompare window(dialogs);
        return toNativeBytes(testing::findControl<QLabel>(&window, "lblDir1")->text());
    }

    const QString before_ = QDir::currentPath();
};

TEST_F(StartFolderTest, TheInstalledProgramsOwnFolderIsLeftForDocuments) {
    // Recorded as the setup writes it: any case, a trailing separator.
    std::string recorded = withSeparator(programFolder());
    std::transform(recorded.begin(), recorded.end(), recorded.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    TestDir other;
    const std::string shown = shownAfterStartingIn(programFolder(), {other.path(), recorded});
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

// A copy of the program in a data folder lists the data beside it.
TEST_F(StartFolderTest, ACopyOutsideTheInstallFolderStartsWhereItIs) {
    TestDir other;
    for (const std::vector<std::string>& recorded :
         {std::vector<std::string>{}, std::vector<std::string>{other.path()},
          std::vector<std::string>{other.path("missing")}}) {
        const std::string shown = shownAfterStartingIn(programFolder(), recorded);
        EXPECT_TRUE(sameNames(shown, withSeparator(currentDirectory()))) << shown;
        EXPECT_TRUE(sameNames(currentDirectory(), resolveDirectory(programFolder()).path))
            << currentDirectory();
    }
}

// The folders as the setup records them: its own key's InstallDir and Apps &
// features' InstallLocation, per user (here under a key of the test's own).
TEST(RecordedInstallFolders, AreReadFromTheSetupsKeys) {
    const std::string key = "Software\\Twinlook-test-" +
                            std::to_string(::testing::UnitTest::GetInstance()->random_seed());
#ifdef _WIN32
    const std::wstring own = QString::fromStdString(key).toStdWString();
    const std::wstring apps = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                              own.substr(own.find_last_of(L'\\') + 1);
    EXPECT_TRUE(recordedInstallFolders(key).empty());
    const std::wstring installDir = L"C:\\Programs\\Twinlook \u65e5\u672c";
    const std::wstring location = L"D:\\Old\\Twinlook";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, own.c_str(), L"InstallDir", REG_SZ,
                                installDir.c_str(),
                                static_cast<DWORD>((installDir.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, apps.c_str(), L"InstallLocation", REG_SZ,
                                location.c_str(),
                                static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const std::vector<std::string> folders = recordedInstallFolders(key);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, own.c_str());
    ::RegDeleteTreeW(HKEY_CURRENT_USER, apps.c_str());
    EXPECT_EQ(folders, (std::vector<std::string>{"C:\\Programs\\Twinlook \xe6\x97\xa5\xe6\x9c\xac",
                                                 "D:\\Old\\Twinlook"}));
#else
    EXPECT_TRUE(recordedInstallFolders(key).empty());
#endif
}

TEST_F(StartFolderTest, AnyOtherFolderIsKept) {
    TestDir dir;
    dir.createFile("a.dat", "a\r\n");
    dir.createDir("sub");
    const FoundPath parent = resolveDirectory(programFolder() + kSeparator + "..");
    ASSERT_EQ(parent.error, 0);
    for (const std::string& folder : {dir.path(), dir.path("sub"), parent.path}) {
        // Also when the setup recorded the folder: only the program's own is left.
        EXPECT_EQ(shownAfterStartingIn(folder, {folder, programFolder()}), withSeparator(folder))
            << folder;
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
