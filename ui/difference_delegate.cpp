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
    const RowLayout laid = rowLayout(row, model_.rows().numberWidth, option.font);
    const QTextLayout& layout = *laid.layout;
    const QPointF at(option.rect.left() + kPadding,
                     option.rect.top() +
                         (option.rect.height() - layout.boundingRect().height()) / 2);
    painter->setPen(option.palette.color(QPalette::Text));
    layout.draw(painter, at);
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
