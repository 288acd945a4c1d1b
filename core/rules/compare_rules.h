// What the user says counts as the same (line ends, white space, case, lines
// passed over by pattern, numbers within a tolerance) and which files a run
// takes (a whole tree, names to include and leave out). One value of each is
// passed to the run, the pair comparison and both difference readers alike, so
// that they cannot disagree. The defaults are the plain byte-for-byte rules:
// with them every output is what it was before the rules existed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace twinlook {

// Where lines end. Cr: CR and CR LF end a line, a lone LF is part of it. All:
// a lone LF ends a line too (CR LF is still one line end).
enum class LineEnds { Cr, All };

// White space (space, tab, vertical tab, form feed, and a lone LF that is part
// of a line) as GNU diff's options treat it.
enum class WhiteSpace {
    Exact,    // every byte counts
    Trailing, // -Z: white space at a line's end is passed over
    Amount,   // -b: a run of white space equals any other run; trailing passed over
    All,      // -w: white space is passed over wherever it is
};

struct CompareRules {
    LineEnds lineEnds = LineEnds::Cr;
    WhiteSpace whiteSpace = WhiteSpace::Exact;
    bool ignoreBlankLines = false;           // -B: empty or all-white lines passed over
    bool ignoreCase = false;                 // -i: ASCII letters without case
    std::vector<std::string> ignorePatterns; // -I RE: matching lines passed over
    // Numbers within a tolerance (numdiff's definitions): the same when
    // |a-b| <= absolute, or |a-b| / min(|a|,|b|) <= relative; either suffices.
    std::optional<double> absoluteTolerance;
    std::optional<double> relativeTolerance;

    // True when any rule differs from the default.
    bool any() const;

    friend bool operator==(const CompareRules&, const CompareRules&) = default;
};

// Which files a run takes beyond the working directory's own.
struct SelectionRules {
    bool recursive = false;           // -r: every file under the working directory
    std::vector<std::string> include; // --include=GLOB: replaces the .dat rule
    std::vector<std::string> exclude; // --exclude=GLOB, -x

    bool any() const { return recursive || !include.empty() || !exclude.empty(); }

    friend bool operator==(const SelectionRules&, const SelectionRules&) = default;
};

inline bool CompareRules::any() const {
    return lineEnds != LineEnds::Cr || whiteSpace != WhiteSpace::Exact || ignoreBlankLines ||
           ignoreCase || !ignorePatterns.empty() || absoluteTolerance || relativeTolerance;
}

} // namespace twinlook
