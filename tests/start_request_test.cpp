// `twinlook DIR [TARGET]` and `twinlook FILE... [TARGET]`: what the arguments
// ask for, and the window that starts on them.
#include "core/files/file_services.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "tests/window_run.h"
#include "ui/frm_compare.h"
#include "ui/look.h"
#include "ui/start_request.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twinlook {
namespace {

using testing::ScriptedDialogs;
using testing::TestDir;

// The arguments of a case name places of one tree: "@d1" is the folder d1 of
// the test's directory, as an absolute path; anything else is as written.
struct RequestCase {
    // Ends the test's name through the generator below, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    QStringList arguments; // after the program name
    std::string workDir;   // "@..." or empty
    std::string targetDir; // "@..." or empty
    // Compared in order: the Files case names b.dat before a.dat and expects them that way round.
    std::vector<std::string> files;
    // When set, only this text is checked; the row's folders and files are not looked at.
    const char* error; // a part of the reason, or nullptr when the arguments are good
};

// Gives each case a fresh tree and makes it the current directory, so that a relative argument
// such as d1 means the same folder as @d1.
class StartRequestTest : public ::testing::TestWithParam<RequestCase> {
protected:
    StartRequestTest() {
        dir_.createFile("d1/a.dat", "a\r\n");
        dir_.createFile("d1/b.dat", "b\r\n");
        dir_.createFile("d2/a.dat", "a\r\n");
        dir_.createDir("-x");
        QDir::setCurrent(fromNativeBytes(dir_.path()));
    }
    // Runs before the members are destroyed, so the process has left the tree by the time dir_
    // removes it; Windows does not remove a current directory.
    ~StartRequestTest() override { QDir::setCurrent(before_); }

    // "@d1/a.dat" becomes the path of d1/a.dat in the test's directory. Empty text comes back as
    // it is, so an expected empty folder stays empty; it is tested first because front() needs a
    // character.
    std::string place(const std::string& text) const {
        return text.empty() || text.front() != '@' ? text : dir_.path(text.substr(1));
    }

    TestDir dir_;
    const QString before_ = QDir::currentPath();
};

TEST_P(StartRequestTest, TakesFoldersAndFilesOfOneFolder) {
    QStringList arguments{QStringLiteral("twinlook")};
    for (const QString& argument : GetParam().arguments) {
        // "@" names the test's directory, for the arguments given as absolute paths.
        arguments << (argument.startsWith(QLatin1Char('@'))
                          ? fromNativeBytes(place(toNativeBytes(argument)))
                          : argument);
    }
    // positionalArguments() leaves out the program name and the options; startRequest() then sorts
    // the rest into folders and files, or gives the reason it cannot.
    const StartRequest request = startRequest(positionalArguments(arguments));
    if (GetParam().error != nullptr) {
        EXPECT_TRUE(request.error.contains(QString::fromUtf8(GetParam().error)))
            << request.error.toStdString();
        return;
    }
    EXPECT_EQ(request.error.toStdString(), "");
    EXPECT_EQ(request.workDir, place(GetParam().workDir));
    EXPECT_EQ(request.targetDir, place(GetParam().targetDir));
    std::vector<std::string> files;
    for (const std::string& file : GetParam().files) {
        files.push_back(place(file));
    }
    EXPECT_EQ(request.files, files);
}

// An option's value goes with it: in DirAfterQtsOptions "windows" belongs to -style, which leaves
// d2 as the one folder. Position decides what a folder among the arguments means: d2 after two
// files is the target, d2 between two files is refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartRequestTest,
    ::testing::Values(
        RequestCase{"None", {}, "", "", {}, nullptr},
        RequestCase{
            "OnlyOptions", {"-platform", "offscreen", "--no-such-option"}, "", "", {}, nullptr},
        RequestCase{"Dir", {"@d1"}, "@d1", "", {}, nullptr},
        RequestCase{"RelativeDir", {"d1"}, "@d1", "", {}, nullptr},
        RequestCase{"DirWithTrailingSeparator", {"d1/"}, "@d1", "", {}, nullptr},
        RequestCase{"DirAndTarget", {"d1", "d2"}, "@d1", "@d2", {}, nullptr},
        RequestCase{
            "DirAfterQtsOptions", {"-style", "windows", "d2", "-reverse"}, "@d2", "", {}, nullptr},
        RequestCase{"DirLikeAnOptionAfterTheEnd", {"--", "-x"}, "@-x", "", {}, nullptr},
        RequestCase{"File", {"d1/a.dat"}, "@d1", "", {"@d1/a.dat"}, nullptr},
        RequestCase{
            "Files", {"d1/b.dat", "@d1/a.dat"}, "@d1", "", {"@d1/b.dat", "@d1/a.dat"}, nullptr},
        RequestCase{"FilesAndTarget",
                    {"d1/a.dat", "d1/b.dat", "d2"},
                    "@d1",
                    "@d2",
                    {"@d1/a.dat", "@d1/b.dat"},
                    nullptr},
        RequestCase{"Missing", {"d3"}, "", "", {}, "'d3': No such file or directory"},
        RequestCase{"MissingTarget", {"d1", "d3"}, "", "", {}, "'d3': No such file"},
        RequestCase{"TargetAFile", {"d1", "d2/a.dat"}, "", "", {}, "the target must be a folder"},
        RequestCase{"ThreeFolders", {"d1", "d2", "d1"}, "", "", {}, "one target at most"},
        RequestCase{"FilesOfTwoFolders", {"d1/a.dat", "d2/a.dat"}, "", "", {}, "of one folder"},
        RequestCase{"FolderAmongFiles",
                    {"d1/a.dat", "d2", "d1/b.dat"},
                    "",
                    "",
                    {},
                    "a folder among files"}),
    [](const auto& row) { return std::string(row.param.name); });

