// The Compare options dialog and the line of the rules in force, driven as a
// user would: real widgets on the offscreen platform, real files in a
// temporary directory, a scripted message box.
#include "core/files/path_rules.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "tests/window_run.h"
#include "ui/frm_compare.h"
#include "ui/frm_difference.h"
#include "ui/frm_options.h"
#include "ui/frm_target.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace twinlook {
namespace {

using testing::findControl;
using testing::ScriptedDialogs;
using testing::TestDir;

class RulesWindowTest : public ::testing::Test {
protected:
    frmCompare& open(const RuleChoices& choices = {}) {
        window_ = std::make_unique<frmCompare>(dialogs_, dir_.path(), choices);
        window_->show();
        // The offscreen platform may keep a dialog just hidden as the active
        // window, where a desktop gives the activation back to its parent.
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return QApplication::activeWindow() == window_.get(); }, 5000));
        return *window_;
    }

    // Ctrl+, as the user presses it.
    frmOptions& openOptions() {
        // The offscreen platform may keep a dialog just hidden as the active
        // window, where a desktop gives the activation back to its parent.
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return QApplication::activeWindow() == window_.get(); }, 5000));
        // To the control with the focus, as a key press goes: COMPARE at the
        // start, whose key presses otherwise show their codes.
        QWidget* focus = window_->focusWidget();
        QTest::keyClick(focus != nullptr ? focus : window_.get(), Qt::Key_Comma,
                        Qt::ControlModifier);
        auto* options = window_->findChild<frmOptions*>();
        if (options == nullptr || !options->isVisible()) {
            throw testing::MissingWidget("Ctrl+, opened no Compare options dialog");
        }
        return *options;
    }

    // Enter on the Different pane's first entry, as the user presses it: the
    // Difference window it opens, once it has read its pair.
    frmDifference& openFirstDifferent() {
        auto* different = in<QPlainTextEdit>(window_.get(), "txtText1");
        different->setFocus();
        different->moveCursor(QTextCursor::Start);
        QTest::keyClick(different, Qt::Key_Return);
        auto* shown = window_->findChild<frmDifference*>();
        if (shown == nullptr) {
            throw testing::MissingWidget("Enter on the Different pane opened no Difference window");
        }
        if (!QTest::qWaitFor([shown] { return shown->isDone(); }, 10000)) {
            throw testing::MissingWidget("the Difference window did not finish reading");
        }
        return *shown;
    }

    template <class Control> Control* in(const QObject* holder, const char* name) const {
        return findControl<Control>(holder, name);
    }
    QLabel* rulesLabel() const { return in<QLabel>(window_.get(), "lblRules"); }
    QString pane(const char* name) const {
        return in<QPlainTextEdit>(window_.get(), name)->toPlainText();
    }

    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

struct DialogCase {
    const char* name;
    std::function<void(frmOptions&)> set;       // what the user does in the dialog
    std::function<void(RuleChoices&)> expected; // from the defaults
};
void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

template <class Control> Control* control(frmOptions& options, const char* name) {
    return findControl<Control>(&options, name);
}

class DialogChoicesTest : public RulesWindowTest,
                          public ::testing::WithParamInterface<DialogCase> {};

