#include "cli/cli.h"
#include "cli/progress_line.h"
#include "core/file_services.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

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

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto progress = twinlook::ProgressLine::forTerminal(STDERR_FILENO);
    progressLine = progress.get();
    struct sigaction interrupt {};
    interrupt.sa_handler = onInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, nullptr);
    return twinlook::runCli(args, twinlook::currentDirectory(), std::cout, std::cerr,
                            progress.get());
}
