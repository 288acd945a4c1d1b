// Where twinlook-cli works: the working directory (-C, the FILEs' directory or
// the current one), the FILEs checked to be files in it, and the target
// directory, all as the system resolves them.
#pragma once

#include "cli/arguments.h"
#include "core/compare_state.h"
#include "core/files/file_services.h"

#include <iosfwd>
#include <optional>

namespace twinlook {

// The compare state of the named files, or of the startup listing when there
// are none, with its target; the exit status of a refusal, said on err, when
// the run cannot start.
std::optional<int> locatePaths(const Arguments& args, const FoundPath& currentDir,
                               CompareState& state, std::ostream& err);

// Whether the run lists the tree while it compares (-r without FILEs):
// locatePaths then leaves the listing to the run.
bool listsWhileComparing(const Arguments& args);

// What the listing passed over, one line each on err: the links it did not
// follow, the directories it could not read, the device names, a working
// directory it could not read to its end. True when that left nothing to
// compare: trouble, and no run.
bool reportListing(const CompareState& state, std::ostream& err);

// A target that cannot be opened reads as one without copies: said on err,
// and trouble when it was named (--target, -C) rather than the default.
bool targetTrouble(const Arguments& args, const CompareState& state, std::ostream& err);

} // namespace twinlook
