/*
 * Turns the findings of a run into output and an exit status. writeReport builds one Report and
 * renders it as text, CSV or JSON; when lines or hunks are wanted, it first stores the run's
 * findings and target paths in state, because the pairs are looked up there again. Problems met
 * while showing hunks are gathered in ReportTroubles, and printReport says them on err after the
 * report. printPatch takes the same course with a patch in place of the report, and quietStatus
 * gives a status without writing any report. Trouble outranks different, which outranks same.
 */
#include "cli/report_output.h"

#include "cli/cli.h"
#include "cli/messages.h"
#include "cli/not_a_file.h"
#include "cli/patch.h"
#include "cli/show_lines.h"
#include "cli/unified.h"
#include "core/difference/difference.h"
#include "core/only_in_target.h"
#include "core/report/report.h"

#include <algorithm>
#include <cerrno>
#include <ostream>

namespace twinlook {

namespace {

// The verdict is looked at only when the finding is not missing, so a missing file counts as
// different and not as unreadable.
bool unreadable(const Finding& f) {
    return !f.missing && (f.pair.verdict == PairVerdict::CannotReadSource ||
                          f.pair.verdict == PairVerdict::CannotReadTarget);
}

// One line for each of the first end findings whose file could not be read,
// in the order of the report, then how many there were; whether there were any.
bool reportUnreadable(const CompareState& state, const std::vector<Finding>& findings,
                      std::size_t end, std::ostream& err) {
    std::size_t count = 0;
    // Findings and file names are matched by index; the loop stops at the shortest of end and the
    // two sizes.
    for (std::size_t i = 0; i < end && i < findings.size() && i < state.fileNames.size(); ++i) {
        if (unreadable(findings[i])) {
            // The verdict tells which side failed, and so which directory goes before the name in
            // the message.
            const std::string& dir = findings[i].pair.verdict == PairVerdict::CannotReadSource
                                         ? state.workDir
                                         : state.targetDir;
            err << kProgram << escapeName(dir + state.fileNames[i]) << ": " << findings[i].reason
                << '\n';
            ++count;
        }
    }
    if (count > 0) {
        err << kProgram << count << (count == 1 ? " file" : " files") << " could not be read\n";
    }
    return count > 0;
}

// The JSON report with, in each entry of the different report, its hunks:
// each entry is one line of the report, and the hunks go in before its
// closing brace, streamed.
void writeJsonWithHunks(std::ostream& out, const CompareState& state, const std::string& json,
                        std::size_t context, ReportTroubles* troubles) {
    constexpr std::string_view kDifferent = "\"report\": \"different\"";
    std::size_t entry = 0;
    // Takes json one line at a time, each with its newline, so that lines copied through unchanged
    // keep their exact bytes. The last line may lack a newline.
    for (std::size_t begin = 0; begin < json.size();) {
        std::size_t end = json.find('\n', begin);
        end = end == std::string::npos ? json.size() : end + 1;
        const std::string_view line = std::string_view(json).substr(begin, end - begin);
        begin = end;
        const std::size_t brace = line.rfind('}');
        // Relies on the layout of reportJson: an entry stands on one line, starts with four spaces
        // and a brace, and carries the kDifferent text. If that layout changes, entries pass
        // through here without their hunks.
        if (line.rfind("    {", 0) != 0 || line.find(kDifferent) == std::string_view::npos ||
            brace == std::string_view::npos) {
            out << line;
            continue;
        }
        out << line.substr(0, brace);
        // entry counts the lines of the different report, and differentEntry must number its
        // entries in the same order. Skipping or adding a count would put hunks under the wrong
        // file.
        if (const std::optional<ComparedPair> pair = differentEntry(state, entry++)) {
            out << ", \"hunks\": ";
            const std::optional<UnifiedNote> note = printJsonHunks(out, *pair, context);
            if (note && troubles != nullptr) {
                (note->trouble ? troubles->unreadable : troubles->changed).push_back(note->message);
            }
        }
        // Writes the closing brace with what follows it, such as the comma and newline: an entry
        // ending in "},\n" ends in ", \"hunks\": ...},\n".
        out << line.substr(brace);
    }
}

} // namespace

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
                 const ReportOptions& options, ReportTroubles* troubles) {
    std::optional<std::vector<std::string>> onlyInTarget;
    // The target is searched only on request; otherwise onlyInTarget stays without a value, which
    // differs from a search that found nothing.
    if (options.targetOnly) {
        onlyInTarget = filesOnlyInTarget(state.workDir, state.targetDir);
    }
    Report report = buildReport(state.workDir, state.targetDir, state.fileNames, reports.findings,
                                onlyInTarget, state.rules);
    // Has to be set before the report is rendered below, in whichever format.
    report.withTolerated = options.showLines;
    switch (options.format) {
    case ReportFormat::Csv:
        out << reportCsv(report);
        return;
    case ReportFormat::Json:
        if (options.unified) {
            // differentEntry finds its pairs through state, so the run's results must be there
            // before the hunks are written.
            state.findings = reports.findings;
            state.targetPaths = reports.targetPaths;
            writeJsonWithHunks(out, state, reportJson(report), *options.unified, troubles);
        } else {
            out << reportJson(report);
        }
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
        std::vector<UnifiedNote> notes;
        printDifferentWithLines(out, state, reportText(report, kLineEnd).different,
                                options.showLines, options.unified, &notes);
        for (const UnifiedNote& note : notes) {
            if (troubles != nullptr) {
                (note.trouble ? troubles->unreadable : troubles->changed).push_back(note.message);
            }
        }
    } else {
        out << text.different;
    }
    out << text.tail;
}

