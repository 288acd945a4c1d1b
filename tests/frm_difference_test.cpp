// The Difference window, opened from the different pane of a real run as a
// user would open it (a double-click, Enter, or the pane's context menu by the
// mouse, the menu key or Shift+F10), and on pairs of its own: real files, real
// widgets on the offscreen platform.
#include "core/files/file_services.h"
#include "tests/scripted_dialogs.h"
#include "tests/system_words.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "tests/window_run.h"
#include "ui/difference_delegate.h"
#include "ui/difference_line_layout.h"
#include "ui/difference_model.h"
#include "ui/difference_overview.h"
#include "ui/difference_rows.h"
#include "ui/frm_about.h"
#include "ui/frm_compare.h"
#include "ui/frm_difference.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace twinlook {
namespace {

using testing::findControl;
using testing::ScriptedDialogs;
using testing::TestDir;

std::string text(const QString& s) {
    return s.toStdString();
}

std::string labelText(const QWidget* window, const char* name) {
    return text(findControl<QLabel>(window, name)->text());
}

QListView* list(const QWidget* window) {
    return findControl<QListView>(window, "lstLines");
}

const DifferenceModel& model(const QWidget* window) {
    return *qobject_cast<const DifferenceModel*>(list(window)->model());
}

// The rows of the window's list as text, one a line.
std::string shownRows(const QWidget* window) {
    const QAbstractItemModel* rows = list(window)->model();
    QStringList all;
    for (int r = 0; r < rows->rowCount(); ++r) {
        all << rows->index(r, 0).data().toString();
    }
    return text(all.join(QLatin1Char('\n')));
}

// The characters of row r marked as differing; "|" for a place between two.
std::string markedIn(const QWidget* window, int r) {
    return text(list(window)->model()->index(r, 0).data(DifferenceModel::MarkedRole).toString());
}

std::string markedCharacters(const QWidget* window) {
    std::string marked;
    for (int r = 0; r < list(window)->model()->rowCount(); ++r) {
        marked += markedIn(window, r);
    }
    return marked;
}

// The row the list stands on, as shown.
std::string currentRow(const QWidget* window) {
    return text(list(window)->currentIndex().data().toString());
}

// Waits until the window's reading is shown; false if it never is.
bool waitUntilShown(const frmDifference* window) {
    return QTest::qWaitFor([window] { return window->isDone(); }, 10000);
}

ComparedPair pairIn(const TestDir& dir, const std::string& name, const Finding& finding) {
    ComparedPair pair;
    pair.workDir = dir.dir();
    pair.targetDir = dir.dir("temp");
    pair.name = name;
    pair.finding = finding;
    return pair;
}

// A window of a pair of its own, of files written into dir.
QPointer<frmDifference> openPair(const TestDir& dir, const std::string& name, PairVerdict verdict,
                                 std::int64_t line) {
    Finding finding;
    finding.pair = {verdict, line};
    QPointer<frmDifference> shown = openDifference(pairIn(dir, name, finding), nullptr);
    EXPECT_TRUE(waitUntilShown(shown));
    return shown;
}

// What the window shows for each differing file of the fixture.
struct Expected {
    std::string finding;
    std::string rows;
    std::string marked; // the marked characters, row after row
};

const std::map<QString, Expected> kExpected = {
    {"b.dat",
     {"Line 2 differs at column 1",
      "1 1 \u2502   one\\r\\n\n"
      "2   \u2502 - two\\r\\n\n"
      "  2 \u2502 + TWO\\r\\n",
      "twoTWO"}},
    {"d.dat",
     {"Line 3 differs at column 15",
      "1 1 \u2502   alpha\\r\\n\n"
      "2 2 \u2502   beta\\r (target: \\r\\n)\n"
      "3   \u2502 - 2024-05-01;12.5;ok\\r\\n\n"
      "  3 \u2502 + 2024-05-01;12.6;ok\\r\\n",
      "56"}},
};

class DifferenceWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.createFile("a.dat", "same\r\n");
        dir_.createFile("temp/a.dat", "same\r\n");
        dir_.createFile("b.dat", "one\r\ntwo\r\n");
        dir_.createFile("temp/b.dat", "one\r\nTWO\r\n");
        dir_.createFile("c.dat", "no copy\r\n");
        dir_.createFile("d.dat", "alpha\r\nbeta\r2024-05-01;12.5;ok\r\n");
        dir_.createFile("temp/d.dat", "alpha\r\nbeta\r\n2024-05-01;12.6;ok\r\n");
    }

    // Opens the main window and runs COMPARE.
    void compare() {
        window_ = std::make_unique<frmCompare>(dialogs_, dir_.path());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        findControl<QPushButton>(window_.get(), "cmdCompare")->click();
        ASSERT_TRUE(testing::waitForRunEnd(*window_));
        ASSERT_EQ(pane()->document()->blockCount(), 3); // two entries and the empty last line
    }

    QPlainTextEdit* pane() const { return findControl<QPlainTextEdit>(window_.get(), "txtText1"); }

    // The name in entry block of the different pane ("2, d.dat: 3").
    QString nameInEntry(int block) const {
        const QString entry = pane()->document()->findBlockByNumber(block).text();
        return entry.section(QStringLiteral(", "), 1).section(QStringLiteral(": "), 0, 0);
    }
    int blockOf(const QString& name) const { return nameInEntry(0) == name ? 0 : 1; }

    // The middle of entry block, in the pane's viewport.
    QPoint entryPoint(int block) const {
        QTextCursor at(pane()->document()->findBlockByNumber(block));
        at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        return pane()->cursorRect(at).center();
    }
    void doubleClick(int block) const {
        QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, entryPoint(block));
    }

    QList<frmDifference*> windows() const {
        QList<frmDifference*> open;
        for (frmDifference* w : window_->findChildren<frmDifference*>()) {
            if (w->isVisible()) {
                open.append(w);
            }
        }
        return open;
    }

    // The only Difference window, once its reading is shown.
    frmDifference* shownWindow() const {
        const QList<frmDifference*> open = windows();
        if (open.size() != 1) {
            ADD_FAILURE() << open.size() << " Difference windows open";
            return nullptr;
        }
        EXPECT_TRUE(waitUntilShown(open.front()));
        return open.front();
    }

    void expectShows(frmDifference* shown, const QString& name) {
        ASSERT_NE(shown, nullptr);
        const Expected& e = kExpected.at(name);
        EXPECT_EQ(text(shown->windowTitle()), text("Difference: " + name));
        EXPECT_EQ(labelText(shown, "lblFinding"), e.finding);
        EXPECT_EQ(labelText(shown, "lblSource"), "- " + dir_.dir() + text(name));
        EXPECT_EQ(labelText(shown, "lblTarget"), "+ " + dir_.dir("temp") + text(name));
        EXPECT_FALSE(findControl<QLabel>(shown, "lblChanged")->isVisibleTo(shown));
        EXPECT_EQ(labelText(shown, "lblCount"), "1 difference");
        EXPECT_EQ(labelText(shown, "lblPosition"), "difference 1 of 1");
        EXPECT_EQ(shownRows(shown), e.rows);
        EXPECT_EQ(markedCharacters(shown), e.marked);
    }

    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

TEST_F(DifferenceWindowTest, DoubleClickOnTheSecondEntryShowsItsLinesAndColumn) {
    compare();
    doubleClick(1);
    expectShows(shownWindow(), nameInEntry(1));
}

TEST_F(DifferenceWindowTest, EnterOnAnEntryOpensItsWindow) {
    compare();
    pane()->setFocus();
    pane()->setTextCursor(QTextCursor(pane()->document()->findBlockByNumber(1)));
    QTest::keyClick(pane(), Qt::Key_Return);
    expectShows(shownWindow(), nameInEntry(1));
}

// How the pane's context menu is opened.
enum class MenuRoute { Mouse, MenuKey, ShiftF10 };

class DifferenceMenuTest : public DifferenceWindowTest,
                           public ::testing::WithParamInterface<MenuRoute> {};

