#include "core/run_comparison.h"

#include "core/file_services.h"
#include "core/parallel_compare.h"
#include "core/run_control.h"
#include "core/worker_pool.h"

namespace twinlook {

namespace {

void appendNumbered(std::string& report, int count, const std::string& name) {
    report += std::to_string(count);
    report += ", ";
    report += name;
}

std::string filesLabel(int count) {
    return std::to_string(count) + " Files";
}

void addMissingEntry(RunResult& result, const std::string& name) {
    appendNumbered(result.missingText, ++result.missingCount, name);
    result.missingText += kLineEnd;
}

void addEntry(RunResult& result, const std::string& name, const PairResult& pair) {
    const std::string line = std::to_string(pair.lineNo);
    if (pair.verdict == PairVerdict::Same) {
        appendNumbered(result.sameText, ++result.sameCount, name);
        result.sameText += ": " + line + kLineEnd;
        return;
    }
    appendNumbered(result.diffText, ++result.diffCount, name);
    switch (pair.verdict) {
    case PairVerdict::Different:
        result.diffText += ": " + line;
        break;
    case PairVerdict::LongTarget:
        result.diffText += ": " + line + ": Long Target";
        break;
    case PairVerdict::LongSource:
        result.diffText += ": " + line + ": Long Source";
        break;
    case PairVerdict::CannotReadSource:
        result.diffText += ": Cannot Read Source";
        break;
    case PairVerdict::CannotReadTarget:
        result.diffText += ": Cannot Read Target";
        break;
    case PairVerdict::Same:
    case PairVerdict::Stopped: // never entered: a stopped run keeps no reports
        break;
    }
    result.diffText += kLineEnd;
}

} // namespace

RunResult reportsOf(const std::vector<std::string>& names, const std::vector<Finding>& findings) {
    RunResult result;
    for (std::size_t i = 0; i < names.size() && i < findings.size(); ++i) {
        if (findings[i].missing) {
            addMissingEntry(result, names[i]);
        } else {
            addEntry(result, names[i], findings[i].pair);
        }
    }
    if (result.sameCount == static_cast<int>(names.size())) {
        result.sameText = kAllSameBanner;
    }
    return result;
}

std::optional<RunRequest> startRun(CompareState& state) {
    const int run = ++state.runCount;
    if (state.fileCount() == 0) {
        return std::nullopt;
    }
    return RunRequest{run, state.workDir, state.targetDir, state.fileNames};
}

// Each directory is opened once, and every file is probed and opened relative
// to it. Pairs are compared on up to jobs threads in whatever order they take
// them; each finding has its place in the selection's order.
RunReports computeReports(const RunRequest& request, RunControl* control, unsigned jobs) {
    RunReports reports;
    const std::vector<std::string>& names = request.names;
    reports.findings.resize(names.size());
    reports.targetPaths.reserve(names.size());
    for (const std::string& name : names) {
        reports.targetPaths.emplace_back(request.targetDir + name);
    }
    const Directory work(request.workDir);
    const Directory target(request.targetDir);
    WorkerPool pool(jobs == 0 ? defaultJobs() : jobs);
    pool.forEachIndex(names.size(), control, [&](std::size_t i, ReadBuffers& buffers) {
        const std::string& name = names[i];
        if (control != nullptr) {
            control->fileStarted(i, name);
        }
        Finding& finding = reports.findings[i];
        std::uint64_t size = 0;
        // The namesake is opened without a probe first: the probe only tells
        // why an open failed.
        InputFile namesake(target, name);
        switch (namesake.isOpen() ? Probe::Regular : target.probe(name)) {
        case Probe::Missing:
            finding.missing = true;
            break;
        case Probe::Unreadable:
            finding.pair = {PairVerdict::CannotReadTarget, 0};
            break;
        case Probe::Regular: {
            InputFile source(work, name);
            size = source.size() + namesake.size();
            finding.pair = comparePairParallel(source, namesake, pool, control, buffers);
            break;
        }
        }
        if (control != nullptr) {
            control->fileDone(i);
        }
        return size;
    });
    // A stop leaves entries not started or cut short: none of them is kept.
    reports.stopped = control != nullptr && control->stopRequested();
    return reports;
}

RunOutcome finishRun(CompareState& state, DisplayTexts& display, const RunRequest& request,
                     RunReports reports) {
    if (reports.stopped) {
        return RunOutcome::Cancelled;
    }
    const RunResult result = reportsOf(request.names, reports.findings);
    state.findings = std::move(reports.findings);
    state.targetPaths = std::move(reports.targetPaths);
    // Runs past the table are carried out and shown, but not kept.
    if (request.run <= kMaxStoredRuns) {
        state.runResults.resize(static_cast<std::size_t>(request.run));
        state.runResults[static_cast<std::size_t>(request.run - 1)] = result;
    }
    display.txtText1 = result.diffText;
    display.txtText2 = result.sameText;
    display.txtText3 = result.missingText;
    display.lblDifferent = filesLabel(result.diffCount);
    display.lblSame = filesLabel(result.sameCount);
    display.lblNotExist = filesLabel(result.missingCount);
    return RunOutcome::Compared;
}

RunOutcome runComparison(CompareState& state, DisplayTexts& display, RunControl* control,
                         unsigned jobs) {
    const std::optional<RunRequest> request = startRun(state);
    if (!request) {
        return RunOutcome::EmptySelection;
    }
    return finishRun(state, display, *request, computeReports(*request, control, jobs));
}

} // namespace twinlook
