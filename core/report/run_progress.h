// The progress of one run as its threads report it, for whoever shows it (the
// window's progress window, the command's progress line): files started and
// done, bytes read, the bytes the pairs opened so far will read at most, the
// entry started last, and a stop request.
#pragma once

#include "core/scan/run_control.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace twinlook {

// The counts at one moment.
struct ProgressCounts {
    std::size_t files = 0;     // entries in the run
    std::size_t started = 0;   // entries started
    std::size_t done = 0;      // entries with their verdict
    std::size_t sized = 0;     // pairs opened, whose sizes are known
    std::uint64_t bytes = 0;   // read so far, both files of a pair counted
    std::uint64_t planned = 0; // the most that the sized pairs read
    // The planned bytes of the pairs done: a pair that differs early is done
    // with much of its share unread.
    std::uint64_t donePlanned = 0;

    // The bytes the whole run will read at most, as far as it can be told:
    // the sized pairs' own, and for the entries not started yet the sized
    // pairs' mean. 0 while no pair has been sized.
    std::uint64_t expectedBytes() const;
    // The bytes that count as done: those read, or the whole share of the
    // pairs done when that is more; never more than expectedBytes().
    std::uint64_t doneBytes() const;
    // How much of the run is done, from 0 to 1: by bytes once a pair of any
    // size has been sized, by files before.
    double fraction() const;
};

class RunProgress : public RunControl {
public:
    using Clock = std::chrono::steady_clock;

    explicit RunProgress(std::size_t files = 0) { reset(files); }

    // Counts from nothing for a run of files entries; not while a run reports.
    void reset(std::size_t files);
    void requestStop() { stop_.store(true, std::memory_order_relaxed); }

    bool stopRequested() const override { return stop_.load(std::memory_order_relaxed); }
    void fileStarted(std::size_t index, const std::string& name) override;
    void pairSized(std::size_t index, std::uint64_t bytes) override;
    void bytesRead(std::uint64_t bytes) override {
        bytes_.fetch_add(bytes, std::memory_order_relaxed);
    }
    void fileDone(std::size_t index) override;

    ProgressCounts counts() const;
    std::uint64_t bytes() const { return bytes_.load(std::memory_order_relaxed); }
    // The name of the first entry in progress, or of the one started last when
    // none is.
    std::string currentName() const;

private:
    std::size_t files_ = 0;
    // Each entry's planned bytes, for when it is done.
    std::unique_ptr<std::atomic<std::uint64_t>[]> plannedOf_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> started_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> sized_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<std::uint64_t> planned_{0};
    std::atomic<std::uint64_t> donePlanned_{0};
    // Once per entry, not per block: a lock costs nothing here.
    mutable std::mutex nameLock_;
    std::map<std::size_t, std::string> inProgress_;
    std::string name_;
};

// A run younger than this shows no time left: its rate means little yet.
inline constexpr std::chrono::seconds kTimeLeftAfter{3};

// The time the rest of a run will take at its rate so far, rounded up;
// nothing before kTimeLeftAfter, or while nothing has been read or sized.
std::optional<std::chrono::seconds> timeLeft(const ProgressCounts& counts,
                                             RunProgress::Clock::duration elapsed);

} // namespace twinlook
