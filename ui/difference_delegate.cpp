/*
 * Draws, measures and explains the items of the list, reading rows from the difference model in
 * one column or in two halves. paint finds the rows an item stands for and hands them to paintRow,
 * which gets a finished text layout from rowLayout and draws boxes and place marks over it.
 * sizeHint estimates the height from character cells without laying the text out, so its gutter
 * widths and paddings have to agree with what paint and paintRow use. wrapped_ and the model's
 * sideBySide steer both drawing and measuring.
 */
#include "ui/difference_delegate.h"

#include "ui/difference_line_layout.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace twinlook {

namespace {

// Room around a row's text.
constexpr int kPadding = 4;

// Kinds without a colour of their own, such as Same and Note, keep the base colour the caller
// passes.
QColor backgroundOf(DifferenceRow::Kind kind, const QColor& base) {
    switch (kind) {
    case DifferenceRow::Kind::Removed:
        return kRemovedBackground;
    case DifferenceRow::Kind::Added:
        return kAddedBackground;
    case DifferenceRow::Kind::Gap:
        return kGapBackground;
    default:
        return base;
    }
}

// Character cells a text takes in a fixed font, wide East Asian ones two.
int cellsOf(const QString& text) {
    // Counts code points, not QChars: U+20000 takes two QChars but is one character of two cells.
    // A Latin letter followed by a Chinese one gives 1 + 2 = 3.
    int n = 0;
    for (const char32_t cp : text.toUcs4()) {
        n += (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                     (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                     (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0x20000 && cp <= 0x3FFFD)
                 ? 2
                 : 1;
    }
    return n;
}

} // namespace

DifferenceDelegate::DifferenceDelegate(const DifferenceModel& model, QAbstractItemView* view)
    : QStyledItemDelegate(view), model_(model), view_(view) {}

// The pixels a line of text may fill, matching the wrapWidth of paintRow. In a viewport 800 wide,
// whole is 792 and a half gets 396 - 4 = 392, the same as a 400 pixel half less its two paddings.
// The floor of 40 keeps a very narrow view from giving a zero or negative width.
int DifferenceDelegate::textWidth() const {
    const int whole = view_->viewport()->width() - 2 * kPadding;
    return std::max(40, model_.sideBySide() ? whole / 2 - kPadding : whole);
}

void DifferenceDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QRect& rect, int r, const QString* gutter) const {
    // Returns before the painter is saved further down, so save and restore stay balanced.
    if (r < 0) { // the side that has no line here
        painter->fillRect(rect, kGapBackground);
        return;
    }
    const DifferenceRow& row = model_.rows().rows[static_cast<std::size_t>(r)];
    painter->fillRect(rect, backgroundOf(row.kind, option.palette.color(QPalette::Base)));
    const qreal wrapWidth = wrapped_ ? rect.width() - 2 * kPadding : 0;
    // The found span belongs to one row of the model; the others pass an empty span, which
    // rowLayout leaves uncoloured.
    const RowLayout laid =
        rowLayout(row, model_.rows().numberWidth, option.font,
                  r == model_.foundRow() ? model_.foundSpan() : RowSpan{}, gutter, wrapWidth);
    const QTextLayout& layout = *laid.layout;
    // Wrapped text starts 2 pixels down, half of the 4 that sizeHint adds to the height; a single
    // line is centred in the row.
    const QPointF at(rect.left() + kPadding,
                     wrapped_ ? rect.top() + 2
                              : rect.top() + (rect.height() - layout.boundingRect().height()) / 2);
    // Without the clip, an unwrapped line longer than its half would run over into the other half.
    painter->save();
    painter->setClipRect(rect);
    painter->setPen(option.palette.color(QPalette::Text));
    layout.draw(painter, at);
    // Escapes and line ends in a box of their colour: no text of the file,
    // whatever its characters, draws as one.
    const bool eastAsian = std::any_of(row.text.begin(), row.text.end(), [](QChar c) {
        // Surrogates lie inside this range, so they are excluded by name; otherwise an emoji alone
        // would count as East Asian text.
        return c.unicode() >= 0x2E80 && c.unicode() <= 0xFFEF && !c.isSurrogate();
    });
    const QColor background = backgroundOf(row.kind, option.palette.color(QPalette::Base));
    const auto box = [&](const RowSpan& s, const QColor& colour) {
        // Spans count characters of the row's text, while the layout also holds the gutter and
        // direction marks; positions translates. It has an entry for the end of the text too, so a
        // span reaching the last character can look up its end.
        const int from = laid.positions[static_cast<std::size_t>(s.start)];
        const int to =
            laid.positions[static_cast<std::size_t>(s.start) + static_cast<std::size_t>(s.length)];
        const QTextLine line = layout.lineForTextPosition(from);
        if (!line.isValid()) {
            return;
        }
        const qreal left = at.x() + line.cursorToX(from);
        // cursorToX is meaningful only for positions on this line. When wrapping carries the end
        // of the span to a later line, the box stops where the text of its first line stops.
        const qreal right =
            at.x() + (to <= line.textStart() + line.textLength() ? line.cursorToX(to)
                                                                 : line.naturalTextWidth());
        // The one-pixel pen is centred on the frame: starting at 0.5 with a height one less, the
        // outline covers exactly the height of the line.
        const QRectF frame(left, at.y() + line.y() + 0.5, right - left, line.height() - 1);
        if (eastAsian) {
            // Beside Japanese or Chinese text the layout takes that script's
            // font for the mark too, whose backslash is a yen sign: the mark
            // is drawn again in the list's own font alone.
            painter->fillRect(frame, background);
            QFont own = option.font;
            own.setStyleStrategy(QFont::NoFontMerging);
            painter->setFont(own);
            painter->setPen(colour);
            painter->drawText(frame, Qt::AlignLeft | Qt::AlignVCenter,
                              row.text.mid(s.start, s.length));
        }
        QColor edge = colour;
        edge.setAlpha(140);
        painter->setPen(QPen(edge, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(frame, 2, 2);
    };
    for (const RowSpan& s : row.escapes) {
        box(s, kEscapeColour);
    }
    for (const RowSpan& s : row.lineEnds) {
        box(s, kLineEndColour);
    }
    // Marks with a length are already coloured by rowLayout as text backgrounds. An empty one has
    // no character to colour, so it becomes a bar two pixels wide, centred on the boundary between
    // characters.
    for (const RowSpan& s : row.marks) {
        if (s.length == 0) { // the place where the other line has more
            const int pos = laid.positions[static_cast<std::size_t>(s.start)];
            const QTextLine line = layout.lineForTextPosition(pos);
            if (line.isValid()) {
                const qreal x = at.x() + line.cursorToX(pos);
                painter->fillRect(QRectF(x - 1, at.y() + line.y() + 1, 2, line.height() - 2),
                                  kPlaceMark);
            }
        }
    }
    painter->restore();
}

void DifferenceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    painter->save();
    if (!model_.sideBySide()) {
        paintRow(painter, option, option.rect, model_.rowOf(index), nullptr);
    } else {
        const SidePair& pair = model_.pairAt(index.row());
        // An unchanged line also has the same row on both sides. It fails the isLine test below
        // and is drawn twice, once in each half with that side's gutter.
        const DifferenceRow* one = pair.left >= 0 && pair.left == pair.right
                                       ? &model_.rows().rows[static_cast<std::size_t>(pair.left)]
                                       : nullptr;
        if (one != nullptr && !one->isLine()) { // a gap or a note, across both
            // Blanks as wide as the gutter of a half, numberWidth + 3 cells, so that the text of a
            // gap or note starts where the text of the lines does.
            const QString none = QString(model_.rows().numberWidth + 3, QLatin1Char(' '));
            paintRow(painter, option, option.rect, pair.left, &none);
        } else {
            QRect left = option.rect;
            left.setWidth(option.rect.width() / 2);
            QRect right = option.rect;
            // QRect::right() is the last pixel inside, so + 1 makes the halves meet without a gap.
            // With an odd width the right half takes the spare pixel: 801 splits into 400 and 401.
            right.setLeft(left.right() + 1);
            const auto gutterOf = [this](int r, bool source) {
                return r >= 0 ? sideGutter(model_.rows().rows[static_cast<std::size_t>(r)],
                                           model_.rows().numberWidth, source)
                              : QString();
            };
            const QString leftGutter = gutterOf(pair.left, true);
            const QString rightGutter = gutterOf(pair.right, false);
            paintRow(painter, option, left, pair.left, &leftGutter);
            paintRow(painter, option, right, pair.right, &rightGutter);
            // Drawn after both halves, whose backgrounds would cover it.
            painter->setPen(kDimColour);
            painter->drawLine(right.topLeft(), right.bottomLeft());
        }
    }
    // The selection is a frame and not a fill, so the colours that tell the kinds apart stay
    // visible. Moved in by one pixel, the two-pixel pen stays within the item.
    if (option.state & QStyle::State_Selected) {
        QPen pen(option.palette.color(QPalette::Highlight));
        pen.setWidth(2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

QSize DifferenceDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QFontMetrics metrics(option.font);
    const int cell = metrics.horizontalAdvance(QLatin1Char('x'));
    const int lineHeight = metrics.lineSpacing() + 4;
    const int numbers = model_.rows().numberWidth;
    if (!wrapped_) {
        // Every row alike (the list asks the first row only): as wide as the
        // widest row, one line high; side by side, the list's width.
        if (model_.sideBySide()) {
            return {view_->viewport()->width(), lineHeight};
        }
        // In cells: the gutter with both numbers, the longest text and two to spare. With
        // numberWidth 4, longest 80 and cells of 8 pixels that is 8 + 7 + 80 + 2 = 97 cells, or
        // 776 + 8 = 784 pixels.
        return {cell * (numbers * 2 + 7 + model_.rows().longest + 2) + 2 * kPadding, lineHeight};
    }
    // Wrapped: as many lines as the longer half takes in its width.
    const int width = textWidth();
    // The inner max avoids a division by zero for a font that reports no width, the outer one
    // keeps perLine usable as a divisor below.
    const int perLine = std::max(1, width / std::max(1, cell));
    int lines = 1;
    // Side by side, a changed item has two rows, and the one needing more lines sets the height
    // for both.
    for (const int r : model_.rowsOf(index)) {
        const DifferenceRow& row = model_.rows().rows[static_cast<std::size_t>(r)];
        const int gutter = model_.sideBySide() ? numbers + 3 : numbers * 2 + 7;
        const int cells = gutter + cellsOf(row.text);
        // Division rounded up. With 49 cells a line, a gutter of 7 and a text of 100 give 107
        // cells: (107 + 48) / 49 = 3 lines.
        lines = std::max(lines, (cells + perLine - 1) / perLine);
    }
    return {view_->viewport()->width(), metrics.lineSpacing() * lines + 4};
}

// The tooltip of the half under the mouse: the line seen whole.
bool DifferenceDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    int r = model_.rowOf(index);
    if (model_.sideBySide()) {
        const SidePair& pair = model_.pairAt(index.row());
        // Splits at the same middle as paint. An empty half gives -1, hence an empty tip.
        r = event->pos().x() - option.rect.left() < option.rect.width() / 2 ? pair.left
                                                                            : pair.right;
    }
    const QString tip =
        r >= 0 ? rowToolTip(model_.rows().rows[static_cast<std::size_t>(r)]) : QString();
    if (tip.isEmpty()) {
        // Takes away a tip still showing from another row or half.
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace twinlook
