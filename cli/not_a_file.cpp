/*
 * Looks again, by path, at the targets of findings marked missing and names the kind of entry that
 * stands there, so that a file said to be absent gets its reason on err.
 */
#include "cli/not_a_file.h"

#include "core/files/shown_name.h"

#include <cerrno>
#include <sys/stat.h>

namespace twinlook {

std::string notAFile(const std::string& path) {
#ifdef _WIN32
    // Only a directory can stand there under a file's name on Windows.
    struct _stat64 st {};
    if (::_stat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFDIR) != 0) {
        return "a directory";
    }
    return {};
#else
    struct stat st {};
    // stat follows links: a link to a directory counts as a directory, and a link to a regular
    // file gives the empty answer.
    if (::stat(path.c_str(), &st) != 0) {
        struct stat link {};
        // errno still holds stat's reason here, so it has to be tested before lstat can overwrite
        // it. ENOENT from stat with lstat succeeding means that the link exists and what it points
        // to does not.
        if (errno == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return "a dangling symbolic link";
        }
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        return "a directory";
    }
    if (S_ISFIFO(st.st_mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(st.st_mode)) {
        return "a socket";
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return "a device";
    }
    return {};
#endif
}

void reportNotAFile(const std::vector<std::string>& targetPaths,
                    const std::vector<Finding>& findings, std::ostream& err) {
    // Both vectors are matched by index, so they must be in the same order; the shorter one ends
    // the loop.
    for (std::size_t i = 0; i < findings.size() && i < targetPaths.size(); ++i) {
        if (!findings[i].missing) {
            continue;
        }
        if (const std::string what = notAFile(targetPaths[i]); !what.empty()) {
            err << "twinlook-cli: " << escapeName(targetPaths[i]) << ": " << what
                << ", not a file: reported as not in the target\n";
        }
    }
}

} // namespace twinlook
