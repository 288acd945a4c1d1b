// The rows of a pair's whole difference as a Qt list model, so that the
// Difference window's list draws only the rows in sight.
#pragma once

#include "ui/difference_rows.h"

#include <QAbstractListModel>

#include <memory>

namespace twinlook {

// The rows as a list model: the display text is the gutter and the line.
class DifferenceModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // DifferenceRow::Kind as an int
        MarkedRole,                  // the marked characters, in order
    };

    explicit DifferenceModel(QObject* parent = nullptr);
    void setRows(std::shared_ptr<const DifferenceRows> rows);
    const DifferenceRows& rows() const { return *rows_; }

    // The text a search found, drawn marked: row and characters of its text;
    // row -1 for none.
    void setFound(int row, RowSpan span);
    int foundRow() const { return foundRow_; }
    RowSpan foundSpan() const { return found_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const DifferenceRows> rows_;
    int foundRow_ = -1;
    RowSpan found_;
};

} // namespace twinlook
