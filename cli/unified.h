// -u, -U N, --unified[=N]: under an entry of the different report, every
// difference of its pair as unified hunks, numbered as GNU diff numbers them,
// indented as --show-lines indents:
//     @@ -3,2 +3 @@
//      context
//     -removed
//     +added
// Notes stand apart on lines of their own that no hunk line can take ("!").
// --patch writes the same hunks unindented, with the lines' own bytes.
#pragma once

#include "core/difference/difference.h"
#include "core/difference/whole_difference.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace twinlook {

// Where the lines of hunks go, one line at a time, its bytes in pieces.
class HunkLineOut {
public:
    virtual ~HunkLineOut() = default;
    // A hunk starts: the lines it spans of each side (the first of them, or
    // the line before an empty range, as "@@ -a,b +c,d @@" numbers them).
    virtual void header(std::int64_t sourceStart, std::int64_t sourceCount,
                        std::int64_t targetStart, std::int64_t targetCount) = 0;
    // A line: its mark (' ', '-' or '+'), its bytes in pieces, its end.
    virtual void begin(char mark) = 0;
    virtual void piece(std::string_view bytes) = 0;
    virtual void end(LineEnd end) = 0;
};

// What writing the hunks of a pair found.
struct HunksWritten {
    ChangeScan scan;
    // The files no longer give the run's finding (in words), else empty.
    std::string changedSinceRun;
};

// The hunks of pair (its files opened for it) with context lines around
// each change, written to out as they are found: changes whose context lines
// meet share a hunk. Each line is written whole, streamed from the files; no
// hunk, group or line is held. onFirst is called before the first line is
// written, once it is known whether the files give the run's finding.
// With exactEnds (a patch), the last lines of the two files, equal by the
// comparison's rules but not in their line ends (one file ends without
// one), are a change too.
HunksWritten writeHunks(const ComparedPair& pair, std::size_t context, HunkLineOut& out,
                        const std::function<void(const std::string& changed)>& onFirst = {},
                        bool exactEnds = false);

// A message for standard error about a pair's hunks; trouble when its
// files could no longer be read (then no hunk or only some are shown).
struct UnifiedNote {
    std::string message;
    bool trouble = false;
};

// "@@ -a,b +c,d @@", the count left out when it is 1.
std::string hunkHeader(std::int64_t sourceStart, std::int64_t sourceCount, std::int64_t targetStart,
                       std::int64_t targetCount);

// The same hunks as a JSON array, "[{"source": {"start": 3, "count": 2},
// "target": {...}, "lines": [" context", "-removed", "+added"]}, ...]", the
// lines escaped as -u escapes them; notes as for printUnified.
std::optional<UnifiedNote> printJsonHunks(std::ostream& out, const ComparedPair& pair,
                                          std::size_t context);

// The hunks of pair with context lines of context, under its entry; what
// standard error is to say of them, if anything.
std::optional<UnifiedNote> printUnified(std::ostream& out, const ComparedPair& pair,
                                        std::size_t context);

// A number of context lines: digits only, below a billion.
std::optional<std::size_t> parseContextLines(std::string_view text);

} // namespace twinlook
