// twinlook-cli: the comparison run of the main window, for scripts.
//   twinlook-cli [OPTION]... [FILE]...
// Options as GNU tools take them (getopt_long): -C DIR, --target DIR,
// --jobs N, -s (no report, stop at the first file not the same), -h, -V.
// Exit status, as GNU cmp and diff have it: 0 every file the same; 1 any file
// differs, is longer or has no namesake; 2 trouble, which standard error
// explains: bad arguments, an empty selection, a FILE that is not an existing
// regular file, a file that could not be read, files left out of the startup
// listing, a working directory that could not be listed or a current
// directory that could not be found, a target directory named by --target or
// -C that cannot be opened, a report that could not be written, and an
// exception (a failed allocation). An interrupt ends the process by the
// signal (from main).
#pragma once

#include "core/files/file_services.h"
#include "core/files/shown_name.h" // escapeName: how the report shows names

#include <exception>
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

// What an exception says as the reason of a message: a failed allocation
// and a system error in the system's words. It allocates nothing.
const char* exceptionReason(const std::exception& e);

} // namespace twinlook
