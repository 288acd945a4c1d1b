// A run over a tree that lists and compares at once: the walk hands each file
// it selects to the comparing threads as it finds it, so the first pairs are
// compared long before the walk has seen the last folder, and the walk's
// system calls and the comparisons' share the cores. Findings keep the walk's
// order (name order by path), so the reports are those of listing first and
// comparing after, for any number of threads.
#pragma once

#include "core/compare_state.h"
#include "core/run_comparison.h"

namespace twinlook {

class RunControl;

// Lists state's working directory by state.selection, as listWorkingDirectory
// does (the names, notices, device names and error land in state), and
// compares each name with its namesake below request.targetDir while it
// lists. request gives the run's number, directories, rules and
// untilNotSame; its names are not read. The reports hold one finding per
// listed name. jobs as computeReports. Without threads to spare (jobs 1) the
// walk ends before the first comparison, as in a plain run.
// When the listing falls back on every file (no ".dat" file in the tree),
// those files are compared once the walk has ended: until then they are not
// known to be wanted.
// The reports' targetPaths stay empty: a tree has many names, and each path
// is only request.targetDir + name.
RunReports listAndCompare(CompareState& state, const RunRequest& request, RunControl* control,
                          unsigned jobs = 0);

} // namespace twinlook
