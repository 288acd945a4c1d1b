// The target-directory rules of the chooser: what a chosen directory becomes
// as the target (withSeparator, beside the core's other path rules), and the
// directory tree the chooser walks (paths are bytes).
#pragma once

#include "core/compare_state.h"

#include <optional>
#include <string>
#include <vector>

namespace twinlook {

// Sets the target directory and shows it in lblDir2; nothing else changes.
void setTargetDirectory(CompareState& state, DisplayTexts& display, const std::string& targetDir);

// path with repeated separators collapsed and no trailing one except at the
// root: "/data//" and "/data" are both "/data", "//" is "/".
std::string plainDirectory(const std::string& path);

// The root, each ancestor and the directory itself, outermost first:
// "/data/ref" gives "/", "/data", "/data/ref". Takes a plainDirectory.
std::vector<std::string> directoryChain(const std::string& dir);

// The names of the subdirectories of dir (symbolic links followed, hidden
// ones left out) in byte order; nothing when dir cannot be read.
std::optional<std::vector<std::string>> listSubdirectories(const std::string& dir);

} // namespace twinlook
