// Long comparison runs in the main window: real widgets on the offscreen
// platform and real files, the run held on its worker by a gate that the test
// opens, so that the window can be seen and handled while the run lasts.
#include "core/report/progress_text.h"
#include "core/run_comparison.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/window_run.h"
#include "ui/frm_about.h"
#include "ui/frm_compare.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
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
#include <stdexcept>
#include <thread>

namespace twinlook {
namespace {

using testing::ScriptedDialogs;
using testing::TestDir;
using namespace std::chrono_literals;

// Holds a thread of the run, the first time it comes by, until the test opens
// the gate or the run is asked to stop: the worker as entry holdAt starts
// (hook), or the reading thread once the run has read holdAt bytes (pass).
class Gate {
public:
    RunHook hook(std::size_t holdAt) {
        return [this, holdAt](std::size_t index, const RunControl& control) {
            if (index == holdAt) {
                hold(control);
            }
        };
    }
    void pass(std::uint64_t bytes, std::uint64_t holdAt, const RunControl& control) {
        if (bytes >= holdAt) {
            hold(control);
        }
    }
    // Blocks until the thread is held (a hang guard bounds it).
    bool waitEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [this] { return entered_; });
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    void hold(const RunControl& control) {
        std::unique_lock lock(mutex_);
        if (entered_) {
            return;
        }
        entered_ = true;
        changed_.notify_all();
        while (!open_ && !control.stopRequested()) {
            changed_.wait_for(lock, 2ms);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// Counts the progress windows that were ever shown, and when the first one
// was, on the clock given.
class ProgressShows : public QObject {
public:
    explicit ProgressShows(const QElapsedTimer* clock = nullptr) : clock_(clock) {
        qApp->installEventFilter(this);
    }
    ~ProgressShows() override { qApp->removeEventFilter(this); }
    int count = 0;
    qint64 firstShownAt = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched)) {
            if (++count == 1 && clock_ != nullptr) {
                firstShownAt = clock_->elapsed();
            }
        }
        return false;
    }

private:
    const QElapsedTimer* clock_;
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
    // The progress window at the start of every run, or after the real delay;
    // only the test of the delay needs to wait it out.
    void showProgressAtOnce(bool atOnce = true) {
        RunTimes times = window_->runTimes();
        times.progressDelay = atOnce ? std::chrono::milliseconds(0) : RunTimes{}.progressDelay;
        window_->setRunTimes(times);
    }

    // The panes and count labels as shown.
    std::vector<QString> shown() const {
        return {pane("txtText1"),      pane("txtText2"), pane("txtText3"),
                label("lblDifferent"), label("lblSame"), label("lblNotExist")};
    }

