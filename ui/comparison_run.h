// What the main window needs to run a comparison off its event thread: the
// counters the worker fills and the window reads, and the filter that keeps
// the user's input away from the windows while the run lasts.
#pragma once

#include "core/run_progress.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <functional>
#include <string>

class QWidget;

namespace twinlook {

// Called on the worker as each entry of a run starts; tests make a run slow
// by holding it there.
using RunHook = std::function<void(std::size_t index, const RunControl& control)>;

// The progress of one run, written by the worker and read by the window,
// with the hook called as each entry starts.
class WatchedProgress final : public RunProgress {
public:
    WatchedProgress(std::size_t files, RunHook hook) : RunProgress(files), hook_(std::move(hook)) {}

    void fileStarted(std::size_t index, const std::string& name) override;

private:
    RunHook hook_;
};

// Installed on the application while a run lasts: drops every click, key,
// wheel turn and shortcut aimed at any window, except the window it lets
// through (the progress window, once there is one). Dropped, not queued:
// nothing the user does meanwhile acts after the run.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QObject* parent = nullptr);
    ~InputBlocker() override;

    void letThrough(QWidget* window) { allowed_ = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> allowed_;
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

} // namespace twinlook
