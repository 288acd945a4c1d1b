// One comparison run: every selected file looked for in the target directory,
// compared with its namesake, and entered in one of three reports.
#pragma once

#include "core/compare_pair.h"
#include "core/compare_state.h"

#include <string>
#include <vector>

namespace twinlook {

inline constexpr const char* kEmptySelectionMessage = "You did not select any file !!!";
inline constexpr const char* kAllSameBanner = "\r\n\r\n\r\n       All Files are SAME !!!";

// The headings of the three reports, as the window's panes and the command
// line show them.
inline constexpr const char* kDifferentHeading = "Different Files and Lines";
inline constexpr const char* kSameHeading = "Same Files and Lines";
inline constexpr const char* kMissingHeading = "Not Exist Files in Target Dir.";

// What the window has to do after a run: show the empty-selection message, or
// move the focus to EXIT.
enum class RunOutcome { EmptySelection, Compared };

// One run over the state's selection: the reports shown in display, the run's
// slot and the findings stored in state. jobs: how many threads compare pairs
// at once (0: defaultJobs()); the result is the same for any number.
RunOutcome runComparison(CompareState& state, DisplayTexts& display, unsigned jobs = 0);

// The three reports of findings (one per name, in the selection's order),
// with the banner in place of the same entries when all are the same.
RunResult reportsOf(const std::vector<std::string>& names, const std::vector<Finding>& findings);

} // namespace twinlook