    // After a run that changed nothing but the run count: the panes and
    // labels shown before, the state before, the focus where it was.
    void expectAsBefore(const std::vector<QString>& before, const CompareState& state) const {
        EXPECT_EQ(shown(), before);
        const CompareState& after = window_->compareState();
        EXPECT_EQ(after.runResults, state.runResults);
        EXPECT_EQ(after.targetPaths, state.targetPaths);
        EXPECT_EQ(after.findings, state.findings);
        EXPECT_EQ(after.runCount, state.runCount + 1);
        EXPECT_EQ(focused(), "cmdCompare");
        EXPECT_EQ(progress(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Clicks COMPARE and runs a whole run.
    void compare() {
        QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
        ASSERT_TRUE(testing::waitForRunEnd(*window_));
    }

    // Clicks COMPARE; while the run is held at entry holdAt, during() runs on
    // the event thread. Returns once the run has ended.
    void compareHeld(std::size_t holdAt, const std::function<void(Gate&)>& during) {
        Gate gate;
        window_->setRunHook(gate.hook(holdAt));
        bool ran = false;
        QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
        [&] {
            // Opened however the checks end, so a failure cannot hold the run.
            const std::unique_ptr<Gate, void (*)(Gate*)> opener(&gate, [](Gate* g) { g->open(); });
            ASSERT_TRUE(gate.waitEntered());
            during(gate);
            ran = true;
        }();
        ASSERT_TRUE(testing::waitForRunEnd(*window_));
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
// run nor after it: CLEAR keeps the result the user waited for. (Esc is the
// one key that does something then: it cancels, see CancelTest.)
TEST_F(LongRunTest, InputDuringARunIsDroppedNotQueued) {
    compare();
    const std::vector<QString> first = shown();
    ASSERT_EQ(first[0], "1, b.dat: 2\n");
    dir_.createFile("temp/c.dat", "uno\r\n"); // the next run finds two differing files

    button("cmdCompare")->setFocus();
    compareHeld(1, [&](Gate&) {
        QTest::keyClick(button("Command2"), Qt::Key_Space);
        QTest::keyClick(button("cmdCompare"), Qt::Key_A);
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
        // An assistive tool presses the button without any input event.
        const int runs = window_->compareState().runCount;
        button("cmdCompare")->click();
        EXPECT_EQ(window_->compareState().runCount, runs) << "a second run started";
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
    showProgressAtOnce();
    compareHeld(1, [&](Gate&) {
        ASSERT_TRUE(waitForProgress());
        QProgressDialog* dialog = progress();
        EXPECT_TRUE(dialog->isWindow());
        EXPECT_EQ(dialog->parentWidget(), window_.get());
        // A dialog's frame, its close box the one button there; the main
        // window's font.
        EXPECT_EQ(dialog->windowType(), Qt::Dialog);
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dialog->windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "it can be resized";
        EXPECT_EQ(dialog->font(), window_->font());
        EXPECT_EQ(dialog->findChild<QLabel*>()->font(), window_->font());
        auto* bar = dialog->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        // A screen reader names the bar.
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->text(QAccessible::Name).toStdString(), "Progress of the comparison");
        // The first entry is done (10 bytes each side), the second started
        // but not opened: by bytes, the run is expected to read as much again
        // for the third, so half of it is done.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum() / 2; }, 10000))
            << bar->value() << " of " << bar->maximum();
        // The rate, once the run has lasted a moment: the next tick of the
        // progress window shows it.
        const auto* label = dialog->findChild<QLabel*>();
#ifdef _WIN32
        const QString rate = QStringLiteral(" bytes/s");
#else
        const QString rate = QStringLiteral(" B/s");
#endif
        EXPECT_TRUE(QTest::qWaitFor([&] { return label->text().contains(rate); }, 10000))
            << label->text().toStdString();
        const QString text = label->text();
        const std::string second = window_->compareState().fileNames.at(1);
        EXPECT_TRUE(text.contains(QString::fromStdString(second))) << text.toStdString();
        // Sizes as the platform writes them: as Explorer does on Windows.
#ifdef _WIN32
        EXPECT_TRUE(text.contains("1 of 3 files done, 20 bytes of 40 bytes read, "))
            << text.toStdString();
#else
        EXPECT_TRUE(text.contains("1 of 3 files done, 20 B of 40 B read, ")) << text.toStdString();
#endif
        EXPECT_EQ(dialog->findChild<QPushButton*>()->text(), "Cancel");
    });
    EXPECT_EQ(progress(), nullptr) << "the progress window outlived the run";
    EXPECT_EQ(pane("txtText1"), "1, b.dat: 2\n");
    EXPECT_EQ(focused(), "cmdExit");
}

// A run shows its progress once it has lasted about a second, not sooner: a
// window flashed over runs that end at once would only distract.
TEST_F(LongRunTest, TheProgressWindowWaitsUntilTheRunHasLastedASecond) {
    QElapsedTimer clock;
    const ProgressShows shows(&clock);
    clock.start();
    compareHeld(0, [&](Gate&) { ASSERT_TRUE(waitForProgress()); });
    EXPECT_EQ(shows.count, 1);
    // A little under the second: Qt rounds its timers to the millisecond.
    EXPECT_GE(shows.firstShownAt, 990) << "shown after " << shows.firstShownAt << " ms";
}

// The bar measures bytes against the pair's size: one large pair moves it
// from 0 towards its end, and the text gives the bytes, the rate and, after
// a few seconds, the time left.
TEST_F(LongRunTest, TheBarMovesThroughOneLargePair) {
    std::string lines;
    for (int i = 0; lines.size() < (std::size_t{4} << 20); ++i) {
        lines += std::to_string(i) + " the same line on both sides\r\n";
    }
    dir_.createFile("big.dat", lines);
    dir_.createFile("temp/big.dat", lines);
    dialogs_.answers = {QStringList{QString::fromStdString(dir_.path("big.dat"))}};
    QTest::mouseClick(button("cmdOpen"), Qt::LeftButton);
    ASSERT_EQ(pane("txtFiles1"), "big.dat\n");
    window_->setJobs(1);
    RunTimes times = window_->runTimes();
    times.progressDelay = std::chrono::milliseconds(0); // shown at once
    window_->setRunTimes(times);
    const std::uint64_t total = 2 * lines.size();
    Gate quarter, threeQuarters;
    window_->setReadHook([&](std::uint64_t bytes, const RunControl& control) {
        quarter.pass(bytes, total / 4, control);
        threeQuarters.pass(bytes, total * 3 / 4, control);
    });

    QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
    int first = 0;
    [&] {
        const std::unique_ptr<Gate, void (*)(Gate*)> opener(&quarter, [](Gate* g) { g->open(); });
        ASSERT_TRUE(quarter.waitEntered());
        ASSERT_TRUE(waitForProgress());
        auto* bar = progress()->findChild<QProgressBar*>();
        auto* text = progress()->findChild<QLabel*>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 10000));
        first = bar->value();
        EXPECT_GE(first, bar->maximum() / 4);
        EXPECT_LT(first, bar->maximum() / 2);
        // The bar moves at the first update; the rate joins the text at the
        // next tick, once the run has lasted a moment: wait for the text.
        const QString expected = QString::fromStdString(byteCount(total));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return text->text().contains(" of " + expected + " read, "); }, 10000))
            << text->text().toStdString();
        EXPECT_TRUE(text->text().contains("0 of 1 files done")) << text->text().toStdString();
        // Held, the run ages; the time left follows after a few seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return text->text().contains(" left"); }, 20000))
            << text->text().toStdString();
    }();
    [&] {
        const std::unique_ptr<Gate, void (*)(Gate*)> opener(&threeQuarters,
                                                            [](Gate* g) { g->open(); });
        ASSERT_TRUE(threeQuarters.waitEntered());
        auto* bar = progress()->findChild<QProgressBar*>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() >= bar->maximum() * 3 / 4; }, 10000))
            << bar->value();
        EXPECT_GT(bar->value(), first);
        EXPECT_LT(bar->value(), bar->maximum());
    }();
    ASSERT_TRUE(testing::waitForRunEnd(*window_));
    window_->setReadHook({});
    EXPECT_TRUE(pane("txtText2").contains("All Files are SAME")) << pane("txtText2").toStdString();
    EXPECT_EQ(progress(), nullptr);
}

