#include "core/files/tree_walk.h"

#include "core/files/name_order.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace twinlook {

namespace {

// One directory of the walk: its handle, its entries in name order, and the
// next of them to visit.
struct Level {
    std::unique_ptr<Directory> dir; // the root's is borrowed: see walkTree
    const Directory* handle = nullptr;
    std::string prefix; // its relative path with a separator, "" for the root
    std::vector<DirectoryEntry> entries;
    std::size_t next = 0;
};

// The entries of dir in name order; the error that cut the listing short.
int sortedEntries(const Directory& dir, std::vector<DirectoryEntry>& entries) {
    const int error = listEntries(dir, entries);
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return nameLess(a.name, b.name);
    });
    return error;
}

} // namespace

int walkTree(const Directory& root, const WalkOptions& options, TreeVisitor& visitor) {
    // An explicit stack rather than recursion: a deep tree costs heap, not
    // the thread's stack.
    std::vector<Level> stack;
    stack.emplace_back();
    stack.back().handle = &root;
    const int rootError = sortedEntries(root, stack.back().entries);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const DirectoryEntry& entry = level.entries[level.next++];
        std::string path = level.prefix + entry.name;
        switch (entry.kind) {
        case EntryKind::File:
            visitor.file(path);
            break;
        case EntryKind::Device:
            visitor.device(path);
            break;
        case EntryKind::LinkToDirectory:
            if (options.recursive) {
                visitor.notice({WalkNotice::Kind::LinkNotFollowed, std::move(path), 0});
            }
            break;
        case EntryKind::Directory: {
            if (!options.recursive || visitor.stopRequested() || !visitor.enter(path)) {
                break;
            }
            auto dir = std::make_unique<Directory>(*level.handle, entry.name);
            if (options.skip && dir->isOpen() && dir->identity() == options.skip) {
                break;
            }
            Level child;
            child.prefix = path + kSeparator;
            if (const int error = dir->isOpen() ? sortedEntries(*dir, child.entries) : dir->error();
                error != 0) {
                visitor.notice({WalkNotice::Kind::Unreadable, path, error});
            }
            child.dir = std::move(dir);
            child.handle = child.dir.get();
            stack.push_back(std::move(child)); // level is not used after this
            break;
        }
        case EntryKind::Other:
            break;
        }
    }
    return rootError;
}

} // namespace twinlook
