// The walk of a directory tree: every ordinary file below a directory, in name
// order by path, through the file services' handles. Each directory is
// opened relative to its parent's handle, so depth and the names above it do
// not matter; names stay the bytes the system gives. Links to directories
// are never followed (so no loop can form) but said once each; a directory
// that cannot be read is said with the system's reason; hidden names are
// passed over as the listing passes over them; and one directory (the
// target, wherever it lies) is never walked.
#pragma once

#include "core/files/file_services.h"

#include <optional>
#include <string>

namespace twinlook {

// What a walk passed over and says so.
struct WalkNotice {
    enum class Kind : unsigned char {
        LinkNotFollowed, // a link to a directory
        Unreadable,      // a directory that could not be read (to its end)
    };
    Kind kind = Kind::Unreadable;
    std::string path; // relative to the walk's root, parts joined by kSeparator
    int error = 0;    // for Unreadable, the errno value why

    friend bool operator==(const WalkNotice&, const WalkNotice&) = default;
};

// What a walk tells as it goes. Paths are relative to the root, parts joined
// by kSeparator, and come in name order by path (comparePaths): a directory's
// entries in name order, each subdirectory's files where its name falls.
class TreeVisitor {
public:
    virtual ~TreeVisitor() = default;
    // An ordinary file: a regular file, or a link that leads to one.
    virtual void file(const std::string& path) = 0;
    // A name the system takes for a device (on Windows only): never opened.
    virtual void device(const std::string& /*path*/) {}
    // Whether to walk the subdirectory at path; asked before it is opened.
    virtual bool enter(const std::string& /*path*/) { return true; }
    virtual void notice(WalkNotice notice) = 0;
    // Checked between directories: true ends the walk early.
    virtual bool stopRequested() const { return false; }
};

struct WalkOptions {
    bool recursive = true;           // false: the root's own files only
    std::optional<DirectoryId> skip; // never walked, nor anything below it
};

// Walks the tree below root in name order, telling visitor. The errno value
// when root itself could not be read to its end (the files listed before
// that are told), else 0; every other trouble is a notice.
int walkTree(const Directory& root, const WalkOptions& options, TreeVisitor& visitor);

} // namespace twinlook
