// The Qt side of the platform seams, the real message box and file dialog,
// driven on the offscreen platform while they are up.
#include "tests/test_dir.h"
#include "tests/window_run.h"
#include "ui/dialogs.h"
#include "ui/frm_compare.h"
#include "ui/open_files.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace twinlook {
namespace {

using testing::TestDir;

// Runs act on the modal dialog of type Dialog once it is up, from within its
// event loop. Only a guard against hanging: every five seconds the dialog
// then up is closed (a warning first, then the dialog it came from).
template <class Dialog> class WhenUp {
public:
    explicit WhenUp(std::function<void(Dialog*)> act) : act_(std::move(act)) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                poll_.stop();
                acted_ = true;
                act_(dialog);
            }
        });
        poll_.start();
        QObject::connect(&guard_, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the dialog was still up";
                dialog->reject();
            }
        });
        guard_.start(5000);
    }
    bool acted() const { return acted_; }

private:
    std::function<void(Dialog*)> act_;
    QTimer poll_;
    QTimer guard_;
    bool acted_ = false;
};

// The names the dialog's file list shows, sorted.
QStringList listed(QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr) {
        return {QStringLiteral("<no list>")};
    }
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        names << view->model()->index(row, 0, root).data().toString();
    }
    names.sort();
    return names;
}

// Puts text in the file name box, as typed or pasted, and presses Enter, as
// a user confirms.
void typeAndConfirm(QFileDialog* dialog, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

class DialogsTest : public ::testing::Test {
protected:
    DialogsTest() {
        dir_.createFile("a.dat", "a\r\n");
        dir_.createFile("b.in", "b\r\n");
        dir_.createFile("notes.txt", "n\r\n");
        dir_.createFile("README", "r\r\n");
    }
    // Back where it started before dir_ goes: Windows removes no directory
    // that is current, and OPEN FILES leaves the picked folder current there.
    ~DialogsTest() override { QDir::setCurrent(start_); }
    OpenDialogSettings settings() const { return openDialogSettings(dir_.dir()); }

    const QString start_ = QDir::currentPath();
    TestDir dir_;
    QtDialogs dialogs_;
};

struct TypedCase {
    const char* name;
    const char* typed;
    QStringList picked; // relative to the directory
};
void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedNameTest : public DialogsTest, public ::testing::WithParamInterface<TypedCase> {
protected:
    TypedNameTest() { dir_.createDir("sub"); }
};

// The dialog does not insist that a typed name exists.
TEST_P(TypedNameTest, TypedNamesAreTakenAsTyped) {
    WhenUp<QFileDialog> up(
        [](QFileDialog* dialog) { typeAndConfirm(dialog, QString::fromUtf8(GetParam().typed)); });
    const std::optional<QStringList> picked = dialogs_.openFiles(nullptr, settings());
    ASSERT_TRUE(up.acted());
    ASSERT_TRUE(picked.has_value()) << "the dialog refused the name";
    QStringList expected;
    for (const QString& name : GetParam().picked) {
        // Qt's dialog writes '/' on every platform.
        expected << QDir::fromNativeSeparators(
            QString::fromStdString(dir_.path(name.toStdString())));
    }
    EXPECT_EQ(*picked, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedNameTest,
    ::testing::Values(TypedCase{"Missing", "missing.dat", {"missing.dat"}},
                      TypedCase{"MissingInASubdirectory", "sub/missing.dat", {"sub/missing.dat"}},
                      TypedCase{"InAMissingDirectory", "nowhere/x.dat", {"nowhere/x.dat"}},
                      TypedCase{"Existing", "notes.txt", {"notes.txt"}}),
    [](const ::testing::TestParamInfo<TypedCase>& row) { return row.param.name; });

TEST_F(DialogsTest, AllFileFilterShowsItsCaptionAndListsNamesWithoutADot) {
    QStringList captions;
    QStringList first;
    QStringList all;
    WhenUp<QFileDialog> up([&](QFileDialog* dialog) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i) {
            captions << types->itemText(i);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !listed(dialog).isEmpty(); }));
        first = listed(dialog);
        // The user picks the last filter with the keyboard.
        types->setFocus();
        QTest::keyClick(types, Qt::Key_End);
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed(dialog).size() >= 4; }));
        all = listed(dialog);
        dialog->reject();
    });
    EXPECT_EQ(dialogs_.openFiles(nullptr, settings()), std::nullopt);
    ASSERT_TRUE(up.acted());
    EXPECT_EQ(captions, QStringList({"Data File (*.dat)", "Input File (*.in)", "All File (*.*)"}));
    EXPECT_EQ(first, QStringList({"a.dat"}));
    EXPECT_EQ(all, QStringList({"README", "a.dat", "b.in", "notes.txt"}));
}

TEST_F(DialogsTest, MessageBoxIsWideEnoughForItsTitle) {
    int width = 0;
    QString title;
    WhenUp<QMessageBox> up([&](QMessageBox* box) {
        width = box->width();
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    dialogs_.message(nullptr, QStringLiteral("97"), MessageIcon::None);
    ASSERT_TRUE(up.acted());
    EXPECT_EQ(title, kApplicationName);
    // The title in bold and at least three title-bar buttons beside it.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 3 * bar);
}

// OPEN FILES with the real dialog: a typed name that does not exist becomes
// the selection and the run reports it as any other.
TEST_F(DialogsTest, TypedMissingNameIsSelectedAndReportedByTheRun) {
    dir_.createDir("temp");
    frmCompare window(dialogs_, dir_.path());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WhenUp<QFileDialog> up([](QFileDialog* dialog) { typeAndConfirm(dialog, "missing.dat"); });
    QTest::mouseClick(window.findChild<QPushButton*>("cmdOpen"), Qt::LeftButton);
    ASSERT_TRUE(up.acted());
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("txtFiles1")->toPlainText(), "missing.dat\n");
    QTest::mouseClick(window.findChild<QPushButton*>("cmdCompare"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForRunEnd(window));
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("txtText3")->toPlainText(), "1, missing.dat\n");
}

} // namespace
} // namespace twinlook
