#include "core/run_comparison.h"

#include "core/file_services.h"
#include "core/job_pool.h"
#include "core/parallel_compare.h"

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
        break;
    }
    result.diffText += kLineEnd;
}

// The findings of one run over names, sources in workDir and namesakes in
// targetDir; fills targetPaths, one per name. Each directory is opened once,
// and every file is probed and opened relative to it. Pairs are compared on
// up to jobs threads in whatever order they take them; each finding has its
// place in the selection's order.
std::vector<Finding> compareSelection(const std::string& workDir, const std::string& targetDir,
                                      const std::vector<std::string>& names,
                                      std::vector<std::string>& targetPaths, unsigned jobs) {
    std::vector<Finding> findings(names.size());
    targetPaths.clear();
    targetPaths.reserve(names.size());
    for (const std::string& name : names) {
        targetPaths.emplace_back(targetDir + name);
    }
    const Directory work(workDir);
    const Directory target(targetDir);
    ThreadBudget budget(jobs);
    forEachIndex(names.size(), budget, nullptr, [&](std::size_t i) {
        const std::string& name = names[i];
        Finding& finding = findings[i];
        switch (target.probe(name)) {
        case Probe::Missing:
            finding.missing = true;
            break;
        case Probe::Unreadable:
            finding.pair = {PairVerdict::CannotReadTarget, 0};
            break;
        case Probe::Regular: {
            InputFile source(work, name);
            InputFile namesake(target, name);
            finding.pair = comparePairParallel(source, namesake, budget, nullptr);
            break;
        }
        }
    });
    return findings;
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

RunOutcome runComparison(CompareState& state, DisplayTexts& display, unsigned jobs) {
    const int run = ++state.runCount;
    if (state.fileCount() == 0) {
        return RunOutcome::EmptySelection;
    }
    state.findings = compareSelection(state.workDir, state.targetDir, state.fileNames,
                                      state.targetPaths, jobs == 0 ? defaultJobs() : jobs);
    const RunResult result = reportsOf(state.fileNames, state.findings);
    // Runs past the table are carried out and shown, but not kept.
    if (run <= kMaxStoredRuns) {
        state.runResults.resize(static_cast<std::size_t>(run));
        state.runResults[static_cast<std::size_t>(run - 1)] = result;
    }
    display.txtText1 = result.diffText;
    display.txtText2 = result.sameText;
    display.txtText3 = result.missingText;
    display.lblDifferent = filesLabel(result.diffCount);
    display.lblSame = filesLabel(result.sameCount);
    display.lblNotExist = filesLabel(result.missingCount);
    return RunOutcome::Compared;
}

} // namespace twinlook
