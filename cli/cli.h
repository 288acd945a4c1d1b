// twinlook-cli: the comparison run of the main window, for scripts.
//   twinlook-cli [--target DIR] [--jobs N] [FILE...]
// --jobs: how many threads compare at once (default: the hardware's, capped).
// Exit status: 0 every file the same, 1 any finding or missing file, 2 bad
// arguments or an empty selection.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace twinlook {

int runCli(const std::vector<std::string>& args, const std::string& currentDir, std::ostream& out,
           std::ostream& err);

} // namespace twinlook
