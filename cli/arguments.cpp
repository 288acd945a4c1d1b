/*
 * Turns the words of a command line into an Arguments value, or into the exit status of a run that
 * ends here because help was asked for or a word was wrong. parseArguments lets getopt_long pick
 * out one option at a time and hands it to takeOption, which stores it or returns the text of a
 * usage error; the first such error ends the parse. The option tables, the switch cases and the
 * help text describe the same options in separate places, so a new option has to be added to each.
 * The parse runs on getopt's global variables (optind, opterr, optarg, optopt), so two parses must
 * not run at the same time.
 */
#include "cli/arguments.h"

#include "cli/cli.h"
#include "cli/messages.h"
#include "cli/rule_options.h"
#include "cli/unified.h"
#include "twinlook_info.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string_view>

namespace twinlook {

namespace {

constexpr const char* kTryHelp = "Try 'twinlook-cli --help' for more information.\n";

// The target subdirectory as the platform writes it.
#ifdef _WIN32
#define TWINLOOK_TEMP "temp\\"
#else
// A macro and not a constant, because the help texts paste it between string literals, which are
// joined only when it is a literal itself.
#define TWINLOOK_TEMP "temp/"
#endif

// The first of the three pieces that --help prints: the options for what counts as the same follow
// it from kRuleHelp, then kHelpTail closes the text. It therefore has to end inside the option
// list, without a closing paragraph.
constexpr const char* kHelp =
    "Usage: twinlook-cli [OPTION]... [FILE]...\n"
    "Compare each FILE line by line with its namesake in the target directory and\n"
    "print three reports: the files that differ (with the first differing line, or\n"
    "which side is longer), the files that are the same (with their line count) and\n"
    "the files without a copy.\n"
    "\n"
    "Without FILE, the working directory's .dat files are compared (every file, if\n"
    "there is none). FILEs named together must be in one directory, which is then\n"
    "the working directory. The target directory is the " TWINLOOK_TEMP " subdirectory of the\n"
    "working directory, unless --target names another.\n"
    "The listing is in name order: case ignored, numbers by value (f2 before f10).\n"
    "\n"
    "  -C, --directory=DIR    work in DIR, as if started there: its listing, its\n"
    "                           " TWINLOOK_TEMP " and relative FILEs\n"
    "      --target=DIR       compare with the files of DIR\n"
    "      --target-only      add a fourth report: the target directory's files\n"
    "                           that have no namesake in the working directory\n"
    "      --format=FORMAT    write the report as text (the default), csv or json\n"
    "      --jobs=N           compare on N threads at once, 1 to 1024 (default: the\n"
    "                           cores it may use, at most 8)\n"
    "      --show-lines       after each file that differs, show its lines at the\n"
    "                           finding: < the source's, > the target's, and ^ the\n"
    "                           column (in bytes) of the first byte that differs,\n"
    "                           and in characters where the two counts part\n"
    "  -u, -U N, --unified[=N]\n"
    "                         after each file that differs, show every difference\n"
    "                           as unified hunks (@@ -a,b +c,d @@ as in diff -u)\n"
    "                           with N lines of context, 0 to 999999999 (default 3);\n"
    "                           with --format=json, each entry carries its hunks\n"
    "      --patch            write, instead of the report, the differences of the\n"
    "                           files that differ as one patch that GNU patch and\n"
    "                           git apply take in this directory (patch -p0 --binary)\n"
    "                           (-U N sets its context lines, default 3)\n"
    "  -s, --quiet, --silent  print no report and stop at the first file that is\n"
    "                           not the same: the exit status alone tells\n"
    "  -r, --recursive        compare every file of the tree below the working\n"
    "                           directory (its .dat files, or every file if it has\n"
    "                           none), named by relative path; the target directory\n"
    "                           is never walked as source, also where it lies inside\n"
    "                           the working directory (" TWINLOOK_TEMP "); links to\n"
    "                           directories are not followed\n"
    "      --include=GLOB     select the files that match GLOB (repeatable)\n"
    "  -x, --exclude=GLOB     leave out the files and directories that match GLOB\n"
    "                           (repeatable); globs replace the .dat rule (with -x\n"
    "                           alone, every other file is selected); a GLOB\n"
    "                           matches a name, or with a separator the relative\n"
    "                           path: *, ?, [...], and ** for any number of\n"
    "                           directories\n"
#ifdef _WIN32
    "  -h, --help, /?         display this help and exit\n"
#else
    "  -h, --help             display this help and exit\n"
#endif
    "  -V, --version          output version information and exit\n";

// After the options for what counts as the same.
constexpr const char* kHelpTail =
    "\n"
    "A line ends at CR or CR LF; a lone LF is part of the line, unless\n"
    "--line-ends=all.\n"
    "Example: twinlook-cli -r --target=/backup/data --include='*.dat' -x 'old*'\n"
    "compares every .dat file below the working directory, but those in folders\n"
    "whose names start with old, with the same relative path below /backup/data.\n"
    "Exit status is 0 if every file is the same, 1 if any differs or has no copy,\n"
#ifdef _WIN32
    "2 if trouble.\n";
#else
    "2 if trouble. See twinlook-cli(1).\n";
#endif
#undef TWINLOOK_TEMP

// Long options that have no short form.
enum : int {
    // Starts above every one-byte character value, so a long-only option cannot be taken for a
    // short option's letter; refusal relies on this when it tests optopt against 0xFF. The values
    // of the rules' long-only options have to differ from these as well, since takeOption tests
    // its own cases before it asks isRuleOption.
    kJobsOption = 256,
    kShowLinesOption,
    kTargetOption,
    kUnifiedOption,
    kFormatOption,
    kTargetOnlyOption,
    kIncludeOption, // the selection's options: see takeSelectionOption
    kPatchOption,
};

// The flag pointer is null throughout, which makes getopt_long return the last column. The
// all-null entry at the end is the terminator getopt_long needs, and the loops below have to skip
// it. Order matters for messages: quiet and silent share 's', and quiet, being first, is the name
// given when the typed word does not decide.
constexpr option kLongOptions[] = {
    {"directory", required_argument, nullptr, 'C'},
    {"exclude", required_argument, nullptr, 'x'},
    {"format", required_argument, nullptr, kFormatOption},
    {"help", no_argument, nullptr, 'h'},
    {"include", required_argument, nullptr, kIncludeOption},
    {"jobs", required_argument, nullptr, kJobsOption},
    {"patch", no_argument, nullptr, kPatchOption},
    {"quiet", no_argument, nullptr, 's'},
    {"recursive", no_argument, nullptr, 'r'},
    {"show-lines", no_argument, nullptr, kShowLinesOption},
    {"silent", no_argument, nullptr, 's'},
    {"target", required_argument, nullptr, kTargetOption},
    {"target-only", no_argument, nullptr, kTargetOnlyOption},
    {"unified", optional_argument, nullptr, kUnifiedOption},
    {"version", no_argument, nullptr, 'V'},
    // What counts as the same (cli/rule_options.h).
    {"absolute-tolerance", required_argument, nullptr, kAbsoluteToleranceOption},
    {"ignore-all-space", no_argument, nullptr, 'w'},
    {"ignore-blank-lines", no_argument, nullptr, 'B'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"ignore-matching-lines", required_argument, nullptr, 'I'},
    {"ignore-space-change", no_argument, nullptr, 'b'},
    {"ignore-trailing-space", no_argument, nullptr, 'Z'},
    {"line-ends", required_argument, nullptr, kLineEndsOption},
    {"relative-tolerance", required_argument, nullptr, kRelativeToleranceOption},
    {nullptr, 0, nullptr, 0},
};
// ':' first: a missing argument is told apart from an unknown option. The
// rules' letters (-Z -b -w -B -i -I RE, cli/rule_options.h) come last.
constexpr const char* kShortOptions = ":C:hsuU:Vrx:"
                                      "ZbwBiI:";

// The long option with the value val that word ("--na" or "--na=x") names,
// else the first with that value.
const option* longOption(int val, std::string_view word = {}) {
    // Drops the leading "--" and anything from '=' on: "--sil=x" leaves "sil". The min keeps
    // substr from throwing on a word shorter than two characters, such as the empty default.
    std::string_view typed = word.substr(std::min<std::size_t>(2, word.size()));
    typed = typed.substr(0, typed.find('='));
    const option* first = nullptr;
    for (const option& o : kLongOptions) {
        if (o.name == nullptr || o.val != val) {
            continue;
        }
        // getopt_long accepts shortened names, so a beginning is enough to match. For 's', "--sil"
        // finds silent, although quiet stands earlier in the table.
        if (!typed.empty() && std::string_view(o.name).substr(0, typed.size()) == typed) {
            return &o;
        }
        // Keeps the earliest entry with this value as the fallback for when no typed name matches.
        first = first != nullptr ? first : &o;
    }
    // Null when no entry has the value, which callers have to check.
    return first;
}

// That option as "--name".
std::string longName(int val, std::string_view word = {}) {
    const option* o = longOption(val, word);
    return o != nullptr ? std::string("--") + o->name : std::string();
}

// What getopt_long refused in word ("--na" or "--na=x"): a beginning that
// several long options share (said with them, in the table's order), or a name
// that none has.
std::string unknownLongOption(std::string_view word) {
    // Only the name is compared, without "--" and without a value, while the unrecognized message
    // below quotes the whole word as typed.
    std::string_view typed = word.substr(std::min<std::size_t>(2, word.size()));
    typed = typed.substr(0, typed.find('='));
    std::string possibilities;
    int matches = 0;
    for (const option& o : kLongOptions) {
        // An empty name, as in "--=x", would be a beginning of every entry, so it is kept from
        // matching.
        if (o.name != nullptr && !typed.empty() &&
            std::string_view(o.name).substr(0, typed.size()) == typed) {
            possibilities += std::string(" '--") + o.name + '\'';
            ++matches;
        }
    }
    // For example "--ta" begins both target and target-only, so the message lists '--target' and
    // '--target-only'. Fewer than two matches means that ambiguity was not the reason.
    if (matches > 1) {
        return "option '--" + std::string(typed) + "' is ambiguous; possibilities:" + possibilities;
    }
    return "unrecognized option " + quoted(word);
}

// A thread count from 1 to 1024, digits only.
std::optional<unsigned> parseJobs(const std::string& text) {
    // At most four characters, all digits: a sign, a space or an empty text is refused here, and
    // stoul below can neither throw nor overflow. Leading zeros count towards the length, so
    // "0008" gives 8 but "00008" is refused.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned n = static_cast<unsigned>(std::stoul(text));
    // Four digits still allow 0 and 1025 to 9999, so the range needs its own test.
    if (n < 1 || n > 1024) {
        return std::nullopt;
    }
    return n;
}

// One usage error: what is wrong, then where to read more.
Parsed usageError(std::ostream& err, const std::string& what) {
    err << kProgram << what << '\n' << kTryHelp;
    // No Arguments together with a status tells the caller that there is nothing to run and what
    // to exit with.
    return {std::nullopt, kExitTrouble};
}

// The answer to --help (c 'h') or --version (c 'V'), written on out.
int answer(int c, std::ostream& out, std::ostream& err) {
    // Cleared before the first write, so that an errno left by some earlier call is not still
    // standing when flushed is called.
    errno = 0;
    if (c == 'h') {
        out << kHelp << kRuleHelp << kHelpTail;
    } else {
        out << "twinlook-cli (Twinlook) " << kVersion << '\n' << kVersionNotice;
    }
    return flushed(out, err, kExitSame);
}

// What getopt_long refused in word, the word option optopt came in: c is ':'
// for a missing value, else '?'.
std::string refusal(int c, const std::string& word) {
    // Decides whether the message speaks of a "--name" or of a single letter.
    const bool isLong = word.rfind("--", 0) == 0;
    if (c == ':') {
        // BSD's getopt_long, which mingw-w64 has, says ':' also for a
        // value given to an option that takes none.
        const option* o = isLong ? longOption(optopt, word) : nullptr;
        // The table settles which of the two errors a ':' stands for: an option listed with
        // no_argument cannot be missing a value, so it must have been given one.
        if (o != nullptr && o->has_arg == no_argument) {
            return "option '" + longName(optopt, word) + "' doesn't allow an argument";
        }
        // A value above 0xFF has no letter to print, so it is named by its long form even when
        // word does not look like a long option.
        if (isLong || optopt > 0xFF) {
            return "option '" + longName(optopt, word) + "' requires an argument";
        }
        return std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'";
    }
    // With '?', GNU getopt_long leaves the option's value in optopt when a known option was given
    // a value it does not take, and 0 when the name is unknown or ambiguous. So "--quiet=x" ends
    // here and "--quux" goes on to unknownLongOption.
    if (isLong && optopt != 0) {
        return "option '" + longName(optopt, word) + "' doesn't allow an argument";
    }
    if (isLong) {
        return unknownLongOption(word);
    }
    return "invalid option -- " + quoted(std::string(1, static_cast<char>(optopt)));
}

// The selection's options (-r, --include, --exclude, -x) taken into parsed:
// whether c is one of them.
bool takeSelectionOption(int c, const char* value, Arguments& parsed) {
    // value is read only for the two glob options, which the tables list as requiring an argument,
    // so it is not null there. Repeated globs add up in the order given.
    switch (c) {
    case 'r':
        parsed.selection.recursive = true;
        return true;
    case kIncludeOption:
        parsed.selection.include.emplace_back(value);
        return true;
    case 'x':
        parsed.selection.exclude.emplace_back(value);
        return true;
    default:
        return false;
    }
}

// Option c, which came in word with value (null when it has none), taken into
// parsed; the usage error it makes, if any.
std::optional<std::string> takeOption(int c, const std::string& word, const char* value,
                                      Arguments& parsed) {
    // The selection's options go first; a false answer means c was left untouched for the switch
    // below.
    if (takeSelectionOption(c, value, parsed)) {
        return std::nullopt;
    }
    switch (c) {
    case 's':
        parsed.quiet = true;
        return std::nullopt;
    case kShowLinesOption:
        parsed.showLines = true;
        return std::nullopt;
    case 'u':
    case 'U':
    case kUnifiedOption: {
        // -u takes no value and --unified may come without one; both then mean 3 lines. The value
        // of --unified counts only when joined with '=': in "--unified 5" the 5 is a file name.
        const char* context = c == 'u' || value == nullptr ? "3" : value;
        const std::optional<std::size_t> lines = parseContextLines(context);
        if (!lines) {
            return "invalid context length " + quoted(context) +
                   " (a number of lines from 0 to 999999999)";
        }
        // Set only after the whole value has been accepted. As with --jobs, --format and --target,
        // a later use replaces an earlier one.
        parsed.unified = *lines;
        return std::nullopt;
    }
    case kTargetOnlyOption:
        parsed.targetOnly = true;
        return std::nullopt;
    case kPatchOption:
        parsed.patch = true;
        return std::nullopt;
    case kFormatOption: {
        const std::optional<ReportFormat> format = reportFormatNamed(value);
        if (!format) {
            return "invalid argument " + quoted(value) + " for '--format' (text, csv or json)";
        }
        parsed.format = *format;
        return std::nullopt;
    }
    case 'C':
    case kTargetOption: {
        const std::string dir = value;
        if (dir.empty()) {
            // Called without the typed word, longName gives the table's name, so an empty -C is
            // reported as '--directory'.
            return "invalid argument '' for '" + longName(c) + "' (a directory)";
        }
        // Each -C is kept, in order, whereas only the last --target counts.
        if (c == 'C') {
            parsed.directories.push_back(dir);
        } else {
            parsed.target = dir;
        }
        return std::nullopt;
    }
    case kJobsOption: {
        const std::optional<unsigned> jobs = parseJobs(value);
        if (!jobs) {
            return "invalid argument " + quoted(value) +
                   " for '--jobs' (a number of threads from 1 to 1024)";
        }
        parsed.jobs = *jobs;
        return std::nullopt;
    }
    default: // ':' or '?'
        // The rules' options reach this default too, so they have to be recognised before refusal,
        // which would report them as invalid.
        if (isRuleOption(c)) {
            return takeRuleOption(c, value, parsed.rules);
        }
        return refusal(c, word);
    }
}

} // namespace

Parsed parseArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // getopt_long skips the first word as the program's name, so args must come without one. These
    // copies give it writable strings, and argv and optarg point into them: words must not change
    // once argv is filled.
    std::vector<std::string> words{"twinlook-cli"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    // Counts the words only, not the null pointer that ends argv.
    const int argc = static_cast<int>(words.size());

    Arguments parsed;
    optind = 0; // a parse from the start, also when called again
    opterr = 0; // the messages are ours, on err
    for (;;) {
        const int c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
        // Reached at the end of the words or at a "--", which makes everything after it a file
        // name.
        if (c == -1) {
            break;
        }
        // Answered at the place where it stands: "--help --jobs=0" prints the help, while
        // "--jobs=0 --help" is a usage error.
        if (c == 'h' || c == 'V') {
            return {std::nullopt, answer(c, out, err)};
        }
        // The word the option came in (getopt_long has moved past it).
        const std::string word =
            optind > 0 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
        if (const std::optional<std::string> error = takeOption(c, word, optarg, parsed)) {
            return usageError(err, *error);
        }
    }
    // getopt_long normally moves the options ahead of the other words while it parses, so the
    // files now stand together from optind on, in their typed order.
    for (int i = optind; i < argc; ++i) {
        parsed.files.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
    // Tested after the loop, so that the order of -u and --format=csv makes no difference. With
    // --patch the report is not written, so its format cannot clash with the hunks.
    if (parsed.unified && parsed.format == ReportFormat::Csv && !parsed.patch) {
        return usageError(err, "the hunks of '-u' do not fit in CSV: use '--format=json'");
    }
#ifdef _WIN32
    // Every Windows console program answers "/?" with its help; no Windows
    // file name can hold a '?'.
    if (std::find(parsed.files.begin(), parsed.files.end(), "/?") != parsed.files.end()) {
        // Comes after the options, so a usage error among them is reported in place of the help.
        return {std::nullopt, answer('h', out, err)};
    }
#endif
    return {std::move(parsed), kExitSame};
}

} // namespace twinlook
