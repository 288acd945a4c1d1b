// Long comparison runs in the main window: real widgets on the offscreen
// platform and real files, the run held on its worker by a gate that the test
// opens, so that the window can be seen and handled while the run lasts.
#include "core/run_comparison.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "ui/frm_about.h"
#include "ui/frm_compare.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace twinlook {
namespace {

using testing::ScriptedDialogs;
using testing::TestDir;
using namespace std::chrono_literals;

// Holds the run's worker as entry holdAt starts, until the test opens the gate
// or the run is asked to stop.
class Gate {
public:
    RunHook hook(std::size_t holdAt) {
        return [this, holdAt](std::size_t index, const RunControl& control) {
            if (index != holdAt) {
                return;
            }
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            while (!open_ && !control.stopRequested()) {
                changed_.wait_for(lock, 2ms);
            }
        };
    }
    // Blocks until the worker is held (a hang guard bounds it).
    bool waitEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return entered_; });
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// Counts the progress windows that were ever shown.
class ProgressShows : public QObject {
public:
    ProgressShows() { qApp->installEventFilter(this); }
    ~ProgressShows() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched)) {
            ++count;
        }
        return false;
    }
};

class LongRunTest : public ::testing::Test {
protected:
    // a.dat the same, b.dat differing at line 2, c.dat without a copy.
    void SetUp() override {
        dir_.createFile("a.dat", "one\r\ntwo\r\n");
        dir_.createFile("temp/a.dat", "one\r\ntwo\r\n");
        dir_.createFile("b.dat", "one\r\ntwo\r\n");
        dir_.createFile("temp/b.dat", "one\r\nTWO\r\n");
        dir_.createFile("c.dat", "one\r\n");
        window_ = std::make_unique<frmCompare>(dialogs_, dir_.path());
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    template <class Control> Control* find(const char* name) const {
        auto* control = window_->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QString pane(const char* name) const { return find<QPlainTextEdit>(name)->toPlainText(); }
    QString label(const char* name) const { return find<QLabel>(name)->text(); }
    QString focused() const {
        QWidget* focus = window_->focusWidget();
        return focus ? focus->objectName() : QString();
    }
    QProgressDialog* progress() const { return window_->findChild<QProgressDialog*>(); }
    bool waitForProgress() const {
        return QTest::qWaitFor([this] { return progress() && progress()->isVisible(); }, 10000);
    }

    // The panes and count labels as shown.
    std::vector<QString> shown() const {
        return {pane("txtText1"),      pane("txtText2"), pane("txtText3"),
                label("lblDifferent"), label("lblSame"), label("lblNotExist")};
    }

    // Clicks COMPARE; while the run is held at entry holdAt, during() runs on
    // the event thread. Returns once the run has ended.
    void compareHeld(std::size_t holdAt, const std::function<void(Gate&)>& during) {
        Gate gate;
        window_->setRunHook(gate.hook(holdAt));
        bool ran = false;
        QTimer::singleShot(0, window_.get(), [&] {
            // Opened however the checks end, so a failure cannot hold the run.
            const std::unique_ptr<Gate, void (*)(Gate*)> opener(&gate, [](Gate* g) { g->open(); });
            ASSERT_TRUE(gate.waitEntered());
            during(gate);
            ran = true;
        });
        QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
        window_->setRunHook({});
        EXPECT_TRUE(ran) << "the run ended before the test could see it";
    }

    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

void postClick(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            widget,
            new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    }
}

// Clicks, keys and access keys made while a run lasts act neither during the
// run nor after it: CLEAR keeps the result the user waited for.
TEST_F(LongRunTest, InputDuringARunIsDroppedNotQueued) {
    QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
    const std::vector<QString> first = shown();
    ASSERT_EQ(first[0], "1, b.dat: 2\n");
    dir_.createFile("temp/c.dat", "uno\r\n"); // the next run finds two differing files

    button("cmdCompare")->setFocus();
    compareHeld(1, [&](Gate&) {
        QTest::keyClick(button("Command2"), Qt::Key_Space);
        QTest::keyClick(button("cmdCompare"), Qt::Key_A);
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QTest::keyClick(window_.get(), Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(find<QPlainTextEdit>("txtText3"), Qt::Key_Z);
        // As the window system delivers a click: to the window, at a place.
        QPushButton* clear1 = button("Command1");
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                          clear1->mapTo(window_.get(), clear1->rect().center()));
        EXPECT_EQ(focused(), "cmdCompare") << "a click during the run moved the focus";
        postClick(button("Command3"));
        postClick(find<QLabel>("Label4"));
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), first) << "input acted during the run";
    });
    QCoreApplication::processEvents();

    EXPECT_EQ(pane("txtText1"), "1, b.dat: 2\n2, c.dat: 1\n");
    EXPECT_EQ(pane("txtText2"), "1, a.dat: 2\n");
    EXPECT_EQ(pane("txtText3"), "");
    EXPECT_EQ(label("lblDifferent"), "2 Files");
    EXPECT_EQ(label("lblNotExist"), "0 Files");
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(window_->findChild<frmAbout*>(), nullptr);
    EXPECT_EQ(focused(), "cmdExit");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Input is taken again once the run has ended.
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    EXPECT_EQ(pane("txtText1"), "");
}

