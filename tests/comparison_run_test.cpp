// The window's run object on its own: over a real widget and real files, it
// ends with exactly one of its three signals, after it has given back the
// cursor and the input, whatever ended it: the last verdict, a stop request,
// or an exception on a comparing thread.
#include "tests/test_dir.h"
#include "ui/comparison_run.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace twinlook {
namespace {

using testing::TestDir;

enum class End { Finished, Cancelled, Failed };

struct EndCase {
    const char* name;
    unsigned jobs;
    End end;
};

class ComparisonRunTest : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override {
        for (const char* name : {"a.dat", "b.dat", "c.dat", "d.dat"}) {
            dir_.createFile(name, "one\r\ntwo\r\n");
            dir_.createFile(std::string("temp/") + name, "one\r\ntwo\r\n");
        }
        field_ = new QLineEdit(&window_);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        // Typed into during the run, the field stays empty.
        field_->setFocus();
    }

    RunRequest request() const {
        return {1, dir_.dir(), dir_.dir("temp"), {"a.dat", "b.dat", "c.dat", "d.dat"}};
    }

    TestDir dir_;
    QWidget window_;
    QLineEdit* field_ = nullptr;
};

TEST_P(ComparisonRunTest, EndsWithOneSignalAndGivesTheInputBack) {
    const EndCase& c = GetParam();
    ComparisonRun::Options options;
    options.jobs = c.jobs;
    ComparisonRun* run = nullptr;
    options.started = [&c, &run](std::size_t index, const RunControl&) {
        if (index != 2) {
            return;
        }
        if (c.end == End::Failed) {
            throw std::runtime_error("the disk went away");
        }
        if (c.end == End::Cancelled) {
            run->requestStop(); // as the progress window's Cancel does
        }
    };
    run = new ComparisonRun(request(), options, &window_);
    QSignalSpy finished(run, &ComparisonRun::finished);
    QSignalSpy cancelled(run, &ComparisonRun::cancelled);
    QSignalSpy failed(run, &ComparisonRun::failed);
    // What the window finds as each signal arrives.
    int cursorsAtEnd = 0;
    const auto atEnd = [&] { cursorsAtEnd += QApplication::overrideCursor() != nullptr; };
    QObject::connect(run, &ComparisonRun::finished, &window_, atEnd);
    QObject::connect(run, &ComparisonRun::cancelled, &window_, atEnd);
    QObject::connect(run, &ComparisonRun::failed, &window_, atEnd);
    run->start();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    QTest::keyClicks(field_, "no");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return finished.count() + cancelled.count() + failed.count() > 0; }, 30000));
    QTest::qWait(50); // a second signal would come within this

    EXPECT_EQ(finished.count(), c.end == End::Finished ? 1 : 0);
    EXPECT_EQ(cancelled.count(), c.end == End::Cancelled ? 1 : 0);
    ASSERT_EQ(failed.count(), c.end == End::Failed ? 1 : 0);
    if (c.end == End::Failed) {
        EXPECT_EQ(failed.at(0).at(0).toString(), "the disk went away");
    }
    if (c.end == End::Finished) {
        const RunReports reports = run->takeReports();
        ASSERT_EQ(reports.findings.size(), 4u);
        for (const Finding& finding : reports.findings) {
            EXPECT_FALSE(finding.missing);
            EXPECT_EQ(finding.pair, (PairResult{PairVerdict::Same, 2}));
        }
    }
    EXPECT_EQ(cursorsAtEnd, 0) << "the wait cursor outlived the run's end";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window_.findChild<QProgressDialog*>(), nullptr);
    // The input filter is gone: keys reach the window again.
    QTest::keyClicks(field_, "ok");
    EXPECT_EQ(field_->text(), "ok");
    delete run;
}

// A worker the system does not start (here: a stack size it refuses) is a
// failed run too, said from the event loop as any other end.
TEST_F(ComparisonRunTest, AWorkerThatDoesNotStartIsAFailedRun) {
    ComparisonRun::Options options;
    options.workerStackSize = 1;
    ComparisonRun run(request(), options, &window_);
    QSignalSpy finished(&run, &ComparisonRun::finished);
    QSignalSpy failed(&run, &ComparisonRun::failed);
    run.start();
    EXPECT_EQ(failed.count(), 0) << "said before the caller could listen";
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.at(0).at(0).toString(), "the system could not start a thread for it");
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::keyClicks(field_, "ok");
    EXPECT_EQ(field_->text(), "ok");
}

INSTANTIATE_TEST_SUITE_P(Ends, ComparisonRunTest,
                         ::testing::Values(EndCase{"Finished", 1, End::Finished},
                                           EndCase{"FinishedOnFourThreads", 4, End::Finished},
                                           EndCase{"Cancelled", 1, End::Cancelled},
                                           EndCase{"Failed", 1, End::Failed},
                                           EndCase{"FailedOnFourThreads", 4, End::Failed}),
                         [](const ::testing::TestParamInfo<EndCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace twinlook
