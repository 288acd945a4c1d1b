#include "cli/cli.h"

#include "cli/progress_line.h"
#include "cli/show_lines.h"
#include "core/difference.h"
#include "core/run_comparison.h"
#include "twinlook_info.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

namespace twinlook {

namespace {

constexpr const char* kUsage = "usage: twinlook-cli [--target DIR] [--jobs N] [FILE...]";
constexpr const char* kProgram = "twinlook-cli: ";

constexpr const char* kHelp =
    "Usage: twinlook-cli [--target DIR] [--jobs N] [FILE]...\n"
    "Compare each FILE line by line with its namesake in the target directory and\n"
    "print three reports: the files that differ (with the first differing line, or\n"
    "which side is longer), the files that are the same (with their line count) and\n"
    "the files without a copy.\n"
    "\n"
    "Without FILE, the current directory's .dat files are compared (every file, if\n"
    "there is none). FILEs named together must be in one directory. The target\n"
    "directory is the temp/ subdirectory of the files' directory, unless DIR is given.\n"
    "\n"
    "      --target DIR  compare with the files of DIR\n"
    "      --jobs N      compare on N threads at once (default: the cores it may use,\n"
    "                    at most 8); --jobs 1 compares one pair after the other\n"
    "      --show-lines  after each file that differs, show its lines at the finding,\n"
    "                    escaped as names are: < the source's, > the target's, and\n"
    "                    ^ the column (in bytes) of the first byte that differs\n"
    "      --help        display this help and exit\n"
    "      --version     output version information and exit\n"
    "\n"
    "A line ends at CR or CR LF; a lone LF is part of the line.\n"
    "Exit status is 0 if every file is the same, 1 if any differs or has no copy,\n"
    "2 if trouble. See twinlook-cli(1).\n";

// --help or --version, whichever comes first among the options, answers alone;
// the arguments are not checked any further. Nothing when neither is given.
std::optional<int> answerInfoOption(const std::vector<std::string>& args, std::ostream& out) {
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] == "--target") {
            ++i; // its directory, whatever it is called
            continue;
        }
        if (args[i] == "--help") {
            out << kHelp;
        } else if (args[i] == "--version") {
            out << "twinlook-cli (Twinlook) " << kVersion << '\n' << kVersionNotice;
        } else {
            continue;
        }
        out.flush();
        return out ? 0 : 2;
    }
    return std::nullopt;
}

// A report with each CR LF as a newline, ending in a newline.
void printReport(std::ostream& out, const std::string& text) {
    std::string shown;
    shown.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            shown += '\n';
            ++i;
        } else {
            shown += text[i];
        }
    }
    if (!shown.empty() && shown.back() != '\n') {
        shown += '\n';
    }
    out << shown;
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
    std::optional<std::string> target;
    unsigned jobs = 0; // the default
    bool showLines = false;
    std::vector<std::string> files;
};

std::optional<Arguments> parseArguments(const std::vector<std::string>& args, std::ostream& err) {
    Arguments parsed;
    bool optionsDone = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsDone && a == "--") {
            optionsDone = true;
        } else if (!optionsDone && a == "--target") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << kProgram << "--target needs a directory\n" << kUsage << '\n';
                return std::nullopt;
            }
            parsed.target = args[++i];
        } else if (!optionsDone && a == "--jobs") {
            const std::optional<unsigned> jobs =
                i + 1 < args.size() ? parseJobs(args[i + 1]) : std::nullopt;
            if (!jobs) {
                err << kProgram << "--jobs needs a number of threads from 1 to 1024\n"
                    << kUsage << '\n';
                return std::nullopt;
            }
            parsed.jobs = *jobs;
            ++i;
        } else if (!optionsDone && a == "--show-lines") {
            parsed.showLines = true;
        } else if (!optionsDone && a.size() > 1 && a[0] == '-') {
            err << kProgram << "unknown option " << escapeName(a) << '\n' << kUsage << '\n';
            return std::nullopt;
        } else {
            parsed.files.push_back(a);
        }
    }
    return parsed;
}

// What stops a run before it starts: the message is on standard error.
struct Refused {};

class Invocation {
public:
    Invocation(const FoundPath& currentDir, std::ostream& err) : cwd_(currentDir), err_(err) {}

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

    // The working directory and the name of one FILE, checked to be an
    // existing regular file; the directory is the one the system opens the
    // FILE in, whatever symbolic links and ".." its text holds.
    std::optional<std::pair<std::string, std::string>> locate(const std::string& given) const {
        const std::string file = withNativeSeparators(given);
        const std::string name(baseName(file));
        const std::size_t dirLength = file.size() - name.size();
        // The text before the name, without its last separator unless that is the root.
        const std::string dirText =
            file.substr(0, dirLength > rootLength(file) ? dirLength - 1 : dirLength);
        const std::optional<std::string> dirPath = absolute(dirText);
        if (!dirPath) {
            return std::nullopt;
        }
        const FoundPath dir = resolveDirectory(*dirPath);
        if (dir.error != 0) {
            return refuse(given, std::strerror(dir.error));
        }
        if (given.empty()) {
            return refuse(given, std::strerror(ENOENT));
        }
        if (name.empty() || name == "." || name == "..") {
            return refuse(given, std::strerror(EISDIR));
        }
        const Directory handle(dir.path);
        const Probe probe = handle.probe(name);
        if (probe != Probe::Regular) {
            // The open tells why: no such file, a directory, or another error.
            const int error = InputFile(handle, name).error();
            const bool plainMissing = error == ENOENT || error == EISDIR || error == 0;
            return refuse(given, probe == Probe::Missing && !plainMissing
                                     ? "not a regular file"
                                     : std::strerror(error == 0 ? ENOENT : error));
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
            err_ << kProgram << "cannot find the current directory: " << std::strerror(cwd_.error)
                 << '\n';
            cwdReported_ = true;
        }
    }

private:
    std::nullopt_t refuse(const std::string& file, const char* reason) const {
        err_ << kProgram << escapeName(file) << ": " << reason << '\n';
        return std::nullopt;
    }