TEST_F(LongRunTest, ALongRunShowsItsProgressInAWindowOverTheMainWindow) {
    window_->setJobs(1); // one entry after the other, so what is done is known
    compareHeld(1, [&](Gate&) {
        ASSERT_TRUE(waitForProgress());
        QProgressDialog* dialog = progress();
        EXPECT_TRUE(dialog->isWindow());
        EXPECT_EQ(dialog->parentWidget(), window_.get());
        auto* bar = dialog->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 3);
        // The first entry is done, the second being compared.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 1; }, 10000));
        const QString text = dialog->findChild<QLabel*>()->text();
        const std::string second = window_->compareState().fileNames.at(1);
        EXPECT_TRUE(text.contains(QString::fromStdString(second))) << text.toStdString();
        EXPECT_TRUE(text.contains("1 of 3 files done")) << text.toStdString();
        EXPECT_EQ(dialog->findChild<QPushButton*>()->text(), "Cancel");
    });
    EXPECT_EQ(progress(), nullptr) << "the progress window outlived the run";
    EXPECT_EQ(pane("txtText1"), "1, b.dat: 2\n");
    EXPECT_EQ(focused(), "cmdExit");
}

TEST_F(LongRunTest, AShortRunShowsNoProgressWindow) {
    const ProgressShows shows;
    QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
    QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
    EXPECT_EQ(shows.count, 0);
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(pane("txtText1"), "1, b.dat: 2\n");
}

enum class CancelBy { Button, Esc, CloseBox };

class CancelTest : public LongRunTest, public ::testing::WithParamInterface<CancelBy> {};

// A cancelled run leaves the panes, the labels, the stored runs and the target
// paths as they were before COMPARE; it keeps its run number, and the focus
// goes back where it was.
TEST_P(CancelTest, CancelLeavesEverythingAsBeforeCompare) {
    QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
    dir_.createFile("temp/c.dat", "one\r\n");
    dir_.createFile("temp/b.dat", "one\r\ntwo\r\n"); // a whole run would find all the same
    button("cmdCompare")->setFocus();
    const std::vector<QString> before = shown();
    const CompareState state = window_->compareState();

    compareHeld(1, [&](Gate&) {
        ASSERT_TRUE(waitForProgress());
        switch (GetParam()) {
        case CancelBy::Button:
            QTest::mouseClick(progress()->findChild<QPushButton*>(), Qt::LeftButton);
            break;
        case CancelBy::Esc:
            ASSERT_TRUE(QTest::qWaitForWindowActive(progress()));
            QTest::keyClick(progress(), Qt::Key_Escape);
            break;
        case CancelBy::CloseBox:
            progress()->close();
            break;
        }
    });

    EXPECT_EQ(shown(), before);
    const CompareState& after = window_->compareState();
    EXPECT_EQ(after.runResults, state.runResults);
    EXPECT_EQ(after.targetPaths, state.targetPaths);
    EXPECT_EQ(after.runCount, state.runCount + 1);
    EXPECT_EQ(focused(), "cmdCompare");
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs_.messages.empty());

    // The next run is whole and stored under the following number.
    QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
    EXPECT_EQ(pane("txtText2"), "\n\n\n       All Files are SAME !!!");
    ASSERT_NE(window_->compareState().runResult(state.runCount + 2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest,
                         ::testing::Values(CancelBy::Button, CancelBy::Esc, CancelBy::CloseBox),
                         [](const ::testing::TestParamInfo<CancelBy>& row) {
                             switch (row.param) {
                             case CancelBy::Button:
                                 return "Button";
                             case CancelBy::Esc:
                                 return "Esc";
                             case CancelBy::CloseBox:
                                 return "CloseBox";
                             }
                             return "";
                         });

// The close box ends the event loop while a run is held on its worker (with
// or without the progress window), and the run's results are never applied.
TEST_F(LongRunTest, ClosingTheMainWindowDuringARunEndsTheEventLoop) {
    for (const bool withProgress : {false, true}) {
        SCOPED_TRACE(withProgress ? "with the progress window" : "before it");
        Gate gate;
        window_->setRunHook(gate.hook(0));
        QTimer::singleShot(0, window_.get(), [&] {
            QTimer::singleShot(0, window_.get(), [&] {
                ASSERT_TRUE(gate.waitEntered());
                if (withProgress) {
                    ASSERT_TRUE(waitForProgress());
                }
                window_->close();
            });
            QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
        });
        // Only a guard against hanging: a window that fails to end the loop
        // ends it with code 1 here.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(20000);
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(pane("txtText1"), "");
        EXPECT_TRUE(window_->compareState().runResults.empty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        window_->show();
    }
}

} // namespace
} // namespace twinlook
