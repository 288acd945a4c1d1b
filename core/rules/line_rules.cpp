/*
 * Decides whether two lines count as the same under a run's CompareRules, and puts the rules and
 * the tolerated differences into words. LineRules::compile turns the rules into an object that
 * holds the compiled patterns, and passedOver and same then answer for single lines. same tries
 * the text comparison first and, when a tolerance is set, falls back to walking both lines number
 * by number. That walk uses numberAt to find numbers, withinTolerance to judge them and sameText
 * for the text between them. What the tolerances let pass is gathered in a ToleratedDifference,
 * which toleratedText later prints.
 */
#include "core/rules/line_rules.h"

// This must be defined before pcre2.h is included; 8 makes the unsuffixed names mean the functions
// for 8-bit units, which fits lines held as bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

namespace twinlook {

namespace {

// Unlike std::isdigit, this takes negative char values and does not depend on the locale.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes outside A to Z come back unchanged, so bytes above ASCII compare exactly even when case is
// ignored.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Match data of the caller's own for one match: one pair of offsets is all
// a yes or no needs, and a match data of that size serves every pattern.
// Made per match, not kept per thread: only lines where the bytes part are
// matched, and mingw-w64's statically linked thread_local destructors crash
// when a thread ends (seen under Wine).
class MatchData {
public:
    // Creation gives null when memory runs out; anyMatches checks for that before it matches, and
    // the free function accepts null.
    MatchData() : data_(pcre2_match_data_create(1, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data_); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* get() const { return data_; }

private:
    pcre2_match_data* data_;
};

// Returns a view into the same bytes, so it lives no longer than they do. A line of nothing but
// white space becomes empty.
std::string_view trimmedEnd(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && isRuleSpace(s[n - 1])) {
        --n;
    }
    return s.substr(0, n);
}

} // namespace

void ToleratedDifference::merge(const ToleratedDifference& other) {
    if (other.absoluteLine != 0 && (absoluteLine == 0 || other.absolute > absolute)) {
        absolute = other.absolute;
        absoluteLine = other.absoluteLine;
    }
    if (other.relativeLine != 0 && (relativeLine == 0 || other.relative > relative)) {
        relative = other.relative;
        relativeLine = other.relativeLine;
    }
}

// Owns the compiled patterns and frees each in its destructor. Copying is deleted because two
// copies would free the same codes.
struct LineRules::Patterns {
    std::vector<pcre2_code*> codes;

    Patterns() = default;
    Patterns(const Patterns&) = delete;
    Patterns& operator=(const Patterns&) = delete;
    ~Patterns() {
        for (pcre2_code* code : codes) {
            pcre2_code_free(code);
        }
    }

    // Tries the patterns in their given order and stops at the first that matches; the one match
    // data is reused for each of them.
    bool anyMatches(std::string_view line) const {
        const MatchData match;
        pcre2_match_data* data = match.get();
        if (data == nullptr) {
            return false; // no memory for it: the line is compared
        }
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(line.data());
        for (pcre2_code* code : codes) {
            // A too small offset vector (0) is still a match. Where the JIT
            // runs out of its stack, the interpreter (whose frames are on the
            // heap) tries again; a match that fails within its limits too
            // leaves the line to be compared, so that no difference is hidden.
            int rc = pcre2_match(code, subject, line.size(), 0, 0, data, nullptr);
            if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
                rc = pcre2_match(code, subject, line.size(), 0, PCRE2_NO_JIT, data, nullptr);
            }
            if (rc >= 0) {
                return true;
            }
        }
        return false;
    }
};

// Both are defined after Patterns, so that the type is complete where patterns_ is destroyed.
LineRules::LineRules() = default;
LineRules::~LineRules() = default;