TEST_P(DifferenceMenuTest, ShowDifferenceOfTheSecondEntry) {
    compare();
    QTextCursor second(pane()->document()->findBlockByNumber(1));
    pane()->setTextCursor(second);
    pane()->setFocus();
    const QPoint at = entryPoint(1);
    switch (GetParam()) {
    case MenuRoute::Mouse: {
        // The text cursor stays on entry 1; the click is on entry 2.
        pane()->setTextCursor(QTextCursor(pane()->document()->findBlockByNumber(0)));
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, pane()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pane()->viewport(), &click);
        break;
    }
    case MenuRoute::MenuKey: {
        // The window system turns the menu key into this event for the
        // focused control (the offscreen platform has no keyboard to do so).
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        QApplication::sendEvent(pane(), &key);
        break;
    }
    case MenuRoute::ShiftF10:
        QTest::keyClick(pane(), Qt::Key_F10, Qt::ShiftModifier);
        break;
    }
    auto* menu = findControl<QMenu>(pane(), "txtText1Menu");
    auto* show = findControl<QAction>(menu, "showDifference");
    EXPECT_EQ(text(show->text()), "Show Difference");
    EXPECT_TRUE(show->isEnabled());
    EXPECT_EQ(menu->activeAction(), show); // Enter takes it at once
    EXPECT_TRUE(windows().isEmpty());
    show->trigger();
    menu->close();
    expectShows(shownWindow(), nameInEntry(1));
}

INSTANTIATE_TEST_SUITE_P(Routes, DifferenceMenuTest,
                         ::testing::Values(MenuRoute::Mouse, MenuRoute::MenuKey,
                                           MenuRoute::ShiftF10),
                         [](const auto& p) {
                             switch (p.param) {
                             case MenuRoute::Mouse:
                                 return "Mouse";
                             case MenuRoute::MenuKey:
                                 return "MenuKey";
                             case MenuRoute::ShiftF10:
                                 return "ShiftF10";
                             }
                             return "";
                         });

TEST_F(DifferenceWindowTest, SeveralAtOnceEachClosedByEsc) {
    compare();
    doubleClick(0);
    doubleClick(1);
    QList<frmDifference*> open = windows();
    ASSERT_EQ(open.size(), 2);
    EXPECT_TRUE(waitUntilShown(open[0]) && waitUntilShown(open[1]));
    QStringList titles{open[0]->windowTitle(), open[1]->windowTitle()};
    titles.sort();
    EXPECT_EQ(titles, QStringList({"Difference: b.dat", "Difference: d.dat"}));

    const QPointer<frmDifference> first = open[0];
    QTest::keyClick(list(first), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(windows().size(), 1);
}

// A second request for an entry raises its window; windows opened one after
// the other, also after one of them was closed, never lie on each other.
TEST_F(DifferenceWindowTest, TheOpenWindowIsRaisedAndNoneLiesOnAnother) {
    compare();
    doubleClick(0);
    ASSERT_EQ(windows().size(), 1);
    const QPointer<frmDifference> first = windows().front();
    doubleClick(0);
    QTest::keyClick(pane(), Qt::Key_Return); // the cursor is on entry 1 after the click
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(windows().front(), first.data());

    doubleClick(1);
    ASSERT_EQ(windows().size(), 2);
    for (frmDifference* w : windows()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    const auto positions = [this] {
        QList<QPoint> at;
        for (const frmDifference* w : windows()) {
            at.append(w->frameGeometry().topLeft());
        }
        return at;
    };
    EXPECT_NE(positions()[0], positions()[1]);

    first->close(); // the first place is free again, and the second stays taken
    doubleClick(0);
    ASSERT_EQ(windows().size(), 2);
    for (frmDifference* w : windows()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    EXPECT_NE(positions()[0], positions()[1]);
}

// Wherever the main window stands, at the screen's edges or corners, every
// Difference window lies wholly on the screen, however many are open, and
// no two on one place.
TEST_F(DifferenceWindowTest, EveryWindowLiesWhollyOnTheScreen) {
    compare();
    const QRect screen = window_->screen()->availableGeometry();
    const QSize main = window_->frameGeometry().size();
    const std::vector<QPoint> places = {
        {screen.left(), screen.top() + 100},
        {screen.right() - main.width() + 1, screen.top()},
        {screen.left(), screen.bottom() - main.height() + 1},
        {screen.right() - main.width() / 2, screen.bottom() - main.height() / 2},
    };
    for (const QPoint& at : places) {
        SCOPED_TRACE(at.x());
        SCOPED_TRACE(at.y());
        window_->move(at);
        QCoreApplication::processEvents();
        for (int open = 0; open < 2; ++open) {
            doubleClick(open);
        }
        ASSERT_EQ(windows().size(), 2);
        for (frmDifference* w : windows()) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            EXPECT_TRUE(screen.contains(w->frameGeometry()))
                << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
                << w->frameGeometry().width() << "x" << w->frameGeometry().height();
        }
        EXPECT_NE(windows()[0]->frameGeometry().topLeft(), windows()[1]->frameGeometry().topLeft());
        for (frmDifference* w : windows()) {
            delete w;
        }
    }
}

// The file's size and modification time tell a change since the run, also
// when the first difference stays where it was.
TEST_F(DifferenceWindowTest, AFileChangedSinceTheRunSaysSo) {
    compare();
    namespace fs = std::filesystem;
    const fs::path copy = pathFromBytes(dir_.path("temp/b.dat"));
    fs::last_write_time(copy, fs::last_write_time(copy) + std::chrono::seconds(10));
    doubleClick(blockOf("b.dat"));
    frmDifference* shown = shownWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(findControl<QLabel>(shown, "lblChanged")->isVisibleTo(shown));
    EXPECT_EQ(labelText(shown, "lblChanged"),
              "The target has changed since the run (its modification time).");
    EXPECT_EQ(labelText(shown, "lblFinding"), "Line 2 differs at column 1");
    shown->close();

    dir_.createFile("temp/b.dat", "one\r\nTWO!\r\n"); // longer, line 2 still the first
    fs::last_write_time(copy, fs::last_write_time(copy) + std::chrono::seconds(20));
    doubleClick(blockOf("b.dat"));
    shown = shownWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(labelText(shown, "lblChanged"),
              "The target has changed since the run (its size and modification time).");
    EXPECT_EQ(labelText(shown, "lblFinding"), "Line 2 differs at column 1");
    EXPECT_EQ(shownRows(shown), "1 1 \u2502   one\\r\\n\n"
                                "2   \u2502 - two\\r\\n\n"
                                "  2 \u2502 + TWO!\\r\\n");
}

TEST_F(DifferenceWindowTest, AFileChangedSinceTheRunShowsWhatItGivesNow) {
    compare();
    dir_.createFile("temp/b.dat", "ONE\r\ntwo\r\n"); // now line 1 differs
    doubleClick(blockOf("b.dat"));
    frmDifference* shown = shownWindow();
    ASSERT_NE(shown, nullptr);
    const std::string changed = labelText(shown, "lblChanged");
    EXPECT_EQ(changed.rfind("The run found: line 2 differs; the files have changed since.", 0), 0u)
        << changed;
    EXPECT_EQ(labelText(shown, "lblFinding"), "Line 1 differs at column 1");
    EXPECT_EQ(shownRows(shown), "1   \u2502 - one\\r\\n\n"
                                "  1 \u2502 + ONE\\r\\n\n"
                                "2 2 \u2502   two\\r\\n");
}

TEST_F(DifferenceWindowTest, APairMadeTheSameSinceTheRunHasNoDifferences) {
    compare();
    dir_.createFile("temp/b.dat", "one\r\ntwo\r\n");
    doubleClick(blockOf("b.dat"));
    frmDifference* shown = shownWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(labelText(shown, "lblFinding"), "The files are the same (2 lines)");
    EXPECT_EQ(labelText(shown, "lblCount"), "no differences");
    EXPECT_EQ(labelText(shown, "lblPosition"), "");
    EXPECT_EQ(shownRows(shown), "");
    EXPECT_FALSE(findControl<QPushButton>(shown, "cmdNext")->isEnabled());
}

TEST_F(DifferenceWindowTest, NothingOpensOnAClearedPane) {
    compare();
    findControl<QPushButton>(window_.get(), "Command1")->click(); // CLEAR
    doubleClick(0);
    EXPECT_TRUE(windows().isEmpty());
}

// Typing into the pane: where, and which entry is asked for after it.
struct TypedCase {
    const char* name;
    int typedInto; // the entry whose line is typed into; -1: a new line after them
    bool atStart;  // typed at the start of that line, else at its end
    int asked;     // the entry asked for
    bool opens;
};
void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedTextTest : public DifferenceWindowTest,
                      public ::testing::WithParamInterface<TypedCase> {};

// Text typed into the Different pane leaves Show Difference working for every
// line it did not change; on a changed line the item is unavailable and says why.
TEST_P(TypedTextTest, ShowDifferenceFollowsTheLinesThatStillNameTheirEntries) {
    const TypedCase& c = GetParam();
    compare();
    const QString asked = nameInEntry(c.asked);
    QTextCursor cursor(pane()->document());
    if (c.typedInto < 0) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("a note"));
    } else {
        cursor = QTextCursor(pane()->document()->findBlockByNumber(c.typedInto));
        cursor.movePosition(c.atStart ? QTextCursor::StartOfBlock : QTextCursor::EndOfBlock);
        pane()->setTextCursor(cursor);
        QTest::keyClicks(pane(), QStringLiteral("x"));
    }
    ASSERT_TRUE(pane()->document()->isModified());
    pane()->setTextCursor(QTextCursor(pane()->document()->findBlockByNumber(c.asked)));
    QTest::keyClick(pane(), Qt::Key_F10, Qt::ShiftModifier);
    auto* show = findControl<QAction>(pane(), "showDifference");
    EXPECT_EQ(show->isEnabled(), c.opens);
    EXPECT_EQ(show->toolTip().contains(QStringLiteral("changed by typing")), !c.opens)
        << show->toolTip().toStdString();
    findControl<QMenu>(pane(), "txtText1Menu")->close();
    QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, entryPoint(c.asked));
    if (c.opens) {
        expectShows(shownWindow(), asked);
    } else {
        EXPECT_TRUE(windows().isEmpty());
        // Enter on it says why nothing opens, and opens nothing else.
        QToolTip::hideText();
        pane()->setFocus();
        pane()->setTextCursor(QTextCursor(pane()->document()->findBlockByNumber(c.asked)));
        QTest::keyClick(pane(), Qt::Key_Return);
        EXPECT_TRUE(windows().isEmpty());
        EXPECT_EQ(window_->findChild<frmAbout*>(), nullptr);
        EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("changed by typing")))
            << text(QToolTip::text());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, TypedTextTest,
    ::testing::Values(TypedCase{"OtherLineChanged", 1, false, 0, true},
                      TypedCase{"ThisLineChangedAtItsEnd", 0, false, 0, false},
                      TypedCase{"ThisLineChangedAtItsStart", 1, true, 1, false},
                      TypedCase{"ANoteAfterTheEntries", -1, false, 0, true}),
    [](const ::testing::TestParamInfo<TypedCase>& row) { return row.param.name; });

