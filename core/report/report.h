// The report of a run, built once: the directories and one entry per
// selected file in the order of the selection (and, when asked for, the
// target's files that have no namesake). Its views - the text twinlook-cli
// prints and the window copies and saves, CSV and JSON - are made from these
// entries alone, so that they cannot disagree.
#pragma once

#include "core/compare_state.h"
#include "core/files/shown_name.h"
#include "core/rules/line_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

inline constexpr const char* kAllSameBanner = "\r\n\r\n\r\n       All Files are SAME !!!";

// The headings of the three reports, as the window's panes and the command
// line show them.
inline constexpr const char* kDifferentHeading = "Different Files and Lines";
inline constexpr const char* kSameHeading = "Same Files and Lines";
inline constexpr const char* kMissingHeading = "Not Exist Files in Target Dir.";
inline constexpr const char* kOnlyInTargetHeading = "Only in Target Dir.";

// A report's count as its label shows it: "2 Files".
std::string filesLabel(int count);

// Which report an entry is in.
enum class ReportKind { Different, Same, Missing, OnlyInTarget };

struct ReportEntry {
    std::string name; // the name's bytes; views escape it
    ReportKind kind = ReportKind::Same;
    std::optional<std::int64_t> line; // the line the verdict names, if any
    std::string note;                 // "Long Target", "Cannot Read Source"..., or empty
    // Same only under the rules, not byte for byte; the largest differences
    // of numbers the tolerances let pass.
    bool sameUnderRules = false;
    ToleratedDifference tolerated = {};
};

struct Report {
    std::string workDir; // as the run had them: bytes, escaped by the views
    std::string targetDir;
    // How the text and CSV views escape names and directories: the command
    // hands on bytes that are not UTF-8, the window (whose texts are Unicode)
    // escapes them. JSON, which must be UTF-8, always escapes them.
    NonUtf8 nonUtf8 = NonUtf8::Keep;
    std::vector<ReportEntry> entries;
    // Whether the target's own files were looked for: the fourth report is
    // shown then, also when it is empty.
    bool withOnlyInTarget = false;
    // What counted as the same. With any rule, the text view says so in a
    // line after the directories, and CSV and JSON carry the rules and each
    // entry's "same under the rules" and largest tolerated differences.
    CompareRules rules = {};
    // The text view gives each entry's largest tolerated differences too
    // (twinlook-cli --show-lines).
    bool withTolerated = false;
};

// The entry for one name and its finding.
ReportEntry reportEntry(std::string name, const Finding& finding);

// An entry as its report line shows it after "N, ", with name as it is shown:
// "a.dat: 12: Long Target", "a.dat: 1000 (same under the rules)". With
// tolerances, the largest tolerated differences are added: "a.dat: 1000 (same
// under the rules; largest relative difference 4.3e-12, line 51)".
std::string entryLine(const ReportEntry& entry, std::string_view name,
                      const CompareRules* tolerances = nullptr);

// The note that marks an entry that is the same only under the rules.
inline constexpr const char* kSameUnderRules = "same under the rules";

// The report of a run: its directories, its names (in the selection's order)
// and their findings; onlyInTarget, when given, the target's files without a
// namesake.
Report buildReport(std::string workDir, std::string targetDir,
                   const std::vector<std::string>& names, const std::vector<Finding>& findings,
                   const std::optional<std::vector<std::string>>& onlyInTarget = std::nullopt,
                   const CompareRules& rules = {});

// The text view in three parts, so that a caller can write the different
// entries its own way: head is the directories and the first heading, tail
// the later reports. Each line ends in lineEnd.
struct ReportText {
    std::string head;
    std::string different;
    std::string tail;

    std::string whole() const { return head + different + tail; }
};
ReportText reportText(const Report& report, std::string_view lineEnd = "\n");

// The type of an entry's report in CSV and JSON: "different", "same",
// "missing", "only-in-target".
const char* kindWord(ReportKind kind);

// CSV (RFC 4180: CR LF line ends, fields quoted where they need it): a header
// line "name,report,line,note", then one line an entry. With any rule, six
// fields more: "under-rules" (yes or empty), the largest absolute and relative
// differences tolerated and their lines, and the rules in words.
std::string reportCsv(const Report& report);

// JSON: one object, {"workingDirectory", "targetDirectory", "entries": [{"name",
// "report", "line" (a number or null), "note"}]}, ending in a newline. With
// any rule, "rules" (their words and each of them) after the directories,
// and in each entry "sameUnderRules" and "largestAbsoluteDifference" and
// "largestRelativeDifference" ({"value", "line"} or null).
std::string reportJson(const Report& report);

} // namespace twinlook
