// A comparison run of the main window, off its event thread: the worker, the
// progress it reports, the progress window once the run has lasted a while,
// and the filter that keeps the user's input away from the windows meanwhile.
#pragma once

#include "core/report/run_progress.h"
#include "core/run_comparison.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QThread;
class QWidget;

namespace twinlook {

// Called on the worker as each entry of a run starts; tests make a run slow
// by holding it there.
using RunHook = std::function<void(std::size_t index, const RunControl& control)>;
// Called on a comparing thread after each block read, with the bytes read so
// far; tests hold a run inside a pair there.
using ReadHook = std::function<void(std::uint64_t bytes, const RunControl& control)>;

// The progress of one run, written by the worker and read by the window,
// with the hooks called as each entry starts and as blocks are read.
class WatchedProgress final : public RunProgress {
public:
    WatchedProgress(std::size_t files, RunHook started, ReadHook read)
        : RunProgress(files), started_(std::move(started)), read_(std::move(read)) {}

    void fileStarted(std::size_t index, const std::string& name) override;
    void bytesRead(std::uint64_t bytes) override;

private:
    RunHook started_;
    ReadHook read_;
};

// How long a run lasts before its progress window shows, and how long the
// close box waits for a stopped run before the process ends anyway (a read
// that does not return, from a hung network share, must not hold it).
struct RunTimes {
    std::chrono::milliseconds progressDelay{1000};
    std::chrono::milliseconds closeWait{150};
};

// Installed on the application while a run lasts: drops every click, key,
// wheel turn and shortcut aimed at any window, except the window it lets
// through (the progress window, once there is one). Dropped, not queued:
// nothing the user does meanwhile acts after the run. Esc is the one key
// that still means something wherever it is pressed: escape is called. A
// window other than the one let through that becomes active hands the
// activation back to it.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(std::function<void()> escape = {}, QObject* parent = nullptr);
    ~InputBlocker() override;

    void letThrough(QWidget* window) { allowed_ = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Calls escape for a dropped Esc press.
    void takeEscape(const QEvent* event) const;

    QPointer<QWidget> allowed_;
    std::function<void()> escape_;
};

// The progress window of a run. It is cancelled by its button, by Esc and by
// its close box, and each of these hides it: cancelled() is emitted then.
class ProgressWindow : public QProgressDialog {
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* parent) : QProgressDialog(parent) {}

signals:
    void cancelled();

protected:
    void hideEvent(QHideEvent* event) override;
};

// One run over a window: started by start(), it ends with exactly one of
// finished(), cancelled() and failed(), each emitted once the wait cursor, the
// input filter and the progress window are gone. Deleting it earlier stops the
// worker and waits for it.
class ComparisonRun : public QObject {
    Q_OBJECT

public:
    struct Options {
        unsigned jobs = 0; // threads to compare on; 0: the cores it may use
        RunTimes times;
        RunHook started;
        ReadHook read;
        // The worker's stack size in bytes, 0 for the system's; tests ask for
        // one the system refuses, to see a worker that does not start.
        unsigned workerStackSize = 0;
    };

    ComparisonRun(RunRequest request, Options options, QWidget* window);
    ~ComparisonRun() override;
    ComparisonRun(const ComparisonRun&) = delete;
    ComparisonRun& operator=(const ComparisonRun&) = delete;

    // Shows the wait cursor, takes the input away and starts the worker.
    void start();
    // The worker ends within a block read; the run then says cancelled().
    void requestStop() { progress_.requestStop(); }
    // Asks to stop and waits up to the close wait; false when the worker is
    // still running then.
    bool stopAndWait();

    const RunRequest& request() const { return request_; }
    // The progress window's text for counts after elapsed, name the entry
    // being compared.
    static QString progressText(const QString& name, const ProgressCounts& counts,
                                std::chrono::milliseconds elapsed);
    // What the run found, after finished().
    RunReports takeReports() { return std::move(reports_); }
    // Where the focus was when the run started, if that control still exists.
    QWidget* focusBefore() const { return focus_; }

signals:
    void finished();
    void cancelled();
    // reason: why, in words.
    void failed(const QString& reason);

private:
    void work();
    void workerEnded();
    void showProgress();
    void updateProgress();
    // Takes away the wait cursor, the input filter and the progress window.
    void tearDown();

    const RunRequest request_;
    const Options options_;
    QWidget* const window_;
    QPointer<QWidget> focus_;
    WatchedProgress progress_;
    RunReports reports_;
    QString error_; // set by the worker when the comparing threw
    std::unique_ptr<QThread> worker_;
    std::unique_ptr<InputBlocker> blocker_;
    bool waitCursor_ = false;
    QPointer<ProgressWindow> progressWindow_;
    QTimer showLater_;
    QTimer tick_;
    QElapsedTimer clock_;
    bool ended_ = false;
};

} // namespace twinlook
