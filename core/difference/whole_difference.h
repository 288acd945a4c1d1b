// Every difference of a pair, read when a person asks for it: the ranges of
// lines in which the two files differ (hunks), found in one pass over both
// files in memory that does not grow with them. Equal lines pass without being
// kept; at a difference, a look-ahead window of each side is aligned by a diff
// of its lines, the hunk is taken where the sides meet again, and the pass
// goes on from there. Lines are counted by the comparison's own rules: CR and
// CR LF end a line and are the same line end, a lone LF is part of the line.
#pragma once

#include "core/difference/difference.h"
#include "core/scan/compare_pair.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace twinlook {

class InputFile;
class RunControl;

// Hunks beyond this many are counted no further: "more than 10,000".
inline constexpr std::size_t kMaxHunks = 10000;

// The look-ahead window at a difference: at most this many lines, and at most
// this many bytes of lines, of each side. When the sides do not meet within
// it, the whole window is one hunk and the pass goes on after it.
inline constexpr std::size_t kWindowLines = std::size_t{64} * 1024;
inline constexpr std::uint64_t kWindowBytes = std::uint64_t{16} * 1024 * 1024;

// The bytes of a hunk line that are kept to be shown: a longer line is cut
// around its differing bytes (or after its start), and says so.
inline constexpr std::uint64_t kHunkLineBytes = 1024;

// The hunk lines kept over the whole pair (over each hunk, when hunks go to
// a sink); the hunks after them still come with their line numbers, but
// without their lines (linesLeftOut).
inline constexpr std::size_t kMaxKeptLines = 200000;

// Bytes [start, end) of a line, counted from the line's start.
struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// One line of a hunk: its number, length, kept bytes and line end (the
// excerpt's bytes are the file's own; visibleText gives them escaped, as the
// Difference window and --show-lines show them).
struct HunkLine {
    ShownLine line;
    // On a changed line that faces a line of the other side (the i-th removed
    // line against the i-th added line of its hunk): the bytes between the
    // two lines' common start and common end, which differ. Empty ranges are
    // possible (one line is the other with bytes added).
    std::optional<ByteRange> changed;

    friend bool operator==(const HunkLine&, const HunkLine&) = default;
};

// A range of source lines replaced by a range of target lines; either may be
// empty. The source's lines sourceBefore + 1 .. sourceBefore + sourceCount
// become the target's lines targetBefore + 1 .. targetBefore + targetCount;
// an empty range lies after line sourceBefore (or targetBefore).
struct Hunk {
    std::int64_t sourceBefore = 0;
    std::int64_t sourceCount = 0;
    std::int64_t targetBefore = 0;
    std::int64_t targetCount = 0;
    // The removed and the added lines, in order; fewer than the counts only
    // when linesLeftOut.
    std::vector<HunkLine> source;
    std::vector<HunkLine> target;
    bool linesLeftOut = false;
    // Up to WholeOptions::contextLines equal lines on each side of the hunk,
    // never reaching into the hunk before or after it (the source's line, with
    // the target's line end beside it).
    std::vector<ContextLine> before;
    std::vector<ContextLine> after;
    // The sides did not meet again within the look-ahead window: the hunk ends
    // where the window ends, not where the files agree again.
    bool unmet = false;
};

struct WholeOptions {
    std::size_t contextLines = 0;
    std::size_t maxHunks = kMaxHunks;
    std::size_t windowLines = kWindowLines;
    std::uint64_t windowBytes = kWindowBytes;
    std::size_t maxKeptLines = kMaxKeptLines;
    std::size_t blockSize = kDefaultBlockSize;
};

struct WholeDifference {
    // Same, Different (some hunk), Stopped, or a Cannot Read verdict; the
    // line numbers of the hunks say what a Long Source or a Long Target is.
    PairVerdict verdict = PairVerdict::Same;
    // The hunks found, at most maxHunks (none when they went to a sink).
    std::vector<Hunk> hunks;
    // The number of hunks found, and whether there were more than maxHunks
    // (then hunkCount is maxHunks and the reading stopped there).
    std::size_t hunkCount = 0;
    bool moreHunks = false;
    // Some hunk did not meet within the look-ahead window.
    bool unmet = false;
    // The lines of each side, when the pair was read to its end.
    std::int64_t sourceLines = 0;
    std::int64_t targetLines = 0;
    // The Cannot Read verdicts: the system's error code and its words.
    int error = 0;
    std::string reason;
};

// Is given each hunk as soon as it is complete, on the reading thread.
using HunkSink = std::function<void(const Hunk&)>;

// The hunks of source against target (both open), read from from onwards: the
// two files must hold the same lines before it (the run's resume point of its
// first finding, or the start). With a control, the bytes a reading to the
// end reads are given first (pairSized, entry 0), the bytes read are counted
// there and a stop request ends the reading within a block (Stopped, with the
// hunks found so far). With a sink, hunks go there and are not kept.
WholeDifference readWholeDifference(InputFile& source, InputFile& target, const ResumePoint& from,
                                    const WholeOptions& options = {}, RunControl* control = nullptr,
                                    const HunkSink& sink = {});

// The same for one pair of the latest run, its files opened for it, starting
// at the line of the run's finding (a few lines before it for the context),
// or at the start when the files no longer have a line start there.
WholeDifference readWholeDifference(const ComparedPair& pair, const WholeOptions& options = {},
                                    RunControl* control = nullptr, const HunkSink& sink = {});

// The count in words: "no differences", "1 difference", "3 differences",
// "more than 10,000 differences".
std::string differenceCountInWords(const WholeDifference& whole);

} // namespace twinlook
