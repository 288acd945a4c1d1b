// The progress line of twinlook-cli: when standard error is a terminal and a
// run has lasted a second, one line there (files done of N, bytes read, rate),
// rewritten in place and cleared before the report is printed.
#pragma once

#include "core/report/run_progress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace twinlook {

class ProgressLine final : public RunProgress {
public:
    // How long a run lasts before the line shows.
    static constexpr Clock::duration kDelay = std::chrono::seconds(1);

    // Writes to fd, a terminal.
    explicit ProgressLine(int fd) : fd_(fd) {}
    ~ProgressLine() override { finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The line for fd, or nothing when fd is not a terminal.
    static std::unique_ptr<ProgressLine> forTerminal(int fd);

    // Starts the clock and the thread that shows the line once the run has
    // lasted delay.
    void start(std::size_t files, Clock::duration delay = kDelay);
    // Stops the thread and clears the line if it was shown.
    void finish();
    // Shows the line as it is after elapsed; what the thread does every tick.
    void show(Clock::duration elapsed);
    // Clears the line if it is shown, and lets no line follow; safe in a
    // signal handler that ends the process.
    void clearFromSignal() const;

    // The line's text: "twinlook-cli: 3 of 10 files, ..."; with files 0 (a tree whose
    // walk goes on) "twinlook-cli: 3 files, ...".
    static std::string text(std::size_t done, std::size_t files, std::uint64_t bytes,
                            Clock::duration elapsed);

private:
    void clear() const;

    const int fd_;
    std::atomic<bool> shown_{false};
    // Held while the line is written, and by the interrupt for good.
    mutable std::atomic<bool> terminalTaken_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread ticker_;
};

} // namespace twinlook
