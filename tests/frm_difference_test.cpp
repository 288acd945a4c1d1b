// The Difference window, opened from the different pane of a real run as a
// user would open it: a double-click, or the pane's context menu by the mouse,
// the menu key or Shift+F10; real files, real widgets on the offscreen platform.
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "tests/window_run.h"
#include "ui/frm_compare.h"
#include "ui/frm_difference.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace twinlook {
namespace {

using testing::findControl;
using testing::ScriptedDialogs;
using testing::TestDir;

// Waits until the window's reading is shown; false if it never is.
bool waitUntilShown(const frmDifference* window) {
    for (int i = 0; i < 1000 && !window->isDone(); ++i) {
        QTest::qWait(5);
    }
    return window->isDone();
}

// What the window shows for each differing file of the fixture.
struct Expected {
    QString finding;
    QString lines;
    QString marked; // the characters on the mark's background, source's then target's
};

const std::map<QString, Expected> kExpected = {
    {"b.dat",
     {"Line 2 differs at column 1",
      QString::fromUtf8("  1 \u2502 one\\r\\n\n< 2 \u2502 two\\r\\n\n> "
                        "2 \u2502 TWO\\r\\n"),
      "tT"}},
    {"d.dat",
     {"Line 3 differs at column 15",
      QString::fromUtf8("  1 \u2502 alpha\\r\\n\n  2 \u2502 beta\\r (target: \\r\\n)\n< 3 \u2502 "
                        "2024-05-01;12.5;ok\\r\\n\n> 3 \u2502 2024-05-01;12.6;ok\\r\\n"),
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

    // The middle of entry block, in the pane's viewport.
    QPoint entryPoint(int block) const {
        QTextCursor at(pane()->document()->findBlockByNumber(block));
        at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        return pane()->cursorRect(at).center();
    }

    QList<frmDifference*> windows() const { return window_->findChildren<frmDifference*>(); }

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
        EXPECT_EQ(shown->windowTitle(), "Difference: " + name);
        EXPECT_EQ(findControl<QLabel>(shown, "lblFinding")->text(), e.finding);
        EXPECT_EQ(findControl<QLabel>(shown, "lblSource")->text().toStdString(),
                  "< " + dir_.dir() + name.toStdString());
        EXPECT_EQ(findControl<QLabel>(shown, "lblTarget")->text().toStdString(),
                  "> " + dir_.dir("temp") + name.toStdString());
        EXPECT_FALSE(findControl<QLabel>(shown, "lblChanged")->isVisibleTo(shown));
        auto* lines = findControl<QTextEdit>(shown, "txtLines");
        EXPECT_EQ(lines->toPlainText(), e.lines);
        EXPECT_EQ(markedCharacters(lines), e.marked);
    }

    // The characters of the view drawn on a background of their own.
    static QString markedCharacters(const QTextEdit* view) {
        QString marked;
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush)) {
                    marked += it.fragment().text();
                }
            }
        }
        return marked;
    }

    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

TEST_F(DifferenceWindowTest, DoubleClickOnTheSecondEntryShowsItsLinesAndColumn) {
    compare();
    QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, entryPoint(1));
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
    EXPECT_EQ(show->text(), "Show Difference");
    EXPECT_TRUE(show->isEnabled());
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
    QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, entryPoint(0));
    QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, entryPoint(1));
    QList<frmDifference*> open = windows();
    ASSERT_EQ(open.size(), 2);
    EXPECT_TRUE(waitUntilShown(open[0]) && waitUntilShown(open[1]));
    QStringList titles{open[0]->windowTitle(), open[1]->windowTitle()};
    titles.sort();
    EXPECT_EQ(titles, QStringList({"Difference: b.dat", "Difference: d.dat"}));

    const QPointer<frmDifference> first = open[0];
    QTest::keyClick(findControl<QTextEdit>(first, "txtLines"), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(windows().size(), 1);
}

TEST_F(DifferenceWindowTest, AFileChangedSinceTheRunSaysSoAndShowsWhatItGivesNow) {
    compare();
    const int block = nameInEntry(0) == "b.dat" ? 0 : 1;
    dir_.createFile("temp/b.dat", "ONE\r\ntwo\r\n"); // now line 1 differs
    QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, entryPoint(block));
    frmDifference* shown = shownWindow();
    ASSERT_NE(shown, nullptr);
    auto* changed = findControl<QLabel>(shown, "lblChanged");
    EXPECT_TRUE(changed->isVisibleTo(shown));
    EXPECT_EQ(changed->text(), "The run found: line 2 differs; the files have changed since.");
    EXPECT_EQ(findControl<QLabel>(shown, "lblFinding")->text(), "Line 1 differs at column 1");
    EXPECT_EQ(findControl<QTextEdit>(shown, "txtLines")->toPlainText(),
              QString::fromUtf8("< 1 \u2502 one\\r\\n\n> 1 \u2502 ONE\\r\\n"));
}

