// OPEN FILES and the target chooser as the user meets them: from the main
// window's buttons, on real directories, with the file dialog scripted.
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "tests/window_run.h"
#include "ui/directory_lists.h"
#include "ui/frm_compare.h"
#include "ui/frm_target.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace twinlook {
namespace {

using testing::ScriptedDialogs;
using testing::TestDir;

// Drives a real frmCompare over a directory tree made afresh for each test: mouse clicks and key
// presses go in, and labels and text panes are read back. The file dialog is answered from
// dialogs_, while the target chooser is the real window, looked up again at each use because it
// exists only once opened and can be destroyed by closing. Clicks on the main window wait for the
// run to end, so the expectations after them read finished results.
class SelectionWindowTest : public ::testing::Test {
protected:
    SelectionWindowTest() {
        dir_.createFile("work/a.dat", "1\r\n2\r\n");
        dir_.createFile("work/temp/a.dat", "1\r\nchanged\r\n");
        dir_.createFile("work/ref/a.dat", "1\r\n2\r\n");
        dir_.createDir("work/ref/deeper");
        dir_.createFile("data/x.dat", "x\r\n");
        dir_.createFile("data/y.dat", "y\r\n");
        dir_.createFile("data/temp/x.dat", "x\r");
        window_ = std::make_unique<frmCompare>(dialogs_, dir_.path("work"));
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    template <class Control> Control* find(QWidget* in, const char* name) const {
        return testing::findControl<Control>(in, name);
    }
    QString label(const char* name) const { return find<QLabel>(window_.get(), name)->text(); }
    QString pane(const char* name) const {
        return find<QPlainTextEdit>(window_.get(), name)->toPlainText();
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void click(const char* name) const {
        QTest::mouseClick(find<QPushButton>(window_.get(), name), Qt::LeftButton);
        ASSERT_TRUE(testing::waitForRunEnd(*window_));
    }
    // Null until a chooser has been created, and again after it is destroyed; a hidden one is
    // still found.
    frmTarget* chooser() const { return window_->findChild<frmTarget*>(); }
    DirectoryList* Dir1() const { return find<DirectoryList>(chooser(), "Dir1"); }
    // Highlights the entry and opens it with Enter.
    void openEntry(const QString& text) const {
        // The search goes below the top level, as directories are nested in the tree. Exactly one
        // match is required because the first is the one opened.
        const QList<QTreeWidgetItem*> items =
            Dir1()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        Dir1()->setCurrentItem(items.front());
        QTest::keyClick(Dir1(), Qt::Key_Return);
    }
    void choose(const char* button) const {
        QTest::mouseClick(find<QPushButton>(chooser(), button), Qt::LeftButton);
    }

    // Members are destroyed in reverse order: the window before the dialogs it uses, then the
    // dialogs, which restore the current directory, and the test's directories last. Keep this
    // order.
    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

TEST_F(SelectionWindowTest, ChooserFromEitherButtonSetsTheTarget) {
    click("cmdChange");
    ASSERT_NE(chooser(), nullptr);
    EXPECT_TRUE(chooser()->isVisible());
    EXPECT_EQ(Dir1()->path(), dir_.path("work"));

    openEntry("ref");
    // Opening an entry must move the focus to OK, so that a second Enter could confirm.
    EXPECT_EQ(chooser()->focusWidget()->objectName(), "cmdOK");
    choose("cmdOK");
    EXPECT_FALSE(chooser()->isVisible());
    EXPECT_EQ(label("lblDir2").toStdString(), dir_.dir("work/ref"));
    EXPECT_EQ(label("lblDir1").toStdString(), dir_.dir("work")); // the working side stays
    EXPECT_EQ(window_->focusWidget()->objectName(), "cmdCompare");

    click("cmdCompare");
    EXPECT_EQ(pane("txtText2"), "\n\n\n       All Files are SAME !!!");

    // The second button shows the same chooser where it was left; Cancel
    // after walking on keeps the target.
    frmTarget* first = chooser();
    click("Command4");
    // The same pointer shows that OK only hid the chooser, which is why it still stands at ref.
    EXPECT_EQ(chooser(), first);
    EXPECT_EQ(Dir1()->path(), dir_.path("work/ref"));
    openEntry("deeper");
    choose("cmdCancel");
    EXPECT_EQ(label("lblDir2").toStdString(), dir_.dir("work/ref"));

    // The root ("/", or the drive "C:\\") is taken with its one separator.
    const QString root = QString::fromStdString(testing::rootOf(dir_.path()));
    click("cmdChange");
    // The root has to be an entry of the list however deep the chooser stands, since openEntry
    // looks for an item with exactly this text.
    openEntry(root);
    choose("cmdOK");
    EXPECT_EQ(label("lblDir2"), root);
}

TEST_F(SelectionWindowTest, ConfirmedOpenFilesReplacesAChosenTarget) {
    click("Command4");
    openEntry("ref");
    choose("cmdOK");
    ASSERT_EQ(label("lblDir2").toStdString(), dir_.dir("work/ref"));

    // One answer for two dialogs: the first cmdOpen takes it, the second finds the script empty
    // and gets a cancel.
    dialogs_.answers = {QStringList{QString::fromStdString(dir_.path("data/x.dat")),
                                    QString::fromStdString(dir_.path("data/y.dat"))}};
    click("cmdOpen");
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    // The dialog starts in the working directory, not in the chosen target work/ref.
    EXPECT_EQ(dialogs_.shown[0].startDirectory.toStdString(), dir_.path("work"));
    EXPECT_EQ(label("lblDir1").toStdString(), dir_.dir("data"));
    EXPECT_EQ(label("lblDir2").toStdString(), dir_.dir("data/temp"));
    EXPECT_EQ(pane("txtFiles1"), "x.dat\ny.dat\n");
    EXPECT_EQ(label("lblTotal"), "2");

    click("cmdCompare");
    EXPECT_EQ(pane("txtText1"), "");
    EXPECT_EQ(pane("txtText2"), "1, x.dat: 1\n");
    EXPECT_EQ(pane("txtText3"), "1, y.dat\n");

    // A cancelled dialog empties the selection but keeps the directories.
    click("cmdOpen");
    EXPECT_EQ(pane("txtFiles1"), "");
    EXPECT_EQ(pane("txtText2"), "");
    EXPECT_EQ(label("lblTotal"), "2");
    EXPECT_EQ(label("lblSame"), "1 Files");
    EXPECT_EQ(label("lblDir2").toStdString(), dir_.dir("data/temp"));
    click("cmdCompare");
    // Messages are never cleared, so a count of one also shows that no earlier step, the cancel
    // included, raised a box.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "You did not select any file !!!");
}

TEST_F(SelectionWindowTest, ChooserClosedByItsCloseBoxIsCreatedAfresh) {
    click("cmdChange");
    openEntry("ref");
    // QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<frmTarget> first = chooser();
    first->close();
    // A deferred delete waits for the event loop, so it is delivered by hand here; otherwise the
    // old chooser could still be found below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    click("cmdChange");
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(Dir1()->path(), dir_.path("work")); // starts anew at the working directory
}

} // namespace
} // namespace twinlook
