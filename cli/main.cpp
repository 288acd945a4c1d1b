#include "cli/cli.h"
#include "cli/progress_line.h"
#include "core/file_services.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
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
    std::_Exit(130);
}

} // namespace

#ifdef _WIN32
// Windows hands the arguments over as UTF-16; the core works in UTF-8. The
// report goes out as the same UTF-8 bytes as elsewhere, to the console (set to
// UTF-8 for the run, and given back its code page after) as to pipes and
// files, with no CR added before each LF.
int wmain(int argc, wchar_t** argv) {
    const UINT consolePage = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(twinlook::utf8FromUtf16(argv[i]));
    }
    const auto progress = twinlook::ProgressLine::forTerminal(_fileno(stderr));
    progressLine = progress.get();
    std::signal(SIGINT, onInterrupt);
    const int status = twinlook::runCli(args, twinlook::findCurrentDirectory(), std::cout,
                                        std::cerr, progress.get());
    std::cerr.flush();
    if (consolePage != 0) {
        ::SetConsoleOutputCP(consolePage);
    }
    return status;
}
#else
namespace {

// A standard descriptor that was closed is held by /dev/null opened for
// reading, so that no file the run opens takes its number, and a write to it
// fails (and is reported) as a write to a closed descriptor would.
void holdClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int held = ::open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) {
                ::close(held); // a lower descriptor was closed too: it took that one
            }
        }
    }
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
#endif
