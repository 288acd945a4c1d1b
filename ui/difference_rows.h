// The whole difference of a pair as rows to show, one line of one file each:
// the lines the two files share around a difference, the removed (source)
// and added (target) lines, the gaps between differences, and notes. Built
// on the reading thread; the Difference window's list draws only the rows in
// sight (ui/difference_model.h, ui/difference_delegate.h).
#pragma once

#include "core/difference/whole_difference.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace twinlook {

// Characters [start, start + length) of a row's text; a length of 0 is the
// place between two characters.
struct RowSpan {
    int start = 0;
    int length = 0;

    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

struct DifferenceRow {
    enum class Kind : std::uint8_t { Same, Removed, Added, Gap, Note };
    Kind kind = Kind::Same;
    std::int64_t sourceNumber = 0; // 0: none
    std::int64_t targetNumber = 0;
    QString text; // the line as shown, its line end included
    std::vector<RowSpan> escapes;
    std::vector<RowSpan> lineEnds;
    std::vector<RowSpan> marks; // the characters in which it differs from its facing line
    int difference = -1;        // the difference (hunk) it belongs to, from 0
    // A changed line that faces one of the other side: the change in words,
    // "line 120 changed: OK becomes FAIL".
    QString change;
    // Of a file's line: its length in bytes (the line end not counted), and
    // which of its bytes the row shows.
    std::uint64_t length = 0;
    std::uint64_t shownFrom = 0;
    std::uint64_t shownBytes = 0;
    // Where in its file (the target's for an added line, else the source's)
    // the line starts: its whole is read again from there on demand.
    std::uint64_t start = 0;

    bool isCut() const { return shownFrom > 0 || shownFrom + shownBytes < length; }

    bool isLine() const {
        return kind == Kind::Same || kind == Kind::Removed || kind == Kind::Added;
    }
};

// Where one difference lies in the pair, by line numbers (as in Hunk).
struct HunkPlace {
    std::int64_t sourceBefore = 0;
    std::int64_t sourceCount = 0;
    std::int64_t targetBefore = 0;
    std::int64_t targetCount = 0;
};

struct DifferenceRows {
    std::vector<DifferenceRow> rows;
    // Of each difference: where it lies; and the lines of each side, as far
    // as the reading went (the whole pair when it reached the files' ends).
    std::vector<HunkPlace> places;
    std::int64_t sourceLines = 0;
    std::int64_t targetLines = 0;
    // Of each difference: its first removed or added row.
    std::vector<int> firstRows;
    int numberWidth = 1; // digits of the highest line number
    int longest = 0;     // the widest row text, in character cells
};

// The encodings the lines of each side are shown in (core/difference/encoding.h).
struct RowEncodings {
    std::string source = "UTF-8";
    std::string target = "UTF-8";
};

// The rows of a pair's hunks, read with context lines around them, each side's
// lines decoded in its encoding (the lines the same, in the source's); the
// lines up to shownBefore (of the source) are not counted in the first gap
// (they lie before a page of hunks, shown with the page before it).
DifferenceRows differenceRows(const WholeDifference& whole, std::int64_t shownBefore = 0,
                              const RowEncodings& encodings = {});

// The gutter of a row: both line numbers and its mark ("-", "+" or none).
QString rowGutter(const DifferenceRow& row, int numberWidth);

// The gutter of one half of the side-by-side view: the line's number on that
// side and its mark.
QString sideGutter(const DifferenceRow& row, int numberWidth, bool source);

// A file's line seen whole: its side, number and length, and its text as far
// as it was read; empty for a row that is no line.
QString rowToolTip(const DifferenceRow& row);

// The most of a line that is read to show it whole (wholeLineText).
inline constexpr std::uint64_t kWholeLineBytes = std::uint64_t{1} << 20;

// A line read again on its own (the whole-line view) as a row, decoded in
// encoding, nothing marked.
DifferenceRow lineAsRow(const ShownLine& line, const std::string& encoding);

// A row's text as the list draws it (escapes as escapes), without its line
// end: where the line was read only in part, with the mark of a cut and the
// line's length.
QString rowShownText(const DifferenceRow& row);

// The line's own text, as far as it is shown: every escape turned back into
// the character it stands for (a byte that is not text as U+FFFD), without
// its line end and the marks of a cut.
QString rowOwnText(const DifferenceRow& row);

// The row as a screen reader says it: its numbers and its text, escapes and
// marks said in words ("[tab]", "[byte e9]", "[no line end]"), no drawing
// characters.
QString rowSpokenText(const DifferenceRow& row);

// The lines of rows (indexes into all), in their order, as copied: each line's
// own text and lineEnd; with numbers, each line after its numbers and its
// mark. Rows that are not a file's line (gaps, notes) are left out.
QString copiedLines(const DifferenceRows& all, const std::vector<int>& rows, bool withNumbers,
                    const QString& lineEnd);

} // namespace twinlook
