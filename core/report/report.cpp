/*
 * Turns the findings of a run into report entries and writes them out as text, CSV or JSON.
 * buildReport makes the entries through reportEntry and can append plain names found only in the
 * target; addOnlyInTarget appends entries that may stand for whole directories. Both must be done
 * before a writer is called, since the writers only read the Report. The text writer groups
 * entries by kind and numbers them, while CSV and JSON keep the order of report.entries. Those two
 * share the words for kinds, the escaping of names and the note field, but each has its own
 * quoting.
 */
#include "core/report/report.h"

#include <algorithm>

namespace twinlook {

// The word stays plural for every count, so one file gives "1 Files"; filesCount is the one that
// tells singular from plural.
std::string filesLabel(int count) {
    return std::to_string(count) + " Files";
}

namespace {

// The order of the sections in the text report. reportText writes the first kind itself and passes
// over it when it loops here.
constexpr ReportKind kKinds[] = {ReportKind::Different, ReportKind::Same, ReportKind::Missing,
                                 ReportKind::OnlyInTarget};

const char* headingOf(ReportKind kind) {
    switch (kind) {
    case ReportKind::Different:
        return kDifferentHeading;
    case ReportKind::Same:
        return kSameHeading;
    case ReportKind::Missing:
        return kMissingHeading;
    case ReportKind::OnlyInTarget:
        return kOnlyInTargetHeading;
    }
    return "";
}

// The numbered lines of one report: "1, a.dat: 12" each.
std::string entriesOf(const Report& report, ReportKind kind, std::string_view lineEnd, int& count) {
    std::string text;
    // Set, not added to: the caller's old value is dropped and the numbers start at 1 for each
    // kind.
    count = 0;
    for (const ReportEntry& e : report.entries) {
        if (e.kind == kind) {
            text += std::to_string(++count);
            text += ", ";
            // A null rules pointer makes entryLine leave out the tolerated differences, so they
            // show only when the report asks for them.
            text += entryLine(e, escapeName(e.name, report.nonUtf8),
                              report.withTolerated ? &report.rules : nullptr);
            text += lineEnd;
        }
    }
    return text;
}

// heading: N Files, then its entries; the same report says the banner instead
// of its entries when every selected file is the same.
void appendReport(std::string& out, const Report& report, ReportKind kind,
                  std::string_view lineEnd) {
    int count = 0;
    std::string entries = entriesOf(report, kind, lineEnd, count);
    if (kind == ReportKind::Same) {
        // Files only in the target were never compared, so they do not stand in the way of the
        // banner, but missing ones do. Three same and two only in the target give 3 == 3 and the
        // banner; three same and one missing give 3 against 4 and the list. With no entries at
        // all, 0 == 0 also gives the banner.
        const auto selected =
            std::count_if(report.entries.begin(), report.entries.end(),
                          [](const ReportEntry& e) { return e.kind != ReportKind::OnlyInTarget; });
        const bool underRules = std::any_of(report.entries.begin(), report.entries.end(),
                                            [](const ReportEntry& e) { return e.sameUnderRules; });
        // The banner would hide that some are the same only under the rules.
        if (count == selected && !underRules) {
            entries.clear();
            // The banner is cut at each kLineEnd and put together again with the caller's line
            // end. The step of end + 2 needs kLineEnd to be two characters long. The last piece
            // has no line end after it: find gives npos, substr takes the rest, and the loop ends.
            for (std::string_view banner = kAllSameBanner; !banner.empty();) {
                const std::size_t end = banner.find(kLineEnd);
                entries += banner.substr(0, end);
                entries += lineEnd;
                banner.remove_prefix(end == std::string_view::npos ? banner.size() : end + 2);
            }
        }
    }
    out += headingOf(kind);
    out += ": ";
    out += filesLabel(count);
    out += lineEnd;
    out += entries;
}

// A field that a spreadsheet would take for a formula (or for a cell that
// starts one: a tab or CR before it) gets the common guard, a leading
// apostrophe. A field that starts with an apostrophe of its own gets one
// too, so that a reader takes the first one off every field that starts with
// one and has the field's own text back.
bool startsAFormula(std::string_view field) {
    return !field.empty() &&
           std::string_view("=+-@\t\r'").find(field.front()) != std::string_view::npos;
}

// A field that only needs the apostrophe is quoted as well, because csvField adds the guard on its
// quoted path alone.
bool needsQuotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos || startsAFormula(field);
}

std::string csvField(std::string_view field) {
    if (!needsQuotes(field)) {
        return std::string(field);
    }
    // The guard goes inside the quotes, as part of the field's value: =1+2 is written as "'=1+2".
    // A quote within the field is doubled, so a"b becomes "a""b".
    std::string quoted = startsAFormula(field) ? "\"'" : "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string jsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for
        // control characters below. As unsigned it is copied unchanged, which keeps UTF-8
        // sequences whole.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out + '"';
}

std::string lineField(const ReportEntry& e) {
    return e.line ? std::to_string(*e.line) : std::string();
}

const char* lineEndsWord(LineEnds ends) {
    return ends == LineEnds::All ? "all" : "cr";
}

const char* whiteSpaceWord(WhiteSpace ws) {
    switch (ws) {
    case WhiteSpace::Exact:
        return "exact";
    case WhiteSpace::Trailing:
        return "ignore-trailing";
    case WhiteSpace::Amount:
        return "ignore-amount";
    case WhiteSpace::All:
        return "ignore-all";
    }
    return "";
}

std::string jsonNumber(const std::optional<double>& value) {
    return value ? numberText(*value) : std::string("null");
}

std::string jsonDifference(double value, std::int64_t line) {
    if (line == 0) {
        return "null";
    }
    return "{\"value\": " + numberText(value) + ", \"line\": " + std::to_string(line) + '}';
}

// The object holds the rules twice: as one readable text, and as separate fields that a program
// can use without parsing that text. A tolerance that is not set is null, which keeps it apart
// from a tolerance of zero.
std::string jsonRules(const CompareRules& r) {
    std::string json = "{\"text\": " + jsonString(rulesText(r));
    json += ", \"lineEnds\": \"" + std::string(lineEndsWord(r.lineEnds)) + '"';
    json += ", \"whiteSpace\": \"" + std::string(whiteSpaceWord(r.whiteSpace)) + '"';
    json += std::string(", \"ignoreBlankLines\": ") + (r.ignoreBlankLines ? "true" : "false");
    json += std::string(", \"ignoreCase\": ") + (r.ignoreCase ? "true" : "false");
    json += ", \"ignorePatterns\": [";
    for (std::size_t k = 0; k < r.ignorePatterns.size(); ++k) {
        json += (k == 0 ? "" : ", ") + jsonString(escapeName(r.ignorePatterns[k], NonUtf8::Escape));
    }
    json += "], \"absoluteTolerance\": " + jsonNumber(r.absoluteTolerance);
    json += ", \"relativeTolerance\": " + jsonNumber(r.relativeTolerance) + '}';
    return json;
}

std::string csvNumber(double value, std::int64_t line) {
    return line == 0 ? std::string() : numberText(value);
}

std::string csvLine(std::int64_t line) {
    return line == 0 ? std::string() : std::to_string(line);
}

// The note of CSV and JSON: a directory's count where an entry has no note.
std::string noteField(const ReportEntry& e) {
    // A note of the entry's own wins; the count is used only when the note is empty.
    return e.note.empty() && e.files ? filesCount(*e.files) : e.note;
}

} // namespace

