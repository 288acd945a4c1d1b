// What the main window needs to run a comparison off its event thread: the
// counters the worker fills and the window reads, and the filter that keeps
// the user's input away from the windows while the run lasts.
#pragma once

#include "core/run_control.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class QWidget;

namespace twinlook {

// The progress of one run, written by the worker and read by the window.
class RunProgress final : public RunControl {
public:
    // Called on the worker as each entry starts; tests make a run slow by
    // holding it there.
    using Hook = std::function<void(std::size_t index, const RunControl& control)>;

    explicit RunProgress(Hook hook = {}) : hook_(std::move(hook)) {}

    void requestStop() { stop_.store(true, std::memory_order_relaxed); }

    bool stopRequested() const override { return stop_.load(std::memory_order_relaxed); }
    void fileStarted(std::size_t index, const std::string& name) override;
    void bytesRead(std::uint64_t bytes) override {
        bytes_.fetch_add(bytes, std::memory_order_relaxed);
    }
    void fileDone(std::size_t) override { done_.fetch_add(1, std::memory_order_relaxed); }

    std::size_t filesDone() const { return done_.load(std::memory_order_relaxed); }
    std::uint64_t bytes() const { return bytes_.load(std::memory_order_relaxed); }
    // The name of the entry started last.
    std::string currentName() const;

private:
    Hook hook_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::uint64_t> bytes_{0};
    mutable std::mutex nameLock_;
    std::string name_;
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
