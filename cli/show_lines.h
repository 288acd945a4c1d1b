// --show-lines: after each entry of the different report, the lines at its
// finding as diff users read them, indented:
//     3, b.dat: 17
//         < 2024-05-01;12.5;ok
//         > 2024-05-01;12.6;ok
//         ^ column 15
// and for a longer side the lines where the sides part, then the line the
// other lacks ("<" or ">"). With unified, the pair's hunks follow.
#pragma once

#include "cli/unified.h"
#include "core/compare_state.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace twinlook {

// diffText is the different report as printed (CR LF line ends, names
// escaped), state the run's compare state behind it. showLines prints the
// lines at each finding; unified (the context lines) the hunks. What the
// hunks could not show (a pair that changed since the run or can no longer
// be read) is added to troubles, for standard error.
void printDifferentWithLines(std::ostream& out, const CompareState& state,
                             const std::string& diffText, bool showLines = true,
                             std::optional<std::size_t> unified = std::nullopt,
                             std::vector<UnifiedNote>* troubles = nullptr);

} // namespace twinlook