// OK hands every choice to the compare state, where the next COMPARE and the
// listing take it from.
TEST_P(DialogChoicesTest, ReachTheCompareState) {
    dir_.createFile("a.dat", "1\r\n");
    open();
    ASSERT_EQ(window_->focusWidget()->objectName(), "cmdCompare");
    frmOptions& options = openOptions();
    GetParam().set(options);
    QTest::mouseClick(control<QPushButton>(options, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
    EXPECT_TRUE(dialogs_.messages.empty());

    RuleChoices expected;
    GetParam().expected(expected);
    const CompareState& state = window_->compareState();
    EXPECT_EQ(state.rules, expected.rules);
    EXPECT_EQ(state.selection, expected.selection);

    // Opened again, the dialog shows what is in force.
    frmOptions& again = openOptions();
    EXPECT_EQ(again.choices(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, DialogChoicesTest,
    ::testing::Values(
        DialogCase{"LineEndsAll",
                   [](frmOptions& o) { control<QRadioButton>(o, "optLineEndsAll")->click(); },
                   [](RuleChoices& c) { c.rules.lineEnds = LineEnds::All; }},
        DialogCase{"TrailingSpace",
                   [](frmOptions& o) { control<QRadioButton>(o, "optSpaceTrailing")->click(); },
                   [](RuleChoices& c) { c.rules.whiteSpace = WhiteSpace::Trailing; }},
        DialogCase{"AmountOfSpace",
                   [](frmOptions& o) { control<QRadioButton>(o, "optSpaceAmount")->click(); },
                   [](RuleChoices& c) { c.rules.whiteSpace = WhiteSpace::Amount; }},
        DialogCase{"AllSpace",
                   [](frmOptions& o) { control<QRadioButton>(o, "optSpaceAll")->click(); },
                   [](RuleChoices& c) { c.rules.whiteSpace = WhiteSpace::All; }},
        DialogCase{"BlankLinesAndCase",
                   [](frmOptions& o) {
                       control<QCheckBox>(o, "chkBlankLines")->click();
                       control<QCheckBox>(o, "chkCase")->click();
                   },
                   [](RuleChoices& c) {
                       c.rules.ignoreBlankLines = true;
                       c.rules.ignoreCase = true;
                   }},
        // One a line; blank lines are no pattern.
        DialogCase{"Patterns",
                   [](frmOptions& o) {
                       control<QPlainTextEdit>(o, "txtPatterns")
                           ->setPlainText(QStringLiteral("^#\n\n  \ngenerated on .*\n"));
                   },
                   [](RuleChoices& c) {
                       c.rules.ignorePatterns = {"^#", "generated on .*"};
                   }},
        DialogCase{"Tolerances",
                   [](frmOptions& o) {
                       QTest::keyClicks(control<QLineEdit>(o, "txtAbsolute"),
                                        QStringLiteral("0.001"));
                       QTest::keyClicks(control<QLineEdit>(o, "txtRelative"),
                                        QStringLiteral(" 1e-9 "));
                   },
                   [](RuleChoices& c) {
                       c.rules.absoluteTolerance = 0.001;
                       c.rules.relativeTolerance = 1e-9;
                   }},
        DialogCase{"ZeroIsATolerance",
                   [](frmOptions& o) {
                       QTest::keyClicks(control<QLineEdit>(o, "txtAbsolute"), QStringLiteral("0"));
                   },
                   [](RuleChoices& c) { c.rules.absoluteTolerance = 0.0; }},
        DialogCase{
            "WholeTreeWithGlobs",
            [](frmOptions& o) {
                control<QCheckBox>(o, "chkRecursive")->click();
                control<QPlainTextEdit>(o, "txtInclude")
                    ->setPlainText(QStringLiteral("*.csv\nday*/**/*.dat"));
                control<QPlainTextEdit>(o, "txtExclude")->setPlainText(QStringLiteral("*.tmp"));
            },
            [](RuleChoices& c) {
                c.selection.recursive = true;
                c.selection.include = {"*.csv", "day*/**/*.dat"};
                c.selection.exclude = {"*.tmp"};
            }},
        DialogCase{"NothingChanged", [](frmOptions&) {}, [](RuleChoices&) {}}),
    [](const auto& row) { return std::string(row.param.name); });

// A value that cannot be taken is refused with what is wrong; the dialog
// stays open with it, and the rules in force stay as they were.
struct RefusalCase {
    const char* name;
    const char* box; // a text box of the dialog
    QString typed;
    QString told; // in the message
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusalTest : public RulesWindowTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, KeepsTheDialogOpenAndTheRulesAsTheyWere) {
    dir_.createFile("a.dat", "1\r\n");
    open();
    frmOptions& options = openOptions();
    control<QRadioButton>(options, "optSpaceAll")->click();
    QWidget* box = control<QWidget>(options, GetParam().box);
    if (auto* lines = qobject_cast<QPlainTextEdit*>(box)) {
        lines->setPlainText(GetParam().typed);
    } else {
        QTest::keyClicks(box, GetParam().typed);
    }
    QTest::mouseClick(control<QPushButton>(options, "cmdOK"), Qt::LeftButton);

    ASSERT_EQ(dialogs_.messages.size(), 1U);
    EXPECT_TRUE(dialogs_.messages[0].text.contains(GetParam().told))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(window_->compareState().rules, CompareRules());
    EXPECT_FALSE(rulesLabel()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusalTest,
    ::testing::Values(
        // The pattern and the library's own reason.
        RefusalCase{"UnclosedGroup", "txtPatterns", QStringLiteral("^#\nvalue (a"),
                    QStringLiteral("The pattern value (a cannot be used: missing closing "
                                   "parenthesis")},
        RefusalCase{"NothingToRepeat", "txtPatterns", QStringLiteral("*x"),
                    QStringLiteral("The pattern *x cannot be used: quantifier does not follow")},
        RefusalCase{"WordForTolerance", "txtAbsolute", QStringLiteral("small"),
                    QStringLiteral("The absolute tolerance \"small\" is not a number")},
        RefusalCase{"NegativeTolerance", "txtRelative", QStringLiteral("-1e-9"),
                    QStringLiteral("The relative tolerance \"-1e-9\" is not a number that is 0 "
                                   "or more")},
        RefusalCase{"CommaDecimal", "txtRelative", QStringLiteral("0,5"),
                    QStringLiteral("The relative tolerance \"0,5\"")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RulesWindowTest, CancelAndDefaultsLeaveOrSetTheRules) {
    dir_.createFile("a.dat", "1\r\n");
    CompareRules trailing;
    trailing.whiteSpace = WhiteSpace::Trailing;
    open({trailing, {}});
    frmOptions& options = openOptions();
    EXPECT_TRUE(control<QRadioButton>(options, "optSpaceTrailing")->isChecked());
    control<QCheckBox>(options, "chkCase")->click();
    QTest::mouseClick(control<QPushButton>(options, "cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(window_->compareState().rules, trailing);

    frmOptions& again = openOptions();
    EXPECT_FALSE(control<QCheckBox>(again, "chkCase")->isChecked());
    QTest::mouseClick(control<QPushButton>(again, "cmdDefaults"), Qt::LeftButton);
    EXPECT_TRUE(control<QRadioButton>(again, "optSpaceExact")->isChecked());
    QTest::mouseClick(control<QPushButton>(again, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(window_->compareState().rules, CompareRules());
}

// The link beside the title opens the dialog as Ctrl+, does.
TEST_F(RulesWindowTest, TheLinkOpensTheDialog) {
    open();
    QLabel* link = in<QLabel>(window_.get(), "lblOptions");
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->accessibleName(), QStringLiteral("Compare options"));
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
    auto* options = window_->findChild<frmOptions*>();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Compare options"));
}

// The rules line shows while a rule is on and goes with the last of them.
TEST_F(RulesWindowTest, TheRulesLineComesAndGoesWithTheRules) {
    dir_.createFile("a.dat", "1\r\n");
    open();
    EXPECT_FALSE(rulesLabel()->isVisible());

    frmOptions& options = openOptions();
    control<QRadioButton>(options, "optSpaceTrailing")->click();
    QTest::keyClicks(control<QLineEdit>(options, "txtRelative"), QStringLiteral("1e-9"));
    QTest::mouseClick(control<QPushButton>(options, "cmdOK"), Qt::LeftButton);
    ASSERT_TRUE(rulesLabel()->isVisible());
    // Whole in its tooltip and description, however narrow the line.
    EXPECT_EQ(rulesLabel()->toolTip(),
              QStringLiteral("Compared ignoring trailing white space; numbers within 1e-09 "
                             "relative"));
    EXPECT_EQ(rulesLabel()->accessibleDescription(), rulesLabel()->toolTip());
    EXPECT_TRUE(rulesLabel()->text().startsWith(QStringLiteral("Compared ignoring")))
        << rulesLabel()->text().toStdString();

    frmOptions& again = openOptions();
    QTest::mouseClick(control<QPushButton>(again, "cmdDefaults"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(again, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(rulesLabel()->isVisible());
}

// After a COMPARE, rules changed without another one: the line says that the
// panes are of other rules, also when the rules went back to none.
TEST_F(RulesWindowTest, TheLineTellsWhenThePanesAreOfOtherRules) {
    dir_.createFile("a.dat", "1\r\n");
    dir_.createFile("temp/a.dat", "1\r\n");
    CompareRules blank;
    blank.ignoreBlankLines = true;
    open({blank, {}});
    EXPECT_EQ(rulesLabel()->toolTip(), QStringLiteral("Compared ignoring blank lines"));
    QTest::mouseClick(findControl<QPushButton>(window_.get(), "cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    EXPECT_EQ(rulesLabel()->toolTip(), QStringLiteral("Compared ignoring blank lines"));

    frmOptions& options = openOptions();
    QTest::mouseClick(control<QPushButton>(options, "cmdDefaults"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(options, "cmdOK"), Qt::LeftButton);
    ASSERT_TRUE(rulesLabel()->isVisible());
    EXPECT_EQ(rulesLabel()->toolTip(),
              QStringLiteral("Compared byte for byte (the panes show a COMPARE under other "
                             "rules)"));

    QTest::mouseClick(findControl<QPushButton>(window_.get(), "cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    EXPECT_FALSE(rulesLabel()->isVisible());
}

// The link and the line sit where no specified control is: every control
// of the design keeps its place and stays uncovered.
TEST_F(RulesWindowTest, TheLinkAndTheLineCoverNoControl) {
    CompareRules rules;
    rules.ignoreCase = true;
    open({rules, {}});
    const QRect link = in<QLabel>(window_.get(), "lblOptions")->geometry();
    const QRect line = rulesLabel()->geometry();
    EXPECT_FALSE(link.intersects(line));
    for (const char* name : {"Label5", "cmdAbout", "Frame1", "Frame2", "Frame7", "Frame4"}) {
        const QRect control = in<QWidget>(window_.get(), name)->geometry();
        EXPECT_FALSE(link.intersects(control)) << name;
        EXPECT_FALSE(line.intersects(control)) << name;
    }
    // Under the title's text, which is drawn from the top of its label.
    auto* title = in<QLabel>(window_.get(), "Label4");
    EXPECT_GE(link.top(), title->y() + title->fontMetrics().height());
}

// The whole tree, chosen in the dialog: Selected Files lists it by relative
// path at once, the total counts every file, COMPARE reports the paths, and
// the Difference window of an entry names its path.
TEST_F(RulesWindowTest, RecursiveCompareListsAndReportsRelativePaths) {
    const std::string sep(1, kSeparator);
    dir_.createFile("a.dat", "1\r\n2\r\n");
    dir_.createFile("temp/a.dat", "1\r\n2\r\n");
    dir_.createFile("day1/b.dat", "1\r\n2\r\n");
    dir_.createFile("temp/day1/b.dat", "1\r\nTWO\r\n");
    dir_.createFile("day1/deep/c.dat", "1\r\n");
    dir_.createFile("day10/d.dat", "1\r\n");
    dir_.createFile("temp/day10/d.dat", "1\r\n");
    dir_.createFile("day1/notes.txt", "not selected: the tree has .dat files\r\n");
    dir_.createFile("temp/old/e.dat", "1\r\n");
    dir_.createFile("temp/old/f.dat", "1\r\n");
    open();
    EXPECT_EQ(pane("txtFiles1"), "a.dat\n");

    frmOptions& options = openOptions();
    control<QCheckBox>(options, "chkRecursive")->click();
    QTest::mouseClick(control<QPushButton>(options, "cmdOK"), Qt::LeftButton);
    // In name order by path; the target under the working directory is not walked.
    const QString b = QString::fromStdString("day1" + sep + "b.dat");
    const QString c = QString::fromStdString("day1" + sep + "deep" + sep + "c.dat");
    const QString d = QString::fromStdString("day10" + sep + "d.dat");
    EXPECT_EQ(pane("txtFiles1"), "a.dat\n" + b + "\n" + c + "\n" + d + "\n");
    EXPECT_EQ(in<QLabel>(window_.get(), "lblTotal")->text(), "4");
    EXPECT_EQ(rulesLabel()->toolTip(), QStringLiteral("Files: the whole tree"));
    EXPECT_TRUE(dialogs_.messages.empty());

    QTest::mouseClick(in<QPushButton>(window_.get(), "cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    EXPECT_EQ(pane("txtText1"), "1, " + b + ": 2\n");
    EXPECT_EQ(pane("txtText2"), "1, a.dat: 2\n2, " + d + ": 1\n");
    EXPECT_EQ(pane("txtText3"), "1, " + c + "\n");
    // The target's folder that the tree lacks, told once with its count.
    auto* only = in<QLabel>(window_.get(), "lblOnlyInTarget");
    ASSERT_TRUE(only->isVisible());
    EXPECT_TRUE(only->text().contains(QStringLiteral(">1 only in target<")))
        << only->text().toStdString();
    EXPECT_TRUE(only->toolTip().contains(QString::fromStdString("old" + sep + " (2 files)")))
        << only->toolTip().toStdString();

    frmDifference* shown = &openFirstDifferent();
    EXPECT_EQ(shown->windowTitle(), "Difference: " + b);
    EXPECT_EQ(in<QLabel>(shown, "lblSource")->text().toStdString(),
              "- " + dir_.dir() + b.toStdString());
    EXPECT_EQ(in<QLabel>(shown, "lblTarget")->text().toStdString(),
              "+ " + dir_.dir("temp") + b.toStdString());

    // Back to the working directory's own files, as the startup listing has them.
    shown->close();
    frmOptions& again = openOptions();
    control<QCheckBox>(again, "chkRecursive")->click();
    QTest::mouseClick(control<QPushButton>(again, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(pane("txtFiles1"), "a.dat\n");
    EXPECT_EQ(pane("txtText1"), "");
    EXPECT_FALSE(rulesLabel()->isVisible());
}

// A count of a tree wider than its label's design is shown whole: the label
// grows to the right, short of its CLEAR button, and CLEAR gives it back its
// design width.
TEST_F(RulesWindowTest, ACountOfATreeIsNeverCut) {
    for (int f = 0; f < 40; ++f) {
        for (int i = 0; i < 25; ++i) {
            std::string path = "d";
            path += std::to_string(f);
            path += "/f";
            path += std::to_string(i);
            path += ".dat";
            dir_.createFile(path, "1\r\n");
            dir_.createFile("temp/" + path, "1\r\n");
        }
    }
    RuleChoices tree;
    tree.selection.recursive = true;
    open(tree);
    EXPECT_EQ(in<QLabel>(window_.get(), "lblTotal")->text(), "1000");
    auto* same = in<QLabel>(window_.get(), "lblSame");
    const int designWidth = same->width();
    QTest::mouseClick(in<QPushButton>(window_.get(), "cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    EXPECT_EQ(same->text(), "1000 Files");
    for (const char* name : {"lblTotal", "lblSame"}) {
        auto* count = in<QLabel>(window_.get(), name);
        EXPECT_LE(count->fontMetrics().horizontalAdvance(count->text()), count->width()) << name;
    }
    auto* clear = in<QPushButton>(window_.get(), "Command2");
    EXPECT_LT(same->geometry().right(), clear->geometry().left());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(same->width(), designWidth);
}

// OPEN FILES picks in place of the tree's listing: the line no longer says
// that the files are the whole tree, until the choice lists it again.
TEST_F(RulesWindowTest, OpenFilesPicksInPlaceOfTheTree) {
    dir_.createFile("a.dat", "1\r\n");
    dir_.createFile("day1/b.dat", "1\r\n");
    RuleChoices tree;
    tree.selection.recursive = true;
    tree.rules.ignoreCase = true;
    open(tree);
    EXPECT_EQ(rulesLabel()->toolTip(),
              QStringLiteral("Compared ignoring case. Files: the whole tree"));
    dialogs_.answers.push_back(QStringList{QString::fromStdString(dir_.path("a.dat"))});
    QTest::mouseClick(in<QPushButton>(window_.get(), "cmdOpen"), Qt::LeftButton);
    EXPECT_EQ(pane("txtFiles1"), "a.dat\n");
    EXPECT_EQ(rulesLabel()->toolTip(), QStringLiteral("Compared ignoring case"));

    frmOptions& options = openOptions();
    control<QCheckBox>(options, "chkRecursive")->click();
    QTest::mouseClick(control<QPushButton>(options, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(pane("txtFiles1"), "a.dat\n");
    EXPECT_EQ(rulesLabel()->toolTip(), QStringLiteral("Compared ignoring case"));
    frmOptions& again = openOptions();
    control<QCheckBox>(again, "chkRecursive")->click();
    QTest::mouseClick(control<QPushButton>(again, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(pane("txtFiles1").toStdString(),
              "a.dat\nday1" + std::string(1, kSeparator) + "b.dat\n");
    EXPECT_EQ(rulesLabel()->toolTip(),
              QStringLiteral("Compared ignoring case. Files: the whole tree"));
}

// The target chosen inside the working directory is passed over by the
// walk of the tree, as temp/ is: the tree is listed again without it.
TEST_F(RulesWindowTest, ATargetChosenInsideTheTreeIsNotWalked) {
    dir_.createFile("a.dat", "1\r\n");
    dir_.createFile("temp/a.dat", "1\r\n");
    dir_.createFile("copy/a.dat", "1\r\n");
    RuleChoices tree;
    tree.selection.recursive = true;
    open(tree);
    const std::string sep(1, kSeparator);
    EXPECT_EQ(pane("txtFiles1").toStdString(), "a.dat\ncopy" + sep + "a.dat\n");

    QTest::mouseClick(in<QPushButton>(window_.get(), "cmdChange"), Qt::LeftButton);
    auto* chooser = window_->findChild<frmTarget*>();
    ASSERT_NE(chooser, nullptr);
    auto* list = chooser->findChild<QTreeWidget*>("Dir1");
    const QList<QTreeWidgetItem*> copy =
        list->findItems("copy", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(copy.size(), 1);
    list->setCurrentItem(copy.front());
    QTest::keyClick(list, Qt::Key_Return);
    QTest::mouseClick(chooser->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(window_->compareState().targetDir, dir_.dir("copy"));
    EXPECT_EQ(pane("txtFiles1").toStdString(), "a.dat\ntemp" + sep + "a.dat\n");
}

// Globs replace the .dat rule, with or without the tree.
TEST_F(RulesWindowTest, IncludeAndExcludeGlobsListAgain) {
    dir_.createFile("a.dat", "1\r\n");
    dir_.createFile("b.csv", "1\r\n");
    dir_.createFile("c.csv", "1\r\n");
    open();
    frmOptions& options = openOptions();
    control<QPlainTextEdit>(options, "txtInclude")->setPlainText(QStringLiteral("*.csv"));
    control<QPlainTextEdit>(options, "txtExclude")->setPlainText(QStringLiteral("c*"));
    QTest::mouseClick(control<QPushButton>(options, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(pane("txtFiles1"), "b.csv\n");
    EXPECT_EQ(in<QLabel>(window_.get(), "lblTotal")->text(), "1");
    EXPECT_EQ(rulesLabel()->toolTip(), QStringLiteral("Files: only '*.csv'; leaving out 'c*'"));
}

// What the walk passed over is told once the window is up: a link to a
// directory is not followed, so no loop can form.
TEST_F(RulesWindowTest, ALinkToAFolderIsToldAndNotFollowed) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    dir_.createFile("a.dat", "1\r\n");
    dir_.createFile("day1/b.dat", "1\r\n");
    dir_.createSymlink(dir_.path("day1"), "again");
    RuleChoices tree;
    tree.selection.recursive = true;
    open(tree);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }, 10000));
    EXPECT_EQ(dialogs_.messages[0].text.toStdString(),
              "The tree was walked without these:\n" + dir_.dir() +
                  "again: a link to a directory, not followed");
    EXPECT_EQ(pane("txtFiles1").toStdString(),
              "a.dat\nday1" + std::string(1, kSeparator) + "b.dat\n");
}

// A file the same only under the rules says so in the Same pane, and the
// banner does not hide it; the Difference window of a file that differs
// under them names them, and reads as that COMPARE compared even after the
// rules were changed.
TEST_F(RulesWindowTest, SameUnderTheRulesIsSaidAndTheDifferenceWindowNamesTheRules) {
    dir_.createFile("a.dat", "x\r\ny\r\n");
    dir_.createFile("temp/a.dat", "x\r\ny\r\n");
    dir_.createFile("b.dat", "x  \r\ny\r\n");
    dir_.createFile("temp/b.dat", "x\r\ny\t\r\n");
    CompareRules trailing;
    trailing.whiteSpace = WhiteSpace::Trailing;
    open({trailing, {}});
    QTest::mouseClick(in<QPushButton>(window_.get(), "cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    EXPECT_EQ(pane("txtText2"), "1, a.dat: 2\n2, b.dat: 2 (same under the rules)\n");
    EXPECT_EQ(in<QLabel>(window_.get(), "lblSame")->text(), "2 Files");
    // The note stands out from the entry: its own colour, in italics.
    const QTextDocument* same = in<QPlainTextEdit>(window_.get(), "txtText2")->document();
    const QList<QTextLayout::FormatRange> plain = same->findBlockByNumber(0).layout()->formats();
    EXPECT_TRUE(plain.isEmpty());
    const QList<QTextLayout::FormatRange> marked = same->findBlockByNumber(1).layout()->formats();
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].start, static_cast<int>(std::string("2, b.dat: 2 ").size()));
    EXPECT_EQ(marked[0].length, static_cast<int>(std::string("(same under the rules)").size()));
    EXPECT_TRUE(marked[0].format.fontItalic());

    dir_.createFile("c.dat", "x  \r\ny\r\nz\r\n");
    dir_.createFile("temp/c.dat", "x\r\ny\r\nZ\r\n");
    // c.dat is listed again with the next choice of files.
    frmOptions& options = openOptions();
    control<QPlainTextEdit>(options, "txtInclude")->setPlainText(QStringLiteral("c.dat"));
    QTest::mouseClick(control<QPushButton>(options, "cmdOK"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>(window_.get(), "cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    EXPECT_EQ(pane("txtText1"), "1, c.dat: 3\n");

    // The rules change; the panes are still of the COMPARE under -Z.
    frmOptions& again = openOptions();
    control<QRadioButton>(again, "optSpaceExact")->click();
    QTest::mouseClick(control<QPushButton>(again, "cmdOK"), Qt::LeftButton);
    frmDifference* shown = &openFirstDifferent();
    auto* rules = in<QLabel>(shown, "lblRules");
    EXPECT_TRUE(rules->isVisibleTo(shown));
    EXPECT_EQ(rules->text(), QStringLiteral("Compared ignoring trailing white space"));
    // Line 1 differs only within the rules: the finding is at line 3.
    EXPECT_TRUE(in<QLabel>(shown, "lblFinding")->text().startsWith(QStringLiteral("Line 3 ")))
        << in<QLabel>(shown, "lblFinding")->text().toStdString();
    EXPECT_EQ(shown->pair().rules, trailing);
}

// Without rules the Difference window has no rules line.
TEST_F(RulesWindowTest, TheDifferenceWindowHasNoRulesLineWithoutRules) {
    dir_.createFile("a.dat", "x\r\ny\r\n");
    dir_.createFile("temp/a.dat", "x\r\nY\r\n");
    open();
    QTest::mouseClick(in<QPushButton>(window_.get(), "cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    frmDifference* shown = &openFirstDifferent();
    EXPECT_FALSE(in<QLabel>(shown, "lblRules")->isVisibleTo(shown));
}

// A number let pass by the tolerance before the finding: the Difference
// window says the largest such difference and its line, as the reports do.
TEST_F(RulesWindowTest, TheDifferenceWindowGivesTheLargestToleratedDifference) {
    dir_.createFile("a.dat", "t;v\r\n08:00;12.5\r\n08:30;12.500000000001\r\n09:00;13.25\r\n");
    dir_.createFile("temp/a.dat", "t;v\r\n08:00;12.5\r\n08:30;12.5\r\n09:00;13.26\r\n");
    CompareRules relative;
    relative.relativeTolerance = 1e-9;
    open({relative, {}});
    QTest::mouseClick(in<QPushButton>(window_.get(), "cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    frmDifference* shown = &openFirstDifferent();
    EXPECT_EQ(in<QLabel>(shown, "lblRules")->text().toStdString(),
              "Compared numbers within 1e-09 relative (largest relative difference 8e-14, "
              "line 3)");
    EXPECT_TRUE(in<QLabel>(shown, "lblFinding")->text().startsWith(QStringLiteral("Line 4 ")))
        << in<QLabel>(shown, "lblFinding")->text().toStdString();
}

// For a screen reader: the dialog is a dialog named by its caption, every
// control that takes the focus has a name in words and says what it does,
// and the rules line reads as a name with its value.
TEST_F(RulesWindowTest, TheDialogAndTheLineReadAsWords) {
    QAccessible::setActive(true);
    CompareRules rules;
    rules.ignoreCase = true;
    open({rules, {}});
    frmOptions& options = openOptions();
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&options);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("Compare options"));
    int controls = 0;
    for (QWidget* control : options.findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(&options) ||
            control->objectName().isEmpty() ||
            control->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        ++controls;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(iface, nullptr);
        const QString name = iface->text(QAccessible::Name);
        const std::string which = control->objectName().toStdString();
        EXPECT_FALSE(name.isEmpty()) << which;
        EXPECT_FALSE(name.contains(QLatin1Char('&'))) << which;
        EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty()) << which;
    }
    // 6 choices of line ends and white space, 3 boxes to check, 5 text
    // boxes and 3 buttons.
    EXPECT_EQ(controls, 17);

    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(rulesLabel());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("Rules in force"));
    EXPECT_EQ(line->text(QAccessible::Description), QStringLiteral("Compared ignoring case"));
    QAccessible::setActive(false);
}

// The Copy Report text names the rules of its run, as twinlook-cli's does.
TEST_F(RulesWindowTest, TheCopiedReportSaysTheRules) {
    dir_.createFile("a.dat", "x \r\n");
    dir_.createFile("temp/a.dat", "x\r\n");
    CompareRules trailing;
    trailing.whiteSpace = WhiteSpace::Trailing;
    open({trailing, {}});
    QTest::mouseClick(in<QPushButton>(window_.get(), "cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window_->focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("Compared ignoring trailing white space")))
        << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("a.dat: 1 (same under the rules)")))
        << copied.toStdString();
}

} // namespace
} // namespace twinlook