// Returns null at the first pattern that does not compile, with the pattern, PCRE2's message and
// the offset in error if the caller gave one. On success error is left untouched, so the returned
// pointer is what tells the two apart.
std::shared_ptr<const LineRules> LineRules::compile(const CompareRules& rules,
                                                    PatternError* error) {
    auto compiled = std::make_shared<LineRules>();
    compiled->rules_ = rules;
    // True when lines with different bytes may still be the same. Blank lines and patterns are
    // left out because they pass over whole lines and do not change how two lines compare.
    compiled->linesCanDiffer_ = rules.whiteSpace != WhiteSpace::Exact || rules.ignoreCase ||
                                rules.absoluteTolerance || rules.relativeTolerance;
    if (!rules.ignorePatterns.empty()) {
        compiled->patterns_ = std::make_unique<Patterns>();
        // Lines are bytes, not UTF-8: no UTF mode, so any byte matches as itself.
        // The subject is the line without its line end, so $ is its end only
        // (not also before an LF that is part of the line).
        const std::uint32_t options =
            PCRE2_DOLLAR_ENDONLY | (rules.ignoreCase ? PCRE2_CASELESS : 0);
        for (const std::string& pattern : rules.ignorePatterns) {
            int code = 0;
            PCRE2_SIZE offset = 0;
            pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                           pattern.size(), options, &code, &offset, nullptr);
            if (re == nullptr) {
                if (error != nullptr) {
                    std::array<PCRE2_UCHAR, 256> words{};
                    pcre2_get_error_message(code, words.data(), words.size());
                    *error = {pattern, reinterpret_cast<const char*>(words.data()), offset};
                }
                // Dropping compiled here also frees the patterns compiled before this one, through
                // ~Patterns.
                return nullptr;
            }
            // Without JIT (a platform that lacks it) the interpreter matches alike.
            pcre2_jit_compile(re, PCRE2_JIT_COMPLETE);
            compiled->patterns_->codes.push_back(re);
        }
    }
    return compiled;
}

// An empty line counts as blank, since all_of is true for an empty range. The order of the two
// tests does not change the answer; it spares blank lines the pattern matching.
bool LineRules::passedOver(std::string_view line) const {
    if (rules_.ignoreBlankLines && std::all_of(line.begin(), line.end(), isRuleSpace)) {
        return true;
    }
    return patterns_ != nullptr && patterns_->anyMatches(line);
}

// Compares two pieces of text under the white space and case rules, without regard to numbers.
// atLineEnd says that both pieces reach the end of their lines; sameWithNumbers passes false for
// text that stands before a number, where white space is not trailing.
bool LineRules::sameText(std::string_view a, std::string_view b, bool atLineEnd) const {
    const bool fold = rules_.ignoreCase;
    const auto equal = [fold](char x, char y) {
        return x == y || (fold && lowerAscii(x) == lowerAscii(y));
    };
    // Trimming here is all that Trailing needs, so it can share the plain comparison with Exact
    // below.
    if (atLineEnd && rules_.whiteSpace != WhiteSpace::Exact) {
        a = trimmedEnd(a);
        b = trimmedEnd(b);
    }
    switch (rules_.whiteSpace) {
    case WhiteSpace::Exact:
    case WhiteSpace::Trailing:
        // The sizes are compared first because std::equal reads as many bytes of b as a has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), equal);
    case WhiteSpace::Amount: {
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < a.size() && j < b.size()) {
            const bool spaceA = isRuleSpace(a[i]);
            // White space on one side must meet white space on the other: "a  b" equals "a b", but
            // "ab" fails against both at its second byte.
            if (spaceA != isRuleSpace(b[j])) {
                return false;
            }
            if (spaceA) {
                while (i < a.size() && isRuleSpace(a[i])) {
                    ++i;
                }
                while (j < b.size() && isRuleSpace(b[j])) {
                    ++j;
                }
            } else if (!equal(a[i++], b[j++])) {
                return false;
            }
        }
        // Anything left on either side is a difference. For pieces before a number, "a " and "a"
        // therefore differ, since neither was trimmed.
        return i == a.size() && j == b.size();
    }
    case WhiteSpace::All: {
        std::size_t i = 0;
        std::size_t j = 0;
        for (;;) {
            while (i < a.size() && isRuleSpace(a[i])) {
                ++i;
            }
            while (j < b.size() && isRuleSpace(b[j])) {
                ++j;
            }
            // Tested after both skips, so that white space left at the end of one side does not
            // count: "a b " and "ab" both reach their ends here.
            if (i == a.size() || j == b.size()) {
                return i == a.size() && j == b.size();
            }
            if (!equal(a[i++], b[j++])) {
                return false;
            }
        }
    }
    }
    return false;
}

