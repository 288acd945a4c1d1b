// twinlook-cli: the comparison run of the main window, for scripts.
//   twinlook-cli [--target DIR] [--jobs N] [FILE...]
//   twinlook-cli --help | --version
// --jobs: how many threads compare at once (default: the cores it may use, capped).
// Exit status, as GNU cmp and diff have it: 0 every file the same; 1 any file
// differs, is longer or has no namesake; 2 trouble, which standard error
// explains: bad arguments, an empty selection, a FILE that is not an existing
// regular file, a file that could not be read, files left out of the startup
// listing, a working directory that could not be listed or a current
// directory that could not be found, and a report that could not be written;
// 130 when an interrupt ended the run (from main).
#pragma once

#include "core/file_services.h"
#include "core/shown_name.h" // escapeName: how the report shows names

#include <iosfwd>
#include <string>
#include <vector>

namespace twinlook {

class ProgressLine;

inline constexpr int kExitSame = 0;
inline constexpr int kExitDifferent = 1;
inline constexpr int kExitTrouble = 2;

// currentDir is the process's current directory as findCurrentDirectory()
// gives it; relative FILEs and a relative target are taken from it. progress,
// when given, shows the run's progress line until the report.
int runCli(const std::vector<std::string>& args, const FoundPath& currentDir, std::ostream& out,
           std::ostream& err, ProgressLine* progress = nullptr);

} // namespace twinlook
