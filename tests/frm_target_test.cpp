/*
 * Drives the directory chooser window with simulated mouse and keyboard input, then checks what it
 * emits, what it shows and where the focus lies. A fixture builds a small directory tree, opens
 * the window on a start directory and collects the emitted targets in a list. Comparing that whole
 * list checks the number of emissions as well as their text. Helpers look up controls by object
 * name and entries by text, and the tests click or type on what they return. The _WIN32 blocks
 * cover volume labels, network shares and the current directory of a drive.
 */
#include "selection/target_directory.h"
#include "test_dir.h"
#include "ui/directory_lists.h"
#include "ui/frm_target.h"
#include "ui/twips.h"
#include "widget_lookup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <memory>

namespace twinlook {
namespace {

using testing::TestDir;

class FrmTargetTest : public ::testing::Test {
protected:
    FrmTargetTest() {
        dir.createDir("data/ref/deep");
        dir.createDir("data/other");
        dir.createFile("data/a.dat", "x\r\n");
    }

    // Replaces any window from an earlier call. The signal is connected before the window is
    // shown, so no choice can be missed. To show the same window again, call show() instead, since
    // a new window would lose the directory walked to.
    void open(const std::string& startDirectory) {
        window.reset(new frmTarget(startDirectory));
        QObject::connect(window.get(), &frmTarget::targetChosen,
                         [this](const std::string& targetDir) { chosen.push_back(targetDir); });
        show();
    }
    void show() {
        window->present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    DirectoryList* Dir1() const {
        return testing::findControl<DirectoryList>(window.get(), "Dir1");
    }
    DriveList* Drive1() const { return testing::findControl<DriveList>(window.get(), "Drive1"); }
    QPushButton* button(const char* name) const {
        return testing::findControl<QPushButton>(window.get(), name);
    }
    // The window's own focus widget: the offscreen platform does not activate
    // a window again when it is shown after a hide, so the application's
    // focus widget would be empty then.
    QWidget* focused() const { return window->focusWidget(); }

    // Searches the whole tree, not just the top level. The result is null unless exactly one entry
    // has this text, so a name that occurs twice counts as not found instead of yielding an
    // arbitrary match.
    QTreeWidgetItem* entry(const QString& text) const {
        const QList<QTreeWidgetItem*> items =
            Dir1()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.size() == 1 ? items.front() : nullptr;
    }
    // visualItemRect gives viewport coordinates, which is why the mouse events go to the viewport
    // and not to the list itself.
    QPoint where(QTreeWidgetItem* item) const { return Dir1()->visualItemRect(item).center(); }
    void highlight(const QString& text) {
        QTreeWidgetItem* item = entry(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        QTest::mouseClick(Dir1()->viewport(), Qt::LeftButton, {}, where(item));
    }
    void openByDoubleClick(const QString& text) {
        QTreeWidgetItem* item = entry(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        // What a real double-click delivers: press, release, double-click, release.
        const QPoint at = where(item);
        QTest::mouseClick(Dir1()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Dir1()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Dir1()->viewport(), Qt::LeftButton, {}, at);
    }
    // The click makes the entry current and Return then acts on the current entry, so the order
    // matters. Keys go to the list, unlike the mouse events.
    void openByEnter(const QString& text) {
        highlight(text);
        QTest::keyClick(Dir1(), Qt::Key_Return);
    }

    // Declared first and so destroyed last: the window is gone before the directories it lists.
    TestDir dir;
    std::unique_ptr<frmTarget> window;
    std::vector<std::string> chosen;
};

struct WalkCase {
    const char* name;
    std::vector<QString> entries; // opened one after another, from the start "data";
                                  // "/" is the root, as the list shows it
    bool byEnter;
    std::string chosen; // relative to the test directory; "/" is the root itself
};

// googletest finds this by argument lookup and prints the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class FrmTargetWalkTest : public FrmTargetTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(FrmTargetWalkTest, SelectTakesTheOpenedDirectoryWithOneSeparator) {
    const WalkCase& c = GetParam();
    open(dir.dir("data"));
    const std::string root = testing::rootOf(dir.path());
    for (const QString& entryText : c.entries) {
        // The root's text depends on the platform, so the table writes "/" and the real root is
        // put in here.
        const QString text = entryText == "/" ? QString::fromStdString(root) : entryText;
        if (c.byEnter) {
            openByEnter(text);
        } else {
            openByDoubleClick(text);
        }
        EXPECT_EQ(focused(), button("cmdOK")) << "after opening " << text.toStdString();
    }
    // Select has the focus now, so Enter clicks it.
    QTest::keyClick(button("cmdOK"), Qt::Key_Return);

    // One element means one emission for the whole walk: opening a directory on the way emits
    // nothing. For {"ref", "data"} the walk goes down and back up, so the expected target is data,
    // not data/ref. The root is compared as it is, with no further separator added.
    EXPECT_EQ(chosen, std::vector<std::string>{c.chosen == "/" ? root : dir.dir(c.chosen)});
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Walks, FrmTargetWalkTest,
    ::testing::Values(WalkCase{"SubdirectoryByDoubleClick", {"ref"}, false, "data/ref"},
                      WalkCase{"SubdirectoryByEnter", {"ref"}, true, "data/ref"},
                      WalkCase{"TwoLevelsDown", {"ref", "deep"}, true, "data/ref/deep"},
                      WalkCase{"DownAndBackToAnAncestor", {"ref", "data"}, false, "data"},
                      WalkCase{"UpToTheRoot", {"/"}, false, "/"}),
    [](const ::testing::TestParamInfo<WalkCase>& row) { return row.param.name; });

TEST_F(FrmTargetTest, ListsAncestorsAndSubdirectoriesWithTheOpenOneHighlighted) {
    // A doubled separator, as a working directory at the root has.
    open(dir.dir("data") + kSeparator);
    // path() carries no trailing separator, although the start directory was given with two.
    EXPECT_EQ(Dir1()->path(), dir.path("data"));
    ASSERT_NE(entry("data"), nullptr);
    EXPECT_EQ(Dir1()->currentItem(), entry("data"));
    EXPECT_EQ(entry(QString::fromStdString(testing::rootOf(dir.path()))), Dir1()->topLevelItem(0));
    QStringList below;
    for (int i = 0; i < entry("data")->childCount(); ++i) {
        below << entry("data")->child(i)->text(0);
    }
    // a.dat is missing because files are not listed, and deep because it is no direct child. The
    // order is by name: ref was created before other.
    EXPECT_EQ(below, (QStringList{"other", "ref"}));
    EXPECT_EQ(focused(), Dir1());
}

// A single click moves the highlight to ref but does not open it, so Select still yields data.
TEST_F(FrmTargetTest, AHighlightedEntryIsNotTaken) {
    open(dir.dir("data"));
    highlight("ref");
    EXPECT_EQ(Dir1()->currentItem(), entry("ref"));
    QTest::mouseClick(button("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<std::string>{dir.dir("data")});
}

TEST_F(FrmTargetTest, CancelEmitsNothingAndTheNextShowingKeepsTheWalkedDirectory) {
    open(dir.dir("data"));
    openByDoubleClick("ref");
    QTest::mouseClick(button("cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Checked before the second showing, so the single target expected at the end can come only
    // from Select.
    EXPECT_TRUE(chosen.empty());

    show();
    EXPECT_EQ(focused(), Dir1());
    QTest::mouseClick(button("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<std::string>{dir.dir("data/ref")});
}

TEST_F(FrmTargetTest, TabOrderAndNoDefaultOrCancelButton) {
    open(dir.dir("data"));
    std::vector<std::string> order{focused()->objectName().toStdString()};
    for (int i = 0; i < 4; ++i) {
        // The focus widget is read anew for each key. Four presses over four controls lead back to
        // Dir1, which shows that the order is a closed ring.
        QTest::keyClick(focused(), Qt::Key_Tab);
        order.push_back(focused()->objectName().toStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Dir1", "Drive1", "cmdOK", "cmdCancel", "Dir1"}));

    // Neither Enter outside a button nor Esc anywhere closes the window.
    QTest::keyClick(Drive1(), Qt::Key_Return);
    for (QWidget* w : {static_cast<QWidget*>(Dir1()), static_cast<QWidget*>(Drive1()),
                       static_cast<QWidget*>(button("cmdOK"))}) {
        QTest::keyClick(w, Qt::Key_Escape);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(chosen.empty());
}

// Wide enough for its title in the title bar (the design's 2985 twips cut it
// to "Select...ectory"), as high as designed, the controls where the design
// puts them.
TEST_F(FrmTargetTest, TheTitleFitsAndTheControlsStayWhereDesigned) {
    open(dir.dir("data"));
    const double dpi = window->screen()->logicalDotsPerInch();
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The title, and the window's icon and three buttons beside it.
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window.get());
    EXPECT_GE(window->width(),
              QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 4 * bar);
    // A twip is 1/1440 inch. At 96 dpi 15 twips make a pixel, so 2985 twips are 199 pixels and the
    // height of 3870 is 258.
    EXPECT_GE(window->width(), twipsToPixels(2985, dpi));
    EXPECT_EQ(window->height(), twipsToPixels(3870, dpi));
    EXPECT_EQ(button("cmdCancel")->geometry(), twipsRect(120, 3360, 1335, 375, dpi));
    EXPECT_EQ(button("cmdOK")->geometry(), twipsRect(1560, 3360, 1335, 375, dpi));
    EXPECT_EQ(Dir1()->geometry(), twipsRect(120, 480, 2775, 2820, dpi));
}

TEST_F(FrmTargetTest, ChoosingADriveMovesTheDirectoryList) {
    const std::string root = testing::rootOf(dir.path());
#ifdef _WIN32
    // A drive opens at the process's current directory on it.
    const std::filesystem::path before = std::filesystem::current_path();
    // Makes data/ref the directory at which the drive opens, so the result differs both from the
    // root and from the start directory data.
    std::filesystem::current_path(pathFromBytes(dir.path("data/ref")));
    const std::string opened = dir.path("data/ref");
#else
    const std::string& opened = root;
#endif
    open(dir.dir("data"));
    // Entries are found by their data, the root's bytes, and not by their text, which may hold a
    // label too. findData returns -1 when there is no match.
    const int index = Drive1()->findData(QByteArray::fromStdString(root));
    ASSERT_GE(index, 0) << root;
#ifndef _WIN32
    ASSERT_EQ(index, 0); // the root comes first
#endif
    // Chosen from the open list, as with the mouse; also when it is shown already.
    Drive1()->showPopup();
    QAbstractItemView* list = Drive1()->view();
    // The popup is a window of its own and must be on screen before the click is placed by its
    // item rectangles.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(index, 0)).center());

    EXPECT_EQ(Dir1()->path(), opened);
    EXPECT_EQ(Drive1()->drive(), opened);
    EXPECT_EQ(Drive1()->currentIndex(), index);
    EXPECT_EQ(focused(), button("cmdOK"));
    EXPECT_TRUE(chosen.empty());
    QTest::keyClick(button("cmdOK"), Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<std::string>{withSeparator(opened)});
#ifdef _WIN32
    std::filesystem::current_path(before);
#endif
}

#ifdef _WIN32
TEST_F(FrmTargetTest, DrivesAreListedByLetterWithTheirLabels) {
    open(dir.dir("data"));
    // What Windows itself says of the test directory's drive.
    const std::string root = testing::rootOf(dir.path());
    std::wstring label(MAX_PATH + 1, L'\0');
    if (!::GetVolumeInformationW(pathFromBytes(root).c_str(), label.data(),
                                 static_cast<DWORD>(label.size()), nullptr, nullptr, nullptr,
                                 nullptr, 0)) {
        label.clear();
    }
    // Cuts the buffer at the first null character. After a failed call the label is already empty
    // and stays so.
    label.resize(std::wcslen(label.c_str()));
    const QString letter = QString::fromStdString(root.substr(0, 2));
    const int index = Drive1()->findData(QByteArray::fromStdString(root));
    ASSERT_GE(index, 0) << root;
    EXPECT_EQ(Drive1()->itemText(index),
              label.empty()
                  ? letter
                  : QStringLiteral("%1 [%2]").arg(letter, QString::fromStdWString(label)));
    EXPECT_EQ(Drive1()->currentIndex(), index);
    for (int i = 0; i < Drive1()->count(); ++i) {
        const QByteArray data = Drive1()->itemData(i).toByteArray();
        EXPECT_EQ(rootLength(data.toStdString()), static_cast<std::size_t>(data.size()))
            << "every entry is a root: " << data.toStdString();
        EXPECT_FALSE(Drive1()->itemText(i).contains('\\')) << Drive1()->itemText(i).toStdString();
    }
}

// A directory on a network share shows the share as its drive, whole.
TEST_F(FrmTargetTest, AShareIsShownAsTheDriveOfItsDirectories) {
    open(dir.dir("data"));
    const int before = Drive1()->count();
    Drive1()->showDriveOf("\\\\server\\share\\reports\\2024");
    ASSERT_EQ(Drive1()->count(), before + 1);
    // The share is appended, so its index equals the old count: with two entries before, it is
    // entry 2 of three.
    EXPECT_EQ(Drive1()->currentIndex(), before);
    EXPECT_EQ(Drive1()->itemText(before), "\\\\server\\share");
    // The data ends in a separator, as a root does, while the text shown leaves it off.
    EXPECT_EQ(Drive1()->itemData(before).toByteArray(), "\\\\server\\share\\");
    // Another directory on it finds that entry; one on a drive, the drive.
    Drive1()->showDriveOf("\\\\SERVER\\Share\\other");
    // The count stays the same though the case differs: server and share names are compared
    // without regard to case.
    EXPECT_EQ(Drive1()->count(), before + 1);
    EXPECT_EQ(Drive1()->currentIndex(), before);
    Drive1()->showDriveOf(dir.path("data"));
    EXPECT_EQ(Drive1()->itemData(Drive1()->currentIndex()).toByteArray().toStdString(),
              testing::rootOf(dir.path()));
}
#endif

TEST_F(FrmTargetTest, ADriveThatCannotBeReadLeavesBothLists) {
    open(dir.dir("data"));
    const std::string drive = Drive1()->drive();
    // A volume that went away after the list was made.
    dir.createDir("gone");
    Drive1()->addItem("gone", QByteArray::fromStdString(dir.path("gone")));
    std::filesystem::remove(dir.path("gone"));
    Drive1()->setFocus();
    // End jumps to the last entry, which is the one just added, and so chooses a directory that no
    // longer exists.
    QTest::keyClick(Drive1(), Qt::Key_End);

    EXPECT_EQ(Dir1()->path(), dir.path("data"));
    EXPECT_EQ(Drive1()->drive(), drive);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FrmTargetTest, AStartDirectoryThatIsGoneOpensItsNearestAncestor) {
    // Neither missing nor deeper was ever created, so the window has to climb two levels to reach
    // data.
    open(dir.dir("data/missing/deeper"));
    EXPECT_EQ(Dir1()->path(), dir.path("data"));
}

TEST_F(FrmTargetTest, TheCloseBoxDeletesTheWindow) {
    open(dir.dir("data"));
    // The window deletes itself on close, so the unique_ptr must give it up first or it would be
    // deleted twice. QPointer turns null when the object dies, which makes the deletion visible.
    QPointer<frmTarget> held = window.release();
    held->close();
    // No event loop runs here, so the pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(held.isNull());
}

} // namespace
} // namespace twinlook