// Returns the length of the number that text begins with and puts its value in value, or returns 0
// when there is none. "-1.5e3x" gives 6 and -1500, "5." gives 2 and 5, and "-" or "." alone gives
// 0.
std::size_t numberAt(std::string_view text, double& value) {
    std::size_t i = 0;
    const bool sign = !text.empty() && (text[0] == '-' || text[0] == '+');
    i += sign ? 1 : 0;
    const std::size_t mantissa = i;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    const bool intDigits = i > mantissa;
    // A point needs a digit on at least one side, so "5." and ".5" are numbers and a lone full
    // stop is not.
    if (i < text.size() && text[i] == '.' &&
        (intDigits || (i + 1 < text.size() && isDigit(text[i + 1])))) {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
    }
    if (i == mantissa) {
        return 0; // no digit
    }
    // The exponent is taken only if a digit follows it; in "2em" the number is "2" and the "em"
    // remains as text.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+')) {
            ++e;
        }
        if (e < text.size() && isDigit(text[e])) {
            while (e < text.size() && isDigit(text[e])) {
                ++e;
            }
            i = e;
        }
    }
    // from_chars takes no '+'; its grammar is the C locale's, whatever the locale.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + i;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large is infinite, too small is zero, with the number's sign.
        const std::string_view exponent(first, static_cast<std::size_t>(last - first));
        const std::size_t at = exponent.find_first_of("eE");
        const bool tiny =
            at != std::string_view::npos && at + 1 < exponent.size() && exponent[at + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        value = text[0] == '-' ? -value : value;
    } else if (ec != std::errc{} || end != last) {
        // The scan above and from_chars must agree on where the number ends; otherwise it is
        // treated as no number.
        return 0;
    }
    return i;
}

bool withinTolerance(const CompareRules& rules, double a, double b, double& absolute,
                     double& relative) {
    // Settles equal values first, which also covers two infinities of the same sign, whose
    // difference would be NaN.
    if (a == b) {
        absolute = relative = 0;
        return true;
    }
    // Both outputs are set even when the answer is no. For 100 and 101, absolute is 1 and relative
    // is 1 / 100 = 0.01.
    absolute = std::fabs(a - b);
    const double smaller = std::min(std::fabs(a), std::fabs(b));
    // Against zero the relative difference is infinite, so no finite relative tolerance lets such
    // a pair pass; an absolute one still can.
    relative = smaller == 0 ? std::numeric_limits<double>::infinity() : absolute / smaller;
    return (rules.absoluteTolerance && absolute <= *rules.absoluteTolerance) ||
           (rules.relativeTolerance && relative <= *rules.relativeTolerance);
}

namespace {

// Where the next number in text starts from `from` on, and its length and
// value; text.size() when no number follows.
std::size_t nextNumber(std::string_view text, std::size_t from, std::size_t& length,
                       double& value) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        // Skips characters that cannot begin a number. Nothing asks what stands before one, so the
        // 12 in "abc12" counts, and "3-5" reads as 3 and then -5.
        if (!isDigit(c) && c != '.' && c != '-' && c != '+') {
            continue;
        }
        length = numberAt(text.substr(i), value);
        // A sign or point without digits gives length 0, and the search goes on with the next
        // character.
        if (length > 0) {
            return i;
        }
    }
    length = 0;
    return text.size();
}

} // namespace

// Walks both lines in step: the text up to the next number must pass sameText, then the two
// numbers must match. With an absolute tolerance of 1, "x=10 y=2" and "x=11 y=2" are the same:
// "x=" matches, 10 and 11 differ by 1, " y=" and 2 match, and the empty rests end the walk.
bool LineRules::sameWithNumbers(std::string_view a, std::string_view b,
                                ToleratedDifference* tolerated, std::int64_t line) const {
    // Collected apart from tolerated, so that a line which turns out different further on leaves
    // the caller's record unchanged.
    ToleratedDifference found;
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        std::size_t na = 0;
        std::size_t nb = 0;
        double va = 0;
        double vb = 0;
        const std::size_t at = nextNumber(a, i, na, va);
        const std::size_t bt = nextNumber(b, j, nb, vb);
        // One line has a number where the other has none left, so they differ.
        if ((na == 0) != (nb == 0)) {
            return false;
        }
        // With no number left, at and bt are the line ends, so the last piece is the one compared
        // with trailing white space trimmed.
        const bool last = na == 0;
        if (!sameText(a.substr(i, at - i), b.substr(j, bt - j), last)) {
            return false;
        }
        if (last) {
            break;
        }
        double absolute = 0;
        double relative = 0;
        // Numbers written alike need no tolerance check and leave both differences at 0. Those
        // written differently but equal in value, such as "1" and "1.0", pass with 0 as well, so
        // neither case is recorded.
        if (a.substr(at, na) != b.substr(bt, nb) &&
            !withinTolerance(rules_, va, vb, absolute, relative)) {
            return false;
        }
        if (absolute > 0) {
            found.merge({absolute, line, 0, 0});
            if (std::isfinite(relative)) {
                found.merge({0, 0, relative, line});
            }
        }
        i = at + na;
        j = bt + nb;
    }
    if (tolerated != nullptr) {
        // Merging rather than assigning keeps the larger differences of lines compared earlier.
        tolerated->merge(found);
    }
    return true;
}

