// How the Difference window's list paints a row of the difference model.
#pragma once

#include "ui/difference_model.h"

#include <QStyledItemDelegate>

namespace twinlook {

// Draws a row: the gutter dimmed, escapes and line ends in their colours, the
// row's background by its kind, the differing characters on a stronger one.
// Always left to right: a line in a right-to-left script keeps its gutter on
// the left and its own letters in their own order within it.
class DifferenceDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    DifferenceDelegate(const DifferenceModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const DifferenceModel& model_;
};

} // namespace twinlook