// Maps one finding to its entry. A missing file returns early, before its pair result is looked
// at, so its entry has neither line nor note.
ReportEntry reportEntry(std::string name, const Finding& finding) {
    ReportEntry e;
    e.name = std::move(name);
    if (finding.missing) {
        e.kind = ReportKind::Missing;
        return e;
    }
    const PairResult& pair = finding.pair;
    // Each verdict other than Same counts as Different, also a file that is too long or cannot be
    // read; the note set below tells these apart.
    e.kind = pair.verdict == PairVerdict::Same ? ReportKind::Same : ReportKind::Different;
    switch (pair.verdict) {
    case PairVerdict::Same:
    case PairVerdict::Different:
    case PairVerdict::Stopped: // never reported: a stopped run keeps no reports
        e.line = pair.lineNo;
        // The flag is kept only for a pair that is the same, so an entry under the different
        // heading never carries it.
        e.sameUnderRules = pair.verdict == PairVerdict::Same && pair.sameUnderRules;
        break;
    case PairVerdict::LongTarget:
        e.line = pair.lineNo;
        e.note = "Long Target";
        break;
    case PairVerdict::LongSource:
        e.line = pair.lineNo;
        e.note = "Long Source";
        break;
    case PairVerdict::CannotReadSource:
        e.note = "Cannot Read Source";
        break;
    case PairVerdict::CannotReadTarget:
        e.note = "Cannot Read Target";
        break;
    }
    // Copied whatever the verdict, so a pair that differs can still show what was tolerated in it.
    e.tolerated = pair.tolerated;
    return e;
}

