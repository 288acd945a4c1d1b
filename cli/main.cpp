#include "cli/cli.h"
#include "core/file_services.h"

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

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
    return twinlook::runCli(args, twinlook::findCurrentDirectory(), std::cout, std::cerr);
}
