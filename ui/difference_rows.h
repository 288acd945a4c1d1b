// The whole difference of a pair as rows to show, one line of one file each:
// the lines the two files share around a difference, the removed (source)
// and added (target) lines, the gaps between differences, and notes. Built
// on the reading thread; the Difference window's list draws only the rows in
// sight.
#pragma once

#include "core/whole_difference.h"

#include <QAbstractListModel>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <cstdint>
#include <memory>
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
};

struct DifferenceRows {
    std::vector<DifferenceRow> rows;
    // Of each difference: its first removed or added row.
    std::vector<int> firstRows;
    int numberWidth = 1; // digits of the highest line number
    int longest = 0;     // the widest row text, in character cells
};

// The rows of a pair's hunks, read with context lines around them.
DifferenceRows differenceRows(const WholeDifference& whole);

// The gutter of a row: both line numbers and its mark ("-", "+" or none).
QString rowGutter(const DifferenceRow& row, int numberWidth);

// The row laid out as the list draws it: the gutter, then the line, in one
// left-to-right paragraph, formatted. A run of right-to-left letters reads
// right to left inside it, but takes no digits or separators after it along:
// the fields of a line stay in the file's order.
struct RowLayout {
    std::unique_ptr<QTextLayout> layout;
    // Where character i of the row's text (and its end) is in the layout's.
    std::vector<int> positions;
};
RowLayout rowLayout(const DifferenceRow& row, int numberWidth, const QFont& font);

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

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const DifferenceRows> rows_;
};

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
