#include "cli/cli.h"
#include "cli/progress_line.h"
#include "core/file_services.h"

#include <csignal>
#include <iostream>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The progress line, for the interrupt handler to clear.
const twinlook::ProgressLine* progressLine = nullptr;

// Ctrl-C ends the run at once, with no report.
extern "C" void onInterrupt(int) {
    if (progressLine != nullptr) {
        progressLine->clearFromSignal();
    }
    _exit(130);
}

// A standard descriptor that was closed is held by /dev/null opened for
// reading, so that no file the run opens takes its number, and a write to it
// fails (and is reported) as a write to a closed descriptor would.
void holdClosedStandardDescriptors() {
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int held = ::open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) {
                ::close(held); // a lower descriptor was closed too: it took that one
            }
        }
    }
#endif
}

} // namespace

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto progress = twinlook::ProgressLine::forTerminal(STDERR_FILENO);
    progressLine = progress.get();
    struct sigaction interrupt {};
    interrupt.sa_handler = onInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, nullptr);
    return twinlook::runCli(args, twinlook::findCurrentDirectory(), std::cout, std::cerr,
                            progress.get());
}
