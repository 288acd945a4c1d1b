// The compare state: everything the tool knows between two user actions, for
// the life of the process and never on disk; and the display texts in which
// the core shows its results to whichever front end is on top of it.
#pragma once

#include "core/files/tree_walk.h"
#include "core/rules/compare_rules.h"
#include "core/scan/compare_pair.h"

#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

inline constexpr const char* kLineEnd = "\r\n";

// Bounds of the state's tables: selected names and stored runs.
inline constexpr std::size_t kMaxSelected = 500;
inline constexpr int kMaxStoredRuns = 500;

struct RunResult {
    std::string diffText;
    std::string sameText;
    std::string missingText;
    int diffCount = 0;
    int sameCount = 0;
    int missingCount = 0;

    friend bool operator==(const RunResult&, const RunResult&) = default;
};

// What a run found for one selected name: no namesake in the target directory,
// or the verdict on the pair; for CannotReadSource and CannotReadTarget the
// system's reason in words ("Permission denied"), else empty.
struct Finding {
    bool missing = false;
    PairResult pair;
    std::string reason;

    friend bool operator==(const Finding&, const Finding&) = default;
};

struct CompareState {
    std::string workDir;   // ends in kSeparator
    std::string targetDir; // ends in kSeparator
    // The selection: bare names, at most kMaxSelected; with selection.recursive,
    // paths relative to workDir (parts joined by kSeparator), as many as there are.
    std::vector<std::string> fileNames;
    CompareRules rules;       // what counts as the same, for every run
    SelectionRules selection; // which files the listing takes
    int runCount = 0;         // runs started, including those refused for an empty selection
    std::vector<RunResult> runResults;    // runResults[r - 1] holds run r, for r <= kMaxStoredRuns
    std::vector<std::string> targetPaths; // of the latest run, one per selected name
    std::vector<Finding> findings;        // of the latest run, one per selected name
    // Of the latest startup listing: matching files beyond kMaxSelected that
    // it left out, and the system's error code if the working directory could
    // not be read to its end.
    std::size_t listingLeftOut = 0;
    std::string listingFirstLeftOut; // the first of them by name
    // Of the same listing: matching files left out for their device names.
    std::vector<std::string> listingDeviceNames;
    int listingError = 0;
    // Of the same listing with selection.recursive: the links to directories
    // it did not follow and the directories it could not read.
    std::vector<WalkNotice> listingNotices;

    int fileCount() const { return static_cast<int>(fileNames.size()); }
    // The selection as one display text, each name followed by CR LF.
    std::string fileListText() const;
    // The slot of run r: nullptr past the last stored run (and for r < 1); a run
    // refused for an empty selection before a stored run has an empty slot.
    const RunResult* runResult(int r) const;
};

// The texts of the main window's named outputs; the core writes them, the
// window shows them. Texts keep CR LF line ends.
struct DisplayTexts {
    std::string lblDir1;
    std::string lblDir2;
    std::string lblTotal;
    std::string txtFiles1;
    std::string txtText1;
    std::string txtText2;
    std::string txtText3;
    std::string lblDifferent;
    std::string lblSame;
    std::string lblNotExist;
};

// The target directory that goes with a working directory: its "temp"
// subdirectory.
std::string defaultTargetDirectory(const std::string& workDir);

// Startup: the working directory is currentDir, the target its "temp"
// subdirectory, the selection the listing of the working directory.
void initCompareState(CompareState& state, DisplayTexts& display, const std::string& currentDir);

// The ".dat" files of the working directory, or every ordinary file when it
// has none; the first kMaxSelected names in name order (core/files/name_order.h).
// With state.selection's rules: globs, when given, in place of the ".dat"
// rule (a file is taken when an include glob, if any, matches and no exclude
// glob does; a directory an exclude glob matches is not walked); with its recursive, the
// whole tree below the working directory (the ".dat" rule taken over all of
// it), every file in name order by path and no cap, passing over the target
// directory (core/tree_selection.h).
void listWorkingDirectory(CompareState& state);

// Shows the directories, the selection and its size.
void showSelection(const CompareState& state, DisplayTexts& display);

// How many matching files a selection left out beyond the kept ones, in the
// words that the window and the command both use: "3 files beyond the first
// 500 were left out" ("1 file ... was"); with the first name left out, as it
// is to be shown, "100 files from f500.dat on were left out" ("1 file,
// f500.dat, was left out").
std::string leftOutText(std::size_t leftOut, std::size_t kept, std::string_view firstShown = {});

} // namespace twinlook
