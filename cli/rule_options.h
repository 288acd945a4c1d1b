// twinlook-cli's options for what counts as the same: GNU diff's letters and
// names for white space, blank lines, case and patterns, --line-ends, and
// numdiff's names for the tolerances. Kept apart from the other options so
// that each set reads whole.
#pragma once

#include "core/rules/compare_rules.h"

#include <optional>
#include <string>

namespace twinlook {

// The values getopt_long gives the long options without a short form.
enum : int {
    kLineEndsOption = 512,
    kAbsoluteToleranceOption,
    kRelativeToleranceOption,
};

// Whether getopt_long's value c is one of these options.
bool isRuleOption(int c);

// Option c with value (null when it takes none) taken into rules; the usage
// error it makes, if any: a bad pattern, line end or tolerance.
std::optional<std::string> takeRuleOption(int c, const char* value, CompareRules& rules);

// The help's lines for these options.
extern const char* const kRuleHelp;

} // namespace twinlook
