// The main window and the information window, driven as a user would: real
// widgets on the offscreen platform, real files in a temporary directory, a
// scripted message box.
#include "core/run_comparison.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "tests/window_run.h"
#include "twinlook_info.h"
#include "ui/dialogs.h"
#include "ui/frm_about.h"
#include "ui/frm_compare.h"
#include "ui/frm_target.h"
#include "ui/twips.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace twinlook {
namespace {

using testing::ScriptedDialogs;
using testing::TestDir;

// The window shows the directory's files as soon as it is open, so a test makes its files first
// and calls open() afterwards. Controls are then found by object name and driven with key and
// mouse events, while message boxes and file dialogs go to the scripted dialogs_.
class MainWindowTest : public ::testing::Test {
protected:
    // a.dat has an identical copy, b.dat one differing at line 2, c.dat none.
    void createComparisonFiles() {
        dir_.createFile("a.dat", "one\r\ntwo\r\nthree\r\n");
        dir_.createFile("temp/a.dat", "one\r\ntwo\r\nthree\r\n");
        dir_.createFile("b.dat", "one\r\ntwo\r\n");
        dir_.createFile("temp/b.dat", "one\r\nTWO\r\n");
        dir_.createFile("c.dat", "one\r\n");
        dir_.createFile("notes.txt", "not selected\r\n");
    }

    // Key events and focus need an active window, so this waits for it. EXPECT is used because a
    // failed ASSERT returns without a value, which a function with a result cannot do.
    frmCompare& open() {
        window_ = std::make_unique<frmCompare>(dialogs_, dir_.path());
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        return *window_;
    }

    template <class Control> Control* find(const char* name) const {
        return testing::findControl<Control>(window_.get(), name);
    }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QString label(const char* name) const { return find<QLabel>(name)->text(); }
    QString pane(const char* name) const { return find<QPlainTextEdit>(name)->toPlainText(); }
    // Asks the window and not the application, so the answer is the control that has or would get
    // the focus within this window, even while another window is active. An empty string means
    // none.
    QString focused() const {
        QWidget* focus = window_->focusWidget();
        return focus ? focus->objectName() : QString();
    }
    // Null until the information window has been asked for; tests use that to show that a key or
    // click did not open it.
    frmAbout* about() const { return window_->findChild<frmAbout*>(); }
    // A twip is 1/1440 inch, so the result depends on the screen: at 96 dots per inch 90 twips are
    // 90 * 96 / 1440 = 6 pixels. Expected sizes go through here so that the tests hold at other
    // resolutions too.
    int px(double twips) const {
        return twipsToPixels(twips, window_->screen()->logicalDotsPerInch());
    }

