// The comparison of one pair under rules other than byte for byte (white
// space, case, lines passed over, numbers within a tolerance, a lone LF as a
// line end). Equal bytes are still compared as bytes, at memory speed; only
// from the start of a line where the bytes part are lines compared under the
// rules, and once a pair of lines is the same, the byte comparison goes on.
// Line numbers are each file's own: a line passed over still counts.
#pragma once

#include "core/rules/line_rules.h"
#include "core/scan/compare_pair.h"
#include "core/scan/line_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace twinlook {

class InputFile;
class ReadBuffers;
class RunControl;

// The verdict under rules, as comparePair gives it by its own rules, with:
// - Same when every line of the source, but those passed over, is the same
//   as the next such line of the target, and the target has no more of them;
//   sameUnderRules when the bytes alone would not have given Same.
// - Different at the source's line of the first pair that is not the same;
//   LongTarget or LongSource there instead when the source (or the target)
//   has no more lines to compare after it and the other has.
// - LongTarget at the source's last line when the source ended first,
//   LongSource at the line before the source's first line beyond the
//   target's end (0 when the target has none).
// - An empty source is Same without a read of the target.
// from is where the lines before are the same under the rules, at the same
// offset in both files (the start, or the point a chunked scan reached);
// soFar says what that scan found on the way.
struct RulesSoFar {
    bool sameUnderRules = false; // some line before from is the same only under the rules
    ToleratedDifference tolerated;
};
PairResult comparePairUnderRules(InputFile& source, InputFile& target, const LineRules& rules,
                                 ReadBuffers& buffers, std::size_t blockSize = kDefaultBlockSize,
                                 RunControl* control = nullptr, const ResumePoint& from = {},
                                 const RulesSoFar& soFar = {});

// Where compareLinesUnderRules stops: once the source has been read to until
// or past it, after a pair of lines the same under the rules; and where each
// file seems to end (a line start after as many lines in both).
struct LineStretch {
    std::uint64_t until = UINT64_MAX;
    std::uint64_t sourceEnd = UINT64_MAX;
    std::uint64_t targetEnd = UINT64_MAX;
};

// comparePairUnderRules of opened files without the check of its Same
// against the bytes (checkSameUnderRules), within stretch: nothing when it
// reached stretch.until, with from and soFar moved there (a line start on
// both sides, when the rules pass no line over); else the verdict, its
// tolerated differences those of soFar and of the lines from `from` on.
std::optional<PairResult> compareLinesUnderRules(InputFile& source, InputFile& target,
                                                 const LineRules& rules, ReadBuffers& buffers,
                                                 std::size_t blockSize, RunControl* control,
                                                 ResumePoint& from, RulesSoFar& soFar,
                                                 const LineStretch& stretch);

// The end of comparePairUnderRules: r, the comparison's verdict from `from`
// with soFar, with sameUnderRules cleared where the lines are the same by
// the default rules too (a read of the pair from `from`).
PairResult checkSameUnderRules(InputFile& source, InputFile& target, PairResult r,
                               const ResumePoint& from, const RulesSoFar& soFar,
                               ReadBuffers& buffers, std::size_t blockSize, RunControl* control);

// A line as the rules read it: its place, its bytes and its number.
struct RuleLine {
    LineSpan span;
    std::string text;
    std::int64_t number = 0;
};

// Lines of one file under the rules, read one at a time from a line start.
class RuleLines {
public:
    // reader stands at a line start, after `lines` lines; afterCR: the byte
    // before is a CR, so an LF there still belongs to that line end.
    RuleLines(LineReader& reader, const LineRules& rules, std::int64_t lines, bool afterCR = false);

    // The next line, passed over or not; false at the end (or a read error,
    // or a stop: see the reader).
    bool rawLine(RuleLine& line);
    // The next line that is not passed over; passed counts those passed.
    bool countedLine(RuleLine& line, std::int64_t& passed);
    // Whether a line not passed over follows.
    bool moreCounted();

    std::int64_t lines() const { return lines_; }
    LineReader& reader() const { return reader_; }

private:
    LineReader& reader_;
    const LineRules& rules_;
    std::int64_t lines_;
    bool afterCR_;
};

// Whether two lines read raw are the same by the default rules: the same
// bytes, and line ends that the default rules take alike (CR, CR LF, and
// none at the end; a lone LF only as a lone LF).
bool rawSame(const RuleLine& a, const RuleLine& b);

} // namespace twinlook
