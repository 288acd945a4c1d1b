// A comparison run's three steps in one call on the caller's thread, for the
// tests of what a run finds and shows; the window and the command take the
// steps apart.
#pragma once

#include "core/run_comparison.h"

#include <optional>
#include <utility>

namespace twinlook::testing {

// What a run came to: nothing selected, compared and shown, or stopped before
// its end (the state and the display left as they were).
enum class RunOutcome { EmptySelection, Compared, Cancelled };

// control may be null: no progress, never stopped. jobs as computeReports.
inline RunOutcome runComparison(CompareState& state, DisplayTexts& display,
                                RunControl* control = nullptr, unsigned jobs = 0) {
    const std::optional<RunRequest> request = startRun(state);
    if (!request) {
        return RunOutcome::EmptySelection;
    }
    RunReports reports = computeReports(*request, control, jobs);
    const bool stopped = reports.stopped;
    finishRun(state, display, *request, std::move(reports));
    return stopped ? RunOutcome::Cancelled : RunOutcome::Compared;
}

} // namespace twinlook::testing
