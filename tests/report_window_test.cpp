// The window's report kept and worked with: the pane menu, Copy Report, Save
// Report..., F5, and the target's own files under the Not Exist count.
#include "cli/cli.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "tests/window_run.h"
#include "ui/frm_compare.h"
#include "ui/frm_difference.h"
#include "ui/look.h"
#include "ui/report_actions.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace twinlook {
namespace {

using testing::findControl;
using testing::ScriptedDialogs;
using testing::TestDir;

// Gives each test its own directory, scripted dialogs and a real main window. The usual order is
// createFiles, open, compare: the files have to exist before a run reads them, and the window
// before it can be clicked. Tests that change files afterwards compare again to see the effect.
class ReportWindowTest : public ::testing::Test {
protected:
    // a.dat the same, b.dat differing at line 2, c.dat without a copy, and
    // two files only in the target.
    void createFiles() {
        dir_.createFile("a.dat", "one\r\ntwo\r\n");
        dir_.createFile("temp/a.dat", "one\r\ntwo\r\n");
        dir_.createFile("b.dat", "one\r\ntwo\r\n");
        dir_.createFile("temp/b.dat", "one\r\nTWO\r\n");
        dir_.createFile("c.dat", "one\r\n");
        // old10 and old9 show that names sort by number, not by character. notes.txt is in the
        // target only as well, but is not counted, as the working directory has .dat files.
        dir_.createFile("temp/old10.dat", "x\r\n");
        dir_.createFile("temp/old9.dat", "x\r\n");
        dir_.createFile("temp/notes.txt", "x\r\n");
    }