    const FoundPath& cwd_;
    std::ostream& err_;
    mutable bool cwdReported_ = false;
};

// The compare state of the named files, or of the startup listing when there
// are none; the exit status of a refusal when the run cannot start.
std::optional<int> prepare(const Arguments& args, const Invocation& call, CompareState& state,
                           DisplayTexts& display, std::ostream& err) {
    if (args.files.empty()) {
        if (call.currentDir().error != 0) {
            call.reportCurrentDirectory();
            return kExitTrouble;
        }
        initCompareState(state, display, call.currentDir().path);
        if (state.listingError != 0) {
            err << kProgram << "cannot list the working directory " << escapeName(state.workDir)
                << ": " << std::strerror(state.listingError) << '\n';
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
    if (args.target) {
        const std::optional<std::string> target = call.target(*args.target);
        if (!target) {
            return kExitTrouble;
        }
        state.targetDir = *target;
    }
    return std::nullopt;
}

int countUnreadable(const std::vector<Finding>& findings) {
    int count = 0;
    for (const Finding& f : findings) {
        count += !f.missing && (f.pair.verdict == PairVerdict::CannotReadSource ||
                                f.pair.verdict == PairVerdict::CannotReadTarget);
    }
    return count;
}

} // namespace

std::string escapeName(std::string_view name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        const std::string e = controlEscape(static_cast<unsigned char>(c));
        // Windows names cannot hold a backslash: there it is only the separator.
        if (e.empty() || (c == '\\' && kSeparator == '\\')) {
            escaped += c;
        } else {
            escaped += e;
        }
    }
    return escaped;
}

int runCli(const std::vector<std::string>& args, const FoundPath& currentDir, std::ostream& out,
           std::ostream& err, ProgressLine* progress) {
    if (const std::optional<int> answered = answerInfoOption(args, out)) {
        return *answered;
    }
    const std::optional<Arguments> parsed = parseArguments(args, err);
    if (!parsed) {
        return kExitTrouble;
    }
    CompareState state;
    DisplayTexts display;
    const Invocation call(currentDir, err);
    if (const std::optional<int> refused = prepare(*parsed, call, state, display, err)) {
        return *refused;
    }
    if (progress != nullptr) {
        progress->start(state.fileNames.size());
    }
    const RunOutcome outcome = runComparison(state, display, progress, parsed->jobs);
    if (progress != nullptr) {
        progress->finish();
    }
    if (outcome == RunOutcome::EmptySelection) {
        err << kEmptySelectionMessage << '\n';
        return kExitTrouble;
    }

    std::vector<std::string> shownNames;
    shownNames.reserve(state.fileNames.size());
    for (const std::string& name : state.fileNames) {
        shownNames.push_back(escapeName(name));
    }
    const RunResult shown = reportsOf(shownNames, state.findings);
    out << "Working Directory: " << escapeName(state.workDir) << '\n';
    out << "Target Directory: " << escapeName(state.targetDir) << '\n';
    out << kDifferentHeading << ": " << display.lblDifferent << '\n';
    if (parsed->showLines) {
        printDifferentWithLines(out, state, shown.diffText);
    } else {
        printReport(out, shown.diffText);
    }
    out << kSameHeading << ": " << display.lblSame << '\n';
    printReport(out, shown.sameText);
    out << kMissingHeading << ": " << display.lblNotExist << '\n';
    printReport(out, shown.missingText);

    int status = shown.sameCount == state.fileCount() ? kExitSame : kExitDifferent;
    if (const int unreadable = countUnreadable(state.findings); unreadable > 0) {
        err << kProgram << unreadable << (unreadable == 1 ? " file" : " files")
            << " could not be read\n";
        status = kExitTrouble;
    }
    if (state.listingLeftOut > 0) {
        err << kProgram << state.listingLeftOut << (state.listingLeftOut == 1 ? " file" : " files")
            << " beyond the first " << kMaxSelected << " were not compared\n";
        status = kExitTrouble;
    }
    if (state.listingError != 0) {
        status = kExitTrouble; // said before the run
    }
    errno = 0;
    out.flush();
    if (!out) {
        const int error = errno;
        err << kProgram << "write error";
        if (error != 0) {
            err << ": " << std::strerror(error);
        }
        err << '\n';
        status = kExitTrouble;
    }
    return status;
}

} // namespace twinlook
