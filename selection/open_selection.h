// The file-open selection: the settings of the multiple-selection file-open
// dialog, and how its result becomes the working directory, the selection and
// the reset target directory of the compare state.
#pragma once

#include "core/compare_state.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace twinlook {

inline constexpr const char* kOpenDialogTitle =
    "Save Wave Scatter Table. (Multiple Selection Available!)";
// Name filters, the first one active; "*.*" matches every name, with a dot or
// without.
inline constexpr std::array<const char*, 3> kOpenDialogFilters = {
    "Data File (*.dat)", "Input File (*.in)", "All File (*.*)"};

// Most names one selection holds; the rest of a larger pick is dropped.
inline constexpr std::size_t kMaxPicked = 100;

// The dialog's result as two texts of bytes. One file: FileName is its full
// path and FileTitle its bare name. Several files: FileName is the directory
// (with no trailing separator unless it is the root), then each name, all
// separated by NUL characters; FileTitle is not read.
struct OpenSelection {
    std::string FileName;
    std::string FileTitle;
};

// The result text for a dialog that returns full paths, in the dialog's order:
// a single path gives the one-file form, several the NUL-separated form with
// the directory of the first path. No paths gives nothing.
std::optional<OpenSelection> openSelectionFromPaths(const std::vector<std::string>& paths);

// Empties the selection and the four text panes; the first thing OPEN FILES
// does, before the dialog shows.
void clearForOpenSelection(CompareState& state, DisplayTexts& display);

// Applies the dialog's result (nothing = cancelled). Confirmed: workDir is the
// picked files' directory, the selection their names in name order (at most
// kMaxPicked, the first by that order), targetDir workDir + "temp/", and the
// directories, the list and its size are shown. Cancelled: the selection is
// empty and everything else shown stays. The count labels are never touched.
// Returns the first name the cap left out, or nothing.
std::string applyOpenSelection(CompareState& state, DisplayTexts& display,
                               const std::optional<OpenSelection>& selection);

} // namespace twinlook
