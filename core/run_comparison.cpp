#include "core/run_comparison.h"

#include "core/file_services.h"
#include "core/parallel_compare.h"
#include "core/report.h"
#include "core/run_control.h"
#include "core/worker_pool.h"

#include <algorithm>
#include <atomic>

namespace twinlook {

namespace {

// The entry as the next line of its pane: "3, a.dat: 12".
void addEntry(RunResult& result, const std::string& name, const Finding& finding) {
    const ReportEntry entry = reportEntry(name, finding);
    std::string* text = &result.diffText;
    int* count = &result.diffCount;
    if (entry.kind == ReportKind::Same) {
        text = &result.sameText;
        count = &result.sameCount;
    } else if (entry.kind == ReportKind::Missing) {
        text = &result.missingText;
        count = &result.missingCount;
    }
    *text += std::to_string(++*count);
    *text += ", ";
    *text += entryLine(entry, name);
    *text += kLineEnd;
}

// A run that ends at the first name whose finding is not Same. Names are
// taken in order, so when name i is found not the same every name before it
// has started: those run to their end, later ones stop, and the first in the
// selection's order is found whatever the threads.
class UntilNotSame final : public RunControl {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    explicit UntilNotSame(RunControl* outer) : outer_(outer) {}

    // No further name is started.
    bool stopRequested() const override { return outerStops() || first_.load() != kNone; }
    // The pairs' bytes, for whoever watches the run; its start and end of each
    // file go to the watcher directly.
    void bytesRead(std::uint64_t bytes) override {
        if (outer_ != nullptr) {
            outer_->bytesRead(bytes);
        }
    }

    void notSame(std::size_t index) {
        std::size_t first = first_.load();
        while (index < first && !first_.compare_exchange_weak(first, index)) {
        }
    }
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

} // namespace

std::string filesLabel(int count) {
    return std::to_string(count) + " Files";
}

RunResult reportsOf(const std::vector<std::string>& names, const std::vector<Finding>& findings) {
    RunResult result;
    for (std::size_t i = 0; i < names.size() && i < findings.size(); ++i) {
        addEntry(result, names[i], findings[i]);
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

// Each directory is opened once, and every file is opened relative to it (a
// namesake is probed only to tell why it could not be opened). Pairs are compared on up to jobs
// threads in whatever order they take them; each finding has its place in the selection's order.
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
    std::optional<UntilNotSame> until;
    if (request.untilNotSame) {
        until.emplace(control);
    }
    RunControl* runControl = until ? &*until : control;
    pool.forEachIndex(names.size(), runControl, [&](std::size_t i, ReadBuffers& buffers) {
        const std::string& name = names[i];
        if (control != nullptr) {
            control->fileStarted(i, name);
        }
        Finding& finding = reports.findings[i];
        std::uint64_t size = 0;
        // The namesake is opened without a probe first: the probe only tells
        // why an open failed.
        InputFile namesake(target, name);
        int probeError = 0;
        switch (namesake.isOpen() ? Probe::Regular : target.probe(name, probeError)) {
        case Probe::Missing:
            finding.missing = true;
            break;
        case Probe::Unreadable:
            finding.pair = {PairVerdict::CannotReadTarget, 0};
            finding.reason = reasonText(probeError);
            break;
        case Probe::Regular: {
            InputFile source(work, name);
            size = source.size() + namesake.size();
            if (control != nullptr && source.isOpen() && namesake.isOpen()) {
                control->pairSized(i, 2 * std::min(source.size(), namesake.size()));
            }
            std::optional<PairUntilNotSame> pairUntil;
            if (until) {
                pairUntil.emplace(*until, i);
            }
            finding.pair = comparePairParallel(source, namesake, pool,
                                               pairUntil ? &*pairUntil : control, buffers);
            if (finding.pair.verdict == PairVerdict::CannotReadSource) {
                finding.reason = reasonText(source.error());
            } else if (finding.pair.verdict == PairVerdict::CannotReadTarget) {
                finding.reason = reasonText(namesake.error());
            }
            break;
        }
        }
        if (until && (finding.missing || (finding.pair.verdict != PairVerdict::Same &&
                                          finding.pair.verdict != PairVerdict::Stopped))) {
            until->notSame(i);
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

void finishRun(CompareState& state, DisplayTexts& display, const RunRequest& request,
               RunReports reports) {
    if (reports.stopped) {
        return;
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
}

} // namespace twinlook
