// One comparison run: every selected file looked for in the target directory,
// compared with its namesake, and entered in one of three reports.
#pragma once

#include "core/compare_state.h"
#include "core/report/report.h"
#include "core/scan/compare_pair.h"
#include "core/scan/parallel_compare.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace twinlook {

inline constexpr const char* kEmptySelectionMessage = "You did not select any file !!!";

class RunControl;

// What the comparing needs of the state, copied, so that it can run on another
// thread while the state's owner goes on.
struct RunRequest {
    int run = 0; // the run's number
    std::string workDir;
    std::string targetDir;
    std::vector<std::string> names;
    // Stop at the first name, in the selection's order, whose finding is not
    // Same: the findings up to it are complete (the same for any number of
    // threads), those after it are not decided.
    bool untilNotSame = false;
    CompareRules rules = {}; // what counts as the same
};

// What the comparing found: one finding and one target path per name, or
// stopped when it was asked to stop first (the rest is then incomplete).
struct RunReports {
    std::vector<Finding> findings;
    std::vector<std::string> targetPaths;
    bool stopped = false;
    // A pattern of the rules that does not compile: nothing was compared
    // (the run is stopped). Callers check the patterns first.
    std::optional<PatternError> badPattern;
};

// A run in three steps, so that the middle one can run off the state's thread:
// startRun numbers the run and copies what it needs (nothing for an empty
// selection); computeReports touches no state; finishRun stores the findings
// and shows the reports, or leaves everything as it was when the run was
// stopped.
std::optional<RunRequest> startRun(CompareState& state);
// jobs: how many threads compare at once (0: defaultJobs()); the reports are
// the same for any number.
RunReports computeReports(const RunRequest& request, RunControl* control, unsigned jobs = 0);
void finishRun(CompareState& state, DisplayTexts& display, const RunRequest& request,
               RunReports reports);

// One entry of a run that hands out its names its own way (the walk of a
// tree, core/tree_run.h): name (entry index) looked for in target and
// compared with its namesake, into finding, as computeReports does it; the
// bytes read. control and until may be null; options are those of the
// run's pairs (the comparison's rules among them, made once a run).
class Directory;
class ReadBuffers;
class UntilNotSame;
class WorkerPool;
struct EntryPlace {
    const Directory& work;
    const Directory& target;
    WorkerPool& pool;
    RunControl* control;
    UntilNotSame* until;
    ParallelOptions options;
    // Small pairs may be opened and read whole at once (openWholePair) while
    // other threads compare too: on in a tree's run, whose many tiny files
    // have the threads meet at the descriptor table; off in a folder's run of
    // at most 500 pairs, where a ring a thread costs more than it saves.
    bool wholePairs = false;
};
std::uint64_t compareEntry(const EntryPlace& place, std::size_t index, const std::string& name,
                           Finding& finding, ReadBuffers& buffers);

// The three reports of findings (one per name, in the selection's order),
// with the banner in place of the same entries when all are the same.
RunResult reportsOf(const std::vector<std::string>& names, const std::vector<Finding>& findings);

} // namespace twinlook
