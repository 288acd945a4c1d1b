#include "cli/locate.h"

#include "cli/cli.h"
#include "cli/messages.h"
#include "core/tree_selection.h"

#include <cerrno>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace twinlook {

namespace {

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

// The working directory after each -C in turn; false when one is refused.
bool changeDirectories(const Arguments& args, Invocation& call) {
    for (const std::string& dir : args.directories) {
        if (!call.changeTo(dir)) {
            return false;
        }
    }
    return true;
}

// The listing of the selection's options (-r, --include, --exclude) into
// state, the target known first, so that the walk passes over the target
// that is named; what it passed over said on err. False, and nothing done,
// without those options.
bool listBySelection(const Arguments& args, const Invocation& call, CompareState& state,
                     std::ostream& err) {
    if (!args.selection.any()) {
        return false;
    }
    state.selection = args.selection;
    // As initCompareState has them; the listing then honours the selection.
    state.runCount = 0;
    state.workDir = call.currentDir().path + kSeparator;
    state.targetDir = call.target(args.target.value_or(defaultTargetDirectory(state.workDir)))
                          .value_or(defaultTargetDirectory(state.workDir));
    listWorkingDirectory(state);
    for (const WalkNotice& notice : state.listingNotices) {
        err << kProgram << walkNoticeText(state.workDir, notice) << '\n';
    }
    return true;
}

// The startup listing of the working directory into state; the exit status
// when it gives nothing to compare.
std::optional<int> listWorkDir(const Arguments& args, const Invocation& call, CompareState& state,
                               std::ostream& err) {
    if (call.currentDir().error != 0) {
        call.reportCurrentDirectory();
        return kExitTrouble;
    }
    if (!listBySelection(args, call, state, err)) {
        DisplayTexts unused; // the window's texts: the command prints its own
        initCompareState(state, unused, call.currentDir().path);
    }
    // Windows opens a device for such a name, never the file.
    for (const std::string& name : state.listingDeviceNames) {
        err << kProgram << escapeName(name) << ": a device name, not compared\n";
    }
    if (state.listingError != 0) {
        err << kProgram << "cannot list the working directory " << escapeName(state.workDir) << ": "
            << reasonText(state.listingError) << '\n';
        if (state.fileNames.empty()) {
            return kExitTrouble;
        }
    }
    return std::nullopt;
}

// The FILEs into state, their directory its working directory; the exit
// status when one is refused.
std::optional<int> takeFiles(const Arguments& args, const Invocation& call, CompareState& state,
                             std::ostream& err) {
    const std::vector<std::string>& files = args.files;
    if (files.size() > kMaxSelected && !args.selection.recursive) {
        err << kProgram << "at most " << kMaxSelected << " files can be compared at once\n";
        return kExitTrouble;
    }
    bool refused = false;
    for (const std::string& file : files) {
        const auto located = call.locate(file);
        if (!located) {
            refused = true;
            continue;
        }
        if (state.fileNames.empty()) {
            state.workDir = located->first;
        } else if (!sameNames(located->first, state.workDir)) {
            err << kProgram << "all files must be in one directory: " << escapeName(file) << '\n';
            return kExitTrouble;
        }
        state.fileNames.push_back(located->second);
    }
    if (refused) {
        return kExitTrouble;
    }
    state.targetDir = defaultTargetDirectory(state.workDir);
    return std::nullopt;
}

} // namespace

std::optional<int> locatePaths(const Arguments& args, const FoundPath& currentDir,
                               CompareState& state, std::ostream& err) {
    Invocation call(currentDir, err);
    if (!changeDirectories(args, call)) {
        return kExitTrouble;
    }
    if (const std::optional<int> refused = args.files.empty() ? listWorkDir(args, call, state, err)
                                                              : takeFiles(args, call, state, err)) {
        return refused;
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

bool targetTrouble(const Arguments& args, const CompareState& state, std::ostream& err) {
    const std::optional<std::string> problem = directoryProblem(state.targetDir);
    if (!problem) {
        return false;
    }
    err << kProgram << "cannot open the target directory " << escapeName(state.targetDir) << ": "
        << *problem << '\n';
    return args.target || !args.directories.empty();
}

} // namespace twinlook
