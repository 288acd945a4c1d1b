#include "selection/target_directory.h"

#include "core/byte_path.h"
#include "core/file_services.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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
    for (std::size_t end = dir.find(kSeparator, root); end != std::string::npos;
         end = dir.find(kSeparator, end + 1)) {
        chain.push_back(dir.substr(0, end));
    }
    if (chain.empty() || chain.back() != dir) {
        chain.push_back(dir);
    }
    return chain;
}

std::optional<std::vector<std::string>> listSubdirectories(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(pathFromBytes(dir), ec);
    if (ec) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        std::string name = bytesFromPath(it->path().filename());
        std::error_code statError;
        if (!name.empty() && !isHiddenEntry(dir, name) && it->is_directory(statError)) {
            names.push_back(std::move(name));
        }
    }
    // A listing cut short by an error is not trusted either.
    if (ec) {
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace twinlook
