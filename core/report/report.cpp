#include "core/report/report.h"

#include <algorithm>

namespace twinlook {

std::string filesLabel(int count) {
    return std::to_string(count) + " Files";
}

namespace {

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
    count = 0;
    for (const ReportEntry& e : report.entries) {
        if (e.kind == kind) {
            text += std::to_string(++count);
            text += ", ";
            text += entryLine(e, escapeName(e.name, report.nonUtf8));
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
        const auto selected =
            std::count_if(report.entries.begin(), report.entries.end(),
                          [](const ReportEntry& e) { return e.kind != ReportKind::OnlyInTarget; });
        if (count == selected) {
            entries.clear();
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

bool needsQuotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

std::string csvField(std::string_view field) {
    if (!needsQuotes(field)) {
        return std::string(field);
    }
    std::string quoted = "\"";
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

// The note of CSV and JSON: a directory's count where an entry has no note.
std::string noteField(const ReportEntry& e) {
    return e.note.empty() && e.files ? filesCount(*e.files) : e.note;
}

} // namespace

ReportEntry reportEntry(std::string name, const Finding& finding) {
    ReportEntry e;
    e.name = std::move(name);
    if (finding.missing) {
        e.kind = ReportKind::Missing;
        return e;
    }
    const PairResult& pair = finding.pair;
    e.kind = pair.verdict == PairVerdict::Same ? ReportKind::Same : ReportKind::Different;
    switch (pair.verdict) {
    case PairVerdict::Same:
    case PairVerdict::Different:
    case PairVerdict::Stopped: // never reported: a stopped run keeps no reports
        e.line = pair.lineNo;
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
    return e;
}

std::string filesCount(std::size_t files) {
    return std::to_string(files) + (files == 1 ? " file" : " files");
}

void addOnlyInTarget(Report& report, const std::vector<TargetOnlyEntry>& entries) {
    report.withOnlyInTarget = true;
    for (const TargetOnlyEntry& only : entries) {
        ReportEntry e;
        e.name = only.path;
        e.kind = ReportKind::OnlyInTarget;
        e.files = only.files;
        report.entries.push_back(std::move(e));
    }
}

std::string entryLine(const ReportEntry& e, std::string_view name) {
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
    return line;
}

Report buildReport(std::string workDir, std::string targetDir,
                   const std::vector<std::string>& names, const std::vector<Finding>& findings,
                   const std::optional<std::vector<std::string>>& onlyInTarget) {
    Report report;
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

ReportText reportText(const Report& report, std::string_view lineEnd) {
    ReportText text;
    text.head = "Working Directory: " + escapeName(report.workDir, report.nonUtf8);
    text.head += lineEnd;
    text.head += "Target Directory: " + escapeName(report.targetDir, report.nonUtf8);
    text.head += lineEnd;
    int count = 0;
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

std::string reportCsv(const Report& report) {
    std::string csv = "name,report,line,note\r\n";
    for (const ReportEntry& e : report.entries) {
        csv += csvField(escapeName(e.name, report.nonUtf8));
        csv += ',';
        csv += kindWord(e.kind);
        csv += ',';
        csv += lineField(e);
        csv += ',';
        csv += csvField(noteField(e));
        csv += "\r\n";
    }
    return csv;
}

std::string reportJson(const Report& report) {
    std::string json = "{\n  \"workingDirectory\": ";
    json += jsonString(escapeName(report.workDir, NonUtf8::Escape));
    json += ",\n  \"targetDirectory\": ";
    json += jsonString(escapeName(report.targetDir, NonUtf8::Escape));
    json += ",\n  \"entries\": [";
    bool first = true;
    for (const ReportEntry& e : report.entries) {
        json += first ? "\n" : ",\n";
        first = false;
        json += "    {\"name\": " + jsonString(escapeName(e.name, NonUtf8::Escape));
        json += ", \"report\": \"" + std::string(kindWord(e.kind)) + '"';
        json += ", \"line\": " + (e.line ? std::to_string(*e.line) : std::string("null"));
        json += ", \"note\": " + jsonString(noteField(e)) + '}';
    }
    json += first ? "]\n}\n" : "\n  ]\n}\n";
    return json;
}

} // namespace twinlook
