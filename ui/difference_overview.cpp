/*
 * Draws the whole pair as one scaled strip and turns clicks on it into difference numbers. yOf is
 * the single scale from lines to pixels: markOf places the marks by it, and paintEvent the frame.
 * Clicks are measured against the same markOf rectangles that are painted, so changing the
 * geometry there moves both together.
 */
#include "ui/difference_overview.h"

#include "ui/difference_line_layout.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace twinlook {

namespace {

constexpr int kWidth = 14;
constexpr int kMinMark = 3;
const QColor kChangedMark(214, 140, 40);

} // namespace

// Starts with an empty set of rows, because painting and hit testing follow rows_ without a null
// check; setRows must be given a non-null pointer for the same reason.
DifferenceOverview::DifferenceOverview(QWidget* parent)
    : QWidget(parent), rows_(std::make_shared<DifferenceRows>()) {
    setObjectName(QStringLiteral("overview"));
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Where the differences lie in the pair; click one to go to it"));
}

void DifferenceOverview::setRows(std::shared_ptr<const DifferenceRows> rows) {
    rows_ = std::move(rows);
    update();
}

void DifferenceOverview::setInSight(std::int64_t first, std::int64_t last) {
    if (first != firstInSight_ || last != lastInSight_) {
        firstInSight_ = first;
        lastInSight_ = last;
        update();
    }
}

QSize DifferenceOverview::sizeHint() const {
    return {kWidth, 100};
}

std::int64_t DifferenceOverview::lines() const {
    return std::max<std::int64_t>({rows_->sourceLines, rows_->targetLines, 1});
}

int DifferenceOverview::yOf(std::int64_t line) const {
    const int h = std::max(1, height() - 2);
    return 1 + static_cast<int>(static_cast<double>(line) * h / static_cast<double>(lines()));
}

QRect DifferenceOverview::markOf(int d) const {
    const HunkPlace& p = rows_->places[static_cast<std::size_t>(d)];
    // By the source's lines, the target's where the source has none.
    const std::int64_t count = std::max(p.sourceCount, p.targetCount);
    const int top = yOf(p.sourceBefore);
    // A single changed line in a long file would round to no height, so a mark is at least
    // kMinMark pixels high.
    const int bottom = std::max(yOf(p.sourceBefore + count), top + kMinMark);
    return {1, top, width() - 2, bottom - top};
}

int DifferenceOverview::differenceAt(int y) const {
    int best = -1;
    int distance = 0;
    for (int d = 0; d < static_cast<int>(rows_->places.size()); ++d) {
        const QRect mark = markOf(d);
        const int away =
            y < mark.top() ? mark.top() - y : (y > mark.bottom() ? y - mark.bottom() : 0);
        // Inside a mark the distance is 0. The comparison is strict, so of marks equally near the
        // first one wins.
        if (best < 0 || away < distance) {
            best = d;
            distance = away;
        }
    }
    return best;
}

void DifferenceOverview::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), kGapBackground);
    painter.setPen(kDimColour);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int d = 0; d < static_cast<int>(rows_->places.size()); ++d) {
        const HunkPlace& p = rows_->places[static_cast<std::size_t>(d)];
        QColor colour = kChangedMark;
        if (p.sourceCount == 0) {
            colour = kAddedMark.darker(130);
        } else if (p.targetCount == 0) {
            colour = kRemovedMark.darker(130);
        }
        painter.fillRect(markOf(d), colour);
    }
    if (lastInSight_ > 0) {
        QPen frame(QColor(40, 40, 40));
        frame.setWidth(1);
        painter.setPen(frame);
        // Line numbers count from 1 while yOf takes the lines above, hence the minus one; a
        // lastInSight_ of 0 draws no frame.
        const int top = yOf(std::max<std::int64_t>(firstInSight_ - 1, 0));
        const int bottom = std::max(yOf(lastInSight_), top + 2);
        painter.drawRect(QRect(0, top, width() - 1, bottom - top));
    }
}

void DifferenceOverview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int d = differenceAt(static_cast<int>(event->position().y()));
        if (d >= 0) {
            emit differenceClicked(d);
        }
    }
}

} // namespace twinlook