// The window started as main() starts it for `twinlook DIR TARGET` and
// `twinlook FILE... [TARGET]`.
class StartedWindowTest : public ::testing::Test {
protected:
    // temp has only a.dat, which differs from work's in the second line; ref has equal copies of
    // a.dat and b.dat but no c.dat. The panes expected below follow from this.
    StartedWindowTest() {
        dir_.createFile("work/a.dat", "one\r\ntwo\r\n");
        dir_.createFile("work/b.dat", "one\r\n");
        dir_.createFile("work/c.dat", "one\r\n");
        dir_.createFile("work/temp/a.dat", "one\r\nTWO\r\n");
        dir_.createFile("ref/a.dat", "one\r\ntwo\r\n");
        dir_.createFile("ref/b.dat", "one\r\n");
    }
    ~StartedWindowTest() override { QDir::setCurrent(before_); }

    // The directory is changed first because relative arguments are resolved against it. The
    // window is built on the work folder, then given the whole request, then shown; it must be
    // exposed before compare() clicks in it. The checks are EXPECT ones since ASSERT needs a
    // function returning void. The fixture owns the window, so the reference ends with the next
    // start() or the test.
    frmCompare& start(QStringList arguments) {
        QDir::setCurrent(fromNativeBytes(dir_.path()));
        arguments.prepend(QStringLiteral("twinlook"));
        const StartRequest request = startRequest(positionalArguments(arguments));
        EXPECT_EQ(request.error.toStdString(), "");
        window_ = std::make_unique<frmCompare>(dialogs_, request.workDir);
        window_->applyStart(request);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
    QString label(const char* name) const {
        return testing::findControl<QLabel>(window_.get(), name)->text();
    }
    QString pane(const char* name) const {
        return testing::findControl<QPlainTextEdit>(window_.get(), name)->toPlainText();
    }
    // Needs start() first, as the button is looked up in window_. The run's end is waited for, so
    // the panes can be read straight afterwards. A failed ASSERT leaves this function but not the
    // test that called it.
    void compare() {
        QTest::mouseClick(testing::findControl<QPushButton>(window_.get(), "cmdCompare"),
                          Qt::LeftButton);
        ASSERT_TRUE(testing::waitForRunEnd(*window_));
    }

    TestDir dir_;
    ScriptedDialogs dialogs_;
    // Declared after dialogs_ and dir_, so it is destroyed before the dialogs it was built with
    // and before its folders are removed.
    std::unique_ptr<frmCompare> window_;
    const QString before_ = QDir::currentPath();
};

// a.dat and b.dat equal their copies in ref and land in txtText2 with 2 and 1, as many as their
// lines; c.dat has no partner there and goes to txtText3.
TEST_F(StartedWindowTest, DirAndTargetCompareThereAgainstTheTarget) {
    start({QStringLiteral("work"), QStringLiteral("ref")});
    EXPECT_EQ(label("lblDir1").toStdString(), dir_.dir("work"));
    EXPECT_EQ(label("lblDir2").toStdString(), dir_.dir("ref"));
    EXPECT_EQ(pane("txtFiles1"), "a.dat\nb.dat\nc.dat\n");
    compare();
    EXPECT_EQ(pane("txtText1"), "");
    EXPECT_EQ(pane("txtText2"), "1, a.dat: 2\n2, b.dat: 1\n");
    EXPECT_EQ(pane("txtText3"), "1, c.dat\n");
    EXPECT_TRUE(dialogs_.messages.empty());
}

// Without a target the folder's own temp is used, where a.dat has TWO for two, so it is listed in
// txtText1.
TEST_F(StartedWindowTest, DirAloneComparesWithItsTemp) {
    start({QStringLiteral("work")});
    EXPECT_EQ(label("lblDir2").toStdString(), dir_.dir("work/temp"));
    compare();
    EXPECT_EQ(pane("txtText1"), "1, a.dat: 2\n");
}

// One file is given relative and one absolute; both must lead to the same work folder.
TEST_F(StartedWindowTest, FilesAreSelectedAsOpenFilesSelectsThem) {
    start({QStringLiteral("work/c.dat"), fromNativeBytes(dir_.path("work/a.dat"))});
    EXPECT_EQ(label("lblDir1").toStdString(), dir_.dir("work"));
    EXPECT_EQ(label("lblDir2").toStdString(), dir_.dir("work/temp"));
    // In name order, as the file-open dialog's pick is.
    EXPECT_EQ(pane("txtFiles1"), "a.dat\nc.dat\n");
    // The two files named, not the three that work holds.
    EXPECT_EQ(label("lblTotal"), "2");
    EXPECT_EQ(window_->focusWidget()->objectName(), "cmdCompare");
    compare();
    EXPECT_EQ(pane("txtText1"), "1, a.dat: 2\n");
    EXPECT_EQ(pane("txtText3"), "1, c.dat\n");
}

// b.dat has an equal copy in ref but was not named, so it must not turn up in txtText2.
TEST_F(StartedWindowTest, FilesAndTarget) {
    start({QStringLiteral("work/c.dat"), QStringLiteral("work/a.dat"), QStringLiteral("ref")});
    EXPECT_EQ(label("lblDir1").toStdString(), dir_.dir("work"));
    EXPECT_EQ(label("lblDir2").toStdString(), dir_.dir("ref"));
    EXPECT_EQ(pane("txtFiles1"), "a.dat\nc.dat\n");
    compare();
    EXPECT_EQ(pane("txtText2"), "1, a.dat: 2\n");
    EXPECT_EQ(pane("txtText3"), "1, c.dat\n");
}

// "/?" is Windows' way to ask for the help; elsewhere it is a path like any
// other (and the root has no "?" in it).
TEST(WindowsHelp, SlashQuestionMarkAsksForTheHelpOnWindowsOnly) {
    const QStringList arguments{QStringLiteral("twinlook"), QStringLiteral("/?")};
#ifdef _WIN32
    EXPECT_TRUE(asksForWindowsHelp(arguments));
    // Once taken as a request for help, it must not be read as a path too.
    EXPECT_TRUE(positionalArguments(arguments).isEmpty());
#else
    EXPECT_FALSE(asksForWindowsHelp(arguments));
    EXPECT_EQ(positionalArguments(arguments), QStringList{QStringLiteral("/?")});
#endif
    // The program's own name is no request.
    EXPECT_FALSE(asksForWindowsHelp({QStringLiteral("/?")}));
}

} // namespace
} // namespace twinlook
