// -u, -U N, --unified[=N]: under an entry of the different report, every
// difference of its pair as unified hunks, numbered as GNU diff numbers them,
// indented as --show-lines indents:
//     @@ -3,2 +3 @@
//      context
//     -removed
//     +added
#pragma once

#include "core/difference/difference.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace twinlook {

// The hunks of pair with context lines of context around each change;
// changes that close together share a hunk.
void printUnified(std::ostream& out, const ComparedPair& pair, std::size_t context);

// A number of context lines: digits only, below a billion.
std::optional<std::size_t> parseContextLines(std::string_view text);

} // namespace twinlook
