/*
 * Reads the command line's comparison options into a CompareRules. The caller can ask isRuleOption
 * whether an option belongs here and then pass it to takeRuleOption, which changes rules and
 * returns nothing, or returns an error message and leaves rules as they were. Options add up over
 * repeated calls: white space keeps the strongest rule, patterns collect, and for line ends and
 * tolerances the last value stands.
 */
#include "cli/rule_options.h"

#include "cli/messages.h"
#include "core/rules/line_rules.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace twinlook {

namespace {

// A tolerance: a decimal number from 0 up, read by the C locale's grammar.
std::optional<double> parseTolerance(std::string_view text) {
    double value = 0;
    // The number must reach the end of text, so "5x" is refused. The sign is tested on the text
    // because "-0" would pass a test for values below zero. The test for empty text comes first,
    // as front() needs a character.
    if (text.empty() || numberAt(text, value) != text.size() || text.front() == '-' ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The stronger white-space rule of the two: -w over -b over -Z.
WhiteSpace stronger(WhiteSpace a, WhiteSpace b) {
    // Compares the enumerators' numeric values, so WhiteSpace must list its rules from weak to
    // strong. Then -w followed by -Z still gives All, whatever the order of the options.
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

} // namespace

const char* const kRuleHelp =
    "\n"
    "What counts as the same (GNU diff's letters, numdiff's tolerances):\n"
    "      --line-ends=ENDS   cr: a line ends at CR or CR LF (the default); all: a\n"
    "                           lone LF ends a line too (Linux and git files)\n"
    "  -Z, --ignore-trailing-space   ignore white space at line end\n"
    "  -b, --ignore-space-change     ignore changes in the amount of white space\n"
    "  -w, --ignore-all-space        ignore all white space\n"
    "  -B, --ignore-blank-lines      pass over lines that are empty or all white\n"
    "  -i, --ignore-case             ignore the case of ASCII letters\n"
    "  -I, --ignore-matching-lines=RE  pass over lines that match the Perl-style\n"
    "                           pattern RE (PCRE2); may be given again\n"
    "      --absolute-tolerance=X  numbers within X of each other are the same\n"
    "      --relative-tolerance=X  numbers a and b with |a-b| / min(|a|,|b|) <= X\n"
    "                           are the same (either tolerance suffices)\n"
    "  e.g. twinlook-cli --line-ends=all -Z --relative-tolerance=1e-9 -I '^# generated'\n";

// Must list the same options as takeRuleOption: one that is missing there would come back as
// "unknown option".
bool isRuleOption(int c) {
    switch (c) {
    case 'Z':
    case 'b':
    case 'w':
    case 'B':
    case 'i':
    case 'I':
    case kLineEndsOption:
    case kAbsoluteToleranceOption:
    case kRelativeToleranceOption:
        return true;
    default:
        return false;
    }
}

// value is read only for the options that take an argument, and must not be null for those.
std::optional<std::string> takeRuleOption(int c, const char* value, CompareRules& rules) {
    switch (c) {
    case 'Z':
        rules.whiteSpace = stronger(rules.whiteSpace, WhiteSpace::Trailing);
        return std::nullopt;
    case 'b':
        rules.whiteSpace = stronger(rules.whiteSpace, WhiteSpace::Amount);
        return std::nullopt;
    case 'w':
        rules.whiteSpace = stronger(rules.whiteSpace, WhiteSpace::All);
        return std::nullopt;
    case 'B':
        rules.ignoreBlankLines = true;
        return std::nullopt;
    case 'i':
        rules.ignoreCase = true;
        return std::nullopt;
    case 'I': {
        // Compiles the new pattern alone, in rules of its own, so that an error concerns this
        // pattern and a bad one does not get into rules. The compiled result is dropped; what is
        // kept is the pattern's text.
        CompareRules one;
        one.ignorePatterns = {value};
        PatternError error;
        if (LineRules::compile(one, &error) == nullptr) {
            return "invalid pattern " + quoted(error.pattern) + ": " + error.reason +
                   " at offset " + std::to_string(error.offset);
        }
        rules.ignorePatterns.emplace_back(value);
        return std::nullopt;
    }
    case kLineEndsOption: {
        const std::string_view ends = value;
        if (ends != "cr" && ends != "all") {
            return "invalid argument " + quoted(value) + " for '--line-ends' (cr or all)";
        }
        rules.lineEnds = ends == "all" ? LineEnds::All : LineEnds::Cr;
        return std::nullopt;
    }
    case kAbsoluteToleranceOption:
    case kRelativeToleranceOption: {
        const std::optional<double> tolerance = parseTolerance(value);
        // Both tolerances share the parsing; this picks the field to set and the option name in
        // the message.
        const bool absolute = c == kAbsoluteToleranceOption;
        if (!tolerance) {
            return "invalid argument " + quoted(value) + " for '--" +
                   (absolute ? "absolute" : "relative") +
                   "-tolerance' (a decimal number from 0 up)";
        }
        (absolute ? rules.absoluteTolerance : rules.relativeTolerance) = *tolerance;
        return std::nullopt;
    }
    default:
        return "unknown option";
    }
}

} // namespace twinlook
