// How twinlook-cli speaks on standard error: its name first, names escaped as
// in the report, and a write that failed said as trouble.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace twinlook {

inline constexpr const char* kProgram = "twinlook-cli: ";

// A name as messages show it: escaped as in the report, and '' when empty,
// where nothing at all would read as a missing word.
std::string shownName(std::string_view name);

// text escaped and in single quotes.
std::string quoted(std::string_view text);

// A failed write of the report or of --help and --version: trouble, said.
// errno was cleared before the first write, so that it holds the reason of
// the write that failed, whether in the flush or before it.
int flushed(std::ostream& out, std::ostream& err, int status);

} // namespace twinlook