TEST_F(DifferenceWindowTest, ACannotReadEntryShowsTheSideAndTheReason) {
#ifdef _WIN32
    // b.dat's copy held open by another program, with no sharing.
    const testing::HeldFile held(dir_.path("temp/b.dat"));
    const std::string reason = testing::sharingViolationWords();
#else
    // Replaces b.dat's copy with a regular file that even root may not read.
    std::filesystem::remove(pathFromBytes(dir_.path("temp/b.dat")));
    dir_.createSymlink("/proc/sys/vm/drop_caches", "temp/b.dat");
    const std::string reason = "Permission denied";
#endif
    compare();
    const int block = blockOf("b.dat");
    ASSERT_TRUE(pane()->document()->findBlockByNumber(block).text().endsWith(
        QStringLiteral("Cannot Read Target")));
    doubleClick(block);
    frmDifference* shown = shownWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(labelText(shown, "lblFinding"), "The target could not be read: " + reason);
    EXPECT_EQ(shownRows(shown), "");
    EXPECT_EQ(labelText(shown, "lblCount"), "");
}

// The run's reason is shown while the same side still fails, though the
// second open would word it otherwise; once another side fails, that one's.
TEST(DifferenceWindow, ACannotReadEntryKeepsTheRunsReason) {
    TestDir dir;
    dir.createFile("r.dat", "a\r\n");
    dir.createDir("temp");
    Finding finding;
    finding.pair = {PairVerdict::CannotReadTarget, 0};
    finding.reason = "Input/output error";
    const QPointer<frmDifference> shown = openDifference(pairIn(dir, "r.dat", finding), nullptr);
    ASSERT_TRUE(waitUntilShown(shown));
    EXPECT_EQ(labelText(shown, "lblFinding"), "The target could not be read: Input/output error");
    EXPECT_EQ(shownRows(shown), "");
    shown->close();

    finding.pair = {PairVerdict::CannotReadSource, 0};
    const QPointer<frmDifference> changed = openDifference(pairIn(dir, "r.dat", finding), nullptr);
    ASSERT_TRUE(waitUntilShown(changed));
    EXPECT_EQ(labelText(changed, "lblFinding"),
              "The target could not be read: " + testing::noSuchFileWords());
    changed->close();
}

TEST(DifferenceWindow, ALongerTargetShowsTheLineOnlyItHas) {
    TestDir dir;
    dir.createFile("l.dat", "x;y\r\n3;4");
    dir.createFile("temp/l.dat", "x;y\r\n3;4\r\n5;6\r\n");
    const QPointer<frmDifference> shown = openPair(dir, "l.dat", PairVerdict::LongTarget, 2);
    EXPECT_EQ(labelText(shown, "lblFinding"),
              "The target has more lines: line 3 is only in the target");
    EXPECT_EQ(shownRows(shown), "1 1 \u2502   x;y\\r\\n\n"
                                "2 2 \u2502   3;4[no line end] (target: \\r\\n)\n"
                                "  3 \u2502 + 5;6\\r\\n");
    shown->close();
}

// Where one line is the other with more after it, the shorter one's end is
// where they part, and is marked; a place inside a line is marked as a place.
TEST(DifferenceWindow, TheShorterLineIsMarkedWhereTheOtherGoesOn) {
    TestDir dir;
    dir.createFile("s.dat", "abc\r\nwxyz\r\nkeep\r\n");
    dir.createFile("temp/s.dat", "abcd\r\nwyz\r\nkeep\r\n");
    const QPointer<frmDifference> shown = openPair(dir, "s.dat", PairVerdict::Different, 1);
    EXPECT_EQ(shownRows(shown), "1   \u2502 - abc\\r\\n\n"
                                "2   \u2502 - wxyz\\r\\n\n"
                                "  1 \u2502 + abcd\\r\\n\n"
                                "  2 \u2502 + wyz\\r\\n\n"
                                "3 3 \u2502   keep\\r\\n");
    EXPECT_EQ(markedIn(shown, 0), "\\r\\n"); // abc ends where abcd goes on
    EXPECT_EQ(markedIn(shown, 2), "d");
    EXPECT_EQ(markedIn(shown, 1), "x");
    EXPECT_EQ(markedIn(shown, 3), "|"); // the place where wxyz has its x
    shown->close();
}

