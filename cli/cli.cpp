#include "cli/cli.h"

#include "cli/progress_line.h"
#include "core/file_services.h"
#include "core/run_comparison.h"
#include "twinlook_info.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace twinlook {

namespace {

constexpr const char* kUsage = "usage: twinlook-cli [--target DIR] [FILE...]";

constexpr const char* kHelp =
    "Usage: twinlook-cli [--target DIR] [FILE]...\n"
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

std::string withSeparator(std::string dir) {
    if (dir.empty() || dir.back() != kSeparator) {
        dir += kSeparator;
    }
    return dir;
}

// The directory of a named file, absolute, with a trailing separator.
std::string directoryOf(const std::string& file, const std::string& currentDir) {
    std::filesystem::path p(file);
    if (p.is_relative()) {
        p = std::filesystem::path(currentDir) / p;
    }
    return withSeparator(p.lexically_normal().parent_path().string());
}

struct Arguments {
    std::optional<std::string> target;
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
                err << "twinlook-cli: --target needs a directory\n" << kUsage << '\n';
                return std::nullopt;
            }
            parsed.target = args[++i];
        } else if (!optionsDone && a.size() > 1 && a[0] == '-') {
            err << "twinlook-cli: unknown option " << a << '\n' << kUsage << '\n';
            return std::nullopt;
        } else {
            parsed.files.push_back(a);
        }
    }
    return parsed;
}

} // namespace

int runCli(const std::vector<std::string>& args, const std::string& currentDir, std::ostream& out,
           std::ostream& err, ProgressLine* progress) {
    if (const std::optional<int> answered = answerInfoOption(args, out)) {
        return *answered;
    }
    const std::optional<Arguments> parsed = parseArguments(args, err);
    if (!parsed) {
        return 2;
    }
    CompareState state;
    DisplayTexts display;
    if (parsed->files.empty()) {
        initCompareState(state, display, currentDir);
    } else {
        if (parsed->files.size() > kMaxSelected) {
            err << "twinlook-cli: at most " << kMaxSelected << " files can be compared at once\n";
            return 2;
        }
        state.workDir = directoryOf(parsed->files.front(), currentDir);
        state.targetDir = state.workDir + "temp" + kSeparator;
        for (const std::string& file : parsed->files) {
            if (directoryOf(file, currentDir) != state.workDir) {
                err << "twinlook-cli: all files must be in one directory: " << file << '\n';
                return 2;
            }
            state.fileNames.push_back(std::filesystem::path(file).filename().string());
        }
    }
    if (parsed->target) {
        state.targetDir = withSeparator(*parsed->target);
    }

    if (progress != nullptr) {
        progress->start(state.fileNames.size());
    }
    const RunOutcome outcome = runComparison(state, display, progress);
    if (progress != nullptr) {
        progress->finish();
    }
    if (outcome == RunOutcome::EmptySelection) {
        err << kEmptySelectionMessage << '\n';
        return 2;
    }
    out << "Working Directory: " << state.workDir << '\n';
    out << "Target Directory: " << state.targetDir << '\n';
    out << "Different Files and Lines: " << display.lblDifferent << '\n';
    printReport(out, display.txtText1);
    out << "Same Files and Lines: " << display.lblSame << '\n';
    printReport(out, display.txtText2);
    out << "Not Exist Files in Target Dir.: " << display.lblNotExist << '\n';
    printReport(out, display.txtText3);
    out.flush();
    return state.runResult(state.runCount)->sameCount == state.fileCount() ? 0 : 1;
}

} // namespace twinlook
