// What a run saw of a file, to tell later whether it has changed since: its
// size and its modification time.
#pragma once

#include <cstdint>
#include <string>

namespace twinlook {

struct FileStamp {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // in the file system's own ticks

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What a run saw of a pair's two files.
struct PairStamps {
    FileStamp source;
    FileStamp target;
};

// The stamp of the regular file at path (native bytes); none that exists
// when there is no such file or it cannot be asked.
FileStamp stampOf(const std::string& path);

// What the stamps of a pair say: "The source has changed since the run (its
// size and modification time)."; empty when both are as they were.
std::string stampChangeInWords(const FileStamp& sourceThen, const FileStamp& sourceNow,
                               const FileStamp& targetThen, const FileStamp& targetNow);

} // namespace twinlook
