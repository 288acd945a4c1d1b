// GNU diff on the build machine, as an independent judge of hunks: run on
// files written with LF line ends. Not on Windows, which has none.
#pragma once

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace twinlook::testing {

// Runs diff -U0 on a and b into out; false when it could not run.
inline bool gnuDiffU0(const std::string& a, const std::string& b, const std::string& out) {
#ifdef _WIN32
    static_cast<void>(a);
    static_cast<void>(b);
    static_cast<void>(out);
    return false;
#else
    const std::string command = "diff -U0 '" + a + "' '" + b + "' > '" + out + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
#endif
}

} // namespace twinlook::testing
