#include "selection/target_directory.h"

#include "core/file_services.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace twinlook {

std::string targetDirectoryFor(const std::string& path) {
    return withSeparator(path);
}

void setTargetDirectory(CompareState& state, DisplayTexts& display, const std::string& targetDir) {
    state.targetDir = targetDir;
    display.lblDir2 = targetDir;
}

std::string plainDirectory(const std::string& path) {
    std::string plain;
    for (const char c : path) {
        if (c != kSeparator || plain.empty() || plain.back() != kSeparator) {
            plain += c;
        }
    }
    if (plain.size() > 1 && plain.back() == kSeparator) {
        plain.pop_back();
    }
    return plain;
}

std::vector<std::string> directoryChain(const std::string& dir) {
    std::vector<std::string> chain;
    if (dir.empty()) {
        return chain;
    }
    if (dir.front() == kSeparator) {
        chain.emplace_back(1, kSeparator);
    }
    for (std::size_t end = dir.find(kSeparator, 1); end != std::string::npos;
         end = dir.find(kSeparator, end + 1)) {
        chain.push_back(dir.substr(0, end));
    }
    if (chain.empty() || chain.back() != dir) {
        chain.push_back(dir);
    }
    return chain;
}

std::string childDirectory(const std::string& dir, const std::string& name) {
    return targetDirectoryFor(dir) + name;
}

std::optional<std::vector<std::string>> listSubdirectories(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        std::string name = it->path().filename().native();
        std::error_code statError;
        if (!name.empty() && !isHiddenName(name) && it->is_directory(statError)) {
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