// True for an empty list, so a run over no files ends with kExitSame.
bool allSame(const std::vector<Finding>& findings) {
    return std::all_of(findings.begin(), findings.end(), [](const Finding& f) {
        return !f.missing && f.pair.verdict == PairVerdict::Same;
    });
}

int printReport(std::ostream& out, std::ostream& err, CompareState& state,
                const RunReports& reports, const ReportOptions& options) {
    errno = 0;
    ReportTroubles troubles;
    writeReport(out, state, reports, options, &troubles);
    // The status starts from the findings alone and can only rise to trouble from here. Messages
    // about changed pairs leave it alone; an unreadable pair or file raises it.
    int status = allSame(reports.findings) ? kExitSame : kExitDifferent;
    for (const std::string& message : troubles.changed) {
        err << kProgram << message << '\n';
    }
    for (const std::string& message : troubles.unreadable) {
        err << kProgram << message << '\n';
        status = kExitTrouble;
    }
    // No status is needed from this: a missing finding has already made it kExitDifferent.
    reportNotAFile(reports.targetPaths, reports.findings, err);
    if (reportUnreadable(state, reports.findings, reports.findings.size(), err)) {
        status = kExitTrouble;
    }
    return status;
}

int printPatch(std::ostream& out, std::ostream& err, CompareState& state, const RunReports& reports,
               std::size_t context) {
    errno = 0;
    // Must come before writePatch, which gets its pairs from state.
    state.findings = reports.findings;
    state.targetPaths = reports.targetPaths;
    int status = allSame(reports.findings) ? kExitSame : kExitDifferent;
    if (writePatch(out, err, state, context)) {
        status = kExitTrouble;
    }
    reportNotAFile(reports.targetPaths, reports.findings, err);
    if (reportUnreadable(state, reports.findings, reports.findings.size(), err)) {
        status = kExitTrouble;
    }
    return status;
}

int quietStatus(const CompareState& state, const std::vector<Finding>& findings,
                std::ostream& err) {
    // The first finding that is not the same decides. With same, same, unreadable, the loop stops
    // at index 2 and reportUnreadable gets end 3, which names that one file. With different before
    // unreadable, the status is kExitDifferent and nothing is said.
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        if (unreadable(f)) {
            reportUnreadable(state, findings, i + 1, err);
            return kExitTrouble;
        }
        if (f.missing || f.pair.verdict != PairVerdict::Same) {
            return kExitDifferent;
        }
    }
    return kExitSame;
}

bool reportLeftOut(const CompareState& state, std::ostream& err) {
    if (state.listingLeftOut > 0) {
        err << kProgram
            << leftOutText(state.listingLeftOut, kMaxSelected,
                           escapeName(state.listingFirstLeftOut))
            << '\n';
        return true;
    }
    // Device names count as a short listing too, but no message is written for them here.
    return !state.listingDeviceNames.empty();
}

} // namespace twinlook