    void open() {
        window_ = std::make_unique<frmCompare>(dialogs_, dir_.path());
        window_->show();
        window_->activateWindow();
        // Shortcuts and focus need an active window, so the tests wait for it here. A failed
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    void compare() {
        findControl<QPushButton>(window_.get(), "cmdCompare")->click();
        // The click only starts the run; the panes and the report are ready to check once it has
        // ended.
        ASSERT_TRUE(testing::waitForRunEnd(*window_));
    }

    QPlainTextEdit* pane(const char* name) const {
        return findControl<QPlainTextEdit>(window_.get(), name);
    }

    // The menu a right-click on the first line of the pane opens.
    QMenu* menuOf(const char* name) const {
        // Menus closed before are gone (each deletes itself on close).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPlainTextEdit* box = pane(name);
        // The event goes to the viewport, as a real click would, so the point is in viewport
        // coordinates. Aiming at the first block lets the menu act on the first entry of the pane.
        const QPoint at = box->cursorRect(QTextCursor(box->document()->firstBlock())).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
        QApplication::sendEvent(box->viewport(), &click);
        // Each menu is a child of its pane and named after it: "txtText1" has "txtText1Menu". A
        // closed menu that was still waiting for deletion could be found under the same name.
        return findControl<QMenu>(box, (std::string(name) + "Menu").c_str());
    }

    // What twinlook-cli prints for the same directory, with --target-only,
    // with the platform's line ends.
    QString cliReport() const {
        std::ostringstream out, err;
        runCli({"--target-only"}, FoundPath(dir_.path()), out, err);
        QString text = QString::fromStdString(out.str());
#ifdef _WIN32
        // The command writes plain LF into the stream, while the window's report has CR LF on
        // Windows.
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
#endif
        return text;
    }

    QString slurp(const QString& path) const {
        // Binary mode keeps CR LF as written, so a saved report can be compared with its line
        // ends.
        std::ifstream in(pathFromBytes(toNativeBytes(path)), std::ios::binary);
        return QString::fromStdString(
            {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }

    // Members are destroyed in reverse order: the window goes first, while the dialogs it uses and
    // the directory still exist.
    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

struct MenuCase {
    const char* pane;
    QStringList items; // the actions' objectNames, in order, separators left out
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.pane;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface and
// not TestWithParam, which would bring in a second Test base.
class PaneMenuTest : public ReportWindowTest, public ::testing::WithParamInterface<MenuCase> {};

// Only what applies to a report that is read: no Undo, Redo, Cut, Paste or
// Delete; the report's items once there is a report.
TEST_P(PaneMenuTest, OffersWhatAppliesToAReport) {
    createFiles();
    open();
    // Before the first run the report's items are present but disabled.
    QMenu* before = menuOf(GetParam().pane);
    EXPECT_FALSE(findControl<QAction>(before, "copyReport")->isEnabled());
    EXPECT_FALSE(findControl<QAction>(before, "saveReport")->isEnabled());
    // A closed menu deletes itself, so the next menuOf finds the new one.
    before->close();

    compare();
    QMenu* menu = menuOf(GetParam().pane);
    QStringList names, texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            names << action->objectName();
            // The ampersand that marks a mnemonic is taken out; otherwise "&Undo" would slip past
            // the check for foreign items below.
            texts << action->text().remove(QLatin1Char('&'));
        }
    }
    EXPECT_EQ(names, GetParam().items);
    for (const char* foreign : {"Undo", "Redo", "Cut", "Paste", "Delete"}) {
        EXPECT_FALSE(texts.contains(QString::fromLatin1(foreign))) << foreign;
    }
    EXPECT_TRUE(findControl<QAction>(menu, "copyReport")->isEnabled());
    EXPECT_TRUE(findControl<QAction>(menu, "saveReport")->isEnabled());
    EXPECT_TRUE(findControl<QAction>(menu, "selectAll")->isEnabled());
    EXPECT_FALSE(findControl<QAction>(menu, "copy")->isEnabled()); // nothing selected
    EXPECT_EQ(findControl<QAction>(menu, "saveReport")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(findControl<QAction>(menu, "copyReport")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));

    // Select All, then Copy, from the menu.
    findControl<QAction>(menu, "selectAll")->trigger();
    menu->close();
    // Copy is taken from a fresh menu, as the first was built while nothing was selected.
    QMenu* again = menuOf(GetParam().pane);
    QAction* copy = findControl<QAction>(again, "copy");
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    again->close();
    // Qt separates the paragraphs of a text selection with U+2029, while toPlainText uses LF; both
    // sides are brought to LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text().replace(QChar(0x2029), QLatin1Char('\n')),
              pane(GetParam().pane)->toPlainText());
}

// The items that the four panes share, in menu order. Only the pane of differences puts
// "showDifference" in front of them.
const QStringList kReportItems = {"copy", "selectAll", "copyReport", "saveReport"};

INSTANTIATE_TEST_SUITE_P(
    Panes, PaneMenuTest,
    ::testing::Values(MenuCase{"txtText1", QStringList{"showDifference"} + kReportItems},
                      MenuCase{"txtText2", kReportItems}, MenuCase{"txtText3", kReportItems},
                      MenuCase{"txtFiles1", kReportItems}),
    [](const ::testing::TestParamInfo<MenuCase>& row) { return std::string(row.param.pane); });

TEST_F(ReportWindowTest, CopyReportGivesWhatTheCommandPrints) {
    createFiles();
    open();
    // A known text on the clipboard shows that the shortcut left it alone, which an empty
    // clipboard could not.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(window_.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before"); // no run, no report

    compare();
    // This time the key goes to a pane: the shortcut has to work with the focus in a text box,
    // which handles keys of its own.
    QTest::keyClick(pane("txtText2"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, cliReport());
    EXPECT_TRUE(copied.contains(QStringLiteral("Only in Target Dir.: 2 Files")));
    EXPECT_TRUE(copied.contains(QStringLiteral("1, b.dat: 2")));

    // CLEAR changes what is shown, not the run's report.
    findControl<QPushButton>(window_.get(), "Command1")->click();
    findControl<QAction>(menuOf("txtText3"), "copyReport")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
}

TEST_F(ReportWindowTest, SaveReportWritesTheReportWhereTheDialogSays) {
    createFiles();
    open();
    compare();
    const QString path = fromNativeBytes(dir_.path("saved.txt"));
    // The answers are used up in order: the first dialog is cancelled, the second returns the
    // path.
    dialogs_.saveAnswers = {std::nullopt, path};
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier); // cancelled
    ASSERT_EQ(dialogs_.saveShown.size(), 1u);
    EXPECT_EQ(dialogs_.saveShown[0].title, "Save Report");
    // The dialog proposes a file in the compared directory. Separators are made native first, so
    // that only the location is compared.
    EXPECT_EQ(QDir::toNativeSeparators(dialogs_.saveShown[0].path),
              fromNativeBytes(dir_.path("twinlook-report.txt")));
    EXPECT_EQ(dialogs_.saveShown[0].filters.front(), "Text File (*.txt)");
    // A cancelled dialog must not write the proposed file.
    EXPECT_FALSE(QFileInfo::exists(fromNativeBytes(dir_.path("twinlook-report.txt"))));

    findControl<QAction>(menuOf("txtText1"), "saveReport")->trigger();
    // The saved file holds the same text as the command's output, line ends included.
    EXPECT_EQ(slurp(path), cliReport());
    EXPECT_TRUE(dialogs_.messages.empty());
}

// A name ending in .csv is saved as CSV: the bytes twinlook-cli writes with
// --format=csv; the dialog offers the type.
TEST_F(ReportWindowTest, SaveReportWritesCsvToACsvName) {
    createFiles();
    open();
    compare();
    for (const char* name : {"saved.csv", "SAVED2.CSV"}) {
        const QString path = fromNativeBytes(dir_.path(name));
        dialogs_.saveAnswers = {path};
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
        std::ostringstream out, err;
        runCli({"--target-only", "--format=csv"}, FoundPath(dir_.path()), out, err);
        // The bytes as they are: a QString would drop the byte-order mark.
        std::ifstream in(pathFromBytes(toNativeBytes(path)), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  out.str())
            << name;
    }
    EXPECT_TRUE(dialogs_.saveShown.at(0).filters.contains("CSV File (*.csv)"));
    EXPECT_TRUE(dialogs_.messages.empty());
}

#ifndef _WIN32
// A name byte that is not UTF-8 is saved as the window shows it, \xe9, not as
// a replacement character that no file has in its name.
TEST_F(ReportWindowTest, SaveReportEscapesBytesThatAreNotUtf8) {
    dir_.createFile("\xe9t\xe9.dat", "one\r\n");
    dir_.createFile("temp/\xe9t\xe9.dat", "two\r\n");
    open();
    compare();
    const QString path = fromNativeBytes(dir_.path("saved.txt"));
    dialogs_.saveAnswers = {path};
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
    std::ifstream in(dir_.path("saved.txt"), std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(saved.find("1, \\xe9t\\xe9.dat: 1\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\xef\xbf\xbd"), std::string::npos) << saved;
}
#endif

// A save that fails says why and leaves nothing behind: no file of that
// name, no temporary file beside it.
TEST_F(ReportWindowTest, AFailedSaveSaysWhyAndLeavesNoFile) {
    createFiles();
    // Two ways to fail: the name is taken by a directory, or, with "nosuch", the parent directory
    // does not exist.
    dir_.createDir("out/taken.txt"); // a directory where the file would go
    open();
    compare();
    const QString taken = fromNativeBytes(dir_.path("out/taken.txt"));
    const QString missing = fromNativeBytes(dir_.path("nosuch/report.txt"));
    dialogs_.saveAnswers = {taken, missing};
    // Each key press opens one dialog and takes one answer: first the taken name, then the missing
    // directory.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
    }
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const QString& text = dialogs_.messages[i].text;
        const QString path = QDir::toNativeSeparators(i == 0 ? taken : missing);
        EXPECT_TRUE(text.startsWith("The report could not be saved as " + path + ": "))
            << text.toStdString();
        // A message without a reason would be exactly as long as this text, so it has to be
        // longer.
        EXPECT_GT(text.size(), QString("The report could not be saved as " + path + ": .").size())
            << "no reason: " << text.toStdString();
        EXPECT_EQ(dialogs_.messages[i].icon, MessageIcon::Critical);
    }
    // Hidden entries are listed too, or a leftover temporary file with a hidden name would go
    // unnoticed.
    EXPECT_EQ(QDir(fromNativeBytes(dir_.path("out")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"taken.txt"});
    EXPECT_TRUE(QFileInfo(taken).isDir());
    // A failed save must not create the missing directory either.
    EXPECT_FALSE(QFileInfo::exists(fromNativeBytes(dir_.path("nosuch"))));
}

TEST_F(ReportWindowTest, WriteTextFileReplacesAnOlderFileWhole) {
    const QString path = fromNativeBytes(dir_.path("r.txt"));
    dir_.createFile("r.txt", std::string(10000, 'x'));
    EXPECT_EQ(writeTextFile(path, QString::fromUtf8("\xc3\xa9t\xc3\xa9\n")), "");
    EXPECT_EQ(slurp(path), QString::fromUtf8("\xc3\xa9t\xc3\xa9\n"));
    EXPECT_EQ(QDir(fromNativeBytes(dir_.path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"r.txt"});
}

#ifndef _WIN32
// A write that fails says the system's reason and leaves the older file of
// that name as it was: here a file size limit (ulimit -f) below the report's
// size, as a full disk would fail it; for a report larger than a file's
// buffer and for one smaller (which a buffered file took whole and the
// commit cut short, saved as if complete).
TEST_F(ReportWindowTest, AFailedWriteSaysTheSystemsReasonAndKeepsTheOlderFile) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{64, limit.rlim_max};
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString path = fromNativeBytes(dir_.path("r.txt"));
    dir_.createFile("r.txt", "older");
    for (const qsizetype size : {qsizetype{1} << 20, qsizetype{1000}}) {
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString got = writeTextFile(path, QString(size, QLatin1Char('x')));
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_EQ(got, reason) << size << " bytes: " << got.toStdString();
        EXPECT_EQ(slurp(path), "older");
        EXPECT_EQ(QDir(fromNativeBytes(dir_.path())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"r.txt"});
    }
    ::sigaction(SIGXFSZ, &before, nullptr);
}
#endif

#ifdef __linux__
// A commit that fails says the system's reason too: here the rename of the
// written file over the older one, refused in an append-only folder (where
// files can be made but no name taken away), as a folder whose rules change
// during the save would refuse it.
TEST_F(ReportWindowTest, AFailedCommitSaysTheSystemsReason) {
    dir_.createFile("out/r.txt", "older");
    const std::string folder = dir_.path("out");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        ::close(fd);
        GTEST_SKIP() << "the file system keeps no flags";
    }
    const int appendOnly = flags | FS_APPEND_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &appendOnly) != 0) {
        ::close(fd);
        GTEST_SKIP() << "cannot make a folder append-only here (needs CAP_LINUX_IMMUTABLE)";
    }
    const QString path = fromNativeBytes(dir_.path("out/r.txt"));
    const QString got = writeTextFile(path, QStringLiteral("newer"));
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_EQ(got, QString::fromLocal8Bit(std::strerror(EPERM))) << got.toStdString();
    EXPECT_EQ(slurp(path), "older");
}
#endif

