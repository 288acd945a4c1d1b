// The windows as assistive tools see them, through Qt's accessibility
// interface with accessibility active: roles, names, the tree, the default
// button, the panes and counts before and after a run.
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/window_run.h"
#include "twinlook_info.h"
#include "ui/frm_about.h"
#include "ui/frm_compare.h"
#include "ui/frm_target.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace twinlook {
namespace {

using testing::ScriptedDialogs;
using testing::TestDir;

// Null when Qt has no interface for the object. Qt's accessibility cache owns what comes back, so
// callers must not delete it.
QAccessibleInterface* interfaceOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// A missing interface gives a marker text, so that a comparison fails with a readable message and
// no null pointer is followed.
QString nameOf(QObject* object) {
    QAccessibleInterface* iface = interfaceOf(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The text interface's whole text, as a screen reader reads the value.
QString textOf(QObject* object) {
    QAccessibleInterface* iface = interfaceOf(object);
    // Kept apart from an empty text: the checks before a run compare with "", which a control
    // without a text interface must not satisfy.
    if (iface == nullptr || iface->textInterface() == nullptr) {
        return QStringLiteral("<no text interface>");
    }
    QAccessibleTextInterface* text = iface->textInterface();
    // The end offset is exclusive, so 0 to characterCount() covers the whole text; an empty
    // control gives "".
    return text->text(0, text->characterCount());
}

// The object names of everything in the tree below root, as a tool walks it.
std::set<std::string> walk(QAccessibleInterface* root) {
    std::set<std::string> names;
    // Root must not be null, as nothing here checks it; callers assert the window or dialog they
    // start from.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr) {
            continue;
        }
        // A tool moves between siblings by index, so child() and indexOfChild() have to be
        // inverses at each level of the tree.
        EXPECT_EQ(root->indexOfChild(child), i);
        // Objects without a name are left out of the result, but the walk still goes down into
        // them, so named controls inside an unnamed container are found.
        if (child->object() != nullptr && !child->object()->objectName().isEmpty()) {
            names.insert(child->object()->objectName().toStdString());
        }
        // The result is a set, so a name met twice below root is held once and count() gives 0 or
        // 1.
        names.merge(walk(child));
    }
    return names;
}

// Each test gets its own directory, dialogs and shown window. The three .dat files give one result
// of each kind: a.dat same, b.dat different, c.dat not in the target.
class AccessibilityTest : public ::testing::Test {
protected:
    AccessibilityTest() {
        // Switched on before the window is made, so that its controls are built and shown with
        // accessibility already active.
        QAccessible::setActive(true);
        // a.dat has an identical copy, b.dat one differing at line 2, c.dat none.
        dir_.createFile("a.dat", "one\r\ntwo\r\nthree\r\n");
        dir_.createFile("temp/a.dat", "one\r\ntwo\r\nthree\r\n");
        dir_.createFile("b.dat", "one\r\ntwo\r\n");
        dir_.createFile("temp/b.dat", "one\r\nTWO\r\n");
        dir_.createFile("c.dat", "one\r\n");
        window_ = std::make_unique<frmCompare>(dialogs_, dir_.path());
        window_->show();
        window_->activateWindow();
        // The tests that move the focus and send keys need an active window. EXPECT is used
        // because ASSERT returns from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    // This body runs before the members are destroyed, so the window is torn down with
    // accessibility already off.
    ~AccessibilityTest() override { QAccessible::setActive(false); }

    // Searches the window at any depth, which includes dialogs opened from it. Both the main
    // window and frmAbout have a Command1, so look that name up here only while frmAbout is not
    // open.
    QWidget* control(const char* name) const {
        // findChild() looks below an object and never returns the object itself, so the window's
        // own name is answered first. The std::string makes this a comparison of characters, not
        // of pointers.
        if (name == std::string("frmCompare")) {
            return window_.get();
        }
        auto* found = window_->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Null when the control is missing or is not a push button.
    QPushButton* button(const char* name) const {
        return qobject_cast<QPushButton*>(control(name));
    }
    // Reads the state that assistive tools are told, not the button's own flag; the two are
    // separate, and the default button test checks both.
    bool isDefault(const char* name) const {
        return interfaceOf(control(name))->state().defaultButton;
    }
    // mouseClick() delivers its events before it returns, so the dialog that the click opened can
    // be looked up at once. Null when none is there.
    frmTarget* openChooser() const {
        QTest::mouseClick(button("cmdChange"), Qt::LeftButton);
        return window_->findChild<frmTarget*>();
    }
    frmAbout* openAbout() const {
        QTest::mouseClick(button("cmdAbout"), Qt::LeftButton);
        return window_->findChild<frmAbout*>();
    }

    // The window takes dialogs_ and the directory's path, so it is declared last: members are
    // destroyed in reverse order, and the window goes first.
    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

// The values index the array of names in controlCaseName, so a new window has to be added there in
// the same position.
enum class Window { Main, Chooser, Information };

struct ControlCase {
    Window window;
    const char* control; // the window itself when it names the window
    QAccessible::Role role;
    const char* name;
};
// GoogleTest finds this by the type's namespace and prints the control's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.control;
}

// WithParamInterface adds only the parameter. TestWithParam would bring a second ::testing::Test
// base beside the one from AccessibilityTest.
class ControlTest : public AccessibilityTest, public ::testing::WithParamInterface<ControlCase> {
protected:
    QWidget* find() const {
        QWidget* in = window_.get();
        if (GetParam().window == Window::Chooser) {
            in = openChooser();
        } else if (GetParam().window == Window::Information) {
            in = openAbout();
        }
        // The failure is recorded here with its reason; the null then stops the test at its own
        // assertion.
        if (in == nullptr) {
            ADD_FAILURE() << "window not open";
            return nullptr;
        }
        if (in->objectName() == GetParam().control) {
            return in;
        }
        // The search starts at the row's own window, which tells equal names apart: Command1 is
        // "Clear different files" in the main window and "Close" in Information. An unknown name
        // gives null.
        return in->findChild<QWidget*>(QString::fromLatin1(GetParam().control));
    }
};

// Test names must be unique within the suite. The window in front sees to that: Main_Command1 and
// Information_Command1 share a control name.
std::string controlCaseName(const ::testing::TestParamInfo<ControlCase>& row) {
    const char* const windows[] = {"Main", "Chooser", "Information"};
    return std::string(windows[static_cast<int>(row.param.window)]) + "_" + row.param.control;
}

TEST_P(ControlTest, ControlHasItsRoleAndAName) {
    QWidget* widget = find();
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* iface = interfaceOf(widget);
    // Both pointers are asserted, not expected, because the lines after them follow the pointers.
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), GetParam().role);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ControlTest,
    ::testing::Values(
        ControlCase{Window::Main, "frmCompare", QAccessible::Window,
                    "Compare Files between two Directories."},
        ControlCase{Window::Main, "cmdAbout", QAccessible::Button, "Information"},
        ControlCase{Window::Main, "cmdChange", QAccessible::Button, "Change target directory"},
        ControlCase{Window::Main, "cmdOpen", QAccessible::Button, "Open files"},
        ControlCase{Window::Main, "cmdCompare", QAccessible::Button, "Compare"},
        ControlCase{Window::Main, "cmdExit", QAccessible::Button, "Exit"},
        ControlCase{Window::Main, "Command4", QAccessible::Button, "Change target"},
        ControlCase{Window::Main, "Command1", QAccessible::Button, "Clear different files"},
        ControlCase{Window::Main, "Command2", QAccessible::Button, "Clear same files"},
        ControlCase{Window::Main, "Command3", QAccessible::Button, "Clear files not in target"},
        ControlCase{Window::Main, "txtFiles1", QAccessible::EditableText, "Selected files"},
        ControlCase{Window::Main, "txtText1", QAccessible::EditableText, "Different files"},
        ControlCase{Window::Main, "txtText2", QAccessible::EditableText, "Same files"},
        ControlCase{Window::Main, "txtText3", QAccessible::EditableText, "Files not in target"},
        // Empty before a run: the name must not fall back to the group's caption.
        ControlCase{Window::Main, "lblDifferent", QAccessible::StaticText, "Different files count"},
        ControlCase{Window::Main, "lblSame", QAccessible::StaticText, "Same files count"},
        ControlCase{Window::Main, "lblNotExist", QAccessible::StaticText,
                    "Files not in target count"},
        ControlCase{Window::Main, "lblTotal", QAccessible::StaticText, "Total number of files"},
        ControlCase{Window::Main, "Label1", QAccessible::StaticText, "Total Number of Files ="},
        ControlCase{Window::Main, "Frame6", QAccessible::Grouping,
                    "Not Exist Files in Target Dir."},
        ControlCase{Window::Chooser, "frmTarget", QAccessible::Dialog, "Select Target Directory"},
        ControlCase{Window::Chooser, "Drive1", QAccessible::ComboBox, "Drive"},
        ControlCase{Window::Chooser, "Dir1", QAccessible::Tree, "Directories"},
        ControlCase{Window::Chooser, "cmdOK", QAccessible::Button, "Select"},
        ControlCase{Window::Chooser, "cmdCancel", QAccessible::Button, "Cancel"},
        ControlCase{Window::Information, "frmAbout", QAccessible::Dialog, "Information"},
        ControlCase{Window::Information, "Command1", QAccessible::Button, "Close"}),
    controlCaseName);

// Every button of the three windows reads as words and says what it does: no
// letters spaced out, no line break or stray space, no access-key ampersand.
TEST_F(AccessibilityTest, EveryButtonReadsAsWordsAndHasADescription) {
    // Matches single characters parted by single spaces from start to end: "E x i t" matches,
    // while "Exit" and "Open files" do not, since their first letter is not followed by a space.
    const QRegularExpression spacedLetters(QStringLiteral("^(\\S )+\\S$"));
    std::vector<QPushButton*> buttons;
    // The list is filled from left to right, so the chooser is opened first and Information after
    // it, and the three windows exist together in the loop.
    for (QWidget* in : std::initializer_list<QWidget*>{window_.get(), openChooser(), openAbout()}) {
        ASSERT_NE(in, nullptr);
        for (QPushButton* b : in->findChildren<QPushButton*>()) {
            // The dialogs are children of the main window, so findChildren() on it also returns
            // their buttons. Comparing window() counts each button once, under the window it
            // stands in.
            if (b->window() == in) {
                buttons.push_back(b);
            }
        }
    }
    // Nine in the main window, two in the chooser and one in Information. A button added to a
    // window changes its number here.
    EXPECT_EQ(buttons.size(), 9u + 2u + 1u);
    std::set<QString> names;
    for (QPushButton* b : buttons) {
        const QString name = nameOf(b);
        const std::string which = b->objectName().toStdString();
        EXPECT_FALSE(name.isEmpty()) << which;
        // simplified() trims the ends and turns each run of white space, line breaks included,
        // into one space, so a name equal to its simplified form has none of these.
        EXPECT_EQ(name, name.simplified()) << which;
        EXPECT_FALSE(name.contains(QLatin1Char('&'))) << which;
        EXPECT_FALSE(spacedLetters.match(name).hasMatch()) << which << ": " << name.toStdString();
        EXPECT_FALSE(interfaceOf(b)->text(QAccessible::Description).isEmpty()) << which;
        // Names have to be distinct only within the main window; insert() gives false in second
        // when the name was there already.
        if (b->window() == window_.get()) {
            EXPECT_TRUE(names.insert(name).second) << "two buttons named " << name.toStdString();
        }
    }
}

TEST_F(AccessibilityTest, LinesAndEmptyLabelsAreNotInTheTree) {
    QAccessibleInterface* root = interfaceOf(window_.get());
    ASSERT_NE(root, nullptr);
    const std::set<std::string> main = walk(root);
    // The names come from the walk over the accessible tree, not from findChild(), so a widget can
    // exist and still count 0 here.
    EXPECT_EQ(main.count("Line1"), 0u);
    EXPECT_EQ(main.count("Line2"), 0u);
    // Everything else is there, down to the controls inside the groups.
    for (const char* name :
         {"Label4",       "Label5",    "cmdAbout", "Frame1",  "lblDir1",     "lblTotal",  "Frame2",
          "lblDir2",      "cmdChange", "Frame7",   "cmdExit", "Command4",    "txtFiles1", "Frame3",
          "lblDifferent", "Command1",  "txtText1", "Frame6",  "lblNotExist", "txtText3"}) {
        EXPECT_EQ(main.count(name), 1u) << name;
    }

    frmAbout* about = openAbout();
    ASSERT_NE(about, nullptr);
    // The walk starts at the dialog, so a Command1 or Label5 found here is the dialog's own and
    // not one of the main window's.
    const std::set<std::string> information = walk(interfaceOf(about));
    // Empty in a release, it stays out; between releases it names the build.
    const bool release = std::string(kVersion) == kRelease;
    EXPECT_EQ(information.count("Label5"), release ? 0u : 1u) << "Label5 holds " << kVersion;
    EXPECT_EQ(information.count("Label1"), 1u);
    EXPECT_EQ(information.count("Command1"), 1u);
}

TEST_F(AccessibilityTest, InformationIsTheDefaultButtonWhereverTheFocusIs) {
    const char* const others[] = {"cmdOpen", "cmdExit", "cmdChange", "Command1", "Command3"};
    // The argument names the stage in the failure message, as the same checks run three times.
    const auto expectOnlyInformation = [&](const char* when) {
        EXPECT_TRUE(isDefault("cmdAbout")) << when;
        // The accessible state and the button's own flag are checked together, so that what is
        // announced and what is drawn cannot drift apart.
        EXPECT_TRUE(button("cmdAbout")->isDefault()) << when << ": drawn as the default";
        for (const char* other : others) {
            EXPECT_FALSE(isDefault(other)) << when << ": " << other;
        }
    };
    expectOnlyInformation("at start");
    control("txtText2")->setFocus();
    expectOnlyInformation("in a text box");
    // The focus on Information and away again, by Tab.
    button("cmdAbout")->setFocus();
    QTest::keyClick(button("cmdAbout"), Qt::Key_Tab);
    // Shows that Tab really moved the focus, and to another push button, before the text box takes
    // it.
    ASSERT_EQ(window_->focusWidget(), control("Command4"));
    control("txtText1")->setFocus();
    expectOnlyInformation("after Information had the focus");
    // Return pressed in a text box has to reach the default button, so the dialog opening proves
    // the default in use and not only as a flag.
    QTest::keyClick(control("txtText1"), Qt::Key_Return);
    ASSERT_NE(window_->findChild<frmAbout*>(), nullptr);
    EXPECT_TRUE(window_->findChild<frmAbout*>()->isVisible());
}

// Before a run the panes and counts are empty but named; after it the names
// stay and the texts hold the reports and counts.
TEST_F(AccessibilityTest, PanesAndCountsReadTheRunsResults) {
    // One row for each kind of result: the pane, its count label, the name they share and the
    // report expected for the fixture's files.
    struct Pane {
        const char* pane;
        const char* count;
        const char* name;
        const char* report;
    };
    const Pane panes[] = {{"txtText1", "lblDifferent", "Different files", "1, b.dat: 2\n"},
                          {"txtText2", "lblSame", "Same files", "1, a.dat: 3\n"},
                          {"txtText3", "lblNotExist", "Files not in target", "1, c.dat\n"}};
    for (const Pane& p : panes) {
        EXPECT_EQ(textOf(control(p.pane)), "") << p.pane;
        EXPECT_EQ(textOf(control(p.count)), "") << p.count;
    }
    // The total is known before a run: a.dat, b.dat and c.dat. The two copies in temp are not
    // counted.
    EXPECT_EQ(textOf(control("lblTotal")), "3");

    QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
    // The click only starts the run, so the panes are read after its end has been waited for;
    // without that they could still be empty.
    ASSERT_TRUE(testing::waitForRunEnd(*window_));

    for (const Pane& p : panes) {
        EXPECT_EQ(nameOf(control(p.pane)), p.name);
        EXPECT_EQ(textOf(control(p.pane)), p.report) << p.pane;
        // A count's name is its pane's name with " count" added, as in "Same files count".
        EXPECT_EQ(nameOf(control(p.count)), QString::fromLatin1(p.name) + " count");
        EXPECT_EQ(textOf(control(p.count)), "1 Files") << p.count;
    }

    // CLEAR empties the count's text; its name stays.
    QTest::mouseClick(button("Command2"), Qt::LeftButton);
    EXPECT_EQ(textOf(control("lblSame")), "");
    EXPECT_EQ(nameOf(control("lblSame")), "Same files count");
}

TEST_F(AccessibilityTest, ChooserTreeHasNoNumberedHeader) {
    frmTarget* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    QAccessibleInterface* tree = interfaceOf(chooser->findChild<QWidget*>("Dir1"));
    ASSERT_NE(tree, nullptr);
    // Without this an empty tree would pass, as the loop would have nothing to check.
    ASSERT_GT(tree->childCount(), 0);
    for (int i = 0; i < tree->childCount(); ++i) {
        const QString text = tree->child(i)->text(QAccessible::Name);
        // A Qt item view's header without a label shows its column's number, counted from 1, and a
        // screen reader would read that out.
        EXPECT_NE(text, "1");
        // Only a header that is exposed is held to its label; a tree that shows none passes as
        // well.
        if (tree->child(i)->role() == QAccessible::ColumnHeader) {
            EXPECT_EQ(text, "Directory");
        }
    }
    // The drive list's name stays when its value is the root.
    QAccessibleInterface* drive = interfaceOf(chooser->findChild<QWidget*>("Drive1"));
    // Name and value are asked for separately: the name has to stay "Drive" whatever is chosen,
    // and the choice belongs in the value.
    EXPECT_EQ(drive->text(QAccessible::Name), "Drive");
    EXPECT_FALSE(drive->text(QAccessible::Value).isEmpty());
}

} // namespace
} // namespace twinlook
