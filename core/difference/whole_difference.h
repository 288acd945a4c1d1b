// Every difference of a pair, read when a person asks for it: the ranges of
// lines in which the two files differ (changes), found in one pass over both
// files in memory that does not grow with them. Equal lines pass without being
// kept; at a difference, a look-ahead window of each side is aligned by a diff
// of its lines and the change is taken where the alignment is confirmed by a
// run of shared lines; when the window ends without one, lines unique within
// the window and the lines read after it are looked up on the other side, so
// that the sides meet again after a change of any length. Changes are handed
// on as they are found, with where their lines lie; their lines are read again
// from the files by whoever shows them. Lines are counted by the comparison's
// own rules: CR and CR LF end a line and are the same line end, a lone LF is
// part of the line.
#pragma once

#include "core/difference/difference.h"
#include "core/rules/line_rules.h"
#include "core/scan/compare_pair.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

class InputFile;
class RunControl;

// Hunks beyond this many are counted no further: "more than 10,000".
inline constexpr std::size_t kMaxHunks = 10000;

// The look-ahead window at a difference: at most this many lines, and at most
// this many bytes of lines, of each side. When the sides do not meet within
// it, the lines after it are looked up on the other side until they do.
inline constexpr std::size_t kWindowLines = std::size_t{64} * 1024;
inline constexpr std::uint64_t kWindowBytes = std::uint64_t{8} * 1024 * 1024;

// Below this, a thread reading ahead costs more than the copy it moves.
inline constexpr std::uint64_t kReadAheadFrom = std::uint64_t{8} * 1024 * 1024;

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
    // A side with at least this many bytes left to read has its next blocks
    // read ahead on a thread of its own while the blocks before them are
    // compared, where the system copies its blocks slowly (timed on a few);
    // 0: every side, untimed.
    std::uint64_t readAheadFrom = kReadAheadFrom;
    // Lines are equal only with the same line end too (a patch's rule: a
    // last line without one differs from the same line ended).
    bool exactLineEnds = false;
    // The comparison's rules, when any is on: lines end as they say, the
    // sides align as the rules see the lines (lines passed over take no part),
    // and a change whose lines are all passed over, or are the same under the
    // rules line for line, is no change (the lines keep the files' own numbers).
    std::shared_ptr<const LineRules> rules;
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

// One change found: the source's lines sourceBefore + 1 .. sourceBefore +
// sourceCount become the target's lines targetBefore + 1 .. targetBefore +
// targetCount; either range may be empty. Its lines lie in bytes
// [sourceStart, sourceEnd) and [targetStart, targetEnd) of the files (an empty
// range starts and ends where the line after it starts). Small enough to keep
// one for every change of a pair: the Difference window's index.
struct Change {
    std::int64_t sourceBefore = 0;
    std::int64_t sourceCount = 0;
    std::int64_t targetBefore = 0;
    std::int64_t targetCount = 0;
    std::uint64_t sourceStart = 0;
    std::uint64_t sourceEnd = 0;
    std::uint64_t targetStart = 0;
    std::uint64_t targetEnd = 0;

    friend bool operator==(const Change&, const Change&) = default;
};

// A line of a change as the reader still holds it, its bytes without the line end.
struct HeldLine {
    std::string_view bytes;
    LineEnd end = LineEnd::None;
};

// The same from a point where the sides have passed different numbers of
// lines (after a change): both offsets start a line, and the lines before
// them are sourceLine and targetLine.
struct ChangeStart {
    std::uint64_t sourceOffset = 0;
    std::uint64_t targetOffset = 0;
    std::int64_t sourceLine = 0;
    std::int64_t targetLine = 0;
};

// What the reader gives with a change besides its place: its lines while the
// reader still holds them all (held), valid only during the call that gives
// them (else they are to be read from the files at the change's offsets); and
// where the alignment that found it started, from which a reading finds it
// again, the same (a change found in a window with others depends on the
// window's start).
struct HeldLines {
    bool held = false;
    std::span<const HeldLine> source;
    std::span<const HeldLine> target;
    ChangeStart foundFrom;
};

