#include "cli/cli.h"
#include "cli/progress_line.h"
#include "core/files/file_services.h"
#include "core/scan/worker_pool.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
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

// The progress line, for the interrupt to clear.
const twinlook::ProgressLine* progressLine = nullptr;

// Whatever escaped the run (a failed allocation before it started): said, and
// trouble, never an abort. stdio, as the streams may be what failed.
int failed(const char* reason) {
    std::fputs("twinlook-cli: ", stderr);
    std::fputs(reason, stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    return twinlook::kExitTrouble;
}

// The last resort: an exception that nothing could catch, or none at all when
// memory ran out before even an exception could be made.
[[noreturn]] void onTerminate() {
    const char* reason = "cannot go on: out of memory or an internal error";
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            reason = twinlook::exceptionReason(e);
        } catch (...) { // NOLINT(bugprone-empty-catch): the default reason stands
        }
    }
    if (progressLine != nullptr) {
        progressLine->clearFromSignal();
    }
    std::_Exit(failed(reason));
}

} // namespace

#ifdef _WIN32
namespace {

// The console's code page before the run, 0 when it was not changed.
UINT consolePage = 0;

void restoreConsole() {
    if (consolePage != 0) {
        ::SetConsoleOutputCP(consolePage);
    }
}

// Ctrl-C and Ctrl-Break, on a thread of their own: the line cleared and the
// console given back; then Windows' own handler ends the process, as it ends
// any other console program.
BOOL WINAPI onInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    if (progressLine != nullptr) {
        progressLine->clearFromSignal();
    }
    restoreConsole();
    return FALSE;
}

} // namespace

// Windows hands the arguments over as UTF-16; the core works in UTF-8. The
// report goes out as the same UTF-8 bytes as elsewhere, to the console (set to
// UTF-8 for the run, and given back its code page after) as to pipes and
// files, with no CR added before each LF.
int wmain(int argc, wchar_t** argv) {
    std::set_terminate(onTerminate);
    int status = twinlook::kExitTrouble;
    consolePage = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    try {
        std::ios::sync_with_stdio(false);
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) {
            args.push_back(twinlook::utf8FromUtf16(argv[i]));
        }
        const auto progress = twinlook::ProgressLine::forTerminal(_fileno(stderr));
        progressLine = progress.get();
        ::SetConsoleCtrlHandler(onInterrupt, TRUE);
        status = twinlook::runCli(args, twinlook::findCurrentDirectory(), std::cout, std::cerr,
                                  progress.get());
        std::cerr.flush();
        progressLine = nullptr;
    } catch (const std::exception& e) {
        status = failed(twinlook::exceptionReason(e));
    }
    restoreConsole();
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

// Ctrl-C, a kill, a closed terminal: the line cleared, then the signal's
// default action, so that the parent sees a death by that signal (a shell
// loop stops; a shell says 130 for SIGINT, 143 for SIGTERM). The
// signal is blocked while this runs, so the raise takes effect on return.
extern "C" void onInterrupt(int signal) {
    if (progressLine != nullptr) {
        progressLine->clearFromSignal();
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

} // namespace

int main(int argc, char** argv) {
    twinlook::boundMallocArenas();
    std::set_terminate(onTerminate);
    holdClosedStandardDescriptors();
    try {
        std::ios::sync_with_stdio(false);
        const std::vector<std::string> args(argv + 1, argv + argc);
        const auto progress = twinlook::ProgressLine::forTerminal(STDERR_FILENO);
        progressLine = progress.get();
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            // A signal ignored when the program starts (nohup) stays ignored.
            struct sigaction before {};
            if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
                continue;
            }
            struct sigaction interrupt {};
            interrupt.sa_handler = onInterrupt;
            sigemptyset(&interrupt.sa_mask);
            sigaction(signal, &interrupt, nullptr);
        }
        const int status = twinlook::runCli(args, twinlook::findCurrentDirectory(), std::cout,
                                            std::cerr, progress.get());
        progressLine = nullptr;
        return status;
    } catch (const std::exception& e) {
        return failed(twinlook::exceptionReason(e));
    }
}
#endif