// Differences one line apart share that line, shown once; a gap row stands
// for the lines the same between differences further apart.
TEST(DifferenceWindow, NearDifferencesShareTheirContextAndFarOnesAGap) {
    TestDir dir;
    dir.createFile("n.dat", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n");
    dir.createFile("temp/n.dat", "a\r\nB\r\nc\r\nD\r\ne\r\nf\r\ng\r\nh\r\ni\r\nJ\r\n");
    const QPointer<frmDifference> shown = openPair(dir, "n.dat", PairVerdict::Different, 2);
    EXPECT_EQ(labelText(shown, "lblCount"), "3 differences");
    EXPECT_EQ(shownRows(shown), " 1  1 \u2502   a\\r\\n\n"
                                " 2    \u2502 - b\\r\\n\n"
                                "    2 \u2502 + B\\r\\n\n"
                                " 3  3 \u2502   c\\r\\n\n"
                                " 4    \u2502 - d\\r\\n\n"
                                "    4 \u2502 + D\\r\\n\n"
                                " 5  5 \u2502   e\\r\\n\n"
                                " 6  6 \u2502   f\\r\\n\n"
                                "      \u2502   \u22ef 1 line the same \u22ef\n"
                                " 8  8 \u2502   h\\r\\n\n"
                                " 9  9 \u2502   i\\r\\n\n"
                                "10    \u2502 - j\\r\\n\n"
                                "   10 \u2502 + J\\r\\n");
    shown->close();
}

// Three differences scattered through a pair of CR LF against CR lines.
TEST(DifferenceWindow, ThreeDifferencesAreCountedAndVisitedByKeysAndButtons) {
    TestDir dir;
    std::string source, target;
    for (int i = 1; i <= 200; ++i) {
        const std::string line = "2024-05-01;" + std::to_string(i) + ";12.5;ok";
        source += line + "\r\n";
        target += (i == 10 ? "2024-05-01;10;12.6;ok" : i == 100 ? "changed" : line) + "\r";
        if (i == 150) {
            target += "an extra line\r";
        }
    }
    dir.createFile("three.dat", source);
    dir.createFile("temp/three.dat", target);
    const QPointer<frmDifference> shown = openPair(dir, "three.dat", PairVerdict::Different, 10);
    shown->resize(600, 320); // fewer rows in sight than the list holds
    EXPECT_EQ(labelText(shown, "lblFinding"), "Line 10 differs at column 18");
    EXPECT_EQ(labelText(shown, "lblCount"), "3 differences");
    auto* next = findControl<QPushButton>(shown, "cmdNext");
    auto* previous = findControl<QPushButton>(shown, "cmdPrevious");

    struct Step {
        std::function<void()> move;
        std::string position;
        std::string row; // the first changed row of that difference
        bool previous, next;
    };
    const auto key = [&](Qt::KeyboardModifiers m) {
        return [&, m] { QTest::keyClick(list(shown), Qt::Key_F7, m); };
    };
    const std::string first = " 10     \u2502 - 2024-05-01;10;12.5;ok\\r\\n";
    const std::string second = "100     \u2502 - 2024-05-01;100;12.5;ok\\r\\n";
    const std::string third = "    151 \u2502 + an extra line\\r";
    // Past either end the steps go round, and say so.
    const std::vector<Step> steps = {
        {[] {}, "difference 1 of 3", first, true, true},
        {key(Qt::NoModifier), "difference 2 of 3", second, true, true},
        {[&] { next->click(); }, "difference 3 of 3", third, true, true},
        {key(Qt::NoModifier), "difference 1 of 3 (past the last difference, on from the first)",
         first, true, true},
        {key(Qt::ShiftModifier),
         "difference 3 of 3 (before the first difference, back from the last)", third, true, true},
        {[&] { previous->click(); }, "difference 2 of 3", second, true, true},
        {key(Qt::ShiftModifier), "difference 1 of 3", first, true, true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].move();
        EXPECT_EQ(labelText(shown, "lblPosition"), steps[i].position);
        EXPECT_EQ(currentRow(shown), steps[i].row);
        EXPECT_EQ(previous->isEnabled(), steps[i].previous);
        EXPECT_EQ(next->isEnabled(), steps[i].next);
        const QRect inSight = list(shown)->viewport()->rect();
        EXPECT_TRUE(inSight.contains(list(shown)->visualRect(list(shown)->currentIndex())));
    }
    // A screen reader hears the count and where it is.
    EXPECT_EQ(text(list(shown)->accessibleDescription()),
              "3 differences; difference 1 of 3, at line 10 of the source");
    QAccessibleInterface* count =
        QAccessible::queryAccessibleInterface(findControl<QLabel>(shown, "lblCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(text(count->text(QAccessible::Name)), "Differences");
    ASSERT_NE(count->textInterface(), nullptr);
    EXPECT_EQ(text(count->textInterface()->text(0, count->textInterface()->characterCount())),
              "3 differences");
    shown->close();
}

// The pair of ThreeDifferences..., as its window shows it.
QPointer<frmDifference> threeDifferences(const TestDir& dir) {
    std::string source, target;
    for (int i = 1; i <= 200; ++i) {
        const std::string line = "2024-05-01;" + std::to_string(i) + ";12.5;ok";
        source += line + "\r\n";
        target += (i == 10 ? "2024-05-01;10;12.6;ok" : i == 100 ? "changed" : line) + "\r";
        if (i == 150) {
            target += "an extra line\r";
        }
    }
    dir.createFile("three.dat", source);
    dir.createFile("temp/three.dat", target);
    return openPair(dir, "three.dat", PairVerdict::Different, 10);
}

// Ctrl+F, then Enter, F3 and Shift+F3 walk the hits among the lines shown,
// case ignored, round past the ends; the hit is marked.
TEST(DifferenceWindow, FindWalksTheHitsInTheLinesShown) {
    TestDir dir;
    const QPointer<frmDifference> shown = threeDifferences(dir);
    auto* find = findControl<QLineEdit>(shown, "txtFind");
    const auto search = [&](const QString& what) {
        QTest::keyClick(list(shown), Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(find->hasFocus() || QApplication::focusWidget() == find);
        find->setText(what);
        QTest::keyClick(find, Qt::Key_Return);
    };
    const auto key = [&](Qt::KeyboardModifiers m) { QTest::keyClick(find, Qt::Key_F3, m); };
    search(QStringLiteral("12.5;OK"));
    EXPECT_EQ(currentRow(shown), " 10     \u2502 - 2024-05-01;10;12.5;ok\\r\\n");
    EXPECT_EQ(model(shown).foundRow(), list(shown)->currentIndex().row());
    EXPECT_EQ(model(shown).foundSpan(), (RowSpan{14, 7}));
    key(Qt::NoModifier);
    EXPECT_EQ(currentRow(shown), " 11  11 \u2502   2024-05-01;11;12.5;ok\\r\\n (target: \\r)");
    key(Qt::ShiftModifier);
    EXPECT_EQ(currentRow(shown), " 10     \u2502 - 2024-05-01;10;12.5;ok\\r\\n");
    EXPECT_EQ(labelText(shown, "lblFind"), "");
    key(Qt::ShiftModifier);
    EXPECT_EQ(currentRow(shown), "  9   9 \u2502   2024-05-01;9;12.5;ok\\r\\n (target: \\r)");

    search(QStringLiteral("an extra"));
    EXPECT_EQ(currentRow(shown), "    151 \u2502 + an extra line\\r");
    key(Qt::NoModifier); // the only hit: round to itself
    EXPECT_EQ(currentRow(shown), "    151 \u2502 + an extra line\\r");
    EXPECT_EQ(labelText(shown, "lblFind"), "past the last line, on from the first");

    search(QStringLiteral("nowhere"));
    EXPECT_EQ(labelText(shown, "lblFind"), "not in the lines shown");
    EXPECT_EQ(model(shown).foundRow(), -1);
    // The line end's mark is no text of the line.
    search(QStringLiteral("\\r"));
    EXPECT_EQ(labelText(shown, "lblFind"), "not in the lines shown");
    shown->close();
}

// Side by side: the source's lines left, the target's right, changed lines
// facing, with the same keys, copy and overview; the choice holds for the
// windows opened after it.
TEST(DifferenceWindow, SideBySideFacesTheChangedLines) {
    TestDir dir;
    dir.createFile("s.dat", "abc\r\nwxyz\r\nkeep\r\n");
    dir.createFile("temp/s.dat", "abcd\r\nwyz\r\nkeep\r\nmore\r\n");
    QPointer<frmDifference> shown = openPair(dir, "s.dat", PairVerdict::Different, 1);
    auto* sides = findControl<QCheckBox>(shown, "chkSideBySide");
    ASSERT_FALSE(sides->isChecked());
    sides->click();
    EXPECT_EQ(shownRows(shown), "1 - abc\\r\\n || 1 + abcd\\r\\n\n"
                                "2 - wxyz\\r\\n || 2 + wyz\\r\\n\n"
                                "3   keep\\r\\n || 3   keep\\r\\n\n"
                                " || 4 + more\\r\\n");
    EXPECT_EQ(labelText(shown, "lblCount"), "2 differences");
    EXPECT_EQ(list(shown)->currentIndex().row(), 0); // the row in sight stays
    QTest::keyClick(list(shown), Qt::Key_F7);
    EXPECT_EQ(labelText(shown, "lblPosition"), "difference 2 of 2");
    EXPECT_EQ(list(shown)->currentIndex().row(), 3);
    EXPECT_FALSE(list(shown)->horizontalScrollBar()->isVisible());
    // A changed pair's row copies both its lines; its name says both.
    list(shown)->setCurrentIndex(model(shown).index(0));
    list(shown)->selectionModel()->select(model(shown).index(0),
                                          QItemSelectionModel::ClearAndSelect);
    findControl<QAction>(list(shown), "copyLines")->trigger();
#ifdef _WIN32
    EXPECT_EQ(text(QGuiApplication::clipboard()->text()), "abc\r\nabcd\r\n");
#else
    EXPECT_EQ(text(QGuiApplication::clipboard()->text()), "abc\nabcd\n");
#endif
    EXPECT_EQ(text(model(shown).index(0).data(Qt::AccessibleTextRole).toString()),
              "source line 1: abc; target line 1: abcd");
    EXPECT_EQ(text(model(shown).index(0).data(Qt::AccessibleDescriptionRole).toString()),
              "line 1 changed: d added");
    shown->close();

    // Remembered for the next window, until it is turned off again.
    shown = openPair(dir, "s.dat", PairVerdict::Different, 1);
    EXPECT_TRUE(findControl<QCheckBox>(shown, "chkSideBySide")->isChecked());
    EXPECT_EQ(model(shown).rowCount(), 4);
    findControl<QCheckBox>(shown, "chkSideBySide")->click();
    EXPECT_EQ(model(shown).rowCount(), 6);
    EXPECT_EQ(currentRow(shown), "1   \u2502 - abc\\r\\n");
    shown->close();
}

// Wrapped, a long line takes as many lines as it needs in the list's width,
// and no row reaches past its edge; its tooltip shows it whole with its
// length.
TEST(DifferenceWindow, WrappedLongLinesStayInTheListsWidth) {
    TestDir dir;
    std::string longLine;
    for (int i = 0; i < 60; ++i) {
        longLine += "field" + std::to_string(i) + ";";
    }
    dir.createFile("w.dat", "short\r\n" + longLine + "OK\r\n");
    dir.createFile("temp/w.dat", "short\r\n" + longLine + "FAIL\r\n");
    const QPointer<frmDifference> shown = openPair(dir, "w.dat", PairVerdict::Different, 2);
    shown->resize(600, 400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    const int oneLine = list(shown)->visualRect(model(shown).index(0)).height();
    EXPECT_TRUE(list(shown)->horizontalScrollBar()->maximum() > 0);
    auto* wrap = findControl<QCheckBox>(shown, "chkWrap");
    wrap->click();
    QCoreApplication::processEvents();
    const QRect removed = list(shown)->visualRect(model(shown).index(1));
    EXPECT_GE(removed.height(), 3 * (oneLine - 4)) << removed.height() << " against " << oneLine;
    EXPECT_EQ(list(shown)->visualRect(model(shown).index(0)).height(), oneLine);
    EXPECT_LE(removed.width(), list(shown)->viewport()->width());
    EXPECT_FALSE(list(shown)->horizontalScrollBar()->isVisible());
    const QString tip = model(shown).index(1).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(
        QStringLiteral("Source line 2: %1 characters, %1 bytes").arg(longLine.size() + 2)))
        << text(tip);
    EXPECT_TRUE(tip.contains(QStringLiteral("field59;OK"))) << text(tip);
    wrap->click();
    shown->close();
}

// The bar beside the list shows where in the pair each difference lies; a
// click on it goes to the difference there.
TEST(DifferenceWindow, TheOverviewShowsWhereTheDifferencesLieAndGoesThere) {
    TestDir dir;
    const QPointer<frmDifference> shown = threeDifferences(dir);
    shown->resize(700, 500);
    auto* bar = findControl<DifferenceOverview>(shown, "overview");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    ASSERT_GT(bar->height(), 60);
    // Lines 10, 100 and 151 of a pair of 201 lines: a twentieth, a half and
    // three quarters down the bar.
    const QRect first = bar->markOf(0);
    const QRect second = bar->markOf(1);
    const QRect third = bar->markOf(2);
    const double h = bar->height();
    EXPECT_NEAR(first.top() / h, 9.0 / 201, 0.03);
    EXPECT_NEAR(second.top() / h, 99.0 / 201, 0.03);
    EXPECT_NEAR(third.top() / h, 150.0 / 201, 0.03);
    QTest::mouseClick(bar, Qt::LeftButton, {}, third.center());
    EXPECT_EQ(labelText(shown, "lblPosition"), "difference 3 of 3");
    EXPECT_EQ(currentRow(shown), "    151 \u2502 + an extra line\\r");
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, second.top() - 3));
    EXPECT_EQ(labelText(shown, "lblPosition"), "difference 2 of 3");
    shown->close();
}

// Ctrl+G goes to a line by its number, of either side or of the one named; a
// line among those the same that are not shown goes to their gap.
TEST(DifferenceWindow, GoToLineTakesEitherSidesNumber) {
    TestDir dir;
    const QPointer<frmDifference> shown = threeDifferences(dir);
    auto* go = findControl<QLineEdit>(shown, "txtGoTo");
    struct Case {
        const char* typed;
        std::string row;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"100", "100     \u2502 - 2024-05-01;100;12.5;ok\\r\\n", ""},
        {"+100", "    100 \u2502 + changed\\r", ""},
        {"+151", "    151 \u2502 + an extra line\\r", ""},
        {"152", "151 152 \u2502   2024-05-01;151;12.5;ok\\r\\n (target: \\r)", ""},
        {"50", "        \u2502   \u22ef 85 lines the same \u22ef",
         "line 50 is one of the lines the same, not shown"},
        {"x", "        \u2502   \u22ef 85 lines the same \u22ef",
         "a line number, as 120, -120 (the source's) or +120 (the target's)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::keyClick(list(shown), Qt::Key_G, Qt::ControlModifier);
        go->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(go, Qt::Key_Return);
        EXPECT_EQ(currentRow(shown), c.row);
        EXPECT_EQ(labelText(shown, "lblFind"), c.status);
    }
    shown->close();
}

// With one difference, F7 and Shift+F7 bring it back from anywhere in the list.
TEST(DifferenceWindow, OneDifferenceIsFoundAgainFromTheListsEnd) {
    TestDir dir;
    dir.createFile("one.dat", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
    dir.createFile("temp/one.dat", "a\r\nB\r\nc\r\nd\r\ne\r\nf\r\n");
    const QPointer<frmDifference> shown = openPair(dir, "one.dat", PairVerdict::Different, 2);
    for (const Qt::KeyboardModifiers m : {Qt::NoModifier, Qt::ShiftModifier}) {
        QTest::keyClick(list(shown), Qt::Key_End);
        ASSERT_NE(currentRow(shown), "2   \u2502 - b\\r\\n");
        QTest::keyClick(list(shown), Qt::Key_F7, m);
        EXPECT_EQ(currentRow(shown), "2   \u2502 - b\\r\\n");
        EXPECT_EQ(labelText(shown, "lblPosition").rfind("difference 1 of 1", 0), 0u);
    }
    shown->close();
}

// A block of lines only one side has is headed by what it is.
TEST(DifferenceWindow, ABlockOnlyOneSideHasIsHeadedByWhatItIs) {
    std::string head, block, tail;
    for (int i = 1; i <= 400; ++i) {
        head += "2027-01-03;" + std::to_string(i) + ";OK\r\n";
    }
    for (int i = 1; i <= 200; ++i) {
        block += "inserted " + std::to_string(i) + "\r\n";
    }
    for (int i = 401; i <= 420; ++i) {
        tail += "2027-01-03;" + std::to_string(i) + ";OK\r\n";
    }
    TestDir dir;
    dir.createFile("in.dat", head + tail);
    dir.createFile("temp/in.dat", head + block + tail);
    dir.createFile("out.dat", head + "gone\r\n" + tail);
    dir.createFile("temp/out.dat", head + tail);
    QPointer<frmDifference> shown = openPair(dir, "in.dat", PairVerdict::Different, 401);
    EXPECT_EQ(labelText(shown, "lblFinding"), "200 lines only in the target, from line 401");
    shown->close();
    shown = openPair(dir, "out.dat", PairVerdict::Different, 401);
    EXPECT_EQ(labelText(shown, "lblFinding"), "Line 401 is only in the source");
    shown->close();
}

TEST(DifferenceWindow, ColumnsAreCountedInCharactersWithTheByteBeside) {
    TestDir dir;
    dir.createFile("g.dat", "Gr\xc3\xbc\xc3\x9f"
                            "e;12.5\r\n");
    dir.createFile("temp/g.dat", "Gr\xc3\xbc\xc3\x9f"
                                 "e;12.6\r\n");
    std::string umlauts;
    for (int i = 0; i < 1000; ++i) {
        umlauts += "\xc3\xa4";
    }
    dir.createFile("long.dat", "first\r\n\xc3\xa4\r" + umlauts + "x\r\n");
    dir.createFile("temp/long.dat", "first\r\n\xc3\xa4\r" + umlauts + "y\r\n");
    QPointer<frmDifference> shown = openPair(dir, "g.dat", PairVerdict::Different, 1);
    EXPECT_EQ(labelText(shown, "lblFinding"), "Line 1 differs at column 10, byte 12");
    shown->close();
    // The line is shown cut around the difference; the column still counts
    // every character before it.
    shown = openPair(dir, "long.dat", PairVerdict::Different, 3);
    EXPECT_EQ(labelText(shown, "lblFinding"), "Line 3 differs at column 1,001, byte 2,001");
    const std::string rows = shownRows(shown);
    EXPECT_NE(rows.find("3   \u2502 - \u2026\u00e4"), std::string::npos) << rows;
    shown->close();
}

// A window closed while it reads takes its reading with it: the worker is
// stopped and waited for before the window is gone.
// The worker's reads of the held pair wait at a gate, through the file
// services' read seam, until the test opens it.
std::atomic<bool> heldReadEntered{false};
std::atomic<bool> heldReadOpen{false};
constexpr std::uint64_t kGatedSize = 7777; // the size of both files of the held pair

int holdRead(std::uint64_t fileSize, std::uint64_t /*offset*/, std::size_t /*size*/) {
    if (fileSize == kGatedSize) {
        heldReadEntered = true;
        while (!heldReadOpen) {
            std::this_thread::yield();
        }
    }
    return 0;
}

TEST(DifferenceWindow, AWindowClosedWhileItReadsWaitsForItsWorker) {
    TestDir dir;
    const std::string lines(kGatedSize - 3, 'a');
    dir.createFile("held.dat", lines + "1\r\n");
    dir.createFile("temp/held.dat", lines + "2\r\n");
    Finding finding;
    finding.pair = {PairVerdict::Different, 1};
    heldReadEntered = false;
    heldReadOpen = false;
    setReadFault(&holdRead);
    auto* shown = new frmDifference(pairIn(dir, "held.dat", finding));
    ASSERT_TRUE(QTest::qWaitFor([] { return heldReadEntered.load(); }));
    EXPECT_EQ(frmDifference::readersRunning(), 1);
    // The gate opens only once the window is going: its destructor has to
    // wait for the worker to leave the read.
    std::thread opener([] {
        while (frmDifference::readersRunning() == 1 && !heldReadOpen) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            heldReadOpen = true;
        }
    });
    delete shown;
    EXPECT_TRUE(heldReadOpen.load());
    EXPECT_EQ(frmDifference::readersRunning(), 0); // gone with its window
    opener.join();
    setReadFault(nullptr);
}

// Where the first differing byte lies inside a character of several bytes,
// the column is that character's, as an editor shows it.
TEST(DifferenceWindow, TheColumnIsTheCharacterThatHoldsTheFirstDifferingByte) {
    const std::string shalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
    struct Case {
        const char* name;
        std::string source, target, finding;
    };
    const std::vector<Case> cases = {
        {"accent",
         "ab\xc3\xa9"
         "cd\r\n",
         "ab\xc3\xa8"
         "cd\r\n",
         "Line 1 differs at column 3, byte 4"},
        {"cjk", "ab\xe6\xad\xa3\r\n", "ab\xe6\xad\xa4\r\n", "Line 1 differs at column 3, byte 5"},
        {"hebrew", shalom + " 12\r\n", shalom + " 13\r\n", "Line 1 differs at column 7, byte 11"},
        {"astral", "a\xf0\x9f\x98\x80;1\r\n", "a\xf0\x9f\x98\x81;1\r\n",
         "Line 1 differs at column 2, byte 5"},
        {"invalid", "\xe9\xff;1\r\n", "\xe9\xff;2\r\n", "Line 1 differs at column 4"},
    };
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".dat";
        dir.createFile(name, c.source);
        dir.createFile("temp/" + name, c.target);
        const QPointer<frmDifference> shown = openPair(dir, name, PairVerdict::Different, 1);
        EXPECT_EQ(labelText(shown, "lblFinding"), c.finding);
        shown->close();
    }
}

// An accented letter against a letter and a combining accent: the code points
// tell them apart, and the accent stays on its letter, marked with it.
TEST(DifferenceWindow, CombiningMarksGetTheirCodePointsAndStayOnTheirLetter) {
    TestDir dir;
    dir.createFile("cafe.dat", "caf\xc3\xa9\r\n");
    dir.createFile("temp/cafe.dat", "cafe\xcc\x81\r\n");
    dir.createFile("tab.dat", "\t\xcc\x81\r\n"); // an accent with no letter under it
    dir.createFile("temp/tab.dat", "\t\r\n");
    QPointer<frmDifference> shown = openPair(dir, "cafe.dat", PairVerdict::Different, 1);
    EXPECT_EQ(shownRows(shown), "1   \u2502 - caf\u00e9\\r\\n\n"
                                "  1 \u2502 + cafe\u0301\\r\\n\n"
                                "    \u2502   line 1: U+00E9 against U+0065 U+0301");
    EXPECT_EQ(markedIn(shown, 0), "\u00e9");
    EXPECT_EQ(markedIn(shown, 1), "e\u0301");
    shown->close();

    shown = openPair(dir, "tab.dat", PairVerdict::Different, 1);
    EXPECT_EQ(shownRows(shown), "1   \u2502 - \\t\\u0301\\r\\n\n"
                                "  1 \u2502 + \\t\\r\\n\n"
                                "    \u2502   line 1: U+0009 U+0301 against U+0009");
    shown->close();
}

// A right-to-left line keeps its gutter and mark on the left and its letters
// in their own order, whatever the application's direction.
TEST(DifferenceWindow, AHebrewLineIsLaidOutLeftToRight) {
    TestDir dir;
    const std::string shalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"; // four letters
    dir.createFile("h.dat", shalom + " 12\r\n");
    dir.createFile("temp/h.dat", shalom + " 13\r\n");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QPointer<frmDifference> shown = openPair(dir, "h.dat", PairVerdict::Different, 1);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(list(shown)->layoutDirection(), Qt::LeftToRight);
    const DifferenceRows& rows = model(shown).rows();
    ASSERT_GE(rows.rows.size(), 1u);
    const DifferenceRow& removed = rows.rows[0];
    const RowLayout laid = rowLayout(removed, rows.numberWidth, list(shown)->font());
    const QString all = laid.layout->text();
    const QTextLine line = laid.layout->lineAt(0);
    const auto x = [&](qsizetype i) { return line.cursorToX(static_cast<int>(i)); };
    const qsizetype mark = all.indexOf(QLatin1Char('-'));
    const qsizetype first = all.indexOf(QChar(0x05E9));
    const qsizetype last = all.indexOf(QChar(0x05DD));
    const qsizetype digit = all.indexOf(QLatin1Char('1'), first);
    const qsizetype end = all.indexOf(QStringLiteral("\\r\\n"));
    ASSERT_TRUE(mark >= 0 && first >= 0 && last >= 0 && digit >= 0 && end >= 0);
    // Positions inside a run, away from where the direction turns, where a
    // cursor position stands for two places.
    EXPECT_LT(x(0), x(mark));
    EXPECT_LT(x(mark), x(last));           // the mark stays left of every letter
    EXPECT_GT(x(first + 1), x(last));      // the letters read right to left
    EXPECT_GT(x(digit + 1), x(first + 1)); // the field after the word stays after it
    EXPECT_GT(x(end + 1), x(digit + 1));   // and the line end after the line
    shown->close();
}

TEST_F(DifferenceWindowTest, ScreenReadersGetTheFindingAndTheLinesAsText) {
    compare();
    doubleClick(blockOf("d.dat"));
    frmDifference* shown = shownWindow();
    ASSERT_NE(shown, nullptr);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(text(window->text(QAccessible::Name)), "Difference: d.dat");

    QAccessibleInterface* finding =
        QAccessible::queryAccessibleInterface(findControl<QLabel>(shown, "lblFinding"));
    EXPECT_EQ(text(finding->text(QAccessible::Name)), "Finding");
    ASSERT_NE(finding->textInterface(), nullptr);
    EXPECT_EQ(text(finding->textInterface()->text(0, finding->textInterface()->characterCount())),
              "Line 3 differs at column 15");

    // The labels are read as text, not visited by the focus.
    for (QLabel* label : shown->findChildren<QLabel*>()) {
        SCOPED_TRACE(text(label->objectName()));
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(label)->state().focusable);
    }

    QAccessibleInterface* lines = QAccessible::queryAccessibleInterface(list(shown));
    EXPECT_EQ(text(lines->text(QAccessible::Name)), "Lines");
    EXPECT_EQ(text(lines->text(QAccessible::Description)),
              "1 difference; difference 1 of 1, at line 3 of the source");
    // Each row is named by its numbers and text, without drawing characters
    // or escapes; a changed pair says its change in words.
    QStringList rows;
    QStringList descriptions;
    for (int i = 0; i < lines->childCount(); ++i) {
        rows << lines->child(i)->text(QAccessible::Name);
        descriptions << lines->child(i)->text(QAccessible::Description);
    }
    EXPECT_EQ(text(rows.join(QLatin1Char('|'))),
              "line 1: alpha|line 2: beta [the target's line end differs]|source line 3: "
              "2024-05-01;12.5;ok|target line 3: 2024-05-01;12.6;ok");
    EXPECT_EQ(text(descriptions.join(QLatin1Char('|'))),
              "the same in both|the same in both|line 3 changed: 5 becomes 6|line 3 changed: 5 "
              "becomes 6");
}

