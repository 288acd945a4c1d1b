#include "ui/difference_delegate.h"

#include "ui/difference_line_layout.h"

#include <QPainter>

namespace twinlook {

namespace {

// Room around a row's text.
constexpr int kPadding = 4;

} // namespace

DifferenceDelegate::DifferenceDelegate(const DifferenceModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void DifferenceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const DifferenceRow& row = model_.rows().rows[static_cast<std::size_t>(index.row())];
    painter->save();
    QColor background = option.palette.color(QPalette::Base);
    switch (row.kind) {
    case DifferenceRow::Kind::Removed:
        background = kRemovedBackground;
        break;
    case DifferenceRow::Kind::Added:
        background = kAddedBackground;
        break;
    case DifferenceRow::Kind::Gap:
        background = kGapBackground;
        break;
    default:
        break;
    }
    painter->fillRect(option.rect, background);
    const RowLayout laid =
        rowLayout(row, model_.rows().numberWidth, option.font,
                  index.row() == model_.foundRow() ? model_.foundSpan() : RowSpan{});
    const QTextLayout& layout = *laid.layout;
    const QPointF at(option.rect.left() + kPadding,
                     option.rect.top() +
                         (option.rect.height() - layout.boundingRect().height()) / 2);
    painter->setPen(option.palette.color(QPalette::Text));
    layout.draw(painter, at);
    // Escapes and line ends in a box of their colour: no text of the file,
    // whatever its characters, draws as one.
    const QTextLine line = layout.lineAt(0);
    const auto box = [&](const RowSpan& s, const QColor& colour) {
        const qreal from =
            at.x() + line.cursorToX(laid.positions[static_cast<std::size_t>(s.start)]);
        const qreal to =
            at.x() + line.cursorToX(laid.positions[static_cast<std::size_t>(s.start + s.length)]);
        QColor edge = colour;
        edge.setAlpha(140);
        painter->setPen(QPen(edge, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(
            QRectF(from, option.rect.top() + 1.5, to - from, option.rect.height() - 3), 2, 2);
    };
    for (const RowSpan& s : row.escapes) {
        box(s, kEscapeColour);
    }
    for (const RowSpan& s : row.lineEnds) {
        box(s, kLineEndColour);
    }
    for (const RowSpan& s : row.marks) {
        if (s.length == 0) { // the place where the other line has more
            const qreal x = at.x() + layout.lineAt(0).cursorToX(
                                         laid.positions[static_cast<std::size_t>(s.start)]);
            painter->fillRect(QRectF(x - 1, option.rect.top() + 1, 2, option.rect.height() - 2),
                              kPlaceMark);
        }
    }
    if (option.state & QStyle::State_Selected) {
        QPen pen(option.palette.color(QPalette::Highlight));
        pen.setWidth(2);
        painter->setPen(pen);
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

QSize DifferenceDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& /*index*/) const {
    // Every row alike (the list asks the first row only): as wide as the
    // widest row, one line high.
    const QFontMetrics metrics(option.font);
    const int gutter = model_.rows().numberWidth * 2 + 7;
    return {metrics.horizontalAdvance(QLatin1Char('x')) * (gutter + model_.rows().longest + 2) +
                2 * kPadding,
            metrics.lineSpacing() + 4};
}

} // namespace twinlook
