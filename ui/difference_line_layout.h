// One row of the Difference window laid out for drawing: the gutter and the
// line in one left-to-right paragraph, with its colours.
#pragma once

#include "ui/difference_rows.h"

#include <QColor>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace twinlook {

// The colours of the rows: escapes and line ends each in a colour of their
// own, the gutter and notes dimmed, removed and added lines on light red and
// green, their differing characters on a stronger shade.
inline const QColor kEscapeColour(176, 0, 176);
inline const QColor kLineEndColour(0, 110, 160);
inline const QColor kDimColour(110, 110, 110);
inline const QColor kRemovedBackground(255, 234, 234);
inline const QColor kAddedBackground(226, 250, 226);
inline const QColor kRemovedMark(250, 170, 170);
inline const QColor kAddedMark(140, 220, 140);
inline const QColor kGapBackground(240, 240, 244);
inline const QColor kPlaceMark(200, 0, 0);
inline const QColor kFoundBackground(255, 220, 60);

// The row laid out as the list draws it: the gutter, then the line, in one
// left-to-right paragraph, formatted. A run of right-to-left letters reads
// right to left inside it, but takes no digits or separators after it along:
// the fields of a line stay in the file's order.
struct RowLayout {
    std::unique_ptr<QTextLayout> layout;
    // Where character i of the row's text (and its end) is in the layout's.
    std::vector<int> positions;
};
// found: characters of the row's text a search found, drawn on their own
// colour; none when its length is 0. gutter: drawn instead of the row's own
// (rowGutter), when given. wrapWidth: above 0, the line is wrapped to lines
// of that width (in pixels), placed one under the other from y 0.
RowLayout rowLayout(const DifferenceRow& row, int numberWidth, const QFont& font,
                    RowSpan found = {}, const QString* gutter = nullptr, qreal wrapWidth = 0);

} // namespace twinlook