// Copy takes the lines' own text: a backslash once, a tab as a tab, no gutter,
// marks or escapes, each line with the platform's line end; with the line
// numbers, each after its numbers and mark. The window draws a backslash once.
TEST(DifferenceWindow, CopyTakesTheLinesOwnText) {
    TestDir dir;
    dir.createFile("c.dat", "C:\\data\\temp\\x.dat\r\n2027-01-03\t10:00,OK\r\nend\r\n");
    dir.createFile("temp/c.dat", "C:\\data\\temp\\x.dat\r\n2027-01-03\t10:00,FAIL\r\nend\r\n");
    const QPointer<frmDifference> shown = openPair(dir, "c.dat", PairVerdict::Different, 2);
    EXPECT_EQ(shownRows(shown), "1 1 \u2502   C:\\data\\temp\\x.dat\\r\\n\n"
                                "2   \u2502 - 2027-01-03\\t10:00,OK\\r\\n\n"
                                "  2 \u2502 + 2027-01-03\\t10:00,FAIL\\r\\n\n"
                                "3 3 \u2502   end\\r\\n");
    const std::string eol =
#ifdef _WIN32
        "\r\n";
#else
        "\n";
#endif
    struct Case {
        std::vector<int> rows;
        const char* action;
        std::string copied;
    };
    const std::vector<Case> cases = {
        {{0, 1, 2},
         "copyLines",
         "C:\\data\\temp\\x.dat" + eol + "2027-01-03\t10:00,OK" + eol + "2027-01-03\t10:00,FAIL" +
             eol},
        {{2}, "copyLines", "2027-01-03\t10:00,FAIL" + eol},
        {{0, 2},
         "copyNumberedLines",
         "1 1   C:\\data\\temp\\x.dat" + eol + "  2 + 2027-01-03\t10:00,FAIL" + eol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        list(shown)->clearSelection();
        for (const int r : c.rows) {
            list(shown)->selectionModel()->select(model(shown).index(r),
                                                  QItemSelectionModel::Select);
        }
        QGuiApplication::clipboard()->clear();
        if (std::string(c.action) == "copyLines") {
            list(shown)->setFocus();
            QTest::keyClick(list(shown), Qt::Key_C, Qt::ControlModifier);
        } else {
            findControl<QAction>(list(shown), c.action)->trigger();
        }
        EXPECT_EQ(text(QGuiApplication::clipboard()->text()), c.copied);
    }
    // The menu holds both, and Show Whole Line after them.
    const QList<QAction*> menu = list(shown)->actions();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0]->objectName(), QStringLiteral("copyLines"));
    EXPECT_EQ(menu[1]->objectName(), QStringLiteral("copyNumberedLines"));
    EXPECT_EQ(menu[2]->objectName(), QStringLiteral("showWholeLine"));
    EXPECT_EQ(list(shown)->contextMenuPolicy(), Qt::ActionsContextMenu);
    shown->close();
}

} // namespace
} // namespace twinlook

