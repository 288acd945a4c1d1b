// The rows of a pair's whole difference as a Qt list model, so that the
// Difference window's list draws only the rows in sight: one list of them,
// or side by side, the source's lines left and the target's right, changed
// lines facing.
#pragma once

#include "ui/difference_rows.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace twinlook {

// One row of the side-by-side view: the rows (of DifferenceRows::rows) shown
// left and right; -1 for an empty half. A line the same in both, a gap and a
// note are one row on both halves (left == right).
struct SidePair {
    int left = -1;
    int right = -1;
};

// The side-by-side rows of rows, in order.
std::vector<SidePair> sidePairs(const DifferenceRows& rows);

// The rows as a list model. Every row the window speaks of is a row of
// rows(); the list's rows are those, or their side-by-side pairs. The display
// text is the gutter and the line (side by side: both halves, " || " between).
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

    // The rows are to be laid out again (their size follows the list's width).
    void relayout() {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
    }

    // Side by side, or one list.
    void setSideBySide(bool on);
    bool sideBySide() const { return sideBySide_; }
    const SidePair& pairAt(int listRow) const { return pairs_[static_cast<std::size_t>(listRow)]; }

    // The row of rows() a list row stands for (side by side: its left half,
    // else its right); -1 for an invalid index.
    int rowOf(const QModelIndex& index) const;
    // Both halves' rows of a list row, once each.
    std::vector<int> rowsOf(const QModelIndex& index) const;
    // The list's index of a row of rows().
    QModelIndex indexOfRow(int row) const;

    // The text a search found, drawn marked: a row of rows() and characters
    // of its text; row -1 for none.
    void setFound(int row, RowSpan span);
    int foundRow() const { return foundRow_; }
    RowSpan foundSpan() const { return found_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QVariant rowData(const DifferenceRow& row, int role) const;
    void pairUp();

    std::shared_ptr<const DifferenceRows> rows_;
    bool sideBySide_ = false;
    std::vector<SidePair> pairs_;
    std::vector<int> pairOf_; // of each row of rows(), its side-by-side row
    int foundRow_ = -1;
    RowSpan found_;
};

} // namespace twinlook
