/*
 * Decides which paths of a tree are taken, and words the notices a walk leaves. Each file or
 * device path reported to SelectionWalk goes through wanted(), which accepts it, refuses it or,
 * while the ".dat" rule holds and no such file has turned up, keeps it back. That answer depends
 * on the paths seen before, so finish() has to come after the last one.
 */
#include "core/tree_selection.h"

#include "core/files/file_services.h"
#include "core/files/glob.h"

#include <algorithm>

namespace twinlook {

namespace {

bool anyMatches(const std::vector<std::string>& globs, const std::string& path) {
    return std::any_of(globs.begin(), globs.end(),
                       [&path](const std::string& glob) { return globMatches(glob, path); });
}

bool isDatFile(const std::string& path) {
    return matchesPattern(baseName(path), "*.dat");
}

} // namespace

bool globsTake(const SelectionRules& rules, const std::string& path) {
    return (rules.include.empty() || anyMatches(rules.include, path)) &&
           !anyMatches(rules.exclude, path);
}

bool walksInto(const SelectionRules& rules, const std::string& path) {
    // Include globs are not asked: a directory that matches none of them may still hold files that
    // do.
    return !anyMatches(rules.exclude, path);
}

bool usesDatRule(const SelectionRules& rules) {
    return rules.include.empty() && rules.exclude.empty();
}

bool SelectionWalk::wanted(const std::string& path) {
    if (!globsTake(rules_, path)) {
        return false;
    }
    if (!usesDatRule(rules_)) {
        return true;
    }
    // For a.txt, b.dat, c.txt in that order: a.txt is held, b.dat is taken and drops it, and c.txt
    // is refused outright.
    if (isDatFile(path)) {
        if (!datFound_) {
            datFound_ = true;
            held_ = {}; // memory back: they will never be wanted
        }
        return true;
    }
    if (!datFound_) {
        held_.push_back(path);
    }
    return false;
}

void SelectionWalk::file(const std::string& path) {
    if (wanted(path)) {
        take_(std::string(path));
    }
}

void SelectionWalk::device(const std::string& path) {
    // A ".dat" device name is still a ".dat" file: the selection is not every file then.
    if (wanted(path)) {
        deviceNames.push_back(path);
    }
}

void SelectionWalk::finish() {
    // With globs datFound_ stays false too, but nothing was held, so the loop has nothing to hand
    // on.
    if (!datFound_) {
        for (std::string& path : held_) {
            take_(std::move(path));
        }
    }
    held_ = {};
}

std::optional<DirectoryId> targetIdentity(const std::string& targetDir) {
    const Directory target(targetDir);
    return target.identity();
}

std::string walkNoticeText(const std::string& workDir, const WalkNotice& notice, NonUtf8 nonUtf8) {
    // Joined first and escaped after, so control bytes in workDir are escaped as well.
    const std::string path = escapeName(withSeparator(workDir) + notice.path, nonUtf8);
    switch (notice.kind) {
    case WalkNotice::Kind::LinkNotFollowed:
        return path + ": a link to a directory, not followed";
    case WalkNotice::Kind::Unreadable:
        break;
    }
    return "cannot read the directory " + path + kSeparator + ": " + reasonText(notice.error);
}

bool anyUnreadable(const std::vector<WalkNotice>& notices) {
    return std::any_of(notices.begin(), notices.end(),
                       [](const WalkNotice& n) { return n.kind == WalkNotice::Kind::Unreadable; });
}

} // namespace twinlook
