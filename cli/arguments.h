// twinlook-cli's command line: the options and FILEs it takes, the answers to
// --help and --version, and the usage errors it refuses the others with.
#pragma once

#include "cli/cli.h"
#include "cli/report_output.h"
#include "core/rules/compare_rules.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace twinlook {

struct Arguments {
    std::vector<std::string> directories; // -C, in the order given
    std::optional<std::string> target;
    unsigned jobs = 0; // the default
    bool quiet = false;
    bool showLines = false;
    std::optional<std::size_t> unified; // the context lines of -u
    bool patch = false;                 // --patch: a unified diff instead of the report
    bool targetOnly = false;
    ReportFormat format = ReportFormat::Text;
    CompareRules rules; // what counts as the same (cli/rule_options.h)
    std::vector<std::string> files;
    SelectionRules selection; // -r, --include, --exclude, -x: which files the listing takes
};

// The arguments, or the exit status when they are answered (--help, --version)
// or refused (a usage error, said on err).
struct Parsed {
    std::optional<Arguments> arguments;
    int status = kExitSame;
};

// getopt_long as GNU tools use it: options and FILEs in any order, "--" ends
// the options, --name=value and --name value, unambiguous abbreviations. An
// option that takes a value takes the next word, whatever it is. --help and
// --version answer on out when they come, before anything after them is
// looked at.
Parsed parseArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace twinlook