    // The order of these three matters: members are destroyed from the last to the first, so the
    // window goes before the dialogs it was given and before the directory it works in.
    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

TEST_F(MainWindowTest, StartupShowsDirectoriesSelectionAndCount) {
    dir_.createFile("a.dat", "1\r\n");
    dir_.createFile("b.dat", "2\r\n");
    dir_.createFile("notes.txt", "3\r\n");
    dir_.createDir("temp");
    open();

    EXPECT_EQ(window_->windowTitle(), "Compare Files between two Directories.");
    EXPECT_EQ(label("lblDir1").toStdString(), dir_.dir());
    EXPECT_EQ(label("lblDir2").toStdString(), dir_.dir() + testing::native("temp/"));
    // A line break follows the last name too, so the split leaves an empty part, which is skipped.
    // The names are sorted because the order of a directory is not fixed.
    QStringList names = pane("txtFiles1").split('\n', Qt::SkipEmptyParts);
    names.sort();
    EXPECT_EQ(names, QStringList({"a.dat", "b.dat"}));
    EXPECT_FALSE(pane("txtFiles1").contains('\r'));
    EXPECT_EQ(label("lblTotal"), "2");
    for (const char* name : {"txtText1", "txtText2", "txtText3"}) {
        EXPECT_EQ(pane(name), "") << name;
    }
    for (const char* name : {"lblDifferent", "lblSame", "lblNotExist"}) {
        EXPECT_EQ(label(name), "") << name;
    }
    EXPECT_EQ(button("Command4")->text(), "CHANGE\n TARGET");
    EXPECT_EQ(focused(), "cmdCompare");
    // Laid out at load for the design's outer size: the design sizes, and
    // Frame5 five twips left of its design place.
    EXPECT_EQ(find<QPlainTextEdit>("txtText1")->size(), QSize(px(2655), px(1575)));
    EXPECT_EQ(find<QGroupBox>("Frame5")->x(), px(3115));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(MainWindowTest, EnterAtStartComparesAndMovesFocusToExit) {
    createComparisonFiles();
    open();
    // The key goes to whatever has the focus after the start, not to a named button, so this also
    // proves that COMPARE has it.
    QTest::keyClick(window_->focusWidget(), Qt::Key_Return);
    // The run may go on after the key event returns; the panes are complete only when it has
    // ended.
    ASSERT_TRUE(testing::waitForRunEnd(*window_));

    // A result line is a running number within its pane, the name, and a line number: for b.dat
    // the first line that differs, 2, and for a.dat the 3 lines that it has. c.dat has no copy and
    // so no number.
    EXPECT_EQ(pane("txtText1"), "1, b.dat: 2\n");
    EXPECT_EQ(pane("txtText2"), "1, a.dat: 3\n");
    EXPECT_EQ(pane("txtText3"), "1, c.dat\n");
    for (const char* name : {"lblDifferent", "lblSame", "lblNotExist"}) {
        EXPECT_EQ(label(name), "1 Files") << name;
    }
    EXPECT_EQ(focused(), "cmdExit");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor outlived the run";
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(about(), nullptr);
}

TEST_F(MainWindowTest, CompareWithEmptySelectionOnlyShowsTheMessage) {
    dir_.createDir("temp");
    open();
    EXPECT_EQ(label("lblTotal"), "0");
    // Text typed into a result pane beforehand shows whether the refused comparison clears the
    // panes: it must still be there below.
    QTest::keyClicks(find<QPlainTextEdit>("txtText1"), "typed");
    QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);

    const std::vector<ScriptedDialogs::Message> expected = {
        {QString::fromUtf8(kEmptySelectionMessage), MessageIcon::Critical}};
    EXPECT_EQ(dialogs_.messages, expected);
    EXPECT_EQ(pane("txtText1"), "typed");
    EXPECT_EQ(label("lblDifferent"), "");
    EXPECT_NE(focused(), "cmdExit");
}

struct KeyCodeCase {
    const char* name;
    char key;
    const char* message;
};
// Without this GoogleTest prints the bytes of the parameter. It is found through the namespace of
// its argument, so it has to stay beside the type in this namespace.
void PrintTo(const KeyCodeCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyCodeTest : public MainWindowTest, public ::testing::WithParamInterface<KeyCodeCase> {};

TEST_P(KeyCodeTest, KeyOnCompareShowsItsCharacterCode) {
    createComparisonFiles();
    open();
    QTest::keyClick(button("cmdCompare"), GetParam().key);

    // Exactly one box is expected, with the character's code in decimal: a is 97 and A is 65, so
    // the case of the letter has to survive.
    const std::vector<ScriptedDialogs::Message> expected = {
        {QString::fromLatin1(GetParam().message), MessageIcon::None}};
    EXPECT_EQ(dialogs_.messages, expected);
    EXPECT_EQ(pane("txtText1"), "") << "the key must not run the comparison";
}

// The last argument makes the end of the test's name, which must be unique and may not hold spaces
// or punctuation; hence the name field in each row.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCodeTest,
    ::testing::Values(KeyCodeCase{"LowerA", 'a', "97"}, KeyCodeCase{"UpperA", 'A', "65"},
                      KeyCodeCase{"Digit5", '5', "53"}, KeyCodeCase{"Backspace", '\b', "8"}),
    [](const ::testing::TestParamInfo<KeyCodeCase>& row) { return row.param.name; });

struct EditingKeyCase {
    const char* name;
    Qt::Key key;
    const char* text; // what the keyboard sends with the key
};
void PrintTo(const EditingKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class EditingKeyTest : public MainWindowTest,
                       public ::testing::WithParamInterface<EditingKeyCase> {};

// Editing, moving and function keys type no character: no key-code box, and
// no comparison either.
TEST_P(EditingKeyTest, KeyOnCompareShowsNothing) {
    createComparisonFiles();
    open();
    // keyClick would work out the text from the key by itself. sendKeyEvent takes it from the row,
    // which lets Delete arrive with the character 0x7F and also without any text.
    QTest::sendKeyEvent(QTest::Click, button("cmdCompare"), GetParam().key,
                        QString::fromLatin1(GetParam().text), Qt::NoModifier);
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(pane("txtText1"), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, EditingKeyTest,
                         ::testing::Values(EditingKeyCase{"Delete", Qt::Key_Delete, "\x7f"},
                                           EditingKeyCase{"DeleteWithoutText", Qt::Key_Delete, ""},
                                           EditingKeyCase{"Insert", Qt::Key_Insert, ""},
                                           EditingKeyCase{"Left", Qt::Key_Left, ""},
                                           EditingKeyCase{"Home", Qt::Key_Home, ""},
                                           EditingKeyCase{"F1", Qt::Key_F1, ""}),
                         [](const ::testing::TestParamInfo<EditingKeyCase>& row) {
                             return row.param.name;
                         });

struct InformationKeyCase {
    const char* name;
    const char* focus;
    Qt::Key key;
};
void PrintTo(const InformationKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class InformationKeyTest : public MainWindowTest,
                           public ::testing::WithParamInterface<InformationKeyCase> {};

// Esc anywhere, and Enter anywhere but on another button, click Information.
TEST_P(InformationKeyTest, KeyOpensTheInformationWindow) {
    createComparisonFiles();
    open();
    QWidget* target = find<QWidget>(GetParam().focus);
    target->setFocus();
    QTest::keyClick(target, GetParam().key);

    ASSERT_NE(about(), nullptr);
    EXPECT_TRUE(about()->isVisible());
    EXPECT_EQ(pane("txtText1"), "") << "no comparison, and no line break typed";
    EXPECT_TRUE(dialogs_.messages.empty());
}

// Key_Return is the main key and Key_Enter the one on the number pad; the rows use both. In
// txtText1 Enter would normally put in a line break, so the window has to catch it before the box
// does.
INSTANTIATE_TEST_SUITE_P(
    Keys, InformationKeyTest,
    ::testing::Values(InformationKeyCase{"EscOnCompare", "cmdCompare", Qt::Key_Escape},
                      InformationKeyCase{"EscInTextBox", "txtText1", Qt::Key_Escape},
                      InformationKeyCase{"EnterInTextBox", "txtText1", Qt::Key_Return},
                      InformationKeyCase{"EnterOnInformation", "cmdAbout", Qt::Key_Enter},
                      InformationKeyCase{"EnterInSelectedFiles", "txtFiles1", Qt::Key_Enter},
                      InformationKeyCase{"EscOnClear", "Command3", Qt::Key_Escape}),
    [](const ::testing::TestParamInfo<InformationKeyCase>& row) { return row.param.name; });

struct ClearCase {
    const char* button;
    const char* pane;
    const char* label;
    bool byEnter; // Enter while the button has the focus, else a mouse click
};
void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.button;
}

class ClearTest : public MainWindowTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearTest, ClearEmptiesOnlyItsPaneAndLabel) {
    createComparisonFiles();
    open();
    QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    const std::pair<const char*, const char*> all[] = {
        {"txtText1", "lblDifferent"}, {"txtText2", "lblSame"}, {"txtText3", "lblNotExist"}};
    // The texts from the full run are kept for comparison. They must not be empty, because
    // clearing a pane can be told from leaving it alone only where there was text before.
    std::map<std::string, QString> before;
    for (const auto& [p, l] : all) {
        before[p] = pane(p);
        before[l] = label(l);
        ASSERT_FALSE(before[p].isEmpty());
    }

    QPushButton* clear = button(GetParam().button);
    EXPECT_EQ(clear->text(), "CLEAR");
    if (GetParam().byEnter) {
        // Enter on a clear button that has the focus clicks that button, while in a text box it
        // opens Information; the last check of this test makes sure that it does not do both.
        clear->setFocus();
        QTest::keyClick(clear, Qt::Key_Return);
    } else {
        QTest::mouseClick(clear, Qt::LeftButton);
    }

    for (const auto& [p, l] : all) {
        // Compared as std::string, since == on two character pointers would compare addresses.
        const bool cleared = std::string(p) == GetParam().pane;
        EXPECT_EQ(pane(p), cleared ? QString() : before[p]) << p;
        EXPECT_EQ(label(l), cleared ? QString() : before[l]) << l;
    }
    EXPECT_EQ(about(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Panes, ClearTest,
                         ::testing::Values(ClearCase{"Command1", "txtText1", "lblDifferent", false},
                                           ClearCase{"Command2", "txtText2", "lblSame", true},
                                           ClearCase{"Command3", "txtText3", "lblNotExist", false}),
                         [](const ::testing::TestParamInfo<ClearCase>& row) {
                             return std::string(row.param.button) +
                                    (row.param.byEnter ? "ByEnter" : "ByClick");
                         });

TEST_F(MainWindowTest, TabVisitsTheControlsInOrder) {
    createComparisonFiles();
    open();
    const QStringList order = {"Command1", "txtText1", "txtFiles1", "Command2", "txtText2",
                               "txtText3", "Command3", "cmdOpen",   "cmdExit",  "cmdChange",
                               "cmdAbout", "Command4", "cmdCompare"};
    QStringList visited;
    // The start is cmdCompare, the last entry of the order, so as many Tabs as there are entries
    // make one full round back to it. txtText1 accepts typing, so Tab has to move on instead of
    // being entered.
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(window_->focusWidget(), Qt::Key_Tab);
        visited << focused();
    }
    EXPECT_EQ(visited, order);
    EXPECT_EQ(pane("txtText1"), "") << "Tab typed into a text box";
}

TEST_F(MainWindowTest, AccessKeysClickTheirButtons) {
    createComparisonFiles();
    open();
    // OPEN FILES picks b.dat alone, then COMPARE compares just that.
    dialogs_.answers = {QStringList{QString::fromStdString(dir_.path("b.dat"))}};
    // The spy is set up before the key, and wait() waits for a signal still to come: an access key
    // presses the button down, and the click follows a moment later from the event loop. The
    // scripted answer has to be in place by then.
    QSignalSpy opened(button("cmdOpen"), &QPushButton::clicked);
    QTest::keyClick(window_.get(), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(opened.wait());
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(pane("txtFiles1"), "b.dat\n");
    EXPECT_EQ(focused(), "cmdCompare");

    QSignalSpy compared(button("cmdCompare"), &QPushButton::clicked);
    QTest::keyClick(window_.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(compared.wait());
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    EXPECT_EQ(pane("txtText1"), "1, b.dat: 2\n");
    // a.dat and c.dat would fill these two panes in a full run; that they stay empty shows that
    // the new selection replaced the old one.
    EXPECT_EQ(pane("txtText2"), "");
    EXPECT_EQ(pane("txtText3"), "");
}

struct FontCase {
    const char* control;
    const char* family; // as fontconfig resolves the font's name
    double points;
    bool bold;
    const char* windowsFamily; // the font itself, which Windows has
};
void PrintTo(const FontCase& c, std::ostream* os) {
    *os << c.control;
}

class FontTest : public MainWindowTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontTest, FontsResolveToTheirNearestEquivalents) {
    open();
    const QFont font = find<QWidget>(GetParam().control)->font();
    // QFont holds what was asked for; QFontInfo tells which font was really found for it.
    const QFontInfo info(font);
#ifdef _WIN32
    // Windows has the fonts themselves; a system without them (Wine) has
    // only what the font names as its fallback.
    QString expected = QString::fromUtf8(GetParam().windowsFamily);
    if (!QFontDatabase::hasFamily(expected)) {
        expected = QString::fromUtf8(GetParam().family);
        if (!font.families().contains(expected)) {
            GTEST_SKIP() << GetParam().windowsFamily
                         << " is not installed here, and the font names no fallback";
        }
    }
    EXPECT_EQ(info.family(), expected);
#else
    EXPECT_EQ(info.family(), GetParam().family);
#endif
    EXPECT_DOUBLE_EQ(info.pointSizeF(), GetParam().points);
    EXPECT_EQ(info.bold(), GetParam().bold);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FontTest,
    ::testing::Values(FontCase{"Label4", "Liberation Serif", 18, true, "Times New Roman"},
                      FontCase{"Label1", "Liberation Serif", 9, false, "Times New Roman"},
                      FontCase{"cmdCompare", "Liberation Serif", 9, true, "Times New Roman"},
                      FontCase{"lblTotal", "IPAPGothic", 9, false, "MS PGothic"},
                      FontCase{"lblNotExist", "IPAPGothic", 9, false, "MS PGothic"}),
    [](const ::testing::TestParamInfo<FontCase>& row) { return row.param.control; });

TEST_F(MainWindowTest, PanesFollowResizeAboveTheMinimumOnly) {
    createComparisonFiles();
    open();
    // A resize may take effect later than the call, so this waits until the window has the size,
    // and gives false if it does not get it in time.
    const auto resizeTo = [this](QSize size) {
        window_->resize(size);
        return QTest::qWaitFor([&] { return window_->size() == size; });
    };
    // Above the minimum the panes end 90 twips from the client's right and
    // bottom edges (the design frame is 120 x 405 twips).
    const QSize large(px(8745) + 150, px(5745) + 120);
    ASSERT_TRUE(resizeTo(large));
    for (const char* name : {"Frame3", "Frame5", "Frame6"}) {
        // QRect::bottom() is the last row inside the rectangle, one less than the edge, hence the
        // + 1. The tolerance of one pixel is for the rounding of twips.
        EXPECT_NEAR(find<QGroupBox>(name)->geometry().bottom() + 1, large.height() - px(90), 1)
            << name;
    }
    for (const char* name : {"Frame4", "Frame6"}) {
        EXPECT_NEAR(find<QGroupBox>(name)->geometry().right() + 1, large.width() - px(90), 1)
            << name;
    }

    const char* const resized[] = {"Frame3",   "Frame4",   "Frame5",   "Frame6", "txtFiles1",
                                   "txtText1", "txtText2", "txtText3", "Line2"};
    std::map<std::string, QRect> laidOut;
    for (const char* name : resized) {
        laidOut[name] = find<QWidget>(name)->geometry();
    }
    // Narrower than the minimum but taller, then lower but wider: nothing moves.
    for (const QSize small :
         {QSize(px(8745) - 10, large.height() + 100), QSize(large.width() + 100, px(4595) - 10)}) {
        // Each size falls short in one direction and grows by 100 in the other, so a layout that
        // judged the two directions apart would move here. The places have to stay those laid out
        // for the large size.
        ASSERT_TRUE(resizeTo(small));
        for (const char* name : resized) {
            EXPECT_EQ(find<QWidget>(name)->geometry(), laidOut[name]) << name;
        }
    }
}

enum class ExitBy { Button, AccessKey, CloseBox };

// Serves both PrintTo and the names of the tests. The switch has no default, so that a compiler
// can warn when a way is added without a name.
std::string exitName(ExitBy way) {
    switch (way) {
    case ExitBy::Button:
        return "Button";
    case ExitBy::AccessKey:
        return "AccessKey";
    case ExitBy::CloseBox:
        return "CloseBox";
    }
    return {};
}

void PrintTo(ExitBy way, std::ostream* os) {
    *os << exitName(way);
}

class ExitTest : public MainWindowTest, public ::testing::WithParamInterface<ExitBy> {};

// The event loop ends although other windows are still open: the information
// window, and a top-level window of no owner, which alone would keep Qt's
// quit-on-last-window from ending it.
TEST_P(ExitTest, ExitEndsTheEventLoopWithOtherWindowsOpen) {
    createComparisonFiles();
    open();
    QTest::mouseClick(button("cmdAbout"), Qt::LeftButton);
    ASSERT_NE(about(), nullptr);
    ASSERT_TRUE(about()->isVisible());
    QWidget other;
    other.show();

    // The window is closed from inside the event loop, because an exit asked for before exec()
    // runs would be lost. It is activated first, since the other windows were shown after it and
    // an access key goes to the active window.
    QTimer::singleShot(0, window_.get(), [this] {
        window_->activateWindow();
        switch (GetParam()) {
        case ExitBy::Button:
            QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
            break;
        case ExitBy::AccessKey:
            QTest::keyClick(window_.get(), Qt::Key_X, Qt::AltModifier);
            break;
        case ExitBy::CloseBox:
            window_->close();
            break;
        }
    });
    // Only a guard against hanging: a window that fails to end the loop ends
    // it with code 1 here.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    // exec() returns the code the loop was ended with: 0 from the window's own exit, or 1 from the
    // guard after 10000 ms, which is 10 seconds.
    EXPECT_EQ(QApplication::exec(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitTest,
                         ::testing::Values(ExitBy::Button, ExitBy::AccessKey, ExitBy::CloseBox),
                         [](const ::testing::TestParamInfo<ExitBy>& row) {
                             return exitName(row.param);
                         });

enum class Placed { Main, Information, Chooser };

std::string placedName(Placed window) {
    switch (window) {
    case Placed::Main:
        return "Main";
    case Placed::Information:
        return "Information";
    case Placed::Chooser:
        return "Chooser";
    }
    return {};
}

void PrintTo(Placed window, std::ostream* os) {
    *os << placedName(window);
}

class PlacementTest : public MainWindowTest, public ::testing::WithParamInterface<Placed> {};

// Centred by the frame the platform draws around the window, not by the
// client area: the main and information windows on the screen, the chooser
// on the main window.
TEST_P(PlacementTest, WindowIsCentredByItsFrame) {
    createComparisonFiles();
    open();
    QWidget* window = window_.get();
    QRect area = window_->screen()->availableGeometry();
    if (GetParam() == Placed::Information) {
        QTest::mouseClick(button("cmdAbout"), Qt::LeftButton);
        window = about();
    } else if (GetParam() == Placed::Chooser) {
        QTest::mouseClick(button("cmdChange"), Qt::LeftButton);
        window = window_->findChild<frmTarget*>();
        area = window_->frameGeometry();
    }
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The frame is known once the window is on the screen, so the wait has to come first. Without
    // a frame, centring by it and by the client area would give the same place, and the checks
    // below would prove nothing.
    const QRect frame = window->frameGeometry();
    ASSERT_NE(frame.size(), window->size()) << "the platform draws no frame to centre by";
    // Odd and even sizes cannot share an exact centre in whole pixels, so the two may be one pixel
    // apart.
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << frame.x() << " " << area.x();
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << frame.y() << " " << area.y();
}

INSTANTIATE_TEST_SUITE_P(Windows, PlacementTest,
                         ::testing::Values(Placed::Main, Placed::Information, Placed::Chooser),
                         [](const ::testing::TestParamInfo<Placed>& row) {
                             return placedName(row.param);
                         });

// The directory labels keep their text, place and clipping; the whole
// directory is in the tooltip and the accessible description.
TEST_F(MainWindowTest, DirectoryLabelsShowTheWholeDirectoryInTheirTooltips) {
    const std::string deep = "a-rather-long-directory-name/another-long-directory-name/"
                             "and-a-third-one-to-pass-the-label-width";
    dir_.createFile(deep + "/x.dat", "x\r\n");
    dir_.createDir(deep + "/ref");
    // The window is made here and not with open(), as it has to start in the deep directory. That
    // holds ref and no temp, so the default target is missing and its warning appears.
    window_ = std::make_unique<frmCompare>(dialogs_, dir_.path(deep));
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    auto* lblDir1 = find<QLabel>("lblDir1");
    auto* lblDir2 = find<QLabel>("lblDir2");
    const QRect before1 = lblDir1->geometry();
    const QRect before2 = lblDir2->geometry();
    ASSERT_GT(lblDir1->fontMetrics().horizontalAdvance(lblDir1->text()), lblDir1->width())
        << "the path must be longer than the label";

    const QString work = QString::fromStdString(dir_.dir(deep));
    EXPECT_EQ(lblDir1->text(), work);
    EXPECT_EQ(lblDir1->toolTip(), work);
    EXPECT_EQ(lblDir1->accessibleDescription(), "Working directory: " + work);
    const QString target = work + QString::fromStdString(testing::native("temp/"));
    EXPECT_EQ(lblDir2->text(), target);
    EXPECT_EQ(lblDir2->toolTip(), target);
    // The warning that the default target is not there is read out with it.
    EXPECT_EQ(lblDir2->accessibleDescription(),
              "Target directory: " + target +
                  "\nThis directory does not exist: every file will be reported as not in the "
                  "target.");

    // A target chosen in the chooser is in the tooltip too.
    QTest::mouseClick(button("cmdChange"), Qt::LeftButton);
    auto* chooser = window_->findChild<frmTarget*>();
    ASSERT_NE(chooser, nullptr);
    auto* list = chooser->findChild<QTreeWidget*>("Dir1");
    // The directories form a tree, so the search has to go into the branches; exactly one hit is
    // required because the first is used.
    const QList<QTreeWidgetItem*> ref =
        list->findItems("ref", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(ref.size(), 1);
    list->setCurrentItem(ref.front());
    // The row is made current, confirmed with Return and then taken over with OK, in that order.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::mouseClick(chooser->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    const QString chosen = work + QString::fromStdString(testing::native("ref/"));
    EXPECT_EQ(lblDir2->text(), chosen);
    EXPECT_EQ(lblDir2->toolTip(), chosen);
    EXPECT_EQ(lblDir2->accessibleDescription(), "Target directory: " + chosen);
    // The places are compared with those from before, since a new text could make a label grow.
    EXPECT_EQ(lblDir1->geometry(), before1);
    EXPECT_EQ(lblDir2->geometry(), before2);
    EXPECT_FALSE(lblDir1->wordWrap());
}

// The information window, opened from the main window.
class InformationWindowTest : public MainWindowTest {};

TEST_F(InformationWindowTest, TitleLabelOpensIt) {
    createComparisonFiles();
    open();
    QTest::mouseClick(find<QLabel>("Label4"), Qt::LeftButton);
    ASSERT_NE(about(), nullptr);
    EXPECT_TRUE(about()->isVisible());
    EXPECT_EQ(about()->windowTitle(), "Information");
    EXPECT_EQ(testing::findControl<QLabel>(about(), "Label1")->text(), "Twinlook    Version 1.5");
    // A build between releases names itself under it, as --version does.
    EXPECT_EQ(testing::findControl<QLabel>(about(), "Label5")->text().toStdString(),
              std::string(kVersion) == kRelease ? "" : std::string("Build ") + kVersion);
}

TEST_F(InformationWindowTest, CloseHidesItAndTheNextRequestShowsItAgain) {
    createComparisonFiles();
    open();
    QTest::mouseClick(button("cmdAbout"), Qt::LeftButton);
    // A QPointer turns null when its object is deleted, so it can tell a hidden window from a
    // deleted one without reading freed memory.
    const QPointer<frmAbout> first = about();
    ASSERT_NE(first, nullptr);
    // The main window has a Command1 of its own, so the search starts at the information window.
    QTest::mouseClick(testing::findControl<QPushButton>(first.data(), "Command1"), Qt::LeftButton);
    EXPECT_FALSE(first->isVisible());

    QTest::mouseClick(button("cmdAbout"), Qt::LeftButton);
    EXPECT_EQ(about(), first.data());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(InformationWindowTest, CloseBoxDiscardsItAndTheNextRequestCreatesItAfresh) {
    createComparisonFiles();
    open();
    QTest::mouseClick(button("cmdAbout"), Qt::LeftButton);
    const QPointer<frmAbout> first = about();
    ASSERT_NE(first, nullptr);
    first->close();
    // Closing leaves the deletion to a posted event. No event loop is running at this point, so
    // the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    QTest::mouseClick(button("cmdAbout"), Qt::LeftButton);
    // The new window's address is not compared with the old one, as freed memory may be used
    // again.
    ASSERT_NE(about(), nullptr);
    EXPECT_TRUE(about()->isVisible());
}

TEST_F(InformationWindowTest, EnterOnCloseHidesItAndEscDoesNothing) {
    createComparisonFiles();
    open();
    QTest::mouseClick(button("cmdAbout"), Qt::LeftButton);
    ASSERT_NE(about(), nullptr);
    QPushButton* close = testing::findControl<QPushButton>(about(), "Command1");
    close->setFocus();
    // Esc comes first, while the window is still visible; after Enter has hidden it, the check
    // would show nothing.
    QTest::keyClick(close, Qt::Key_Escape);
    EXPECT_TRUE(about()->isVisible());
    QTest::keyClick(close, Qt::Key_Return);
    EXPECT_FALSE(about()->isVisible());
}

} // namespace
} // namespace twinlook
