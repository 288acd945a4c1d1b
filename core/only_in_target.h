// The files of a target directory that have no namesake in the working
// directory: the stale files a backup check must know about.
#pragma once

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

} // namespace twinlook
