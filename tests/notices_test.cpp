// What the main window tells beyond its reports, seen as a user sees it: real
// widgets on the offscreen platform, real directories, a scripted message box
// and file dialog.
#include "core/compare_state.h"
#include "core/run_comparison.h"
#include "tests/scripted_dialogs.h"
#include "tests/system_words.h"
#include "tests/test_dir.h"
#include "tests/unprivileged.h"
#include "tests/widget_lookup.h"
#include "tests/window_run.h"
#include "ui/directory_lists.h"
#include "ui/frm_about.h"
#include "ui/frm_compare.h"
#include "ui/frm_target.h"
#include "ui/look.h"
#include "ui/notices.h"
#include "ui/path_label.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace twinlook {
namespace {

using testing::ScriptedDialogs;
using testing::TestDir;

QString q(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

// A tooltip's words, its line breaks as spaces.
QString tipText(const QString& tip) {
    QString text = QTextDocumentFragment::fromHtml(tip).toPlainText();
    text.replace(QChar::LineSeparator, QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

class NoticeTest : public ::testing::Test {
protected:
    frmCompare& open(const std::string& startDirectory) {
        window_ = std::make_unique<frmCompare>(dialogs_, startDirectory);
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        QCoreApplication::processEvents(); // what the window tells once it is up
        return *window_;
    }
    frmCompare& open() { return open(dir_.path()); }

    template <class Control> Control* find(const char* name) const {
        return testing::findControl<Control>(window_.get(), name);
    }
    QString label(const char* name) const { return find<QLabel>(name)->text(); }
    // What a screen reader reads as the control's description.
    QString description(const char* name) const {
        return QAccessible::queryAccessibleInterface(find<QWidget>(name))
            ->text(QAccessible::Description);
    }
    QPlainTextEdit* box(const char* name) const { return find<QPlainTextEdit>(name); }
    QString pane(const char* name) const { return box(name)->toPlainText(); }
    // A click on COMPARE returns once its run has ended and been shown.
    void click(const char* name) const {
        QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton);
        EXPECT_TRUE(testing::waitForRunEnd(*window_));
    }
    std::vector<QString> messageTexts() const {
        std::vector<QString> texts;
        for (const ScriptedDialogs::Message& m : dialogs_.messages) {
            texts.push_back(m.text);
        }
        return texts;
    }

    // The tooltip a user sees when resting the mouse at pos of widget.
    static QString toolTipAt(QWidget* widget, const QPoint& pos) {
        // A tooltip hides after a short delay: the last one gone first.
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
        QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
        QApplication::sendEvent(widget, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // The same over line `line` (from 0) of a text box.
    QString paneTipAt(const char* name, int line) const {
        QPlainTextEdit* text = box(name);
        QTextCursor cursor(text->document()->findBlockByNumber(line));
        const QRect at = text->cursorRect(cursor);
        return toolTipAt(text->viewport(), at.center() + QPoint(4, 0));
    }

    void createDatFiles(int count, const std::string& under = {}) const {
        for (int i = 0; i < count; ++i) {
            dir_.createFile(under + "f" + std::to_string(i) + ".dat", "same\r\n");
        }
    }

    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

struct ListingCase {
    const char* name;
    int files;
    const char* told; // nullptr: nothing to tell
};
void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupListingTest : public NoticeTest, public ::testing::WithParamInterface<ListingCase> {};

// The files the listing leaves out are told once, when the window is up, and
// the count label's tooltip keeps saying it; the counts stay as they were.
TEST_P(StartupListingTest, FilesLeftOutAreToldOnceAndKeptInTheCountsTooltip) {
    createDatFiles(GetParam().files);
    open();
    EXPECT_EQ(label("lblTotal"), QString::number(std::min(GetParam().files, 500)));
    EXPECT_EQ(box("txtFiles1")->document()->blockCount(), std::min(GetParam().files, 500) + 1);
    if (GetParam().told == nullptr) {
        EXPECT_TRUE(dialogs_.messages.empty());
        EXPECT_EQ(find<QLabel>("lblTotal")->toolTip(), "");
        return;
    }
    const QString told = QString::fromUtf8(GetParam().told) +
                         ": at start, Twinlook selects the first 500 files of the working "
                         "directory by name. They will not be compared.";
    const std::vector<ScriptedDialogs::Message> expected = {{told, MessageIcon::Warning}};
    EXPECT_EQ(dialogs_.messages, expected);
    EXPECT_EQ(tipText(find<QLabel>("lblTotal")->toolTip()), told);
    EXPECT_EQ(description("lblTotal"), told);

    // Said once: COMPARE runs on the 500 and tells nothing more.
    dir_.createDir("temp");
    click("cmdCompare");
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(label("lblNotExist"), "500 Files");
    EXPECT_EQ(tipText(find<QLabel>("lblTotal")->toolTip()), told);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, StartupListingTest,
    ::testing::Values(ListingCase{"Exactly500", 500, nullptr},
                      ListingCase{"OneMore", 501, "1 file, f500.dat, was left out"},
                      ListingCase{"SixHundred", 600, "100 files from f500.dat on were left out"}),
    [](const ::testing::TestParamInfo<ListingCase>& row) { return row.param.name; });

// OPEN FILES with more names than the selection keeps tells how many it
// dropped; a later pick that fits clears the tooltip.
TEST_F(NoticeTest, PicksBeyondTheHundredAreTold) {
    dir_.createDir("picked/temp");
    createDatFiles(600, "picked/");
    open();
    ASSERT_TRUE(dialogs_.messages.empty());
    QStringList picks;
    for (int i = 0; i < 600; ++i) {
        picks << q(dir_.path("picked/f" + std::to_string(i) + ".dat"));
    }
    dialogs_.answers = {picks, QStringList{picks[0], picks[1]}};

    click("cmdOpen");
    EXPECT_EQ(label("lblTotal"), "100");
    EXPECT_EQ(label("lblDir1"), q(dir_.dir("picked")));
    const QString told = "500 files from f100.dat on were left out: OPEN FILES keeps the first "
                         "100 of the files picked by name. They will not be compared.";
    const std::vector<ScriptedDialogs::Message> expected = {{told, MessageIcon::Warning}};
    EXPECT_EQ(dialogs_.messages, expected);
    EXPECT_EQ(tipText(find<QLabel>("lblTotal")->toolTip()), told);
    EXPECT_EQ(description("lblTotal"), told) << "markup read out";
    // The kept ones are the first hundred by name, whatever the dialog's order.
    EXPECT_EQ(pane("txtFiles1").section('\n', 0, 0), "f0.dat");
    EXPECT_EQ(pane("txtFiles1").section('\n', 99, 99), "f99.dat");

    click("cmdOpen");
    EXPECT_EQ(label("lblTotal"), "2");
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(find<QLabel>("lblTotal")->toolTip(), "");
    EXPECT_EQ(description("lblTotal"), "");
}

struct UnlistableCase {
    const char* name;
    const char* relative; // the working directory, below the test's directory
    std::string (*reason)();
};
void PrintTo(const UnlistableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnlistableTest : public NoticeTest, public ::testing::WithParamInterface<UnlistableCase> {};

// A working directory that cannot be listed is named with the system's
// reason before COMPARE; COMPARE itself still says what it always said.
TEST_P(UnlistableTest, TheWorkingDirectoryAndTheReasonAreTold) {
    dir_.createFile("file.dat", "x\r\n");
    const std::string work = dir_.path(GetParam().relative);
    open(work);
    EXPECT_EQ(label("lblTotal"), "0");
    const QString told = "The working directory " + q(work + kSeparator) +
                         " cannot be read: " + QString::fromStdString(GetParam().reason()) + ".";
    const std::vector<ScriptedDialogs::Message> expected = {{told, MessageIcon::Warning}};
    EXPECT_EQ(dialogs_.messages, expected);
    EXPECT_EQ(tipText(find<QLabel>("lblTotal")->toolTip()), told);
    EXPECT_EQ(description("lblTotal"), told);

    click("cmdCompare");
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].text, QString::fromUtf8(kEmptySelectionMessage));
}

INSTANTIATE_TEST_SUITE_P(
    Directories, UnlistableTest,
    ::testing::Values(UnlistableCase{"AFile", "file.dat", testing::notADirectoryWords},
                      UnlistableCase{"Gone", "gone", testing::noSuchFileWords}),
    [](const ::testing::TestParamInfo<UnlistableCase>& row) { return row.param.name; });

// A directory the user may not read, as a user whom permissions bind.
TEST_F(NoticeTest, AWorkingDirectoryWithoutReadPermissionIsTold) {
#ifdef _WIN32
    GTEST_SKIP() << "no POSIX permission bits on Windows";
#else
    dir_.createFile("locked/a.dat", "x\r\n");
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.path("locked").c_str(), 0311), 0); // searchable, not readable
    const std::string work = dir_.path("locked");
    const std::optional<int> result = testing::runUnprivileged([&work] {
        CompareState state;
        DisplayTexts display;
        initCompareState(state, display, work);
        const QString told = listingNotice(state);
        return told == "The working directory " + q(work + kSeparator) +
                               " cannot be read: Permission denied." &&
                       state.fileNames.empty()
                   ? 0
                   : 1;
    });
    ::chmod(dir_.path("locked").c_str(), 0755);
    if (!result) {
        GTEST_SKIP() << "no user without root's rights to run as: permissions do not apply";
    }
    EXPECT_EQ(*result, 0) << "the notice does not name the directory and the reason";
#endif
}

// The reason of a Cannot Read entry is the tooltip of its line in the
// Different pane; the other lines have none.
TEST_F(NoticeTest, ACannotReadEntryShowsItsReasonInItsTooltip) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    dir_.createFile("a.dat", "1\r\n2\r\n");
    dir_.createFile("temp/a.dat", "1\r\nTWO\r\n");
    dir_.createDir("dir.dat");
    dir_.createFile("temp/dir.dat", "x\r\n");
    dir_.createSymlink("loop.dat", "loop.dat");
    dir_.createFile("temp/loop.dat", "x\r\n");
    open();
    dialogs_.answers = {
        QStringList{q(dir_.path("a.dat")), q(dir_.path("dir.dat")), q(dir_.path("loop.dat"))}};
    click("cmdOpen");
    click("cmdCompare");
    ASSERT_EQ(pane("txtText1"), "1, a.dat: 2\n"
                                "2, dir.dat: Cannot Read Source\n"
                                "3, loop.dat: Cannot Read Source\n");
    EXPECT_EQ(paneTipAt("txtText1", 2),
              q(dir_.path("loop.dat")) + ": Too many levels of symbolic links");
    EXPECT_EQ(paneTipAt("txtText1", 1), q(dir_.path("dir.dat")) + ": Is a directory");
    EXPECT_EQ(paneTipAt("txtText1", 0), "");
    EXPECT_EQ(paneTipAt("txtText2", 0), "");

    // CLEAR empties the pane: no line, no tooltip.
    click("Command1");
    EXPECT_EQ(paneTipAt("txtText1", 0), "");
}

#ifdef _WIN32
// A target that another program holds open: the tooltip says that it is in
// use, in Windows' words, where a permission would send the user elsewhere.
TEST_F(NoticeTest, AHeldTargetSaysItIsInUse) {
    dir_.createFile("a.dat", "1\r\n");
    dir_.createFile("temp/a.dat", "1\r\n");
    const testing::HeldFile held(dir_.path("temp/a.dat"));
    open();
    click("cmdCompare");
    ASSERT_EQ(pane("txtText1"), "1, a.dat: Cannot Read Target\n");
    EXPECT_EQ(paneTipAt("txtText1", 0).toStdString(),
              dir_.path("temp/a.dat") + ": " + testing::sharingViolationWords());
    EXPECT_NE(testing::sharingViolationWords(), testing::permissionDeniedWords());
}
#endif

enum class Made { Nothing, Directory, File, Link };

struct TargetCase {
    const char* name;
    Made made;        // what temp is
    const char* link; // what temp links to, for Made::Link
    const char* hint; // nullptr: no hint
    const char* missingPane;
    bool symlinks = false; // needs symbolic links
};
void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class TargetHintTest : public NoticeTest, public ::testing::WithParamInterface<TargetCase> {};

// The target label marks a target directory that is not there, cannot be
// read or is the working directory itself: a mark, a line in the tooltip and
// in the accessible description. The reports stay what they always were.
TEST_P(TargetHintTest, TheTargetLabelMarksATargetThatIsNoTarget) {
    const TargetCase& c = GetParam();
#ifdef _WIN32
    if (c.symlinks) {
        GTEST_SKIP() << "symbolic links need privileges on Windows";
    }
#endif
    dir_.createFile("a.dat", "1\r\n");
    switch (c.made) {
    case Made::Nothing:
        break;
    case Made::Directory:
        dir_.createFile("temp/a.dat", "1\r\n");
        break;
    case Made::File:
        dir_.createFile("temp", "not a directory\r\n");
        break;
    case Made::Link:
        dir_.createSymlink(c.link, "temp");
        break;
    }
    open();
    auto* target = find<PathLabel>("lblDir2");
    const QString path = q(dir_.dir("temp"));
    EXPECT_EQ(target->text(), path);
    EXPECT_EQ(target->toolTip(), path);
    const QPoint middle = target->rect().center();
    if (c.hint == nullptr) {
        EXPECT_EQ(target->warning(), "");
        EXPECT_EQ(toolTipAt(target, middle), path);
        EXPECT_EQ(target->accessibleDescription(), "Target directory: " + path);
    } else {
        const QString hint = QString::fromUtf8(c.hint);
        EXPECT_EQ(target->warning(), hint);
        EXPECT_EQ(toolTipAt(target, middle), path + "\n" + hint);
        EXPECT_EQ(target->accessibleDescription(), "Target directory: " + path + "\n" + hint);
        EXPECT_NE(target->palette().color(QPalette::Window),
                  find<QLabel>("lblDir1")->palette().color(QPalette::Window))
            << "the label is not marked";
    }
    click("cmdCompare");
    EXPECT_EQ(pane("txtText3"), c.missingPane);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TargetHintTest,
    ::testing::Values(
        TargetCase{"There", Made::Directory, nullptr, nullptr, ""},
        TargetCase{"Missing", Made::Nothing, nullptr,
                   "This directory does not exist: every file will be reported as not in the "
                   "target.",
                   "1, a.dat\n"},
        TargetCase{"AFile", Made::File, nullptr,
                   "This is not a directory: every file will be reported as not in the target.",
                   "1, a.dat\n"},
        TargetCase{"DanglingLink", Made::Link, "gone",
                   "This directory does not exist: every file will be reported as not in the "
                   "target.",
                   "1, a.dat\n", true},
        TargetCase{"LinkLoop", Made::Link, "temp",
                   "This directory cannot be opened: Too many levels of symbolic links: every "
                   "file will be reported as Cannot Read Target.",
                   "", true},
        TargetCase{"LinkToItsOwnDirectory", Made::Link, ".",
                   "This is the working directory itself: every file will be compared with "
                   "itself.",
                   "", true}),
    [](const ::testing::TestParamInfo<TargetCase>& row) { return row.param.name; });

// Choosing a target that exists takes the mark away again.
TEST_F(NoticeTest, TheMarkGoesWhenTheTargetIsThere) {
    dir_.createFile("a.dat", "1\r\n");
    open();
    auto* target = find<PathLabel>("lblDir2");
    const QPalette marked = target->palette();
    ASSERT_FALSE(target->warning().isEmpty());
    dir_.createDir("temp");
    dialogs_.answers = {QStringList{q(dir_.path("a.dat"))}};
    click("cmdOpen"); // the same directory again, its temp/ there now
    EXPECT_EQ(target->warning(), "");
    EXPECT_EQ(toolTipAt(target, target->rect().center()), q(dir_.dir("temp")));
    EXPECT_NE(target->palette().color(QPalette::Window), marked.color(QPalette::Window));
}

// The target is looked at again when the window comes to the front and
// before COMPARE: a warning neither stays after the folder came back nor
// waits for the next choice when it went.
TEST_F(NoticeTest, TheTargetIsCheckedAgainOnActivationAndBeforeCompare) {
    dir_.createFile("a.dat", "1\r\n");
    open();
    auto* target = find<PathLabel>("lblDir2");
    ASSERT_FALSE(target->warning().isEmpty());

    dir_.createFile("temp/a.dat", "1\r\n");
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(window_.get(), &activation);
    EXPECT_EQ(target->warning(), "") << "a stale warning after the folder came back";

    std::filesystem::remove_all(std::filesystem::path(dir_.path("temp")));
    click("cmdCompare");
    EXPECT_EQ(target->warning(), "This directory does not exist: every file will be reported "
                                 "as not in the target.");
    EXPECT_EQ(pane("txtText3"), "1, a.dat\n");
}

// The chooser's Select while the working directory is still open in it makes
// the working directory the target: said as a link to "." is.
TEST_F(NoticeTest, TheWorkingDirectoryChosenAsTargetIsMarked) {
    dir_.createFile("a.dat", "1\r\n");
    dir_.createDir("temp");
    open();
    auto* target = find<PathLabel>("lblDir2");
    ASSERT_EQ(target->warning(), "");
    click("cmdChange");
    auto* chooser = window_->findChild<frmTarget*>();
    ASSERT_NE(chooser, nullptr);
    QTest::mouseClick(chooser->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(target->text(), q(dir_.dir()));
    EXPECT_EQ(target->warning(),
              "This is the working directory itself: every file will be compared with itself.");
    click("cmdCompare");
    EXPECT_TRUE(pane("txtText2").contains("All Files are SAME")) << pane("txtText2").toStdString();
}

// A target the user may not look into, as a user whom permissions bind: the
// label says so with the system's reason.
TEST(TargetHint, ATargetWithoutSearchPermissionIsMarked) {
#ifdef _WIN32
    GTEST_SKIP() << "no POSIX permission bits on Windows";
#else
    TestDir dir;
    dir.createFile("work/temp/a.dat", "x\r\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.path("work").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.path("work/temp").c_str(), 0000), 0);
    const std::string work = dir.dir("work");
    const std::optional<int> result = testing::runUnprivileged([&work] {
        return targetHint(work + "temp" + kSeparator, work) ==
                       "This directory cannot be read: Permission denied: every file will be "
                       "reported as Cannot Read Target."
                   ? 0
                   : 1;
    });
    ::chmod(dir.path("work/temp").c_str(), 0755);
    if (!result) {
        GTEST_SKIP() << "no user without root's rights to run as: permissions do not apply";
    }
    EXPECT_EQ(*result, 0) << "the hint does not say that the target cannot be read, and why";
#endif
}

// Names that differ only by a character drawn as nothing or as a blank are
// told apart in Selected Files and the panes: the character is an escape.
struct UnseenNameCase {
    const char* name;
    std::string file;  // the name's bytes
    const char* shown; // as Selected Files shows it
};
void PrintTo(const UnseenNameCase& c, std::ostream* os) {
    *os << c.name;
}

class UnseenNameTest : public NoticeTest, public ::testing::WithParamInterface<UnseenNameCase> {};

TEST_P(UnseenNameTest, TheUnseenCharacterIsAnEscape) {
    const UnseenNameCase& c = GetParam();
    dir_.createFile("zwsp.dat", "1\r\n");
    dir_.createFile("temp/zwsp.dat", "1\r\n");
    dir_.createFile(c.file, "1\r\n");
    dir_.createFile("temp/" + c.file, "2\r\n");
    open();
    QStringList listed = pane("txtFiles1").split('\n', Qt::SkipEmptyParts);
    listed.sort();
    QStringList expected{QString::fromUtf8(c.shown), "zwsp.dat"};
    expected.sort();
    EXPECT_EQ(listed, expected);
    click("cmdCompare");
    EXPECT_EQ(pane("txtText1"), "1, " + QString::fromUtf8(c.shown) + ": 1\n");
    EXPECT_EQ(pane("txtText2"), "1, zwsp.dat: 1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnseenNameTest,
    ::testing::Values(
        UnseenNameCase{"ZeroWidthSpace", "zw\xe2\x80\x8bsp.dat", "zw\\xe2\\x80\\x8bsp.dat"},
        UnseenNameCase{"ByteOrderMark", "\xef\xbb\xbfzwsp.dat", "\\xef\\xbb\\xbfzwsp.dat"},
        UnseenNameCase{"SoftHyphen", "zw\xc2\xadsp.dat", "zw\\xc2\\xadsp.dat"},
        UnseenNameCase{"VariationSelector", "zws\xef\xb8\x8fp.dat", "zws\\xef\\xb8\\x8fp.dat"},
        UnseenNameCase{"TagCharacter", "zwsp\xf3\xa0\x81\xa1.dat", "zwsp\\xf3\\xa0\\x81\\xa1.dat"},
        UnseenNameCase{"HangulFiller", "zwsp\xe3\x85\xa4.dat", "zwsp\\xe3\\x85\\xa4.dat"},
        UnseenNameCase{"BrailleBlank", "zwsp\xe2\xa0\x80.dat", "zwsp\\xe2\\xa0\\x80.dat"},
        UnseenNameCase{"NoBreakSpace", "zw\xc2\xa0sp.dat", "zw\\xc2\\xa0sp.dat"}),
    [](const ::testing::TestParamInfo<UnseenNameCase>& row) { return row.param.name; });

// Where the character at position at of a pane's line is drawn, from the left.
qreal drawnAt(QPlainTextEdit* box, int line, int at) {
    const QTextBlock block = box->document()->findBlockByNumber(line);
    const QTextLine drawn = block.layout()->lineForTextPosition(at);
    return drawn.cursorToX(at);
}

struct RightToLeftCase {
    const char* name;
    std::string file;
};
void PrintTo(const RightToLeftCase& c, std::ostream* os) {
    *os << c.name;
}

class RightToLeftTest : public NoticeTest, public ::testing::WithParamInterface<RightToLeftCase> {};

// A right-to-left name leaves its entry in order, left to right: number,
// name, line; its own letters stay in their order inside it. What is copied
// from a pane is the entry's text alone, without the marks that draw it so.
TEST_P(RightToLeftTest, ARightToLeftNameKeepsItsEntryInOrder) {
    const std::string& file = GetParam().file;
    dir_.createFile(file, "1\r\n2\r\n");
    dir_.createFile("temp/" + file, "1\r\nX\r\n");
    open();
    click("cmdCompare");
    const QString name = QString::fromStdString(file);
    const QString text = "1, " + name + ": 2";
    QPlainTextEdit* different = box("txtText1");
    const QString entry = different->document()->firstBlock().text();
    ASSERT_EQ(QString(entry).remove(kIsolateStart).remove(kIsolateEnd), text);
    const int at = static_cast<int>(entry.indexOf(name.front()));
    const int count = static_cast<int>(entry.size()) - 1;
    EXPECT_LT(drawnAt(different, 0, 0), drawnAt(different, 0, at + 1))
        << "the number is not at the left";
    for (int i = at; i < at + static_cast<int>(name.size()); ++i) {
        EXPECT_LT(drawnAt(different, 0, i), drawnAt(different, 0, count))
            << "the line number is not right of the name's letter " << i;
    }
    // Hebrew reads from the right: its first letters are drawn right of its last.
    EXPECT_GT(drawnAt(different, 0, at + 1), drawnAt(different, 0, at + 3));

    QPlainTextEdit* files = box("txtFiles1");
    const QString listed = files->document()->firstBlock().text();
    ASSERT_EQ(QString(listed).remove(kIsolateStart).remove(kIsolateEnd), name);
    if (name.endsWith(".dat")) {
        const int dot = static_cast<int>(listed.indexOf('.'));
        EXPECT_LT(drawnAt(files, 0, dot - 1), drawnAt(files, 0, dot + 1))
            << "the extension is not at the right";
    }

    different->selectAll();
    different->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, RightToLeftTest,
    ::testing::Values(RightToLeftCase{"HebrewWithAnExtension",
                                      "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.dat"},
                      // No .dat file: every file is selected, and the name ends in Hebrew.
                      RightToLeftCase{"HebrewAlone", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
                      RightToLeftCase{"ArabicAlone", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"}),
    [](const ::testing::TestParamInfo<RightToLeftCase>& row) { return row.param.name; });

// Names and folders with right-to-left letters are isolated for drawing, the
// others left as they are.
TEST(Isolation, NamesAndFoldersWithRightToLeftLetters) {
    const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    const QString arabic = QString::fromUtf8("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
    const auto in = [](const QString& name) { return kIsolateStart + name + kIsolateEnd; };
    const QString sep(QChar::fromLatin1(kSeparator));
    const struct {
        const char* what;
        QString text;
        QString name; // isolated(text)
        QString path; // isolatedPath(text)
    } cases[] = {
        {"Latin", "plain.dat", "plain.dat", "plain.dat"},
        {"accents and CJK", QString::fromUtf8("caf\xc3\xa9 \xe6\x97\xa5"),
         QString::fromUtf8("caf\xc3\xa9 \xe6\x97\xa5"),
         QString::fromUtf8("caf\xc3\xa9 \xe6\x97\xa5")},
        {"Hebrew name", hebrew + ".dat", in(hebrew + ".dat"), in(hebrew + ".dat")},
        {"Arabic name", arabic, in(arabic), in(arabic)},
        {"two folders", sep + "data" + sep + hebrew + sep + arabic + sep,
         in(sep + "data" + sep + hebrew + sep + arabic + sep),
         sep + "data" + sep + in(hebrew) + sep + in(arabic) + sep},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isolated(c.text), c.name) << c.what;
        EXPECT_EQ(isolatedPath(c.text), c.path) << c.what;
    }
}

// A name holding control bytes or bytes that are not UTF-8 is one line,
// with visible escapes, in Selected Files and in the panes; ordinary names
// around it are shown as they are.
TEST_F(NoticeTest, ANameWithControlBytesIsShownOnOneLine) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names cannot hold control characters";
#else
    const std::string odd = "ctl\n\tx\x1b\xff.dat";
    const QString shown = "ctl\\n\\tx\\x1b\\xff.dat";
    dir_.createFile(odd, "1\r\n2\r\n");
    dir_.createFile("temp/" + odd, "1\r\n3\r\n");
    dir_.createFile("x\r\n2, forged.dat", "1\r\n");
    dir_.createFile("temp/x\r\n2, forged.dat", "1\r\n");
    dir_.createFile("plain.dat", "1\r\n");
    open();
    QStringList listed = pane("txtFiles1").split('\n');
    ASSERT_EQ(listed.size(), 4) << "three names, each one line";
    EXPECT_EQ(listed.takeLast(), "");
    listed.sort();
    EXPECT_EQ(listed, QStringList({shown, "plain.dat", "x\\r\\n2, forged.dat"}));
    EXPECT_EQ(label("lblTotal"), "3");

    click("cmdCompare");
    EXPECT_EQ(pane("txtText1"), "1, " + shown + ": 2\n");
    EXPECT_EQ(pane("txtText2"), "1, x\\r\\n2, forged.dat: 1\n");
    EXPECT_EQ(pane("txtText3"), "1, plain.dat\n");
    EXPECT_EQ(box("txtText2")->document()->blockCount(), 2) << "one entry, one line";
    // The escapes in a colour of their own, the name's own characters not.
    const QTextBlock entry = box("txtText1")->document()->firstBlock();
    QString marked(entry.length() - 1, QLatin1Char('.'));
    for (const QTextLayout::FormatRange& range : entry.layout()->formats()) {
        if (range.format.foreground().color() != box("txtText1")->palette().color(QPalette::Text)) {
            marked.replace(range.start, range.length, QString(range.length, QLatin1Char('X')));
        }
    }
    EXPECT_EQ(entry.text(), "1, ctl\\n\\tx\\x1b\\xff.dat: 2");
    EXPECT_EQ(marked, "......XXXX.XXXXXXXX.......");
    for (const char* name : {"lblDifferent", "lblSame", "lblNotExist"}) {
        EXPECT_EQ(label(name), "1 Files") << name;
    }
    // The core keeps the names' own bytes.
    const std::vector<std::string>& names = window_->compareState().fileNames;
    EXPECT_NE(std::find(names.begin(), names.end(), odd), names.end());
#endif
}

// Long directory paths are cut at the left: the root and the last folders
// stay, "…" in between; the text, the tooltip and the place stay whole.
TEST_F(NoticeTest, ALongPathIsCutAtTheLeft) {
    const std::string deep = "first-folder-of-many/second-folder-of-many/third-folder-of-many/"
                             "the-last-folder";
    dir_.createFile(deep + "/a.dat", "1\r\n");
    open(dir_.path(deep));
    auto* work = find<PathLabel>("lblDir1");
    const QString path = q(dir_.dir(deep));
    ASSERT_GT(work->fontMetrics().horizontalAdvance(path), work->width());
    EXPECT_EQ(work->text(), path);
    EXPECT_EQ(work->toolTip(), path);
    const std::string whole = dir_.dir(deep);
    const QString root = q(whole.substr(0, rootLength(whole)));
    const QString sep = QString(QLatin1Char(kSeparator));
    const QString drawn = work->shownPath();
    EXPECT_TRUE(drawn.startsWith(root + QStringLiteral("…") + sep)) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(sep + "the-last-folder" + sep)) << drawn.toStdString();
    EXPECT_LE(work->fontMetrics().horizontalAdvance(drawn), work->contentsRect().width());
    EXPECT_TRUE(find<PathLabel>("lblDir2")->shownPath().endsWith(sep + "the-last-folder" + sep +
                                                                 "temp" + sep));
}

struct CutCase {
    const char* name;
    const char* path;
    const char* cut; // what fits a room as wide as itself
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class CutPathTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutPathTest, KeepsTheRootAndTheLastFolders) {
    const QFontMetrics metrics(QApplication::font());
    const QString path = QString::fromUtf8(GetParam().path);
    // The room is as wide as the expected text, whatever the font's widths.
    const QString expected = QString::fromUtf8(GetParam().cut);
    const int room = metrics.horizontalAdvance(expected);
    const QString cut = cutPath(path, metrics, room);
    EXPECT_EQ(cut, expected);
    EXPECT_LE(metrics.horizontalAdvance(cut), room);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CutPathTest,
    ::testing::Values(CutCase{"Fits", "/home/a/", "/home/a/"},
                      CutCase{"LastTwoFolders", "/home/someone/data/run/temp/", "/…/run/temp/"},
                      CutCase{"LastFolder", "/home/someone/data/run/temp/", "/…/temp/"},
                      CutCase{"Drive", "C:\\Users\\someone\\data\\temp\\",
                              kSeparator == '\\' ? "C:\\…\\data\\temp\\"
                                                 : "C:\\Users\\someone\\data\\temp\\"}),
    [](const ::testing::TestParamInfo<CutCase>& row) { return row.param.name; });

// Not even the last folder fits: the root stays, then the end of the path.
TEST(CutPath, ALastFolderTooLongKeepsTheRootAndTheEnd) {
    const QFontMetrics metrics(QApplication::font());
    const QString path = "/home/" + QString(60, QLatin1Char('x')) + "/";
    const int room = metrics.horizontalAdvance(QStringLiteral("/…xxxxxxxxxx/"));
    const QString cut = cutPath(path, metrics, room);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("/…x"))) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QStringLiteral("xx/"))) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), room);
}