TEST_F(ReportWindowTest, TheTargetsOwnFilesAreToldUnderTheNotExistCount) {
    createFiles();
    open();
    auto* line = findControl<QLabel>(window_.get(), "lblOnlyInTarget");
    EXPECT_FALSE(line->isVisible());
    compare();
    ASSERT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().contains(QStringLiteral(">2 only in target<")))
        << line->text().toStdString();
    EXPECT_EQ(line->accessibleName(), "2 files only in the target");
    const QString tip = line->toolTip();
    ASSERT_TRUE(tip.contains(QStringLiteral("old9.dat<br>old10.dat"))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("notes.txt")));
    // The panes are as they were without it; the tab order takes it after
    // its pane's CLEAR, and Enter on it opens the list.
    EXPECT_EQ(pane("txtText3")->toPlainText(), "1, c.dat\n");
    QStringList visited;
    for (int i = 0; i < 14; ++i) {
        QTest::keyClick(window_->focusWidget(), Qt::Key_Tab);
        visited << window_->focusWidget()->objectName();
    }
    const qsizetype at = visited.indexOf(QStringLiteral("lblOnlyInTarget"));
    ASSERT_GT(at, 0) << visited.join(' ').toStdString();
    EXPECT_EQ(visited[at - 1], QStringLiteral("Command3"));
    EXPECT_EQ(visited.size(), QSet<QString>(visited.begin(), visited.end()).size())
        << visited.join(' ').toStdString();

    findControl<QPushButton>(window_.get(), "Command3")->setFocus();
    QTest::keyClick(window_->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window_->focusWidget(), line);
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.endsWith(QStringLiteral("\n\nold9.dat\nold10.dat")))
        << dialogs_.messages[0].text.toStdString();

    // CLEAR of the pane takes it too; a run without such files shows none.
    findControl<QPushButton>(window_.get(), "Command3")->click();
    EXPECT_FALSE(line->isVisible());
    compare();
    EXPECT_TRUE(line->isVisible());
    dir_.createFile("old9.dat", "x\r\n");
    dir_.createFile("old10.dat", "x\r\n");
    compare();
    EXPECT_FALSE(line->isVisible());
}

