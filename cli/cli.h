// twinlook-cli: the comparison run of the main window, for scripts.
//   twinlook-cli [--target DIR] [FILE...]
//   twinlook-cli --help | --version
// Exit status: 0 every file the same, 1 any finding or missing file, 2 bad
// arguments or an empty selection (130 on an interrupt, from main).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace twinlook {

class ProgressLine;

// progress, when given, shows the run's progress line until the report.
int runCli(const std::vector<std::string>& args, const std::string& currentDir, std::ostream& out,
           std::ostream& err, ProgressLine* progress = nullptr);

} // namespace twinlook