// The progress window names the entry in progress with the same escapes.
TEST_F(NoticeTest, TheProgressWindowShowsTheNameOnOneLine) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names cannot hold control characters";
#else
    const std::string odd = "ctl\n\tx\x1b\xff.dat";
    dir_.createFile(odd, "1\r\n");
    dir_.createFile("temp/" + odd, "1\r\n");
    open();
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool release = false;
    window_->setRunHook([&](std::size_t, const RunControl& control) {
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        while (!release && !control.stopRequested()) {
            changed.wait_for(lock, std::chrono::milliseconds(2));
        }
    });
    RunTimes times = window_->runTimes();
    times.progressDelay = std::chrono::milliseconds(0); // the window at once
    window_->setRunTimes(times);
    QString shownLabel;
    bool appeared = false;
    QTimer::singleShot(0, window_.get(), [&] {
        appeared = QTest::qWaitFor(
            [&] {
                // Shown, and naming the entry once the run has started it.
                auto* progress = window_->findChild<QProgressDialog*>();
                return progress != nullptr && progress->isVisible() &&
                       progress->labelText().section('\n', 0, 0) != QStringLiteral("Comparing ");
            },
            10000);
        if (auto* progress = window_->findChild<QProgressDialog*>()) {
            shownLabel = progress->labelText();
        }
        const std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    });
    click("cmdCompare");
    window_->setRunHook({});
    EXPECT_TRUE(held);
    EXPECT_TRUE(appeared) << "no progress window";
    EXPECT_EQ(shownLabel.section('\n', 0, 0), "Comparing ctl\\n\\tx\\x1b\\xff.dat");
    EXPECT_EQ(pane("txtText2"), "\n\n\n       All Files are SAME !!!");
