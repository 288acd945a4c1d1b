#include "cli/cli.h"

#include "cli/not_a_file.h"
#include "cli/progress_line.h"
#include "cli/report_output.h"
#include "cli/unified.h"
#include "core/run_comparison.h"
#include "twinlook_info.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>

namespace twinlook {

namespace {

constexpr const char* kProgram = "twinlook-cli: ";
constexpr const char* kTryHelp = "Try 'twinlook-cli --help' for more information.\n";

// The target subdirectory as the platform writes it.
#ifdef _WIN32
#define TWINLOOK_TEMP "temp\\"
#else
#define TWINLOOK_TEMP "temp/"
#endif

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
    "                           column (in bytes) of the first byte that differs\n"
    "  -u, -U N, --unified[=N]\n"
    "                         after each file that differs, show every difference\n"
    "                           as unified hunks (@@ -a,b +c,d @@ as in diff -u)\n"
    "                           with N lines of context (default 3)\n"
    "  -s, --quiet, --silent  print no report and stop at the first file that is\n"
    "                           not the same: the exit status alone tells\n"
#ifdef _WIN32
    "  -h, --help, /?         display this help and exit\n"
#else
    "  -h, --help             display this help and exit\n"
#endif
    "  -V, --version          output version information and exit\n"
    "\n"
    "A line ends at CR or CR LF; a lone LF is part of the line.\n"
    "Exit status is 0 if every file is the same, 1 if any differs or has no copy,\n"
#ifdef _WIN32
    "2 if trouble.\n";
#else
    "2 if trouble. See twinlook-cli(1).\n";
#endif
#undef TWINLOOK_TEMP

// Long options that have no short form.
enum : int {
    kJobsOption = 256,
    kShowLinesOption,
    kTargetOption,
    kUnifiedOption,
    kFormatOption,
    kTargetOnlyOption
};

constexpr option kLongOptions[] = {
    {"directory", required_argument, nullptr, 'C'},
    {"format", required_argument, nullptr, kFormatOption},
    {"help", no_argument, nullptr, 'h'},
    {"jobs", required_argument, nullptr, kJobsOption},
    {"quiet", no_argument, nullptr, 's'},
    {"show-lines", no_argument, nullptr, kShowLinesOption},
    {"silent", no_argument, nullptr, 's'},
    {"target", required_argument, nullptr, kTargetOption},
    {"target-only", no_argument, nullptr, kTargetOnlyOption},
    {"unified", optional_argument, nullptr, kUnifiedOption},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// ':' first: a missing argument is told apart from an unknown option.
constexpr const char* kShortOptions = ":C:hsuU:V";

// A name as messages show it: escaped as in the report, and '' when empty,
// where nothing at all would read as a missing word.
std::string shownName(std::string_view name) {
    return name.empty() ? std::string("''") : escapeName(name);
}

std::string quoted(std::string_view text) {
    std::string q(1, '\'');
    q += escapeName(text);
    q += '\'';
    return q;
}

// The long option with the value val that word ("--na" or "--na=x") names,
// else the first with that value.
const option* longOption(int val, std::string_view word = {}) {
    std::string_view typed = word.substr(std::min<std::size_t>(2, word.size()));
    typed = typed.substr(0, typed.find('='));
    const option* first = nullptr;
    for (const option& o : kLongOptions) {
        if (o.name == nullptr || o.val != val) {
            continue;
        }
        if (!typed.empty() && std::string_view(o.name).substr(0, typed.size()) == typed) {
            return &o;
        }
        first = first != nullptr ? first : &o;
    }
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
    std::string_view typed = word.substr(std::min<std::size_t>(2, word.size()));
    typed = typed.substr(0, typed.find('='));
    std::string possibilities;
    int matches = 0;
    for (const option& o : kLongOptions) {
        if (o.name != nullptr && !typed.empty() &&
            std::string_view(o.name).substr(0, typed.size()) == typed) {
            possibilities += std::string(" '--") + o.name + '\'';
            ++matches;
        }
    }
    if (matches > 1) {
        return "option '--" + std::string(typed) + "' is ambiguous; possibilities:" + possibilities;
    }
    return "unrecognized option " + quoted(word);
}

// A failed write of the report or of --help and --version: trouble, said.
// errno was cleared before the first write, so that it holds the reason of
// the write that failed, whether in the flush or before it.
int flushed(std::ostream& out, std::ostream& err, int status) {
    out.flush();
    if (out) {
        return status;
    }
    const int error = errno;
    err << kProgram << "write error";
    if (error != 0) {
        err << ": " << reasonText(error);
    }
    err << '\n';
    return kExitTrouble;
}

// A thread count from 1 to 1024, digits only.
std::optional<unsigned> parseJobs(const std::string& text) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned n = static_cast<unsigned>(std::stoul(text));
    if (n < 1 || n > 1024) {
        return std::nullopt;
    }
    return n;
}

struct Arguments {
    std::vector<std::string> directories; // -C, in the order given
    std::optional<std::string> target;
    unsigned jobs = 0; // the default
    bool quiet = false;
    bool showLines = false;
    std::optional<std::size_t> unified; // the context lines of -u
    bool targetOnly = false;
    ReportFormat format = ReportFormat::Text;
    std::vector<std::string> files;
};

// The arguments, or the exit status when they are answered (--help, --version)
// or refused (a usage error, said on err).
struct Parsed {
    std::optional<Arguments> arguments;
    int status = kExitSame;
};

// One usage error: what is wrong, then where to read more.
Parsed usageError(std::ostream& err, const std::string& what) {
    err << kProgram << what << '\n' << kTryHelp;
    return {std::nullopt, kExitTrouble};
}

// getopt_long as GNU tools use it: options and FILEs in any order, "--" ends
// the options, --name=value and --name value, unambiguous abbreviations. An
// option that takes a value takes the next word, whatever it is. --help and
// --version answer when they come, before anything after them is looked at.
Parsed parseArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> words{"twinlook-cli"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    Arguments parsed;
    optind = 0; // a parse from the start, also when called again
    opterr = 0; // the messages are ours, on err
    for (;;) {
        const int c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
        if (c == -1) {
            break;
        }
        // The word the option came in (getopt_long has moved past it).
        const std::string word =
            optind > 0 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
        const bool isLong = word.rfind("--", 0) == 0;
        switch (c) {
        case 'h':
            errno = 0;
            out << kHelp;
            return {std::nullopt, flushed(out, err, kExitSame)};
        case 'V':
            errno = 0;
            out << "twinlook-cli (Twinlook) " << kVersion << '\n' << kVersionNotice;
            return {std::nullopt, flushed(out, err, kExitSame)};
        case 's':
            parsed.quiet = true;
            break;
        case kShowLinesOption:
            parsed.showLines = true;
            break;
        case 'u':
        case 'U':
        case kUnifiedOption: {
            const char* value = c == 'u' || optarg == nullptr ? "3" : optarg;
            const std::optional<std::size_t> lines = parseContextLines(value);
            if (!lines) {
                return usageError(err, "invalid context length " + quoted(value));
            }
            parsed.unified = *lines;
            break;
        }
        case kTargetOnlyOption:
            parsed.targetOnly = true;
            break;
        case kFormatOption: {
            const std::optional<ReportFormat> format = reportFormatNamed(optarg);
            if (!format) {
                return usageError(err, "invalid argument " + quoted(optarg) +
                                           " for '--format' (text, csv or json)");
            }
            parsed.format = *format;
            break;
        }
        case 'C':
        case kTargetOption: {
            const std::string value = optarg;
            if (value.empty()) {
                return usageError(err,
                                  "invalid argument '' for '" + longName(c) + "' (a directory)");
            }
            if (c == 'C') {
                parsed.directories.push_back(value);
            } else {
                parsed.target = value;
            }
            break;
        }
        case kJobsOption: {
            const std::string value = optarg;
            const std::optional<unsigned> jobs = parseJobs(value);
            if (!jobs) {
                return usageError(err, "invalid argument " + quoted(value) +
                                           " for '--jobs' (a number of threads from 1 to 1024)");
            }
            parsed.jobs = *jobs;
            break;
        }
        case ':': {
            // BSD's getopt_long, which mingw-w64 has, says ':' also for a
            // value given to an option that takes none.
            const option* o = isLong ? longOption(optopt, word) : nullptr;
            if (o != nullptr && o->has_arg == no_argument) {
                return usageError(err, "option '" + longName(optopt, word) +
                                           "' doesn't allow an argument");
            }
            if (isLong || optopt > 0xFF) {
                return usageError(err,
                                  "option '" + longName(optopt, word) + "' requires an argument");
            }
            return usageError(err, std::string("option requires an argument -- '") +
                                       static_cast<char>(optopt) + "'");
        }
        default: // '?'
            if (isLong && optopt != 0) {
                return usageError(err, "option '" + longName(optopt, word) +
                                           "' doesn't allow an argument");
            }
            if (isLong) {
                return usageError(err, unknownLongOption(word));
            }
            return usageError(err, "invalid option -- " +
                                       quoted(std::string(1, static_cast<char>(optopt))));
        }
    }
    for (int i = optind; i < argc; ++i) {
        parsed.files.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
#ifdef _WIN32
    // Every Windows console program answers "/?" with its help; no Windows
    // file name can hold a '?'.
    if (std::find(parsed.files.begin(), parsed.files.end(), "/?") != parsed.files.end()) {
        errno = 0;
        out << kHelp;
        return {std::nullopt, flushed(out, err, kExitSame)};
    }
#endif
    return {std::move(parsed), kExitSame};
}

// What stops a run before it starts: the message is on standard error.
class Invocation {
public:
    Invocation(FoundPath currentDir, std::ostream& err) : cwd_(std::move(currentDir)), err_(err) {}

    // path made absolute on the text; relative paths need the current directory.
    std::optional<std::string> absolute(const std::string& path) const {
        if (rootLength(path) > 0) {
            return path;
        }
        if (cwd_.error != 0) {
            reportCurrentDirectory();
            return std::nullopt;
        }
        return path.empty() ? cwd_.path : withSeparator(cwd_.path) + path;
    }

    // Works in dir from now on, as if started there (-C).
    bool changeTo(const std::string& dir) {
        const std::optional<std::string> path = absolute(withNativeSeparators(dir));
        if (!path) {
            return false;
        }
        FoundPath found = resolveDirectory(*path);
        if (found.error != 0) {
            err_ << kProgram << "cannot change to directory " << shownName(dir) << ": "
                 << reasonText(found.error) << '\n';
            return false;
        }
        cwd_ = std::move(found);
        return true;
    }

    // The working directory and the name of one FILE, checked to be an
    // existing regular file; the directory is the one the system opens the
    // FILE in, whatever symbolic links and ".." its text holds.
    std::optional<std::pair<std::string, std::string>> locate(const std::string& given) const {
        const std::string file = withNativeSeparators(given);
        const std::string name(baseName(file));
        const std::optional<std::string> dirPath = absolute(std::string(directoryPart(file)));
        if (!dirPath) {
            return std::nullopt;
        }
        const FoundPath dir = resolveDirectory(*dirPath);
        if (dir.error != 0) {
            return refuse(given, dir.error);
        }
        if (given.empty()) {
            return refuse(given, ENOENT);
        }
        if (name.empty() || name == "." || name == "..") {
            return refuse(given, EISDIR);
        }
        const Directory handle(dir.path);
        const Probe probe = handle.probe(name);
        if (probe != Probe::Regular) {
            // The open tells why: no such file, a directory, or another error.
            const int error = InputFile(handle, name).error();
            const bool plainMissing = error == ENOENT || error == EISDIR || error == 0;
            return refuse(given, probe == Probe::Missing && !plainMissing ? ENXIO
                                 : error == 0                             ? ENOENT
                                                                          : error);
        }
        return std::pair{withSeparator(dir.path), name};
    }

    // The target directory: as the system resolves it when it exists, else
    // made absolute on its text, to be reported as it is.
    std::optional<std::string> target(const std::string& text) const {
        const std::optional<std::string> path = absolute(withNativeSeparators(text));
        if (!path) {
            return std::nullopt;
        }
        const FoundPath dir = resolveDirectory(*path);
        return withSeparator(dir.error == 0 ? dir.path : *path);
    }

    const FoundPath& currentDir() const { return cwd_; }

    // Said once, however many names needed it.
    void reportCurrentDirectory() const {
        if (!cwdReported_) {
            err_ << kProgram << "cannot find the current directory: " << reasonText(cwd_.error)
                 << '\n';
            cwdReported_ = true;
        }
    }

private:
    std::nullopt_t refuse(const std::string& file, int error) const {
        err_ << kProgram << shownName(file) << ": " << reasonText(error) << '\n';
        return std::nullopt;
    }

    FoundPath cwd_;
    std::ostream& err_;
    mutable bool cwdReported_ = false;
};

// The compare state of the named files, or of the startup listing when there
// are none; the exit status of a refusal when the run cannot start.
std::optional<int> prepare(const Arguments& args, Invocation& call, CompareState& state,
                           std::ostream& err) {
    for (const std::string& dir : args.directories) {
        if (!call.changeTo(dir)) {
            return kExitTrouble;
        }
    }
    if (args.files.empty()) {
        if (call.currentDir().error != 0) {
            call.reportCurrentDirectory();
            return kExitTrouble;
        }
        DisplayTexts unused; // the window's texts: the command prints its own
        initCompareState(state, unused, call.currentDir().path);
        // Windows opens a device for such a name, never the file.
        for (const std::string& name : state.listingDeviceNames) {
            err << kProgram << escapeName(name) << ": a device name, not compared\n";
        }
        if (state.listingError != 0) {
            err << kProgram << "cannot list the working directory " << escapeName(state.workDir)
                << ": " << reasonText(state.listingError) << '\n';
            if (state.fileNames.empty()) {
                return kExitTrouble;
            }
        }
    } else {
        if (args.files.size() > kMaxSelected) {
            err << kProgram << "at most " << kMaxSelected << " files can be compared at once\n";
            return kExitTrouble;
        }
        bool refused = false;
        for (const std::string& file : args.files) {
            const auto located = call.locate(file);
            if (!located) {
                refused = true;
                continue;
            }
            if (state.fileNames.empty()) {
                state.workDir = located->first;
            } else if (!sameNames(located->first, state.workDir)) {
                err << kProgram << "all files must be in one directory: " << escapeName(file)
                    << '\n';
                return kExitTrouble;
            }
            state.fileNames.push_back(located->second);
        }
        if (refused) {
            return kExitTrouble;
        }
        state.targetDir = defaultTargetDirectory(state.workDir);
    }
    // The default as well as a named target is shown as the system resolves it.
    const std::optional<std::string> target = call.target(args.target.value_or(state.targetDir));
    if (!target) {
        return kExitTrouble;
    }
    state.targetDir = *target;
    if (const FoundPath work = resolveDirectory(state.workDir);
        work.error == 0 && sameNames(state.targetDir, withSeparator(work.path))) {
        err << kProgram
            << "the target directory is the working directory: every file is compared with "
               "itself\n";
    }
    return std::nullopt;
}

bool unreadable(const Finding& f) {
    return !f.missing && (f.pair.verdict == PairVerdict::CannotReadSource ||
                          f.pair.verdict == PairVerdict::CannotReadTarget);
}

// One line for each of the first end findings whose file could not be read,
// in the order of the report, then how many there were; whether there were any.
bool reportUnreadable(const CompareState& state, const std::vector<Finding>& findings,
                      std::size_t end, std::ostream& err) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < end && i < findings.size() && i < state.fileNames.size(); ++i) {
        if (unreadable(findings[i])) {
            const std::string& dir = findings[i].pair.verdict == PairVerdict::CannotReadSource
                                         ? state.workDir
                                         : state.targetDir;
            err << kProgram << escapeName(dir + state.fileNames[i]) << ": " << findings[i].reason
                << '\n';
            ++count;
        }
    }
    if (count > 0) {
        err << kProgram << count << (count == 1 ? " file" : " files") << " could not be read\n";
    }
    return count > 0;
}

// The findings of a quiet run, up to the first that is not the same (the
// rest were not decided): its exit status, with trouble said.
int quietStatus(const CompareState& state, const std::vector<Finding>& findings,
                std::ostream& err) {
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        if (unreadable(f)) {
            reportUnreadable(state, findings, i + 1, err);
            return kExitTrouble;
        }
        if (f.missing || f.pair.verdict != PairVerdict::Same) {
            return kExitDifferent;
        }
    }
    return kExitSame;
}

