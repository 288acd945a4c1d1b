#include "ui/open_files.h"

#include "selection/open_selection.h"
#include "selection/target_directory.h"
#include "ui/look.h"

#include <QDir>

#include <vector>

namespace twinlook {

OpenDialogSettings openDialogSettings(const std::string& workDir) {
    OpenDialogSettings settings;
    settings.title = QString::fromUtf8(kOpenDialogTitle);
    for (const char* filter : kOpenDialogFilters) {
        settings.filters << QString::fromUtf8(filter);
    }
    // The file dialog does not take "//" (the working directory at the root)
    // for the root and would fall back to the process's current directory.
    settings.startDirectory = fromNativeBytes(plainDirectory(workDir));
    return settings;
}

PickLeftOut applyOpenFiles(Dialogs& dialogs, QWidget* parent, CompareState& state,
                           DisplayTexts& display, const std::function<void()>& showCleared) {
    clearForOpenSelection(state, display);
    if (showCleared) {
        showCleared();
    }
    std::optional<OpenSelection> selection;
    PickLeftOut leftOut;
    if (const std::optional<QStringList> picked =
            dialogs.openFiles(parent, openDialogSettings(state.workDir))) {
        std::vector<std::string> paths;
        paths.reserve(static_cast<std::size_t>(picked->size()));
        for (const QString& path : *picked) {
            // Qt's dialog writes '/' on Windows too.
            paths.push_back(toNativeBytes(QDir::toNativeSeparators(path)));
        }
        selection = openSelectionFromPaths(paths);
        leftOut.count = paths.size() > kMaxPicked ? paths.size() - kMaxPicked : 0;
    }
    leftOut.first = applyOpenSelection(state, display, selection);
#ifdef _WIN32
    // Windows' common dialog leaves the picked folder current, and so do we:
    // the chooser opens a drive at its current directory.
    if (selection) {
        QDir::setCurrent(fromNativeBytes(state.workDir));
    }
#endif
    return leftOut;
}

} // namespace twinlook