TEST_F(DifferenceWindowTest, NothingOpensOnAClearedPane) {
    compare();
    findControl<QPushButton>(window_.get(), "Command1")->click(); // CLEAR
    QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, entryPoint(0));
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
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    // Replaces b.dat's copy with a regular file that even root may not read.
    std::filesystem::remove(pathFromBytes(dir_.path("temp/b.dat")));
    dir_.createSymlink("/proc/sys/vm/drop_caches", "temp/b.dat");
    compare();
    const int block = nameInEntry(0) == "b.dat" ? 0 : 1;
    ASSERT_TRUE(pane()->document()->findBlockByNumber(block).text().endsWith(
        QStringLiteral("Cannot Read Target")));
    QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, entryPoint(block));
    frmDifference* shown = shownWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(findControl<QLabel>(shown, "lblFinding")->text(),
              "The target could not be read: Permission denied");
    EXPECT_EQ(findControl<QTextEdit>(shown, "txtLines")->toPlainText(), "");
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
    const QPointer<frmDifference> shown =
        openDifference({dir.dir(), dir.dir("temp"), "r.dat", finding, {}}, nullptr);
    ASSERT_TRUE(waitUntilShown(shown));
    EXPECT_EQ(findControl<QLabel>(shown, "lblFinding")->text(),
              "The target could not be read: Input/output error");
    EXPECT_EQ(findControl<QTextEdit>(shown, "txtLines")->toPlainText(), "");
    shown->close();

    finding.pair = {PairVerdict::CannotReadSource, 0};
    const QPointer<frmDifference> changed =
        openDifference({dir.dir(), dir.dir("temp"), "r.dat", finding, {}}, nullptr);
    ASSERT_TRUE(waitUntilShown(changed));
    EXPECT_EQ(findControl<QLabel>(changed, "lblFinding")->text(),
              "The target could not be read: No such file or directory");
    changed->close();
}

TEST(DifferenceWindow, ALongerTargetShowsTheLineOnlyItHas) {
    TestDir dir;
    dir.createFile("l.dat", "x;y\r\n3;4");
    dir.createFile("temp/l.dat", "x;y\r\n3;4\r\n5;6\r\n");
    Finding finding;
    finding.pair = {PairVerdict::LongTarget, 2};
    const QPointer<frmDifference> shown =
        openDifference({dir.dir(), dir.dir("temp"), "l.dat", finding, {}}, nullptr);
    ASSERT_TRUE(waitUntilShown(shown));
    EXPECT_EQ(findControl<QLabel>(shown, "lblFinding")->text(),
              "The target has more lines: line 3 is only in the target");
    EXPECT_EQ(findControl<QTextEdit>(shown, "txtLines")->toPlainText(),
              QString::fromUtf8("  1 \u2502 x;y\\r\\n\n< 2 \u2502 3;4[no line end]\n> 2 \u2502 "
                                "3;4\\r\\n\n> 3 \u2502 5;6\\r\\n   only in the target"));
    shown->close();
}

TEST_F(DifferenceWindowTest, ScreenReadersGetTheFindingAndTheLinesAsText) {
    compare();
    const int block = nameInEntry(0) == "d.dat" ? 0 : 1;
    QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, entryPoint(block));
    frmDifference* shown = shownWindow();
    ASSERT_NE(shown, nullptr);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Difference: d.dat");

    QAccessibleInterface* finding =
        QAccessible::queryAccessibleInterface(findControl<QLabel>(shown, "lblFinding"));
    EXPECT_EQ(finding->text(QAccessible::Name), "Finding");
    ASSERT_NE(finding->textInterface(), nullptr);
    EXPECT_EQ(finding->textInterface()->text(0, finding->textInterface()->characterCount()),
              "Line 3 differs at column 15");

    QAccessibleInterface* lines =
        QAccessible::queryAccessibleInterface(findControl<QTextEdit>(shown, "txtLines"));
    EXPECT_EQ(lines->text(QAccessible::Name), "Lines");
    ASSERT_NE(lines->textInterface(), nullptr);
    const QString text = lines->textInterface()->text(0, lines->textInterface()->characterCount());
    EXPECT_TRUE(text.contains(QStringLiteral("< 3 \u2502 2024-05-01;12.5;ok")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("> 3 \u2502 2024-05-01;12.6;ok")))
        << text.toStdString();
}

} // namespace
} // namespace twinlook
