/*
 * Counts what a run's threads report and turns those counts into bytes expected, bytes done and
 * time left. The workers add to relaxed atomics, while the names of entries in progress sit in a
 * map behind nameLock_. A reader takes one copy through counts() and does its arithmetic on that
 * copy, so later reports cannot shift the numbers halfway through a calculation.
 */
#include "core/report/run_progress.h"

#include <algorithm>
#include <cmath>

namespace twinlook {

// Entries started but not yet sized add nothing. With 10 files, 4 started, 2 sized and 600 bytes
// planned, the mean is 300 and the result is 600 + 6 * 300 = 2400.
std::uint64_t ProgressCounts::expectedBytes() const {
    if (sized == 0) {
        return 0;
    }
    const std::size_t notStarted = files > started ? files - started : 0;
    const double mean = static_cast<double>(planned) / static_cast<double>(sized);
    return planned +
           static_cast<std::uint64_t>(std::llround(mean * static_cast<double>(notStarted)));
}

std::uint64_t ProgressCounts::doneBytes() const {
    // The cap also makes this 0 while no pair is sized, and lets timeLeft subtract it from
    // expectedBytes() without wrapping.
    return std::min(std::max(bytes, donePlanned), expectedBytes());
}

double ProgressCounts::fraction() const {
    if (const std::uint64_t expected = expectedBytes(); expected > 0) {
        return static_cast<double>(doneBytes()) / static_cast<double>(expected);
    }
    return files == 0 ? 0.0
                      : static_cast<double>(std::min(done, files)) / static_cast<double>(files);
}

void RunProgress::reset(std::size_t files) {
    files_ = files;
    // The array starts zeroed, so an entry that ends without having been sized adds 0 to
    // donePlanned_.
    plannedOf_ = std::make_unique<std::atomic<std::uint64_t>[]>(files);
    stop_ = false;
    started_ = 0;
    done_ = 0;
    sized_ = 0;
    bytes_ = 0;
    planned_ = 0;
    donePlanned_ = 0;
    const std::lock_guard lock(nameLock_);
    inProgress_.clear();
    name_.clear();
}

void RunProgress::fileStarted(std::size_t index, const std::string& name) {
    started_.fetch_add(1, std::memory_order_relaxed);
    const std::lock_guard lock(nameLock_);
    inProgress_.emplace(index, name);
    name_ = name;
}

void RunProgress::pairSized(std::size_t index, std::uint64_t bytes) {
    if (index < files_) {
        plannedOf_[index].store(bytes, std::memory_order_relaxed);
    }
    planned_.fetch_add(bytes, std::memory_order_relaxed);
    sized_.fetch_add(1, std::memory_order_relaxed);
}

void RunProgress::fileDone(std::size_t index) {
    if (index < files_) {
        donePlanned_.fetch_add(plannedOf_[index].load(std::memory_order_relaxed),
                               std::memory_order_relaxed);
    }
    done_.fetch_add(1, std::memory_order_relaxed);
    const std::lock_guard lock(nameLock_);
    inProgress_.erase(index);
}

ProgressCounts RunProgress::counts() const {
    // Each counter is loaded by itself, so the copy may mix moments; ProgressCounts therefore
    // clamps where one count could overtake another.
    ProgressCounts counts;
    counts.files = files_;
    counts.started = started_.load(std::memory_order_relaxed);
    counts.done = done_.load(std::memory_order_relaxed);
    counts.sized = sized_.load(std::memory_order_relaxed);
    counts.bytes = bytes_.load(std::memory_order_relaxed);
    counts.planned = planned_.load(std::memory_order_relaxed);
    counts.donePlanned = donePlanned_.load(std::memory_order_relaxed);
    return counts;
}

std::string RunProgress::currentName() const {
    const std::lock_guard lock(nameLock_);
    // The map is ordered by index, so this is the lowest index in progress.
    return inProgress_.empty() ? name_ : inProgress_.begin()->second;
}

std::optional<std::chrono::seconds> timeLeft(const ProgressCounts& counts,
                                             RunProgress::Clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const std::uint64_t done = counts.doneBytes();
    if (elapsed < kTimeLeftAfter || done == 0 || counts.expectedBytes() == 0) {
        return std::nullopt;
    }
    // With 100 of 350 bytes done in 10 seconds, the rate is 10 and 25 seconds are left.
    const double rate = static_cast<double>(done) / seconds;
    const double left = static_cast<double>(counts.expectedBytes() - done) / rate;
    return std::chrono::seconds(static_cast<std::int64_t>(std::ceil(left)));
}

} // namespace twinlook
