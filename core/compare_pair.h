// Comparison of one file pair by lines: the first finding, or the line count
// when the pair is the same. A line ends at CR; an LF directly after the CR is
// part of that line end; a lone LF is an ordinary character of the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace twinlook {

class InputFile;
class RunControl;

enum class PairVerdict {
    Same,       // the source was read to its end without a finding
    Different,  // a line pair differs, with neither file (or both) at its end
    LongTarget, // the source ended first: the target has more lines
    LongSource, // the target ended first: the source has more lines
    CannotReadSource,
    CannotReadTarget,
    Stopped, // the run was asked to stop before a verdict fell
};

struct PairResult {
    PairVerdict verdict = PairVerdict::Same;
    // The number of line pairs read when the verdict fell: the line of the
    // finding, or the number of lines compared for Same. 64-bit, so that files
    // of any length count true.
    std::int64_t lineNo = 0;

    friend bool operator==(const PairResult&, const PairResult&) = default;
};

inline constexpr std::size_t kDefaultBlockSize = std::size_t{256} * 1024;

// Streams both files in blocks of blockSize bytes; holds no whole line and
// stops at the first finding. A target without any line against a source with
// lines is LongSource at line 0. With a control, every block read is counted
// there and a stop request ends the pair (Stopped) before the next block.
PairResult comparePair(const std::string& sourcePath, const std::string& targetPath,
                       std::size_t blockSize = kDefaultBlockSize, RunControl* control = nullptr);

// The same over two files already open, read from their start.
PairResult comparePair(InputFile& source, InputFile& target,
                       std::size_t blockSize = kDefaultBlockSize, RunControl* control = nullptr);

// A point up to which both files are byte for byte the same, and what those
// bytes leave behind for the line rules.
struct ResumePoint {
    std::uint64_t offset = 0;
    std::int64_t lines = 0; // CRs before offset: the line ends passed
    bool afterCR = false;   // the byte before offset is a CR
    bool lineOpen = false;  // the line in progress has bytes before offset
};

// The comparison of two files that agree up to from.offset, carried on from
// there: the same result as comparePair from the start.
PairResult comparePairFrom(InputFile& source, InputFile& target, const ResumePoint& from,
                           std::size_t blockSize, RunControl* control = nullptr);

const char* verdictName(PairVerdict verdict);

} // namespace twinlook
