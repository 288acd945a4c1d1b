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
    state.fileNames = listDirectory(dir, "*.dat", kMaxSelected).names;
    if (state.fileNames.empty()) {
        state.fileNames = listDirectory(dir, "*.*", kMaxSelected).names;
    }
}

void showSelection(const CompareState& state, DisplayTexts& display) {
    display.lblDir1 = state.workDir;
    display.lblDir2 = state.targetDir;
    display.txtFiles1 = state.fileListText();
    display.lblTotal = std::to_string(state.fileCount());
}

} // namespace twinlook
