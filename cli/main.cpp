#include "cli/cli.h"
#include "core/file_services.h"

#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

// Windows hands the arguments over as UTF-16; the core works in UTF-8. The
// report goes out as the same UTF-8 bytes as elsewhere, to the console (set to
// UTF-8) as to pipes and files, with no CR added before each LF.
int wmain(int argc, wchar_t** argv) {
    ::SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(twinlook::utf8FromUtf16(argv[i]));
    }
    return twinlook::runCli(args, twinlook::currentDirectory(), std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return twinlook::runCli(args, twinlook::currentDirectory(), std::cout, std::cerr);
}
#endif
