// The comparison's rules and the selection's rules as the window takes them
// in (from the options dialog and from its command line) and shows them back:
// the checks of the values a user types and the one line that says which
// rules are in force.
#pragma once

#include "core/rules/compare_rules.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace twinlook {

// Both kinds of rules, as one choice of the user.
struct RuleChoices {
    CompareRules rules;
    SelectionRules selection;

    bool any() const { return rules.any() || selection.any(); }
    friend bool operator==(const RuleChoices&, const RuleChoices&) = default;
};

// A tolerance as typed: a finite decimal number that is not negative ("1e-9",
// "0.001", "+.5"), read without the locale as twinlook-cli reads it; nothing
// for anything else.
std::optional<double> parseTolerance(const QString& text);

// Why pattern cannot be used to pass over lines, in the words of the
// pattern library, or nothing when it can; offset, where given, is where in
// the pattern the library stopped.
std::optional<QString> patternProblem(const std::string& pattern, std::size_t* offset = nullptr);

// The lines of text that are not blank, one entry each: as native name bytes
// when they are globs for names, else as UTF-8 (patterns for lines).
enum class RuleEntry { Pattern, Glob };
std::vector<std::string> entriesOf(const QString& text, RuleEntry kind);
// The entries one a line, for a text box.
QString linesOf(const std::vector<std::string>& entries, RuleEntry kind);

// The rules in force in one line ("Compared ignoring trailing white space;
// whole tree"), empty when every rule is at its default.
QString rulesLine(const RuleChoices& choices);

} // namespace twinlook
