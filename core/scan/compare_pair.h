// Comparison of one file pair by lines: the first finding, or the line count
// when the pair is the same. A line ends at CR; an LF directly after the CR is
// part of that line end; a lone LF is an ordinary character of the line.
#pragma once

#include "core/rules/line_rules.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace twinlook {

class InputFile;
class ReadBuffers;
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
    // Where line lineNo starts in each file (the byte after the line end
    // before it; an LF there still belongs to that line end), with startLines
    // lines before it: for Different, LongTarget and LongSource, so that what
    // is read again of the pair can start there. All 0 when not known.
    std::uint64_t sourceStart = 0;
    std::uint64_t targetStart = 0;
    std::int64_t startLines = 0;
    // Under rules other than the default: the pair is Same only through them
    // (its bytes give other lines), and the largest differences of numbers
    // that the tolerances let pass, where they were met.
    bool sameUnderRules = false;
    ToleratedDifference tolerated = {};

    // The same verdict at the same line; where the line starts is a note.
    friend bool operator==(const PairResult& a, const PairResult& b) {
        return a.verdict == b.verdict && a.lineNo == b.lineNo;
    }
};

inline constexpr std::size_t kDefaultBlockSize = std::size_t{256} * 1024;

// A file that is not open gives CannotReadSource or CannotReadTarget, the
// source's reported first; nothing when both are open.
std::optional<PairResult> unopenedPair(const InputFile& source, const InputFile& target);

// Streams both files (open, read from their start) in blocks of blockSize
// bytes of buffers; holds no whole line, stops at the first finding and reads
// nothing that the verdict does not need (an empty source is Same without a
// read of the target). A target without any line against a source with lines
// is LongSource at line 0. With a control, every block read is counted there
// and a stop request ends the pair (Stopped) before the next block.
PairResult comparePair(InputFile& source, InputFile& target, ReadBuffers& buffers,
                       std::size_t blockSize = kDefaultBlockSize, RunControl* control = nullptr);

// Points of the two files up to which they hold the same lines, and what the
// bytes before them leave behind for the line rules.
struct ResumePoint {
    std::uint64_t sourceOffset = 0;
    std::uint64_t targetOffset = 0;
    std::int64_t lines = 0;     // the line ends passed
    bool sourceAfterCR = false; // the byte before the offset is a CR: an LF there
    bool targetAfterCR = false; // still belongs to that line end
    bool lineOpen = false;      // the line in progress has bytes before the offsets
};

// The comparison of two files that agree up to from, carried on from there:
// the same result as comparePair from the start.
PairResult comparePairFrom(InputFile& source, InputFile& target, const ResumePoint& from,
                           ReadBuffers& buffers, std::size_t blockSize,
                           RunControl* control = nullptr);

// Whether comparePairFrom gives Same, read only as far as the first line
// that differs (a line that does not end where a long line would go on to
// the file's end); cut is Different at the line of the first finding, or
// Same, Stopped or a read error as comparePairFrom gives them.
bool samePairFrom(InputFile& source, InputFile& target, const ResumePoint& from,
                  ReadBuffers& buffers, std::size_t blockSize, RunControl* control,
                  PairResult& cut);

// The same, but only until the source has been read past sourceLimit at a
// point where both agree, after line ends that differ in form (CR LF against
// CR): then nothing, and at is moved to that point.
std::optional<PairResult> comparePairUntil(InputFile& source, InputFile& target, ResumePoint& at,
                                           ReadBuffers& buffers, std::size_t blockSize,
                                           RunControl* control, std::uint64_t sourceLimit);

// The verdict's name as the code spells it ("Same", "LongTarget"...), for
// messages and test names; never null.
const char* verdictName(PairVerdict verdict);

} // namespace twinlook
