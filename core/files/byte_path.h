// Paths between the core's byte texts and std::filesystem. The core's names
// are the platform's bytes: as they come on POSIX, UTF-8 on Windows, where
// std::filesystem holds UTF-16 and its plain std::string conversions would go
// through the ANSI code page and lose every name outside it.
#pragma once

#include <filesystem>
#include <string>

namespace twinlook {

inline std::filesystem::path pathFromBytes(const std::string& bytes) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
#else
    return std::filesystem::path(bytes);
#endif
}

inline std::string bytesFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.native();
#endif
}

} // namespace twinlook