bool LineRules::same(std::string_view a, std::string_view b, ToleratedDifference* tolerated,
                     std::int64_t line) const {
    // The text comparison must come first, as it accepts lines the number walk would reject: with
    // all white space ignored, "1 2" equals "12", though their first numbers are 1 and 12. A match
    // here adds nothing to tolerated.
    if (a == b || sameText(a, b, true)) {
        return true;
    }
    return (rules_.absoluteTolerance || rules_.relativeTolerance) &&
           sameWithNumbers(a, b, tolerated, line);
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, so a
// tolerance is shown exactly as it is applied.
std::string numberText(double value) {
    std::array<char, 64> text{};
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} ? std::string(text.data(), end) : std::string("?");
}

namespace {

// Three significant digits, enough to read a difference by: "4.3e-12".
std::string shortNumberText(double value) {
    std::array<char, 64> text{};
    const auto [end, ec] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 3);
    return ec == std::errc{} ? std::string(text.data(), end) : std::string("?");
}

} // namespace

// Gives an empty string for the default rules. The parts follow the order of the tests below:
// ignoring case with an absolute tolerance of 0.5 gives "Compared ignoring case; numbers within
// 0.5 absolute".
std::string rulesText(const CompareRules& rules) {
    std::vector<std::string> parts;
    if (rules.lineEnds == LineEnds::All) {
        parts.emplace_back("with a lone LF as a line end");
    }
    switch (rules.whiteSpace) {
    case WhiteSpace::Exact:
        break;
    case WhiteSpace::Trailing:
        parts.emplace_back("ignoring trailing white space");
        break;
    case WhiteSpace::Amount:
        parts.emplace_back("ignoring changes in the amount of white space");
        break;
    case WhiteSpace::All:
        parts.emplace_back("ignoring all white space");
        break;
    }
    if (rules.ignoreBlankLines) {
        parts.emplace_back("ignoring blank lines");
    }
    if (rules.ignoreCase) {
        parts.emplace_back("ignoring case");
    }
    if (!rules.ignorePatterns.empty()) {
        std::string part = "ignoring lines matching ";
        for (std::size_t k = 0; k < rules.ignorePatterns.size(); ++k) {
            part += (k == 0 ? "'" : " or '") + rules.ignorePatterns[k] + "'";
        }
        parts.push_back(part);
    }
    if (rules.absoluteTolerance || rules.relativeTolerance) {
        std::string part = "numbers within ";
        if (rules.absoluteTolerance) {
            part += numberText(*rules.absoluteTolerance) + " absolute";
        }
        if (rules.relativeTolerance) {
            part += (rules.absoluteTolerance ? " or " : "") + numberText(*rules.relativeTolerance) +
                    " relative";
        }
        parts.push_back(part);
    }
    if (parts.empty()) {
        return {};
    }
    std::string text = "Compared";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        text += (k == 0 ? " " : "; ") + parts[k];
    }
    return text;
}

// Names a difference only when its own tolerance is set, because sameWithNumbers records both
// kinds whichever one let the numbers pass. The result is empty when nothing was recorded.
std::string toleratedText(const CompareRules& rules, const ToleratedDifference& tolerated) {
    std::string text;
    if (rules.absoluteTolerance && tolerated.absoluteLine != 0) {
        text += "largest absolute difference " + shortNumberText(tolerated.absolute) + ", line " +
                std::to_string(tolerated.absoluteLine);
    }
    if (rules.relativeTolerance && tolerated.relativeLine != 0) {
        // The std::string is needed: without it this would add two character pointers, which does
        // not compile.
        text += (text.empty() ? "" : "; ") + std::string("largest relative difference ") +
                shortNumberText(tolerated.relative) + ", line " +
                std::to_string(tolerated.relativeLine);
    }
    return text;
}

} // namespace twinlook
