#include "cli/cli.h"

#include "cli/arguments.h"
#include "cli/locate.h"
#include "cli/messages.h"
#include "cli/progress_line.h"
#include "cli/report_output.h"
#include "core/run_comparison.h"
#include "core/tree_run.h"
#include "core/tree_selection.h"

#include <new>
#include <optional>
#include <ostream>

namespace twinlook {

namespace {

// Clears the progress line however the run ends.
class ProgressShown {
public:
    // A null line means no progress is shown; otherwise it must outlive this object.
    ProgressShown(ProgressLine* line, std::size_t files) : line_(line) {
        if (line_ != nullptr) {
            line_->start(files);
        }
    }
    ~ProgressShown() {
        if (line_ != nullptr) {
            line_->finish();
        }
    }
    // A copy would finish the same line twice.
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    ProgressLine* line_;
};

// -r without FILEs: the tree listed while it is compared (core/tree_run.h),
// into state and reports; then what the listing passed over said on err, and
// trouble set when it or the target makes the run's status 2. The exit status
// when there was nothing to compare.
std::optional<int> listAndCompareTree(const Arguments& arguments, CompareState& state,
                                      RunReports& reports, bool& trouble, std::ostream& err,
                                      ProgressLine* progress) {
    RunRequest request;
    request.run = ++state.runCount;
    request.workDir = state.workDir;
    request.targetDir = state.targetDir;
    request.rules = state.rules;
    request.untilNotSame = arguments.quiet;
    {
        const ProgressShown shown(progress, 0);
        reports = listAndCompare(state, request, progress, arguments.jobs);
    }
    if (reportListing(state, err)) {
        return kExitTrouble;
    }
    if (state.fileNames.empty()) {
        err << kProgram << kEmptySelectionMessage << '\n';
        return kExitTrouble;
    }
    // Said once there is something to compare, as a run of a listing says it.
    const bool targetTroubled = targetTrouble(arguments, state, err);
    trouble = targetTroubled || state.listingError != 0 || anyUnreadable(state.listingNotices);
    return std::nullopt;
}

int runChecked(const std::vector<std::string>& args, const FoundPath& currentDir, std::ostream& out,
               std::ostream& err, ProgressLine* progress) {
    const Parsed parsed = parseArguments(args, out, err);
    if (!parsed.arguments) {
        return parsed.status;
    }
    const Arguments& arguments = *parsed.arguments;
    CompareState state;
    if (const std::optional<int> refused = locatePaths(arguments, currentDir, state, err)) {
        return *refused;
    }
    state.rules = arguments.rules;
    RunReports reports;
    bool trouble = false;
    if (listsWhileComparing(arguments)) {
        if (const std::optional<int> refused =
                listAndCompareTree(arguments, state, reports, trouble, err, progress)) {
            return *refused;
        }
    } else {
        std::optional<RunRequest> request = startRun(state);
        if (!request) {
            err << kProgram << kEmptySelectionMessage << '\n';
            return kExitTrouble;
        }
        // Said before the run: a listing cut short, a directory of the tree unread.
        trouble = state.listingError != 0 || anyUnreadable(state.listingNotices);
        if (targetTrouble(arguments, state, err)) {
            trouble = true;
        }
        request->untilNotSame = arguments.quiet;
        const ProgressShown shown(progress, state.fileNames.size());
        reports = computeReports(*request, progress, arguments.jobs);
    }

    const int status = arguments.quiet ? quietStatus(state, reports.findings, err)
                       : arguments.patch
                           ? printPatch(out, err, state, reports, arguments.unified.value_or(3))
                           : printReport(out, err, state, reports,
                                         {arguments.format, arguments.showLines,
                                          arguments.targetOnly, arguments.unified});
    if (reportLeftOut(state, err)) {
        trouble = true;
    }
    return flushed(out, err, trouble ? kExitTrouble : status);
}

} // namespace

// The text may belong to e, so use it while e lives.
const char* exceptionReason(const std::exception& e) {
    // Nothing here may allocate: the memory may be what ran out.
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return "Cannot allocate memory";
    }
    return e.what(); // a system error's is the system's words
}

int runCli(const std::vector<std::string>& args, const FoundPath& currentDir, std::ostream& out,
           std::ostream& err, ProgressLine* progress) {
    try {
        return runChecked(args, currentDir, out, err, progress);
    } catch (const std::exception& e) {
        err << kProgram << exceptionReason(e) << '\n';
    }
    return kExitTrouble;
}

} // namespace twinlook