// Is given each change as soon as it is found, on the reading thread; returns
// false to end the reading there (the verdict is then Different).
using ChangeSink = std::function<bool(const Change&, const HeldLines&)>;

// What a reading of changes found, besides the changes themselves.
struct ChangeScan {
    // Same (no change), Different, Stopped, or a Cannot Read verdict.
    PairVerdict verdict = PairVerdict::Same;
    std::uint64_t changeCount = 0;
    // The lines of each side, when the pair was read to its end.
    std::int64_t sourceLines = 0;
    std::int64_t targetLines = 0;
    // The Cannot Read verdicts: the system's error code and its words.
    int error = 0;
    std::string reason;
};

// Every change of source against target (both open), read from from onwards
// (the two files hold the same lines before it), handed to sink in order. Holds
// two look-ahead windows and the lookup of their lines at most, whatever the
// files. With a control, the bytes read are counted there (each byte of the
// pair once, pairSized first) and a stop request ends the reading (Stopped).
ChangeScan scanChanges(InputFile& source, InputFile& target, const ResumePoint& from,
                       const ChangeSink& sink, const WholeOptions& options = {},
                       RunControl* control = nullptr);

// The same from a point where the sides have passed different numbers of
// lines (after a change).
ChangeScan scanChanges(InputFile& source, InputFile& target, const ChangeStart& from,
                       const ChangeSink& sink, const WholeOptions& options = {},
                       RunControl* control = nullptr);

// The options to read pair with: its rules, if any, compiled.
WholeOptions wholeOptions(const ComparedPair& pair);

// Where to start reading a pair of the latest run for its changes with
// context lines of context: a few lines before the run's finding, or the
// start when the files no longer have a line start there or much context is
// asked for.
ResumePoint wholeStart(const ComparedPair& pair, const InputFile& source, const InputFile& target,
                       std::size_t context);

// What the files of a pair say now against what the run found: empty when
// they give the run's finding (the first change lies at the run's line, as a
// change of the run's kind), else what changed in words ("the files changed
// since the run: ..."), for the command and the window alike.
std::string changeSinceRun(const ComparedPair& pair, const ChangeScan& scan,
                           const std::optional<Change>& first);

// The Difference window's reading: the place of every change of the pair, up
// to maxChanges (then more: the limit to name), without their lines (48 bytes
// a change); the lines of any of them are read again by readChangeLines when
// it comes into view. Read on the window's worker thread; a stop request of
// control ends it within a block.
inline constexpr std::size_t kMaxIndexedChanges = 500000;

struct ChangeIndex {
    ChangeScan scan;
    std::vector<Change> changes;
    bool more = false; // there are changes after the last one kept
    // The files no longer give the run's finding: what changed, in words.
    std::string changedSinceRun;
};

ChangeIndex indexChanges(const ComparedPair& pair, RunControl* control = nullptr,
                         std::size_t maxChanges = kMaxIndexedChanges);

// The lines of one change of an index, read again from the pair's files, with
// up to context equal lines before and after it (fewer at the files' ends and
// not into the changes beside it, given as before and after, if any); each
// line cut as hunks cut them. A Hunk whose verdict says whether the files could
// still be read: Different, or a Cannot Read verdict with error and reason.
struct ChangeLines {
    Hunk hunk;
    PairVerdict verdict = PairVerdict::Different;
    int error = 0;
    std::string reason;
};

ChangeLines readChangeLines(const ComparedPair& pair, const Change& change, std::size_t context,
                            const Change* before = nullptr, const Change* after = nullptr);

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

// A page of an index's changes as hunks with their lines, for the
// Difference window: changes [first, first + count) of changes (the whole
// index, so that context stops at the changes beside the page too), read
// again from the pair's files in one opening. moreHunks when changes follow
// the page (or the index has more); hunkCount the index's count.
WholeDifference readChangesPage(const ComparedPair& pair, const ChangeIndex& index,
                                std::size_t first, std::size_t count, std::size_t context);

// The count in words: "no differences", "1 difference", "3 differences",
// "more than 10,000 differences".
std::string differenceCountInWords(const WholeDifference& whole);

} // namespace twinlook
