#include "core/compare_state.h"

#include "core/files/file_services.h"
#include "core/files/name_order.h"
#include "core/tree_selection.h"

#include <algorithm>

namespace twinlook {

std::string CompareState::fileListText() const {
    std::string text;
    for (const std::string& name : fileNames) {
        text += name;
        text += kLineEnd;
    }
    return text;
}

const RunResult* CompareState::runResult(int r) const {
    if (r < 1 || r > static_cast<int>(runResults.size())) {
        return nullptr;
    }
    return &runResults[static_cast<std::size_t>(r - 1)];
}

std::string defaultTargetDirectory(const std::string& workDir) {
    return workDir + "temp" + kSeparator;
}

void initCompareState(CompareState& state, DisplayTexts& display, const std::string& currentDir) {
    state.runCount = 0;
    // Appended unconditionally, also at the root: that gives a doubled separator.
    state.workDir = currentDir + kSeparator;
    state.targetDir = defaultTargetDirectory(state.workDir);
    state.fileNames.clear();
    listWorkingDirectory(state);
    showSelection(state, display);
}

namespace {

// The listing under the selection's rules: the walk of the working directory
// (of its own files only, unless recursive), capped as ever when flat.
void listBySelection(CompareState& state) {
    const SelectionRules& rules = state.selection;
    const Directory dir(state.workDir);
    const std::size_t cap = rules.recursive ? static_cast<std::size_t>(-1) : kMaxSelected;
    std::vector<std::string> names;
    std::size_t leftOut = 0;
    std::string firstLeftOut;
    SelectionWalk walk(rules, [&](std::string&& path) {
        if (names.size() < cap) {
            names.push_back(std::move(path));
        } else if (leftOut++ == 0) {
            firstLeftOut = std::move(path);
        }
    });
    WalkOptions options;
    options.recursive = rules.recursive;
    options.skip = targetIdentity(state.targetDir);
    state.listingError = walkTree(dir, options, walk);
    walk.finish();
    state.fileNames = std::move(names);
    state.listingLeftOut = leftOut;
    state.listingFirstLeftOut = std::move(firstLeftOut);
    state.listingDeviceNames = std::move(walk.deviceNames);
    state.listingNotices = std::move(walk.notices);
}

} // namespace

void listWorkingDirectory(CompareState& state) {
    state.listingNotices.clear();
    if (state.selection.any()) {
        listBySelection(state);
        return;
    }
    const Directory dir(state.workDir);
    // The first names by name whatever order the system lists them in, and
    // the one after them: the first left out, to be named.
    constexpr std::size_t kKept = kMaxSelected + 1;
    Listing listing = listDirectory(dir, "*.dat", kKept, ListOrder::ByName);
    // A ".dat" file that cannot be opened for its device name is still there:
    // the selection is not every file then.
    if (listing.names.empty() && listing.deviceNames.empty() && listing.error == 0) {
        listing = listDirectory(dir, "*.*", kKept, ListOrder::ByName);
    }
    std::vector<std::string>& names = listing.names;
    std::sort(names.begin(), names.end(), nameLess);
    const std::size_t matching = names.size() + listing.leftOut;
    state.listingLeftOut = matching - std::min(matching, kMaxSelected);
    state.listingFirstLeftOut = names.size() > kMaxSelected ? names[kMaxSelected] : std::string();
    names.resize(std::min(names.size(), kMaxSelected));
    state.fileNames = std::move(names);
    state.listingDeviceNames = std::move(listing.deviceNames);
    state.listingError = listing.error;
}

void showSelection(const CompareState& state, DisplayTexts& display) {
    display.lblDir1 = state.workDir;
    display.lblDir2 = state.targetDir;
    display.txtFiles1 = state.fileListText();
    display.lblTotal = std::to_string(state.fileCount());
}

std::string leftOutText(std::size_t leftOut, std::size_t kept, std::string_view firstShown) {
    if (!firstShown.empty()) {
        std::string text = std::to_string(leftOut);
        text += leftOut == 1 ? " file, " : " files from ";
        text += firstShown;
        text += leftOut == 1 ? ", was left out" : " on were left out";
        return text;
    }
    return std::to_string(leftOut) + (leftOut == 1 ? " file" : " files") + " beyond the first " +
           std::to_string(kept) + (leftOut == 1 ? " was" : " were") + " left out";
}

} // namespace twinlook