namespace twinlook {
namespace {

// More differences than a page holds: every one is reached, by keys and
// buttons across the pages, with its own line numbers, and the count is the
// pair's, not a page's. The last page ends with the lines the same after it.
TEST(DifferenceWindowPages, EveryDifferenceIsReachedAcrossThePages) {
    TestDir dir;
    std::string source, target;
    constexpr int kChanges = 2500;
    for (int i = 1; i <= 4 * kChanges + 3; ++i) {
        const std::string line = "line " + std::to_string(i);
        source += line + "\r\n";
        target +=
            (i % 4 == 0 && i <= 4 * kChanges ? "changed " + std::to_string(i) : line) + "\r\n";
    }
    dir.createFile("many.dat", source);
    dir.createFile("temp/many.dat", target);
    const QPointer<frmDifference> shown = openPair(dir, "many.dat", PairVerdict::Different, 4);
    EXPECT_EQ(labelText(shown, "lblCount"), "2,500 differences");
    EXPECT_EQ(shown->differenceCount(), kChanges);
    auto* next = findControl<QPushButton>(shown, "cmdNext");
    for (int k = 1; k < kChanges; ++k) {
        next->click();
        if (k == 1000 || k == 1001 || k == kChanges - 1) {
            SCOPED_TRACE(k);
            EXPECT_EQ(labelText(shown, "lblPosition"),
                      "difference " + groupedNumber(static_cast<std::uint64_t>(k) + 1) +
                          " of 2,500");
            const std::string n = std::to_string(4 * (k + 1));
            EXPECT_NE(currentRow(shown).find("- line " + n + "\\r\\n"), std::string::npos)
                << currentRow(shown);
            EXPECT_NE(currentRow(shown).rfind(n, 0), std::string::npos) << currentRow(shown);
        }
    }
    EXPECT_TRUE(next->isEnabled()); // it goes round
    // The lines after the last difference: its context, then a gap of one.
    EXPECT_NE(shownRows(shown).find("\u22ef 1 line the same \u22ef"), std::string::npos);
    // Round past the last to the first page, and back.
    next->click();
    EXPECT_EQ(labelText(shown, "lblPosition"),
              "difference 1 of 2,500 (past the last difference, on from the first)");
    EXPECT_NE(currentRow(shown).find("- line 4\\r\\n"), std::string::npos) << currentRow(shown);
    QTest::keyClick(list(shown), Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(labelText(shown, "lblPosition"),
              "difference 2,500 of 2,500 (before the first difference, back from the last)");
    // And back to the first page.
    for (int k = 0; k < 1600; ++k) {
        QTest::keyClick(list(shown), Qt::Key_F7, Qt::ShiftModifier);
    }
    EXPECT_EQ(labelText(shown, "lblPosition"), "difference 900 of 2,500");
    EXPECT_NE(currentRow(shown).find("- line 3600\\r\\n"), std::string::npos) << currentRow(shown);
    // Go to line reaches a line of another page, and one the same between.
    auto* go = findControl<QLineEdit>(shown, "txtGoTo");
    go->setText(QStringLiteral("-9000"));
    QTest::keyClick(go, Qt::Key_Return);
    EXPECT_NE(currentRow(shown).find("- line 9000\\r\\n"), std::string::npos) << currentRow(shown);
    EXPECT_EQ(labelText(shown, "lblPosition"), "difference 2,250 of 2,500");
    go->setText(QStringLiteral("4001"));
    QTest::keyClick(go, Qt::Key_Return);
    EXPECT_NE(currentRow(shown).find("4001 4001"), std::string::npos) << currentRow(shown);
    // Find goes on to the pages after the one shown, and round to it.
    auto* find = findControl<QLineEdit>(shown, "txtFind");
    find->setText(QStringLiteral("CHANGED 9000"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_NE(currentRow(shown).find("+ changed 9000\\r\\n"), std::string::npos)
        << currentRow(shown);
    EXPECT_EQ(labelText(shown, "lblFind"), "");
    EXPECT_EQ(labelText(shown, "lblPosition"), "difference 2,250 of 2,500");
    QTest::keyClick(find, Qt::Key_F3);
    EXPECT_NE(currentRow(shown).find("+ changed 9000\\r\\n"), std::string::npos);
    EXPECT_EQ(labelText(shown, "lblFind"), "past the last line, on from the first");
    // Back from page 3 to the last hit of the first page.
    find->setText(QStringLiteral("changed 12"));
    QTest::keyClick(find, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_NE(currentRow(shown).find("+ changed 1296\\r\\n"), std::string::npos)
        << currentRow(shown);
    EXPECT_EQ(labelText(shown, "lblFind"), "");
    EXPECT_EQ(labelText(shown, "lblPosition"), "difference 324 of 2,500");
    shown->close();
}

// After a change, the context lines carry each side's own numbers: the
// target's run ahead by the lines it added.
TEST(DifferenceWindowPages, ContextAfterAChangeHasTheTargetsNumbers) {
    TestDir dir;
    dir.createFile("n.dat", "a\r\nb\r\nc\r\nd\r\n");
    dir.createFile("temp/n.dat", "a\r\nX\r\nY\r\nc\r\nd\r\n");
    const QPointer<frmDifference> shown = openPair(dir, "n.dat", PairVerdict::Different, 2);
    EXPECT_EQ(shownRows(shown), "1 1 \u2502   a\\r\\n\n"
                                "2   \u2502 - b\\r\\n\n"
                                "  2 \u2502 + X\\r\\n\n"
                                "  3 \u2502 + Y\\r\\n\n"
                                "3 4 \u2502   c\\r\\n\n"
                                "4 5 \u2502   d\\r\\n");
    shown->close();
}

// A line put at the top of the source after the run: the window, told what
// the run saw, reads the pair from its start and numbers the lines as the
// files have them now.
TEST(DifferenceWindowPages, ALineAddedAtTheTopAfterTheRunMovesTheNumbers) {
    TestDir dir;
    std::string source, target;
    for (int i = 1; i <= 100; ++i) {
        source += "row " + std::to_string(i) + "\r\n";
        target += (i == 50 ? std::string("other") : "row " + std::to_string(i)) + "\r\n";
    }
    dir.createFile("top.dat", source);
    dir.createFile("temp/top.dat", target);
    Finding finding;
    finding.pair = {PairVerdict::Different, 50};
    ComparedPair pair = pairIn(dir, "top.dat", finding);
    const PairStamps seen{stampOf(dir.path("top.dat")), stampOf(dir.path("temp/top.dat"))};
    dir.createFile("top.dat", "new first line\r\n" + source);
    QPointer<frmDifference> shown = openDifference(pair, nullptr, seen);
    ASSERT_TRUE(waitUntilShown(shown));
    EXPECT_FALSE(labelText(shown, "lblChanged").empty());
    const std::string rows = shownRows(shown);
    EXPECT_NE(rows.find(" 1    \u2502 - new first line\\r\\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("51    \u2502 - row 50\\r\\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("   50 \u2502 + other\\r\\n"), std::string::npos) << rows;
    shown->close();
}

} // namespace
} // namespace twinlook

namespace twinlook {
namespace {

// A line longer than a row keeps is cut, and the row says so with the line's
// length, drawn as an escape (not as the line's text).
TEST(DifferenceWindowPages, ACutLineSaysItsLength) {
    TestDir dir;
    const std::string head(3000, 'h');
    dir.createFile("cut.dat", "a\r\n" + head + "X" + head + "\r\n");
    dir.createFile("temp/cut.dat", "a\r\n" + head + "Y" + head + "\r\n");
    const QPointer<frmDifference> shown = openPair(dir, "cut.dat", PairVerdict::Different, 2);
    const DifferenceRows& rows = model(shown).rows();
    bool found = false;
    for (const DifferenceRow& row : rows.rows) {
        const int at =
            static_cast<int>(row.text.indexOf(QStringLiteral("[cut: a 6,001-byte line]")));
        if (at < 0) {
            continue;
        }
        found = true;
        EXPECT_TRUE(std::any_of(row.escapes.begin(), row.escapes.end(), [at](const RowSpan& e) {
            return e.start <= at && at < e.start + e.length;
        })) << text(row.text);
    }
    EXPECT_TRUE(found) << shownRows(shown);
    shown->close();
}

// Show Whole Line reads a cut line again from its file: the whole of it with
// its length, or past 1 MiB its first MiB and a word of the rest; the
// tooltip of a cut row points to it.
TEST(DifferenceWindowPages, ShowWholeLineReadsACutLineAgainWhole) {
    TestDir dir;
    const std::string head(3000, 'h');
    const std::string big(std::size_t{3} << 19, 'b'); // 1.5 MiB
    dir.createFile("cut.dat", "a\r\n" + head + "X" + head + "\r\nsame\r\n" + big + "1\r\n");
    dir.createFile("temp/cut.dat", "a\r\n" + head + "Y" + head + "\r\nsame\r\n" + big + "2\r\n");
    const QPointer<frmDifference> shown = openPair(dir, "cut.dat", PairVerdict::Different, 2);
    const DifferenceRows& rows = model(shown).rows();
    // The whole-line window of the first row of kind, of its line number.
    const auto wholeOf = [&](DifferenceRow::Kind kind, std::int64_t number) {
        int r = 0;
        while (r < static_cast<int>(rows.rows.size()) &&
               (rows.rows[static_cast<std::size_t>(r)].kind != kind ||
                (kind == DifferenceRow::Kind::Added
                     ? rows.rows[static_cast<std::size_t>(r)].targetNumber
                     : rows.rows[static_cast<std::size_t>(r)].sourceNumber) != number)) {
            ++r;
        }
        EXPECT_LT(r, static_cast<int>(rows.rows.size())) << shownRows(shown);
        EXPECT_TRUE(rows.rows[static_cast<std::size_t>(r)].isCut()) << shownRows(shown);
        EXPECT_TRUE(model(shown)
                        .indexOfRow(r)
                        .data(Qt::ToolTipRole)
                        .toString()
                        .contains(QStringLiteral("Show Whole Line")));
        list(shown)->setCurrentIndex(model(shown).indexOfRow(r));
        findControl<QAction>(list(shown), "showWholeLine")->trigger();
        QDialog* view = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            view = shown->findChild<QDialog*>(QStringLiteral("dlgWholeLine"));
            return view != nullptr && view->isVisible();
        }));
        return view;
    };

    QDialog* view = wholeOf(DifferenceRow::Kind::Removed, 2);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(findControl<QLabel>(view, "lblWholeLine")->text().toStdString(),
              "Source line 2: 6,001 characters, 6,001 bytes");
    QString text = findControl<QPlainTextEdit>(view, "txtWholeLine")->toPlainText();
    EXPECT_EQ(text.remove(QLatin1Char('\n')).toStdString(), head + "X" + head);
    view->close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shown->findChild<QDialog*>(QStringLiteral("dlgWholeLine")) == nullptr; }));

