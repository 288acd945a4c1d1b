// The report twinlook-cli writes after a run, in the format asked for: the
// text that the window copies too, CSV or JSON; all of them views of the
// one report of the run.
#pragma once

#include "core/compare_state.h"
#include "core/run_comparison.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

enum class ReportFormat { Text, Csv, Json };

// The format named by --format's value, if it is one.
std::optional<ReportFormat> reportFormatNamed(std::string_view name);

struct ReportOptions {
    ReportFormat format = ReportFormat::Text;
    bool showLines = false;             // text only: the lines at each finding
    bool targetOnly = false;            // the fourth report: files only in the target
    std::optional<std::size_t> unified; // text only: every hunk, with this many context lines
};

// What the hunks of unified could not show, for standard error: a pair that
// changed since the run, or can no longer be read (trouble).
struct ReportTroubles {
    std::vector<std::string> changed;
    std::vector<std::string> unreadable;
};

// Writes the report of reports, the run of state's selection. With showLines
// or unified, state's findings and target paths become the run's.
void writeReport(std::ostream& out, CompareState& state, const RunReports& reports,
                 const ReportOptions& options, ReportTroubles* troubles = nullptr);

// Every selected file is the same.
bool allSame(const std::vector<Finding>& findings);

// The report of a run on out, then on err what it could not tell: the
// namesakes that are no file and the files that could not be read. The run's
// exit status.
int printReport(std::ostream& out, std::ostream& err, CompareState& state,
                const RunReports& reports, const ReportOptions& options);

// --patch: the patch of the run's different pairs on out instead of the
// report, with context lines of context; on err what it left out or could
// not read. The report's exit status, or trouble when a pair was left out.
int printPatch(std::ostream& out, std::ostream& err, CompareState& state, const RunReports& reports,
               std::size_t context);

// The findings of a quiet run, up to the first that is not the same (the
// rest were not decided): its exit status, with trouble said on err.
int quietStatus(const CompareState& state, const std::vector<Finding>& findings, std::ostream& err);

// The files the startup listing left out, said on err; whether the listing
// was short of any name (left out, or a device name said before the run).
bool reportLeftOut(const CompareState& state, std::ostream& err);

} // namespace twinlook
