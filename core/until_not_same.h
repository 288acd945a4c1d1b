// The run that stops at the first name, in the selection's order, whose
// finding is not Same (twinlook-cli -s): the findings up to it are complete
// and the same for any number of threads, those after it are not decided.
#pragma once

#include "core/compare_state.h"
#include "core/scan/run_control.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace twinlook {

// Names are taken in order, so when name i is found not the same every name
// before it has started: those run to their end, later ones stop, and the
// first in the selection's order is found whatever the threads.
class UntilNotSame final : public RunControl {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    explicit UntilNotSame(RunControl* outer) : outer_(outer) {}

    // No further name is started.
    bool stopRequested() const override { return outerStops() || first_.load() != kNone; }
    // The pairs' bytes, for whoever watches the run; its start and end of each
    // file go to the watcher directly.
    void bytesRead(std::uint64_t bytes) override;

    // Name index has its finding: a finding that is not Same (a stopped pair
    // is not decided) ends the run at index, unless an earlier one did.
    void found(std::size_t index, const Finding& finding);
    // Whether the pair of name index is to stop.
    bool stopsPair(std::size_t index) const { return outerStops() || first_.load() < index; }

private:
    bool outerStops() const { return outer_ != nullptr && outer_->stopRequested(); }

    RunControl* outer_;
    std::atomic<std::size_t> first_{kNone};
};

// What one pair's comparison sees of an UntilNotSame run.
class PairUntilNotSame final : public RunControl {
public:
    PairUntilNotSame(UntilNotSame& run, std::size_t index) : run_(run), index_(index) {}
    bool stopRequested() const override { return run_.stopsPair(index_); }
    void bytesRead(std::uint64_t bytes) override { run_.bytesRead(bytes); }

private:
    UntilNotSame& run_;
    const std::size_t index_;
};

} // namespace twinlook