TEST_F(LongRunTest, AShortRunShowsNoProgressWindow) {
    const ProgressShows shows;
    compare();
    compare();
    EXPECT_EQ(shows.count, 0);
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(pane("txtText1"), "1, b.dat: 2\n");
}

enum class CancelBy { Button, Esc, CloseBox, EscToTheMainWindow, EscInAPane };

class CancelTest : public LongRunTest, public ::testing::WithParamInterface<CancelBy> {};

// A cancelled run leaves the panes, the labels, the stored runs and the target
// paths as they were before COMPARE; it keeps its run number, and the focus
// goes back where it was.
TEST_P(CancelTest, CancelLeavesEverythingAsBeforeCompare) {
    compare();
    dir_.createFile("temp/c.dat", "one\r\n");
    dir_.createFile("temp/b.dat", "one\r\ntwo\r\n"); // a whole run would find all the same
    button("cmdCompare")->setFocus();
    const std::vector<QString> before = shown();
    const CompareState state = window_->compareState();

    showProgressAtOnce();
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
        case CancelBy::EscToTheMainWindow:
            // As the window system delivers it when the main window is active.
            QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
            break;
        case CancelBy::EscInAPane:
            QTest::keyClick(find<QPlainTextEdit>("txtText3"), Qt::Key_Escape);
            break;
        }
    });

    expectAsBefore(before, state);
    EXPECT_TRUE(dialogs_.messages.empty());

    // The next run is whole and stored under the following number.
    compare();
    EXPECT_EQ(pane("txtText2"), "\n\n\n       All Files are SAME !!!");
    ASSERT_NE(window_->compareState().runResult(state.runCount + 2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest,
                         ::testing::Values(CancelBy::Button, CancelBy::Esc, CancelBy::CloseBox,
                                           CancelBy::EscToTheMainWindow, CancelBy::EscInAPane),
                         [](const ::testing::TestParamInfo<CancelBy>& row) {
                             switch (row.param) {
                             case CancelBy::Button:
                                 return "Button";
                             case CancelBy::Esc:
                                 return "Esc";
                             case CancelBy::CloseBox:
                                 return "CloseBox";
                             case CancelBy::EscToTheMainWindow:
                                 return "EscToTheMainWindow";
                             case CancelBy::EscInAPane:
                                 return "EscInAPane";
                             }
                             return "";
                         });

// The main window made active during a run (a click on it, with some window
// managers) hands the activation back to the progress window, whose Cancel
// has the focus again; Esc before the progress window is up stops the run.
TEST_F(LongRunTest, TheProgressWindowTakesTheActivationBack) {
    compare();
    compareHeld(1, [&](Gate&) {
        ASSERT_TRUE(waitForProgress());
        ASSERT_TRUE(QTest::qWaitForWindowActive(progress()));
        window_->activateWindow();
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == progress(); }, 2000));
        EXPECT_EQ(QApplication::focusWidget(), progress()->findChild<QPushButton*>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(window_->compareState().runResult(window_->compareState().runCount), nullptr)
        << "the run was not cancelled";
}

TEST_F(LongRunTest, EscBeforeTheProgressWindowCancelsToo) {
    compare();
    const CompareState state = window_->compareState();
    compareHeld(1, [&](Gate&) {
        ASSERT_EQ(progress(), nullptr);
        QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
    });
    EXPECT_EQ(window_->compareState().runCount, state.runCount + 1);
    EXPECT_EQ(window_->compareState().runResult(state.runCount + 1), nullptr)
        << "the run was not cancelled";
}

// A run whose comparing throws is told in a message box, and leaves the
// window as a cancelled run does.
TEST_F(LongRunTest, AFailedRunSaysWhyAndLeavesEverythingAsBeforeCompare) {
    compare();
    dir_.createFile("temp/c.dat", "one\r\n"); // a whole run would differ from the first
    button("cmdCompare")->setFocus();
    const std::vector<QString> before = shown();
    const CompareState state = window_->compareState();

    window_->setRunHook([](std::size_t index, const RunControl&) {
        if (index == 1) {
            throw std::runtime_error("the disk went away");
        }
    });
    compare();
    window_->setRunHook({});

    const std::vector<ScriptedDialogs::Message> expected = {
        {"The comparison stopped: the disk went away.", MessageIcon::Critical}};
    EXPECT_EQ(dialogs_.messages, expected);
    expectAsBefore(before, state);

    // The next run is whole and stored under the following number.
    compare();
    EXPECT_EQ(pane("txtText3"), "");
    ASSERT_NE(window_->compareState().runResult(state.runCount + 2), nullptr);
}

// The close box ends the event loop while a run is held on its worker (with
// or without the progress window), and the run's results are never applied.
TEST_F(LongRunTest, ClosingTheMainWindowDuringARunEndsTheEventLoop) {
    for (const bool withProgress : {false, true}) {
        SCOPED_TRACE(withProgress ? "with the progress window" : "before it");
        showProgressAtOnce(withProgress);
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

// A run that does not stop (a read that never returns, from a hung share)
// holds the close box only for the close wait: then the process ends, with
// status 0 as after any close.
TEST_F(LongRunTest, ClosingDuringARunThatDoesNotStopEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Gate entered; // never opened: the hook does not heed the stop
            const RunHook hold = entered.hook(0);
            window_->setRunHook([hold](std::size_t index, const RunControl& control) {
                hold(index, control);
                std::this_thread::sleep_for(60s);
            });
            QTest::mouseClick(button("cmdCompare"), Qt::LeftButton);
            if (entered.waitEntered()) {
                window_->close();
            }
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace twinlook