std::string filesCount(std::size_t files) {
    return std::to_string(files) + (files == 1 ? " file" : " files");
}

void addOnlyInTarget(Report& report, const std::vector<TargetOnlyEntry>& entries) {
    // Set even when entries is empty: the text report then shows the section with a count of 0
    // instead of leaving it out.
    report.withOnlyInTarget = true;
    for (const TargetOnlyEntry& only : entries) {
        ReportEntry e;
        e.name = only.path;
        e.kind = ReportKind::OnlyInTarget;
        e.files = only.files;
        report.entries.push_back(std::move(e));
    }
}

std::string entryLine(const ReportEntry& e, std::string_view name, const CompareRules* tolerances) {
    std::string line(name);
    if (e.files) {
        line += " (" + filesCount(*e.files) + ')';
    }
    if (e.line) {
        line += ": " + std::to_string(*e.line);
    }
    if (!e.note.empty()) {
        line += ": " + e.note;
    }
    std::string notes = e.sameUnderRules ? kSameUnderRules : "";
    const std::string tolerated =
        tolerances != nullptr ? toleratedText(*tolerances, e.tolerated) : std::string();
    if (!tolerated.empty()) {
        // Both remarks share one pair of brackets, with "; " between them only when the first is
        // there.
        notes += (notes.empty() ? "" : "; ") + tolerated;
    }
    if (!notes.empty()) {
        line += " (" + notes + ")";
    }
    return line;
}

// names and findings run in parallel: findings[i] belongs to names[i]. If one is longer, its
// surplus is ignored. An onlyInTarget without a value means that the target was not looked at for
// such files and gives no section; an empty list gives a section with a count of 0.
Report buildReport(std::string workDir, std::string targetDir,
                   const std::vector<std::string>& names, const std::vector<Finding>& findings,
                   const std::optional<std::vector<std::string>>& onlyInTarget,
                   const CompareRules& rules) {
    Report report;
    report.rules = rules;
    report.workDir = std::move(workDir);
    report.targetDir = std::move(targetDir);
    // A tree's report has an entry for each of many files: grown at once,
    // not by doubling (which holds old and new at the same time).
    report.entries.reserve(std::min(names.size(), findings.size()) +
                           (onlyInTarget ? onlyInTarget->size() : 0));
    for (std::size_t i = 0; i < names.size() && i < findings.size(); ++i) {
        report.entries.push_back(reportEntry(names[i], findings[i]));
    }
    if (onlyInTarget) {
        report.withOnlyInTarget = true;
        for (const std::string& name : *onlyInTarget) {
            ReportEntry e;
            e.name = name;
            e.kind = ReportKind::OnlyInTarget;
            report.entries.push_back(std::move(e));
        }
    }
    return report;
}

// The report comes in three parts that read in the order head, different, tail. The head ends with
// the heading of the different files, whose entries stand alone in the second part; the tail holds
// the other sections complete.
ReportText reportText(const Report& report, std::string_view lineEnd) {
    ReportText text;
    text.head = "Working Directory: " + escapeName(report.workDir, report.nonUtf8);
    text.head += lineEnd;
    text.head += "Target Directory: " + escapeName(report.targetDir, report.nonUtf8);
    text.head += lineEnd;
    if (report.rules.any()) {
        text.head += escapeName(rulesText(report.rules), report.nonUtf8);
        text.head += lineEnd;
    }
    int count = 0;
    // Must come before the heading is added to the head, because this call finds the count that
    // the heading shows.
    text.different = entriesOf(report, ReportKind::Different, lineEnd, count);
    text.head += std::string(kDifferentHeading) + ": " + filesLabel(count);
    text.head += lineEnd;
    for (const ReportKind kind : kKinds) {
        if (kind == ReportKind::Different ||
            (kind == ReportKind::OnlyInTarget && !report.withOnlyInTarget)) {
            continue;
        }
        appendReport(text.tail, report, kind, lineEnd);
    }
    return text;
}