// Clears the progress line however the run ends.
class ProgressShown {
public:
    ProgressShown(ProgressLine* line, std::size_t files) : line_(line) {
        if (line_ != nullptr) {
            line_->start(files);
        }
    }
    ~ProgressShown() {
        if (line_ != nullptr) {
            line_->finish();
        }
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    ProgressLine* line_;
};

int runChecked(const std::vector<std::string>& args, const FoundPath& currentDir, std::ostream& out,
               std::ostream& err, ProgressLine* progress) {
    Parsed parsed = parseArguments(args, out, err);
    if (!parsed.arguments) {
        return parsed.status;
    }
    const Arguments& arguments = *parsed.arguments;
    CompareState state;
    Invocation call(currentDir, err);
    if (const std::optional<int> refused = prepare(arguments, call, state, err)) {
        return *refused;
    }
    std::optional<RunRequest> request = startRun(state);
    if (!request) {
        err << kProgram << kEmptySelectionMessage << '\n';
        return kExitTrouble;
    }
    // A target that cannot be opened reads as one without copies; said, and
    // trouble when it was named rather than the default.
    bool trouble = state.listingError != 0; // said before the run
    if (const std::optional<std::string> problem = directoryProblem(state.targetDir)) {
        err << kProgram << "cannot open the target directory " << escapeName(state.targetDir)
            << ": " << *problem << '\n';
        trouble = trouble || arguments.target || !arguments.directories.empty();
    }
    request->untilNotSame = arguments.quiet;
    RunReports reports;
    {
        const ProgressShown shown(progress, state.fileNames.size());
        reports = computeReports(*request, progress, arguments.jobs);
    }

    int status = kExitSame;
    if (arguments.quiet) {
        status = quietStatus(state, reports.findings, err);
    } else {
        errno = 0;
        writeReport(
            out, state, reports,
            {arguments.format, arguments.showLines, arguments.targetOnly, arguments.unified});
        status = allSame(reports.findings) ? kExitSame : kExitDifferent;
        reportNotAFile(reports.targetPaths, reports.findings, err);
        if (reportUnreadable(state, reports.findings, reports.findings.size(), err)) {
            status = kExitTrouble;
        }
    }
    if (state.listingLeftOut > 0) {
        err << kProgram
            << leftOutText(state.listingLeftOut, kMaxSelected,
                           escapeName(state.listingFirstLeftOut))
            << '\n';
        trouble = true;
    }
    if (!state.listingDeviceNames.empty()) {
        trouble = true; // said before the run
    }
    return flushed(out, err, trouble ? kExitTrouble : status);
}

} // namespace

const char* exceptionReason(const std::exception& e) {
    // Nothing here may allocate: the memory may be what ran out.
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return "Cannot allocate memory";
    }
    return e.what(); // a system error's is the system's words
}

int runCli(const std::vector<std::string>& args, const FoundPath& currentDir, std::ostream& out,
           std::ostream& err, ProgressLine* progress) {
    try {
        return runChecked(args, currentDir, out, err, progress);
    } catch (const std::exception& e) {
        err << kProgram << exceptionReason(e) << '\n';
    }
    return kExitTrouble;
}

} // namespace twinlook
