#include "selection/open_selection.h"

#include "core/files/file_services.h"
#include "core/files/name_order.h"

#include <algorithm>
#include <string_view>

namespace twinlook {

namespace {

constexpr char kNul = '\0';
static_assert(kMaxPicked <= kMaxSelected, "a whole pick must fit the selection table");

// Names of the NUL-separated list; an empty field (two NULs in a row, or one
// at the end) is an empty name and counts like the others.
std::vector<std::string> splitNames(std::string_view rest) {
    std::vector<std::string> names;
    for (;;) {
        const std::size_t nul = rest.find(kNul);
        names.emplace_back(rest.substr(0, nul));
        if (nul == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(nul + 1);
    }
    return names;
}

// Sets workDir from the result and returns the picked names in the dialog's order.
std::vector<std::string> parseSelection(const OpenSelection& selection, std::string& workDir) {
    const std::string& text = selection.FileName;
    const std::size_t nul = text.find(kNul);
    if (nul == std::string::npos) {
        // A title longer than the path cannot be cut off it; the old workDir stays.
        if (selection.FileTitle.size() <= text.size()) {
            workDir = text.substr(0, text.size() - selection.FileTitle.size());
        }
        return {selection.FileTitle};
    }
    // The separator is appended unconditionally, so the root gives a doubled one.
    workDir = text.substr(0, nul) + kSeparator;
    return splitNames(std::string_view(text).substr(nul + 1));
}

} // namespace

std::optional<OpenSelection> openSelectionFromPaths(const std::vector<std::string>& given) {
    // Dialogs may write '/' where the platform's separator is another.
    std::vector<std::string> paths;
    paths.reserve(given.size());
    for (const std::string& path : given) {
        paths.push_back(withNativeSeparators(path));
    }
    if (paths.empty()) {
        return std::nullopt;
    }
    if (paths.size() == 1) {
        return OpenSelection{paths.front(), std::string(baseName(paths.front()))};
    }
    OpenSelection selection;
    selection.FileName = directoryPart(paths.front());
    for (const std::string& path : paths) {
        selection.FileName += kNul;
        selection.FileName += baseName(path);
    }
    return selection;
}

void clearForOpenSelection(CompareState& state, DisplayTexts& display) {
    state.fileNames.clear();
    display.txtFiles1.clear();
    display.txtText1.clear();
    display.txtText2.clear();
    display.txtText3.clear();
}

std::string applyOpenSelection(CompareState& state, DisplayTexts& display,
                               const std::optional<OpenSelection>& selection) {
    clearForOpenSelection(state, display);
    if (!selection) {
        return {};
    }
    std::vector<std::string> picked = parseSelection(*selection, state.workDir);
    // In name order, as the startup listing; the cap keeps the first by it.
    sortNames(picked);
    std::string firstLeftOut = picked.size() > kMaxPicked ? picked[kMaxPicked] : std::string();
    picked.resize(std::min(picked.size(), kMaxPicked));
    state.fileNames = std::move(picked);
    state.targetDir = defaultTargetDirectory(state.workDir);
    showSelection(state, display);
    return firstLeftOut;
}

} // namespace twinlook
