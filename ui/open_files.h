// OPEN FILES: the multiple-selection file-open dialog, shown through the
// Dialogs seam, and its result applied to the compare state.
#pragma once

#include "core/compare_state.h"
#include "ui/dialogs.h"

#include <functional>

class QWidget;

namespace twinlook {

// The dialog's title and filters; it starts in workDir (as a plain path).
OpenDialogSettings openDialogSettings(const std::string& workDir);

// Empties the selection and the panes, calls showCleared (so the window shows
// them empty while the dialog is up), shows the dialog and applies what it
// returns; on cancel the selection stays empty. The caller shows the display
// afterwards and moves the focus to COMPARE. Returns how many of the names
// picked the selection left out, and the first of them by name.
struct PickLeftOut {
    std::size_t count = 0;
    std::string first;
};
PickLeftOut applyOpenFiles(Dialogs& dialogs, QWidget* parent, CompareState& state,
                           DisplayTexts& display, const std::function<void()>& showCleared = {});

} // namespace twinlook
