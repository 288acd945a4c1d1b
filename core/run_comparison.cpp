#include "core/run_comparison.h"

#include "core/file_services.h"
#include "core/job_pool.h"
#include "core/parallel_compare.h"

#include <optional>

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

// The reports of one run over names, sources in workDir and namesakes in
// targetDir; fills targetPaths, one per name.
RunResult compareSelection(const std::string& workDir, const std::string& targetDir,
                           const std::vector<std::string>& names,
                           std::vector<std::string>& targetPaths, unsigned jobs) {
    targetPaths.clear();
    targetPaths.reserve(names.size());
    const Directory work(workDir);
    const Directory target(targetDir);
    for (const std::string& name : names) {
        targetPaths.push_back(targetDir + name);
    }
    // Pairs are compared in whatever order the threads take them; the entries
    // are made afterwards, in the order of the selection. No value: no copy.
    std::vector<std::optional<PairResult>> pairs(names.size());
    ThreadBudget budget(jobs);
    forEachIndex(names.size(), budget, nullptr, [&](std::size_t i) {
        switch (target.probe(names[i])) {
        case Probe::Missing:
            break;
        case Probe::Unreadable:
            pairs[i] = PairResult{PairVerdict::CannotReadTarget, 0};
            break;
        case Probe::Regular: {
            InputFile source(work, names[i]);
            InputFile namesake(target, names[i]);
            pairs[i] = comparePairParallel(source, namesake, budget, nullptr);
            break;
        }
        }
    });
    RunResult result;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!pairs[i]) {
            addMissingEntry(result, names[i]);
        } else {
            addEntry(result, names[i], *pairs[i]);
        }
    }
    return result;
}

} // namespace

RunOutcome runComparison(CompareState& state, DisplayTexts& display, unsigned jobs) {
    const int run = ++state.runCount;
    if (state.fileCount() == 0) {
        return RunOutcome::EmptySelection;
    }
    RunResult result = compareSelection(state.workDir, state.targetDir, state.fileNames,
                                        state.targetPaths, jobs == 0 ? defaultJobs() : jobs);
    if (result.sameCount == state.fileCount()) {
        result.sameText = kAllSameBanner;
    }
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
