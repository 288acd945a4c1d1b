#include "cli/cli.h"
#include "core/file_services.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return twinlook::runCli(args, twinlook::currentDirectory(), std::cout, std::cerr);
}
