#include "core/only_in_target.h"

#include "core/files/file_services.h"
#include "core/files/name_order.h"
#include "core/files/tree_walk.h"
#include "core/tree_selection.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <limits>

namespace twinlook {

std::vector<std::string> filesOnlyInTarget(const std::string& workDir,
                                           const std::string& targetDir) {
    const Directory work(workDir);
    const Listing datFiles = listDirectory(work, "*.dat", 0);
    // As the startup listing decides: a ".dat" file left out for its device
    // name is still one.
    const bool hasDat = datFiles.leftOut > 0 || !datFiles.deviceNames.empty();
    const Directory target(targetDir);
    Listing listing =
        listDirectory(target, hasDat ? "*.dat" : "*.*", std::numeric_limits<std::size_t>::max());
    std::vector<std::string> only;
    for (std::string& name : listing.names) {
        // A namesake that cannot be probed is still there.
        if (work.probe(name) == Probe::Missing) {
            only.push_back(std::move(name));
        }
    }
    sortNames(only);
    return only;
}

namespace {

bool isDat(const std::string& path) {
    return matchesPattern(baseName(path), "*.dat");
}

// The walk of the target: each selected file probed in the working
// directory; below a directory the working directory lacks, files only
// counted, and the directory told as one entry once the walk has left it.
class TargetOnlyWalk final : public TreeVisitor {
public:
    TargetOnlyWalk(const Directory& work, const SelectionRules& rules, bool datOnly)
        : work_(work), rules_(rules), datOnly_(datOnly) {}

    void file(const std::string& path) override {
        leave(path);
        if (!globsTake(rules_, path) || (usesDatRule(rules_) && datOnly_ && !isDat(path))) {
            return;
        }
        if (lacking_) {
            ++lackingFiles_;
        } else if (work_.probe(path) == Probe::Missing) {
            entries.push_back({path, std::nullopt}); // one that cannot be probed is still there
        }
    }

    bool enter(const std::string& path) override {
        leave(path);
        if (!walksInto(rules_, path)) {
            return false;
        }
        if (!lacking_) {
            const Directory there(withSeparator(work_.path()) + path);
            if (!there.isOpen() && (there.error() == ENOENT || there.error() == ENOTDIR)) {
                lacking_ = path + kSeparator;
                lackingFiles_ = 0;
            }
        }
        return true;
    }

    void notice(WalkNotice /*notice*/) override {} // the target's own troubles show per file

    // Once the walk is done: the directory it was in, if the working directory lacks it.
    void finish() { leave({}); }

    std::vector<TargetOnlyEntry> entries;

private:
    // The walk has come to path: a lacking directory that does not hold it is done.
    void leave(const std::string& path) {
        if (lacking_ && path.compare(0, lacking_->size(), *lacking_) != 0) {
            if (lackingFiles_ > 0) {
                entries.push_back({*lacking_, lackingFiles_});
            }
            lacking_.reset();
        }
    }

    const Directory& work_;
    const SelectionRules& rules_;
    const bool datOnly_;
    std::optional<std::string> lacking_; // with its separator
    std::size_t lackingFiles_ = 0;
};

} // namespace

std::vector<TargetOnlyEntry> onlyInTargetBySelection(const std::string& workDir,
                                                     const std::string& targetDir,
                                                     const SelectionRules& rules, bool datOnly) {
    const Directory work(workDir);
    const Directory target(targetDir);
    TargetOnlyWalk walk(work, rules, datOnly);
    WalkOptions options;
    options.recursive = rules.recursive;
    options.skip = work.identity();
    walkTree(target, options, walk);
    walk.finish();
    return std::move(walk.entries);
}

bool selectionHasDat(const std::vector<std::string>& names,
                     const std::vector<std::string>& deviceNames) {
    return std::any_of(names.begin(), names.end(), isDat) ||
           std::any_of(deviceNames.begin(), deviceNames.end(), isDat);
}

} // namespace twinlook
