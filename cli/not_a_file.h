// Why a name is reported as not in the target although the target holds an
// entry of that name: it is no file that can be compared.
#pragma once

#include "core/run_comparison.h"

#include <ostream>
#include <string>
#include <vector>

namespace twinlook {

// What the entry at path is when it is there but is no regular file ("a
// directory", "a FIFO", "a socket", "a device", "a dangling symbolic link");
// empty when it is a regular file, is not there at all, or cannot be looked at.
std::string notAFile(const std::string& path);

// One line on err for each missing finding whose namesake in targetPaths is
// there but is no file, in the order of the report.
void reportNotAFile(const std::vector<std::string>& targetPaths,
                    const std::vector<Finding>& findings, std::ostream& err);

} // namespace twinlook
