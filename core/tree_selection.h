// The selection of a whole tree, or of the working directory by globs: which
// files the selection's rules (SelectionRules) take, in name order by path,
// and what the walk had to pass over. The listing without rules stays the
// startup listing of compare_state.h.
#pragma once

#include "core/files/shown_name.h"
#include "core/files/tree_walk.h"
#include "core/rules/compare_rules.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace twinlook {

// Whether rules take the file at path (relative to the working directory) by
// its globs alone: an include glob matches (when there are any) and no
// exclude glob does.
bool globsTake(const SelectionRules& rules, const std::string& path);

// Whether the ".dat" rule chooses the files: globs, include or exclude,
// replace it when given.
bool usesDatRule(const SelectionRules& rules);

// Whether rules walk into the directory at path: no exclude glob matches it.
bool walksInto(const SelectionRules& rules, const std::string& path);

// The walk of a selection: the files it takes handed to take in the walk's
// order. With globs every file they take is taken at once. Without them the
// ".dat" rule is taken over the whole tree: ".dat" files (ASCII case ignored,
// as the listing matches) are taken at once, the others held until the
// first ".dat" file makes them no longer wanted, and taken by finish() when
// the tree has none.
class SelectionWalk final : public TreeVisitor {
public:
    SelectionWalk(const SelectionRules& rules, std::function<void(std::string&&)> take)
        : rules_(rules), take_(std::move(take)) {}

    void file(const std::string& path) override;
    void device(const std::string& path) override;
    bool enter(const std::string& path) override { return walksInto(rules_, path); }
    void notice(WalkNotice notice) override { notices.push_back(std::move(notice)); }

    // After the walk: the held files, when no ".dat" file was found.
    void finish();

    std::vector<WalkNotice> notices;      // in the walk's order
    std::vector<std::string> deviceNames; // files taken but never opened (Windows)

private:
    // Whether the file at path is wanted; held in held_ when that is not yet known.
    bool wanted(const std::string& path);

    const SelectionRules& rules_;
    std::function<void(std::string&&)> take_;
    bool datFound_ = false;
    std::vector<std::string> held_;
};

// Who the target directory is, for the walk to pass over it; nothing when it
// cannot be opened (then no directory can be it).
std::optional<DirectoryId> targetIdentity(const std::string& targetDir);

// The notice as the command and the window say it, the path made whole with
// workDir: "cannot read the directory /w/day3/: Permission denied", "/w/ln:
// a link to a directory, not followed".
std::string walkNoticeText(const std::string& workDir, const WalkNotice& notice,
                           NonUtf8 nonUtf8 = NonUtf8::Keep);

// Whether notices hold a directory that could not be read: trouble.
bool anyUnreadable(const std::vector<WalkNotice>& notices);

} // namespace twinlook
