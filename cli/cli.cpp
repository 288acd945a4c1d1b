#include "cli/cli.h"

#include "core/file_services.h"
#include "core/run_comparison.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace twinlook {

namespace {

constexpr const char* kUsage = "usage: twinlook-cli [--target DIR] [--jobs N] [FILE...]";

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

// The directory of a named file, absolute, with a trailing separator.
std::string directoryOf(const std::string& file, const std::string& currentDir) {
    std::filesystem::path p(file);
    if (p.is_relative()) {
        p = std::filesystem::path(currentDir) / p;
    }
    return withSeparator(p.lexically_normal().parent_path().string());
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
        } else if (!optionsDone && a == "--jobs") {
            const std::optional<unsigned> jobs =
                i + 1 < args.size() ? parseJobs(args[i + 1]) : std::nullopt;
            if (!jobs) {
                err << "twinlook-cli: --jobs needs a number of threads from 1 to 1024\n"
                    << kUsage << '\n';
                return std::nullopt;
            }
            parsed.jobs = *jobs;
            ++i;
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
           std::ostream& err) {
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

    if (runComparison(state, display, parsed->jobs) == RunOutcome::EmptySelection) {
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
