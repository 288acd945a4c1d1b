// The files of a target directory that have no namesake in the working
// directory: the stale files a backup check must know about.
#pragma once

#include "core/report/report.h"
#include "core/rules/compare_rules.h"

#include <string>
#include <vector>

namespace twinlook {

// The target's files that the startup listing's rule would select there (its
// ".dat" files when the working directory has any, else every ordinary file)
// and whose names the working directory does not hold as a file, by the
// platform's rule for names (case-insensitive on Windows); in name order. A
// target that cannot be listed has none.
std::vector<std::string> filesOnlyInTarget(const std::string& workDir,
                                           const std::string& targetDir);

// The same for a selection by rules (a tree, globs): the target's files that
// rules select there - by their globs, or without globs, with datOnly (the
// working directory's selection found a ".dat" file) its ".dat" files, else
// every file - of which the working directory holds no
// file at the same relative path. A directory of the target that the working
// directory does not have is one entry, "old/", with the count of the files
// it holds (none: no entry). In name order by path; the target directory
// itself is walked only as deep as rules.recursive says, and passes over the
// working directory where it lies inside it.
std::vector<TargetOnlyEntry> onlyInTargetBySelection(const std::string& workDir,
                                                     const std::string& targetDir,
                                                     const SelectionRules& rules, bool datOnly);

// Whether a selection (its names and the device names it left out) found a
// ".dat" file: the ".dat" rule then holds for the target too.
bool selectionHasDat(const std::vector<std::string>& names,
                     const std::vector<std::string>& deviceNames);

} // namespace twinlook
