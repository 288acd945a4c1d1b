// The comparison's rules over single lines: whether a line is passed over,
// whether two lines are the same, and the rules in words. A line is given
// without its line end. Everything here is plain bytes: no locale, no Qt.
#pragma once

#include "core/rules/compare_rules.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace twinlook {

// The largest differences between numbers that the tolerances let pass, and
// the line (the source's own number) where each was met. Numbers that are
// equal in value (1.0 and 1.00) are no difference.
struct ToleratedDifference {
    double absolute = 0; // |a-b|
    std::int64_t absoluteLine = 0;
    double relative = 0; // |a-b| / min(|a|,|b|), when finite
    std::int64_t relativeLine = 0;

    bool any() const { return absoluteLine != 0 || relativeLine != 0; }
    // Takes the larger of each from other.
    void merge(const ToleratedDifference& other);

    friend bool operator==(const ToleratedDifference&, const ToleratedDifference&) = default;
};

// A pattern that would not compile: the pattern and the library's words.
struct PatternError {
    std::string pattern;
    std::string reason;
    std::size_t offset = 0; // where in the pattern the library stopped
};

// The rules made ready to apply: the patterns compiled once (JIT where the
// library has it). Immutable after compile(); every function may be called
// from several threads at once (each match has match data of its own).
class LineRules {
public:
    // The plain byte-for-byte rules.
    LineRules();
    // rules compiled, or the first pattern that does not compile, in error.
    static std::shared_ptr<const LineRules> compile(const CompareRules& rules,
                                                    PatternError* error = nullptr);
    ~LineRules();
    LineRules(const LineRules&) = delete;
    LineRules& operator=(const LineRules&) = delete;

    const CompareRules& rules() const { return rules_; }
    // Any rule that is not the default.
    bool any() const { return rules_.any(); }
    // Whether two lines can be the same though their bytes differ (every rule
    // but the line ends): when not, lines are compared byte for byte.
    bool linesCanDiffer() const { return linesCanDiffer_; }
    // Whether some lines are passed over on both sides (-B, -I).
    bool passesOver() const { return rules_.ignoreBlankLines || !rules_.ignorePatterns.empty(); }

    // Whether line is passed over: blank under -B (empty or all white
    // space), or matched by a pattern under -I.
    bool passedOver(std::string_view line) const;

    // Whether lines a and b are the same under the rules. Where numbers were
    // tolerated, their largest difference is merged into tolerated at line.
    bool same(std::string_view a, std::string_view b, ToleratedDifference* tolerated = nullptr,
              std::int64_t line = 0) const;

private:
    struct Patterns;

    bool sameText(std::string_view a, std::string_view b, bool atLineEnd) const;
    bool sameWithNumbers(std::string_view a, std::string_view b, ToleratedDifference* tolerated,
                         std::int64_t line) const;

    CompareRules rules_;
    bool linesCanDiffer_ = false;
    std::unique_ptr<Patterns> patterns_;
};

// White space as the rules see it: space, tab, vertical tab, form feed, and
// the LF that is part of a line (under the default line ends).
inline bool isRuleSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\n';
}

// A number at the front of text: its length in bytes (0 when text does not
// start with one) and its value. A decimal with an optional sign, fraction
// and exponent: "-1", "2.50", ".5", "6.02e23", "+3."; "1e" is the number 1.
std::size_t numberAt(std::string_view text, double& value);

// Whether two numbers are the same within the rules' tolerances; their
// differences go into absolute and relative.
bool withinTolerance(const CompareRules& rules, double a, double b, double& absolute,
                     double& relative);

// A tolerance or a difference as the reports write it: the shortest text
// that reads back as the same double ("1e-09", "0.001", "4.3e-12").
std::string numberText(double value);

// The rules in force in one line, "Compared ignoring trailing white space;
// numbers within 1e-09 relative"; empty for the default rules.
std::string rulesText(const CompareRules& rules);

// The largest tolerated differences in words, to three digits, "largest
// relative difference 4.3e-12, line 51", for the tolerances in force; empty
// when none.
std::string toleratedText(const CompareRules& rules, const ToleratedDifference& tolerated);

} // namespace twinlook