const char* kindWord(ReportKind kind) {
    switch (kind) {
    case ReportKind::Different:
        return "different";
    case ReportKind::Same:
        return "same";
    case ReportKind::Missing:
        return "missing";
    case ReportKind::OnlyInTarget:
        return "only-in-target";
    }
    return "";
}

// Names are always escaped here, whatever report.nonUtf8 says, and rows end in CRLF on every
// platform. The columns for rules are there only when a rule is set, so a row has either four
// fields or ten; header and rows must change together.
std::string reportCsv(const Report& report) {
    const bool rules = report.rules.any();
    // Made once before the loop, since the same text is repeated in each row.
    const std::string rulesField = csvField(escapeName(rulesText(report.rules), NonUtf8::Escape));
    std::string csv(kCsvByteOrderMark);
    csv += "name,report,line,note";
    if (rules) {
        csv += ",under-rules,largest-absolute-difference,absolute-difference-line,"
               "largest-relative-difference,relative-difference-line,rules";
    }
    csv += "\r\n";
    for (const ReportEntry& e : report.entries) {
        // Spelt as JSON spells it, so that the two can be joined on the name.
        csv += csvField(escapeName(e.name, NonUtf8::Escape));
        csv += ',';
        csv += kindWord(e.kind);
        csv += ',';
        csv += lineField(e);
        csv += ',';
        csv += csvField(noteField(e));
        if (rules) {
            const ToleratedDifference& t = e.tolerated;
            // The first comma ends the note field and the second ends this one, so ",," leaves it
            // empty.
            csv += e.sameUnderRules ? ",yes," : ",,";
            csv += csvNumber(t.absolute, t.absoluteLine) + ',' + csvLine(t.absoluteLine) + ',';
            csv += csvNumber(t.relative, t.relativeLine) + ',' + csvLine(t.relativeLine) + ',';
            csv += rulesField;
        }
        csv += "\r\n";
    }
    return csv;
}

std::string reportJson(const Report& report) {
    std::string json = "{\n  \"workingDirectory\": ";
    json += jsonString(escapeName(report.workDir, NonUtf8::Escape));
    json += ",\n  \"targetDirectory\": ";
    json += jsonString(escapeName(report.targetDir, NonUtf8::Escape));
    const bool rules = report.rules.any();
    if (rules) {
        json += ",\n  \"rules\": " + jsonRules(report.rules);
    }
    json += ",\n  \"entries\": [";
    bool first = true;
    for (const ReportEntry& e : report.entries) {
        // The separator goes before each entry, not after it, so no comma is left behind the last
        // one.
        json += first ? "\n" : ",\n";
        first = false;
        json += "    {\"name\": " + jsonString(escapeName(e.name, NonUtf8::Escape));
        json += ", \"report\": \"" + std::string(kindWord(e.kind)) + '"';
        json += ", \"line\": " + (e.line ? std::to_string(*e.line) : std::string("null"));
        json += ", \"note\": " + jsonString(noteField(e));
        // Without rules these keys are left out altogether, not written as null, just as the
        // top-level "rules" object is.
        if (rules) {
            json += std::string(", \"sameUnderRules\": ") + (e.sameUnderRules ? "true" : "false");
            json += ", \"largestAbsoluteDifference\": " +
                    jsonDifference(e.tolerated.absolute, e.tolerated.absoluteLine);
            json += ", \"largestRelativeDifference\": " +
                    jsonDifference(e.tolerated.relative, e.tolerated.relativeLine);
        }
        json += '}';
    }
    // If first is still true there were no entries, and the list closes at once as [].
    json += first ? "]\n}\n" : "\n  ]\n}\n";
    return json;
}

} // namespace twinlook
