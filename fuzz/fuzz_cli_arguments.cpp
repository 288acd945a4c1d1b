// twinlook-cli's option parser on any words: no crash; a usage error is
// status 2, one line on standard error and the pointer to --help, and nothing
// on standard output; arguments taken say nothing; --help and --version
// answer on standard output alone.
#include "cli/arguments.h"
#include "cli/cli.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace twinlook;
    // Words split at NUL, as they come in argv.
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.emplace_back();
        } else {
            words.back() += static_cast<char>(data[i]);
        }
    }
    if (size == 0) {
        words.clear();
    }
    std::ostringstream out;
    std::ostringstream err;
    const Parsed parsed = parseArguments(words, out, err);
    const std::string said = err.str();
    if (parsed.arguments) {
        FUZZ_CHECK(out.str().empty() && said.empty(), "arguments taken, yet something said");
        return 0;
    }
    if (parsed.status == kExitTrouble) {
        static const std::string kTry = "Try 'twinlook-cli --help' for more information.\n";
        FUZZ_CHECK(out.str().empty(), "a usage error wrote on standard output");
        FUZZ_CHECK(said.rfind("twinlook-cli: ", 0) == 0 && said.size() > kTry.size() &&
                       said.compare(said.size() - kTry.size(), kTry.size(), kTry) == 0,
                   "a usage error not as usage errors are said: " + said);
        FUZZ_CHECK(said.find('\n') == said.size() - kTry.size() - 1,
                   "a usage error of more than one line: " + said);
        return 0;
    }
    FUZZ_CHECK(parsed.status == kExitSame && !out.str().empty() && said.empty(),
               "an answer (--help, --version) not on standard output alone, status " +
                   std::to_string(parsed.status));
    return 0;
}