    view = wholeOf(DifferenceRow::Kind::Added, 4);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(findControl<QLabel>(view, "lblWholeLine")->text().toStdString(),
              "Target line 4: 1,572,865 bytes; the first 1,048,576 shown (the most read of one "
              "line)");
    text =
        findControl<QPlainTextEdit>(view, "txtWholeLine")->toPlainText().remove(QLatin1Char('\n'));
    EXPECT_EQ(text.toStdString(),
              std::string(std::size_t{1} << 20, 'b') + "\u2026 [cut: a 1,572,865-byte line] ");
    view->close();
    shown->close();
}

// Reads of the pair's files wait while held, and the bytes asked for once
// the window is closed are counted: the read-error seam as an observer.
std::atomic<bool> readsHeld{false};
std::atomic<bool> windowClosed{false};
std::atomic<std::uint64_t> readAfterClose{0};
std::atomic<int> readsSeen{0};
constexpr std::uint64_t kHeldSize = std::uint64_t{48} << 20;

int holdReads(std::uint64_t fileSize, std::uint64_t, std::size_t size) {
    if (fileSize != kHeldSize) {
        return 0;
    }
    readsSeen.fetch_add(1);
    while (readsHeld.load()) {
        std::this_thread::yield();
    }
    if (windowClosed.load()) {
        readAfterClose.fetch_add(size);
    }
    return 0;
}

// A window closed while it reads stops its reading within a block: far less
// than the pair is read after it is closed.
TEST(DifferenceWindowPages, AClosedWindowStopsItsReading) {
    TestDir dir;
    std::string source(static_cast<std::size_t>(kHeldSize), 'a');
    for (std::size_t i = 99; i < source.size(); i += 100) {
        source[i] = '\r';
    }
    std::string target = source;
    target[0] = 'b';
    target[target.size() / 2] = 'c';
    dir.createFile("held.dat", source);
    dir.createFile("temp/held.dat", target);
    Finding finding;
    finding.pair = {PairVerdict::Different, 1};
    readsHeld = true;
    windowClosed = false;
    readAfterClose = 0;
    readsSeen = 0;
    setReadFault(&holdReads);
    QPointer<frmDifference> shown = openDifference(pairIn(dir, "held.dat", finding), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return readsSeen.load() > 0; }, 10000));
    windowClosed = true;
    // The window waits for its worker as it goes: the reads are let go from
    // beside it, once it is going.
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        readsHeld = false;
    });
    shown->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 10000));
    release.join();
    EXPECT_EQ(differenceReadingsInFlight(), 0); // gone with its window
    setReadFault(nullptr);
    EXPECT_LT(readAfterClose.load(), kHeldSize / 8) << readAfterClose.load();
}

} // namespace
} // namespace twinlook