#endif
}

// The information window's contact line looks like an address only when
// there is one.
TEST(ContactLine, PlainTextWhenNoneWasSet) {
    struct Case {
        const char* contact;
        const char* shown;
        bool styled;
    };
    const Case cases[] = {{"", "(no contact address set)", false},
                          {"team@example.org", "team@example.org", true}};
    for (const Case& c : cases) {
        QLabel label;
        showContact(&label, QString::fromUtf8(c.contact));
        EXPECT_EQ(label.text(), c.shown);
        EXPECT_EQ(label.font().underline(), c.styled) << c.shown;
        EXPECT_EQ(label.palette().color(QPalette::WindowText) == QColor(0, 0, 255), c.styled)
            << c.shown;
    }
}

// The chooser shows a directory name with control bytes on one line, and
// Select takes the directory by its own bytes.
TEST(ChooserNames, ADirectoryNameWithControlBytesIsShownEscapedAndTakenAsItIs) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names cannot hold control characters";
#else
    TestDir dir;
    const std::string odd = "sub\nname\xff";
    dir.createDir("data/" + odd);
    frmTarget chooser(dir.dir("data"));
    std::vector<std::string> chosen;
    QObject::connect(&chooser, &frmTarget::targetChosen,
                     [&chosen](const std::string& target) { chosen.push_back(target); });
    chooser.present();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    auto* list = testing::findControl<DirectoryList>(&chooser, "Dir1");
    const QList<QTreeWidgetItem*> shown =
        list->findItems("sub\\nname\\xff", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(shown.size(), 1);
    list->setCurrentItem(shown.front());
    QTest::keyClick(list, Qt::Key_Return);
    QTest::mouseClick(testing::findControl<QPushButton>(&chooser, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<std::string>{dir.dir("data/" + odd)});
#endif
}

} // namespace
} // namespace twinlook
