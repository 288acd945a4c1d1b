#include "cli/report_output.h"

#include "cli/show_lines.h"
#include "core/only_in_target.h"
#include "core/report.h"

#include <algorithm>
#include <ostream>

namespace twinlook {

std::optional<ReportFormat> reportFormatNamed(std::string_view name) {
    if (name == "text") {
        return ReportFormat::Text;
    }
    if (name == "csv") {
        return ReportFormat::Csv;
    }
    if (name == "json") {
        return ReportFormat::Json;
    }
    return std::nullopt;
}

void writeReport(std::ostream& out, CompareState& state, const RunReports& reports,
                 const ReportOptions& options) {
    std::optional<std::vector<std::string>> onlyInTarget;
    if (options.targetOnly) {
        onlyInTarget = filesOnlyInTarget(state.workDir, state.targetDir);
    }
    const Report report = buildReport(state.workDir, state.targetDir, state.fileNames,
                                      reports.findings, onlyInTarget);
    switch (options.format) {
    case ReportFormat::Csv:
        out << reportCsv(report);
        return;
    case ReportFormat::Json:
        out << reportJson(report);
        return;
    case ReportFormat::Text:
        break;
    }
    const ReportText text = reportText(report);
    out << text.head;
    if (options.showLines || options.unified) {
        // The entries' pairs, to be read again, are this run's.
        state.findings = reports.findings;
        state.targetPaths = reports.targetPaths;
        printDifferentWithLines(out, state, reportText(report, kLineEnd).different,
                                options.showLines, options.unified);
    } else {
        out << text.different;
    }
    out << text.tail;
}

bool allSame(const std::vector<Finding>& findings) {
    return std::all_of(findings.begin(), findings.end(), [](const Finding& f) {
        return !f.missing && f.pair.verdict == PairVerdict::Same;
    });
}

} // namespace twinlook
