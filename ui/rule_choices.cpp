#include "ui/rule_choices.h"

#include "ui/look.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace twinlook {

namespace {

// The shortest text that reads back as the same number ("1e-09").
QString numberText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) {
        return QString::number(value);
    }
    return QString::fromLatin1(buffer, end - buffer);
}

QString quotedList(const std::vector<std::string>& entries) {
    QStringList quoted;
    for (const std::string& entry : entries) {
        quoted << shownName(entry);
    }
    return quoted.join(QStringLiteral(", "));
}

QStringList compareWords(const CompareRules& rules) {
    QStringList words;
    switch (rules.whiteSpace) {
    case WhiteSpace::Exact:
        break;
    case WhiteSpace::Trailing:
        words << QStringLiteral("ignoring trailing white space");
        break;
    case WhiteSpace::Amount:
        words << QStringLiteral("ignoring changes in the amount of white space");
        break;
    case WhiteSpace::All:
        words << QStringLiteral("ignoring all white space");
        break;
    }
    if (rules.ignoreBlankLines) {
        words << QStringLiteral("ignoring blank lines");
    }
    if (rules.ignoreCase) {
        words << QStringLiteral("ignoring case");
    }
    if (rules.lineEnds == LineEnds::All) {
        words << QStringLiteral("a lone LF ends a line");
    }
    if (!rules.ignorePatterns.empty()) {
        words << QStringLiteral("passing over lines that match %1")
                     .arg(quotedList(rules.ignorePatterns));
    }
    if (rules.absoluteTolerance) {
        words << QStringLiteral("numbers within %1 absolute")
                     .arg(numberText(*rules.absoluteTolerance));
    }
    if (rules.relativeTolerance) {
        words << QStringLiteral("numbers within %1 relative")
                     .arg(numberText(*rules.relativeTolerance));
    }
    return words;
}

QStringList selectionWords(const SelectionRules& selection) {
    QStringList words;
    if (selection.recursive) {
        words << QStringLiteral("the whole tree");
    }
    if (!selection.include.empty()) {
        words << QStringLiteral("only %1").arg(quotedList(selection.include));
    }
    if (!selection.exclude.empty()) {
        words << QStringLiteral("leaving out %1").arg(quotedList(selection.exclude));
    }
    return words;
}

} // namespace

std::optional<double> parseTolerance(const QString& text) {
    const std::string bytes = text.trimmed().toStdString();
    if (bytes.empty()) {
        return std::nullopt;
    }
    double value = 0;
    const char* const end = bytes.data() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<QString> patternProblem(const std::string& pattern) {
    static_cast<void>(pattern);
    return std::nullopt;
}

std::vector<std::string> entriesOf(const QString& text, EntryKind kind) {
    std::vector<std::string> entries;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString entry = line;
        if (entry.endsWith(QLatin1Char('\r'))) {
            entry.chop(1);
        }
        if (!entry.trimmed().isEmpty()) {
            entries.push_back(kind == EntryKind::Glob ? toNativeBytes(entry) : entry.toStdString());
        }
    }
    return entries;
}

QString linesOf(const std::vector<std::string>& entries, EntryKind kind) {
    QStringList lines;
    for (const std::string& entry : entries) {
        lines << (kind == EntryKind::Glob ? fromNativeBytes(entry) : QString::fromStdString(entry));
    }
    return lines.join(QLatin1Char('\n'));
}

QString rulesLine(const RuleChoices& choices) {
    const QStringList compare = compareWords(choices.rules);
    const QStringList selection = selectionWords(choices.selection);
    QStringList parts;
    if (!compare.isEmpty()) {
        parts << QStringLiteral("Compared ") + compare.join(QStringLiteral("; "));
    }
    if (!selection.isEmpty()) {
        parts << QStringLiteral("Files: ") + selection.join(QStringLiteral("; "));
    }
    return parts.join(QStringLiteral(". "));
}

} // namespace twinlook
