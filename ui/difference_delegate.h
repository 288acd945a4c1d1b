// How the Difference window's list paints a row of the difference model.
#pragma once

#include "ui/difference_model.h"

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace twinlook {

// Draws a row: the gutter dimmed, escapes and line ends in their colours and
// boxes, the row's background by its kind, the differing characters on a
// stronger one. Always left to right: a line in a right-to-left script keeps
// its gutter on the left and its own letters in their own order within it.
// Side by side, each half draws its row with its own number; wrapped, a row
// is as many lines high as its text needs in the list's width.
class DifferenceDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    DifferenceDelegate(const DifferenceModel& model, QAbstractItemView* view);

    void setWrapped(bool on) { wrapped_ = on; }
    bool wrapped() const { return wrapped_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // Row r (of the model's rows) in rect, with gutter when given.
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, int r,
                  const QString* gutter) const;
    int textWidth() const;

    const DifferenceModel& model_;
    QAbstractItemView* view_;
    bool wrapped_ = false;
};

} // namespace twinlook
