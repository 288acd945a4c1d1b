/*
 * Translates between the text a user types for the comparison rules and the values the core works
 * with, and sums up the chosen rules in one line. parseTolerance and patternProblem check a single
 * input through the core's own parser and compiler, so that the window accepts what the core
 * accepts. entriesOf and linesOf convert a list in opposite directions and must be given the same
 * kind.
 */
#include "ui/rule_choices.h"

#include "core/rules/line_rules.h"
#include "ui/look.h"

#include <cmath>

namespace twinlook {

namespace {

QString quotedList(const std::vector<std::string>& entries) {
    QStringList quoted;
    for (const std::string& entry : entries) {
        quoted << QStringLiteral("'") + shownName(entry) + QStringLiteral("'");
    }
    return quoted.join(QStringLiteral(", "));
}

// The list is empty when nothing narrows or widens the selection, and rulesLine then drops its
// "Files: " part.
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
    // The core's grammar of a number, as twinlook-cli reads a tolerance.
    double value = 0;
    // The number must fill the whole text: "0.5x" is refused because numberAt stops before the x.
    // A leading minus is refused whatever follows, so "-0" fails too.
    if (numberAt(bytes, value) != bytes.size() || bytes.front() == '-' || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The pattern is compiled alone, so an error can only concern it. No value means that it compiles;
// offset may be null and is written only on failure.
std::optional<QString> patternProblem(const std::string& pattern, std::size_t* offset) {
    CompareRules rules;
    rules.ignorePatterns = {pattern};
    PatternError error;
    if (LineRules::compile(rules, &error)) {
        return std::nullopt;
    }
    if (offset != nullptr) {
        *offset = error.offset;
    }
    return QString::fromStdString(error.reason);
}

std::vector<std::string> entriesOf(const QString& text, RuleEntry kind) {
    std::vector<std::string> entries;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString entry = line;
        if (entry.endsWith(QLatin1Char('\r'))) {
            entry.chop(1);
        }
        // Blank lines are dropped, but the spaces around an entry are kept as part of it: "a\r\n\n
        // b" gives "a" and " b".
        if (!entry.trimmed().isEmpty()) {
            // Globs take the conversion used for file names; other entries are plain UTF-8.
            entries.push_back(kind == RuleEntry::Glob ? toNativeBytes(entry) : entry.toStdString());
        }
    }
    return entries;
}

QString linesOf(const std::vector<std::string>& entries, RuleEntry kind) {
    QStringList lines;
    for (const std::string& entry : entries) {
        lines << (kind == RuleEntry::Glob ? fromNativeBytes(entry) : QString::fromStdString(entry));
    }
    return lines.join(QLatin1Char('\n'));
}

// Empty parts are skipped, so no stray separator appears. A recursive selection including *.c adds
// "Files: the whole tree; only '*.c'".
QString rulesLine(const RuleChoices& choices) {
    const QString compare = shownText(rulesText(choices.rules));
    const QStringList selection = selectionWords(choices.selection);
    QStringList parts;
    if (!compare.isEmpty()) {
        parts << compare;
    }
    if (!selection.isEmpty()) {
        parts << QStringLiteral("Files: ") + selection.join(QStringLiteral("; "));
    }
    return parts.join(QStringLiteral(". "));
}

} // namespace twinlook
