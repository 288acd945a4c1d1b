/*
 * Reduces a file to its size and modification time, and words the difference between earlier and
 * later stamps of a source and a target. Contents are never read, so equal stamps mean only that
 * these values agree.
 */
#include "core/files/file_stamp.h"

#include "core/files/byte_path.h"

#include <filesystem>
#include <system_error>

namespace twinlook {

FileStamp stampOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::path p = pathFromBytes(path);
    const auto size = std::filesystem::file_size(p, error);
    // The error_code overloads report failure here instead of throwing; a default stamp has exists
    // false and zeros, so two failed lookups compare equal.
    if (error) {
        return {};
    }
    const auto modified = std::filesystem::last_write_time(p, error);
    if (error) {
        return {};
    }
    return {true, static_cast<std::uint64_t>(size),
            static_cast<std::int64_t>(modified.time_since_epoch().count())};
}

namespace {

// What differs between two stamps of one file, in words; empty when nothing.
std::string whatChanged(const FileStamp& then, const FileStamp& now) {
    if (then == now) {
        return {};
    }
    // Tested before size and time, because a missing file's zeros would otherwise read as changes
    // to both.
    if (then.exists != now.exists) {
        return now.exists ? "it is there again" : "it is gone";
    }
    if (then.size != now.size && then.modified != now.modified) {
        return "its size and modification time";
    }
    // Exactly one of the two differs by now: 10 bytes then 12 with equal ticks gives "its size".
    return then.size != now.size ? "its size" : "its modification time";
}

} // namespace

std::string stampChangeInWords(const FileStamp& sourceThen, const FileStamp& sourceNow,
                               const FileStamp& targetThen, const FileStamp& targetNow) {
    const std::string source = whatChanged(sourceThen, sourceNow);
    const std::string target = whatChanged(targetThen, targetNow);
    if (!source.empty() && !target.empty()) {
        return "Both files have changed since the run (the source: " + source +
               "; the target: " + target + ").";
    }
    if (!source.empty()) {
        return "The source has changed since the run (" + source + ").";
    }
    if (!target.empty()) {
        return "The target has changed since the run (" + target + ").";
    }
    return {};
}

} // namespace twinlook
