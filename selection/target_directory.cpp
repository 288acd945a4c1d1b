/*
 * Stores a chosen target directory and supplies the paths and names for walking a directory tree.
 * A path goes through plainDirectory first, because directoryChain cuts at every separator and a
 * doubled one would add a false step.
 */
#include "selection/target_directory.h"

#include "core/files/file_services.h"

#include <algorithm>
#include <utility>

namespace twinlook {

void setTargetDirectory(CompareState& state, DisplayTexts& display, const std::string& targetDir) {
    state.targetDir = targetDir;
    display.lblDir2 = targetDir;
}

std::string plainDirectory(const std::string& path) {
    const std::string native = withNativeSeparators(path);
    // The root is kept whole: a share's leading "\\\\" is not a doubled separator.
    const std::size_t root = rootLength(native);
    std::string plain = native.substr(0, root);
    for (std::size_t i = root; i < native.size(); ++i) {
        const char c = native[i];
        // Drops a separator that follows another or would come first after an empty root:
        // /data//ref/ becomes /data/ref/ here, and the step below removes the last one.
        if (c != kSeparator || (!plain.empty() && plain.back() != kSeparator)) {
            plain += c;
        }
    }
    if (plain.size() > root && plain.back() == kSeparator) {
        plain.pop_back();
    }
    return plain;
}

std::vector<std::string> directoryChain(const std::string& dir) {
    std::vector<std::string> chain;
    if (dir.empty()) {
        return chain;
    }
    const std::size_t root = rootLength(dir);
    if (root > 0) {
        chain.push_back(dir.substr(0, root));
    }
    // For /data/ref with root / the search starts at 1, finds the separator at 5 and adds /data.
    for (std::size_t end = dir.find(kSeparator, root); end != std::string::npos;
         end = dir.find(kSeparator, end + 1)) {
        chain.push_back(dir.substr(0, end));
    }
    // The root alone is already in the chain and must not appear twice.
    if (chain.empty() || chain.back() != dir) {
        chain.push_back(dir);
    }
    return chain;
}

std::optional<std::vector<std::string>> listSubdirectories(const std::string& dir) {
    // The Directory argument picks another overload, so this does not call itself.
    Listing listing = listSubdirectories(Directory(dir));
    // A listing cut short by an error is not trusted either.
    if (listing.error != 0) {
        return std::nullopt;
    }
    std::sort(listing.names.begin(), listing.names.end());
    return std::move(listing.names);
}

} // namespace twinlook
