#include "core/compare_state.h"

#include "core/file_services.h"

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

void listWorkingDirectory(CompareState& state) {
    const Directory dir(state.workDir);
    Listing listing = listDirectory(dir, "*.dat", kMaxSelected);
    if (listing.names.empty() && listing.error == 0) {
        listing = listDirectory(dir, "*.*", kMaxSelected);
    }
    state.fileNames = std::move(listing.names);
    state.listingLeftOut = listing.leftOut;
    state.listingError = listing.error;
}

void showSelection(const CompareState& state, DisplayTexts& display) {
    display.lblDir1 = state.workDir;
    display.lblDir2 = state.targetDir;
    display.txtFiles1 = state.fileListText();
    display.lblTotal = std::to_string(state.fileCount());
}

std::string leftOutText(std::size_t leftOut, std::size_t kept) {
    return std::to_string(leftOut) + (leftOut == 1 ? " file" : " files") + " beyond the first " +
           std::to_string(kept) + (leftOut == 1 ? " was" : " were") + " left out";
}

} // namespace twinlook