TEST_F(ReportWindowTest, F5ComparesAgainAlsoFromADifferenceWindow) {
    createFiles();
    open();
    // F5 starts the run here, without the button.
    QTest::keyClick(window_.get(), Qt::Key_F5);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    EXPECT_EQ(pane("txtText1")->toPlainText(), "1, b.dat: 2\n");

    QMenu* menu = menuOf("txtText1");
    findControl<QAction>(menu, "showDifference")->trigger();
    menu->close();
    // The difference window is a child of the main window, which is how the test finds it.
    const QList<frmDifference*> open = window_->findChildren<frmDifference*>();
    ASSERT_EQ(open.size(), 1u);
    frmDifference* shown = open.front();
    // The window loads its pair after it opens, so the finding is read only once isDone reports
    // the end, with 10 seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->isDone(); }, 10000));
    EXPECT_EQ(shown->pair().finding.pair.lineNo, 2);

    dir_.createFile("temp/b.dat", "ONE\r\ntwo\r\n"); // now line 1 differs
    shown->activateWindow();
    // The key goes to the difference window, but the run it starts is the main window's: the pane
    // there has to change as well.
    QTest::keyClick(shown, Qt::Key_F5);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    EXPECT_EQ(pane("txtText1")->toPlainText(), "1, b.dat: 1\n");
    ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->isDone(); }, 10000));
    // The same window object is checked again: a new run refreshes the open window in place.
    EXPECT_EQ(shown->pair().finding.pair.lineNo, 1);
    EXPECT_EQ(findControl<QLabel>(shown, "lblFinding")->text(), "Line 1 differs at column 1");
    // isVisibleTo asks whether the label itself is hidden within its window, whether or not that
    // window is on screen.
    EXPECT_FALSE(findControl<QLabel>(shown, "lblChanged")->isVisibleTo(shown));
}

} // namespace
} // namespace twinlook
