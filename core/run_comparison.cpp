#include "core/run_comparison.h"

#include "core/files/file_services.h"
#include "core/report/report.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/run_control.h"
#include "core/scan/worker_pool.h"
#include "core/until_not_same.h"

#include <algorithm>
#include <cstdint>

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

// What every entry of one run shares.
struct RunScope {
    const Directory& work;
    const Directory& target;
    WorkerPool& pool;
    RunControl* control; // the watcher's, may be null
    UntilNotSame* until; // the stop rule of -s, when asked for
    ParallelOptions options;
    bool wholePairs = false; // as EntryPlace says
};

constexpr std::uint64_t kTinyPair = std::uint64_t{16} << 10;

// Compares source with namesake (entry i) into finding; the bytes of both.
std::uint64_t comparedPair(const RunScope& run, std::size_t i, InputFile& source,
                           InputFile& namesake, Finding& finding, ReadBuffers& buffers) {
    if (run.control != nullptr && source.isOpen() && namesake.isOpen()) {
        run.control->pairSized(i, 2 * std::min(source.size(), namesake.size()));
    }
    std::optional<PairUntilNotSame> pairUntil;
    if (run.until != nullptr) {
        pairUntil.emplace(*run.until, i);
    }
    finding.pair = comparePairParallel(source, namesake, run.pool,
                                       pairUntil ? &*pairUntil : run.control, buffers, run.options);
    if (finding.pair.verdict == PairVerdict::CannotReadSource) {
        finding.reason = reasonText(source.error());
    } else if (finding.pair.verdict == PairVerdict::CannotReadTarget) {
        finding.reason = reasonText(namesake.error());
    }
    return source.size() + namesake.size();
}

// Looks for name (entry i) in the target and compares it with its namesake
// into finding; the bytes of both files, for the pool's share of the work.
std::uint64_t findEntry(const RunScope& run, std::size_t i, const std::string& name,
                        Finding& finding, ReadBuffers& buffers) {
    // A pair of small files that the system opens and reads at once, while
    // other threads open files too (the cost it saves is their waiting for
    // each other at the descriptor table) and the thread's last pair was
    // tiny (a run of tiny files is where they wait most).
    thread_local std::uint64_t lastPair = 0;
    if (run.wholePairs && run.pool.threads() > 1 && lastPair <= kTinyPair) {
        if (std::optional<WholePair> whole = openWholePair(run.work, run.target, name)) {
            lastPair = comparedPair(run, i, whole->first, whole->second, finding, buffers);
            return lastPair;
        }
    }
    std::uint64_t size = 0;
    // The namesake is opened without a probe first: the probe only tells
    // why an open failed.
    InputFile namesake(run.target, name);
    int probeError = 0;
    switch (namesake.isOpen() ? Probe::Regular : run.target.probe(name, probeError)) {
    case Probe::Missing:
        finding.missing = true;
        break;
    case Probe::Unreadable:
        finding.pair = {PairVerdict::CannotReadTarget, 0};
        finding.reason = reasonText(probeError);
        break;
    case Probe::Regular: {
        InputFile source(run.work, name);
        size = comparedPair(run, i, source, namesake, finding, buffers);
        break;
    }
    }
    lastPair = size;
    return size;
}

} // namespace

std::uint64_t compareEntry(const EntryPlace& place, std::size_t index, const std::string& name,
                           Finding& finding, ReadBuffers& buffers) {
    const RunScope run{place.work,  place.target,  place.pool,      place.control,
                       place.until, place.options, place.wholePairs};
    return findEntry(run, index, name, finding, buffers);
}

RunResult reportsOf(const std::vector<std::string>& names, const std::vector<Finding>& findings) {
    RunResult result;
    for (std::size_t i = 0; i < names.size() && i < findings.size(); ++i) {
        addEntry(result, names[i], findings[i]);
    }
    const bool underRules = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return !f.missing && f.pair.verdict == PairVerdict::Same && f.pair.sameUnderRules;
    });
    // The banner would hide that some are the same only under the rules.
    if (result.sameCount == static_cast<int>(names.size()) && !underRules) {
        result.sameText = kAllSameBanner;
    }
    return result;
}

std::optional<RunRequest> startRun(CompareState& state) {
    const int run = ++state.runCount;
    if (state.fileCount() == 0) {
        return std::nullopt;
    }
    RunRequest request;
    request.run = run;
    request.workDir = state.workDir;
    request.targetDir = state.targetDir;
    request.names = state.fileNames;
    request.rules = state.rules;
    return request;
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
    PatternError badPattern;
    const std::shared_ptr<const LineRules> rules = LineRules::compile(request.rules, &badPattern);
    if (rules == nullptr) {
        reports.badPattern = badPattern;
        reports.stopped = true;
        return reports;
    }
    ParallelOptions options;
    options.rules = rules.get();
    const Directory work(request.workDir);
    const Directory target(request.targetDir);
    WorkerPool pool(jobs == 0 ? defaultJobs() : jobs);
    // The calling thread's buffers first, as large as any pair will want, and
    // kept for the run: a failure here is one that one thread would meet too,
    // and none later comes from memory that helpers took in the meantime.
    const ParallelOptions sizes;
    (void)pool.callerBuffers().reserve(2, std::max(sizes.blockSize, sizes.chunkSize));
    std::optional<UntilNotSame> until;
    if (request.untilNotSame) {
        until.emplace(control);
    }
    RunControl* runControl = until ? &*until : control;
    const RunScope run{work, target, pool, control, until ? &*until : nullptr, options};
    pool.forEachIndex(names.size(), runControl, [&](std::size_t i, ReadBuffers& buffers) {
        if (control != nullptr) {
            control->fileStarted(i, names[i]);
        }
        const std::uint64_t size = findEntry(run, i, names[i], reports.findings[i], buffers);
        if (until) {
            until->found(i, reports.findings[i]);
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
