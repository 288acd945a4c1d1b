// What a person needs to see one finding of a run: the lines of both files at
// the finding, read again from the files in bounded memory whatever the line
// lengths, and their bytes made visible (control bytes, bytes that are not
// UTF-8, trailing spaces), the same way for the window and for twinlook-cli.
#pragma once

#include "core/compare_state.h"
#include "core/scan/compare_pair.h"
#include "core/scan/line_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twinlook {

class Directory;
class RunControl;

// The bytes shown of a line around its column: some tens before it, a few
// hundred after it; the rest is cut, and said to be cut.
inline constexpr std::uint64_t kExcerptBefore = 40;
inline constexpr std::uint64_t kExcerptAfter = 320;

// One line of one file, as far as it is shown.
struct ShownLine {
    std::int64_t number = 0;        // from 1
    std::uint64_t length = 0;       // in bytes, the line end not counted
    std::uint64_t excerptStart = 0; // where in the line the excerpt starts
    std::string excerpt;            // the line's bytes from excerptStart on
    LineEnd end = LineEnd::None;
    std::uint64_t start = 0; // where in its file the line starts

    bool cutBefore() const { return excerptStart > 0; }
    bool cutAfter() const { return excerptStart + excerpt.size() < length; }

    friend bool operator==(const ShownLine&, const ShownLine&) = default;
};

// The excerpt of the line at span, line number number: from before bytes
// ahead of byte at to after bytes past it, widened to whole UTF-8 characters.
ShownLine excerptOf(const InputFile& file, const LineSpan& span, std::int64_t number,
                    std::uint64_t at, std::uint64_t before = kExcerptBefore,
                    std::uint64_t after = kExcerptAfter);

// A line before the finding, the same on both sides, shown once; the line ends
// may still differ (CR LF on one side, CR on the other).
struct ContextLine {
    ShownLine line; // the source's
    LineEnd targetEnd = LineEnd::None;
};

// What the files show of one finding. found is what they give now: the run's
// verdict, unless they changed since the run.
struct Difference {
    PairResult run;
    PairResult found;
    // Up to two lines before line found.lineNo (Different, LongTarget, LongSource).
    std::vector<ContextLine> context;
    // Line found.lineNo of each side; none for a LongSource at line 0 (a target
    // without any line), nor for Same and the Cannot Read verdicts.
    std::optional<ShownLine> source;
    std::optional<ShownLine> target;
    // The first byte in which those two lines differ (from 0): where their bytes
    // part, or the length of the shorter line when it is the start of the
    // longer one. None when the lines are equal.
    std::optional<std::uint64_t> offset;
    // LongTarget, LongSource: the next line of the longer side, which the other
    // side lacks.
    std::optional<ShownLine> extra;
    // The Cannot Read verdicts: the system's error code (errno values on every
    // platform) and its words.
    int error = 0;
    std::string reason;

    // The files no longer give the run's verdict at the run's line.
    bool changed() const;
    // The column of the first differing byte, counted from 1.
    std::optional<std::uint64_t> column() const {
        return offset ? std::optional<std::uint64_t>(*offset + 1) : std::nullopt;
    }
};

// Reads the pair name of the two directories again, up to the first finding,
// and shows it beside the run's verdict. Holds two blocks of blockSize bytes
// and the excerpts, however long the lines are. With a control, the blocks
// read are counted there, and a stop request ends the reading (found is then
// Stopped).
// From, when given, is where the finding's line starts on both sides (as the
// run found it): the reading starts a few lines before it instead of at the
// files' start.
// Under rules, the lines are read as the run compared them: passed-over lines
// go by, lines the same under the rules are context, each side's lines keep
// their own numbers, and the reading starts at the files' start unless the
// rules keep the lines of both sides in step (no -B, -I or LF line ends).
Difference findDifference(const Directory& work, const Directory& target, const std::string& name,
                          const PairResult& run, RunControl* control = nullptr,
                          std::size_t blockSize = kDefaultBlockSize, const ResumePoint& from = {},
                          const CompareRules& rules = {});

// One pair as the latest run compared it: the directories, the name, and
// what the run found.
struct ComparedPair {
    std::string workDir;
    std::string targetDir;
    std::string name;
    Finding finding;
    // Where the line of the finding starts on both sides, as the run found
    // it: the reading of the difference starts there (the start when unknown).
    ResumePoint start = {};
    CompareRules rules = {}; // what counted as the same
};

// The pair behind entry `entry` (from 0) of the latest run's report of
// different files; none past its last entry.
std::optional<ComparedPair> differentEntry(const CompareState& state, std::size_t entry);

// findDifference on that pair, its directories opened for it; for a side that
// still cannot be read, the reason is the one the run gave.
Difference findDifference(const ComparedPair& pair, RunControl* control = nullptr);

// A piece of a line as shown: plain text (UTF-8, shown as it is) or the
// escape that stands for bytes that cannot be seen. offset and length are the
// bytes of the line it stands for, relative to the shown bytes.
struct VisiblePiece {
    std::string text;
    bool escape = false;
    std::size_t offset = 0;
    std::size_t length = 0;

    friend bool operator==(const VisiblePiece&, const VisiblePiece&) = default;
};

// bytes as pieces, one character (or escape) each: valid UTF-8 as it is, but
// control bytes and backslashes as C escapes, bytes that are not valid UTF-8 as
// \xHH, characters that show as nothing or as a space (no-break space, soft
// hyphen, zero-width characters, the byte order mark...) as \uXXXX, and, when
// atLineEnd (the bytes reach the end of their line), trailing spaces as \x20.
std::vector<VisiblePiece> visiblePieces(std::string_view bytes, bool atLineEnd);

// The same pieces as one text.
std::string visibleText(std::string_view bytes, bool atLineEnd);

// A shown line's excerpt as one text, its trailing spaces visible when it
// reaches the end of the line.
std::string visibleText(const ShownLine& line);

// A number with its thousands grouped: 1,048,576.
std::string groupedNumber(std::uint64_t n);

// The finding in words: "Line 17 differs at column 9", "The target has more
// lines: line 41 is only in the target", "The files are the same (12 lines)",
// "The source could not be read: Permission denied"...
std::string findingInWords(const Difference& d);

// What changed since the run, in words ("The run found: line 17 differs; the
// files have changed since."); empty when nothing did.
std::string changeInWords(const Difference& d);

// The note on a cut line: "column 524,289 of a 1,048,576-byte line" (the column
// counted from 1, of the byte the excerpt is shown around).
std::string cutNote(const ShownLine& line, std::uint64_t offset);

} // namespace twinlook
