// --patch: the differences of every different pair as one unified diff that
// GNU patch (-p0 --binary) and git apply take, applied in the working
// directory: "--- name" and "+++ target/name" headers with the files' times
// as diff -u writes them, the lines' own bytes (CR LF kept), and "\ No newline
// at end of file" where a file ends without a line end. It never creates or
// deletes a file: files without a copy and files only in the target are not in
// it. Pairs whose lines a patch cannot carry (a line end of CR alone, an LF
// alone inside a line, which patch tools split lines at) are left out, with
// the reason on standard error.
#pragma once

#include "core/compare_state.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace twinlook {

class InputFile;

// Why the lines of file cannot go into a patch, or none when they can: every
// line ends in CR LF (or is the last and has no end). Reads the file whole.
std::optional<std::string> unpatchableLines(const InputFile& file);

// The patch of the latest run of state on out, with context lines of
// context; what it left out or could not read said on err. True when any pair
// was left out or could not be read (trouble).
bool writePatch(std::ostream& out, std::ostream& err, const CompareState& state,
                std::size_t context);

} // namespace twinlook
