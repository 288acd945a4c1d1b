/*
 * Offers the difference rows as a flat list, with one item per row or, side by side, one per pair
 * of rows. Items and rows are therefore numbered differently: pairs_ leads from an item to its
 * rows and pairOf_ from a row back to its item. Both are rebuilt within a model reset whenever the
 * rows or the arrangement change, and both are empty in the single column, where the two numbers
 * are the same. The found row is kept as a row number, and data composes the texts for display,
 * screen readers and tooltips.
 */
#include "ui/difference_model.h"

namespace twinlook {

// Rows of the kinds Same, Removed, Removed, Added give the pairs {0,0}, {1,3} and {2,-1}. Equal
// numbers mean one row shared by both sides, and -1 a side without a line.
std::vector<SidePair> sidePairs(const DifferenceRows& all) {
    std::vector<SidePair> pairs;
    const std::vector<DifferenceRow>& rows = all.rows;
    // The loop header does not advance i; the branches do. For a removed or added row, at least
    // one of the two inner loops takes it, so the loop always moves on.
    for (std::size_t i = 0; i < rows.size();) {
        const DifferenceRow::Kind kind = rows[i].kind;
        if (kind != DifferenceRow::Kind::Removed && kind != DifferenceRow::Kind::Added) {
            pairs.push_back({static_cast<int>(i), static_cast<int>(i)});
            ++i;
            continue;
        }
        // A hunk's removed lines, then its added ones: the i-th of each face.
        std::vector<int> removed;
        std::vector<int> added;
        while (i < rows.size() && rows[i].kind == DifferenceRow::Kind::Removed) {
            removed.push_back(static_cast<int>(i++));
        }
        while (i < rows.size() && rows[i].kind == DifferenceRow::Kind::Added) {
            added.push_back(static_cast<int>(i++));
        }
        // k stays below the longer count, so at least one side of a pair is a real row. rowOf and
        // data rely on this.
        for (std::size_t k = 0; k < std::max(removed.size(), added.size()); ++k) {
            pairs.push_back(
                {k < removed.size() ? removed[k] : -1, k < added.size() ? added[k] : -1});
        }
    }
    return pairs;
}

// Begins with an empty set of rows, so that rows_ can be dereferenced before setRows is called.
DifferenceModel::DifferenceModel(QObject* parent)
    : QAbstractListModel(parent), rows_(std::make_shared<DifferenceRows>()) {}

// rows must not be null, as pairUp and the other methods dereference it unchecked. The found row
// is dropped because its number refers to the old rows.
void DifferenceModel::setRows(std::shared_ptr<const DifferenceRows> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    foundRow_ = -1;
    // The pairs have to be ready before endResetModel, when views ask for the new row count.
    pairUp();
    endResetModel();
}

void DifferenceModel::setSideBySide(bool on) {
    if (on == sideBySide_) {
        return;
    }
    beginResetModel();
    // foundRow_ stays as it is: it numbers a row and not an item, so it holds in both
    // arrangements.
    sideBySide_ = on;
    pairUp();
    endResetModel();
}

void DifferenceModel::pairUp() {
    pairs_.clear();
    pairOf_.clear();
    if (!sideBySide_) {
        return;
    }
    pairs_ = sidePairs(*rows_);
    // The zeros are placeholders, since sidePairs puts each row in a pair. The pairs {0,0}, {1,3},
    // {2,-1} give pairOf_ 0, 1, 2, 1.
    pairOf_.assign(rows_->rows.size(), 0);
    for (std::size_t p = 0; p < pairs_.size(); ++p) {
        for (const int r : {pairs_[p].left, pairs_[p].right}) {
            if (r >= 0) {
                pairOf_[static_cast<std::size_t>(r)] = static_cast<int>(p);
            }
        }
    }
}

int DifferenceModel::rowOf(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return -1;
    }
    if (!sideBySide_) {
        return index.row();
    }
    const SidePair& pair = pairAt(index.row());
    // The removed line stands for a changed pair; the right row is taken when the left side is
    // empty.
    return pair.left >= 0 ? pair.left : pair.right;
}

std::vector<int> DifferenceModel::rowsOf(const QModelIndex& index) const {
    if (!sideBySide_) {
        return index.isValid() ? std::vector<int>{index.row()} : std::vector<int>{};
    }
    std::vector<int> both;
    if (index.isValid() && index.row() < rowCount()) {
        const SidePair& pair = pairAt(index.row());
        for (const int r : {pair.left, pair.right}) {
            // A row shared by both sides is returned once.
            if (r >= 0 && (both.empty() || both.back() != r)) {
                both.push_back(r);
            }
        }
    }
    return both;
}

QModelIndex DifferenceModel::indexOfRow(int row) const {
    // Also turns the -1 of "nothing found" into an invalid index, which setFound then passes over.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_->rows.size()) {
        return {};
    }
    return index(sideBySide_ ? pairOf_[static_cast<std::size_t>(row)] : row);
}

void DifferenceModel::setFound(int row, RowSpan span) {
    // Looked up before foundRow_ is overwritten, so that the old row is repainted without its
    // highlight as well as the new one with it.
    const QModelIndex before = indexOfRow(foundRow_);
    foundRow_ = row;
    found_ = span;
    for (const QModelIndex& at : {before, indexOfRow(row)}) {
        if (at.isValid()) {
            emit dataChanged(at, at);
        }
    }
}

int DifferenceModel::rowCount(const QModelIndex& parent) const {
    // A flat list: items have no children.
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(sideBySide_ ? pairs_.size() : rows_->rows.size());
}

QVariant DifferenceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (!sideBySide_) {
        return rowData(rows_->rows[static_cast<std::size_t>(index.row())], role);
    }
    const SidePair& pair = pairAt(index.row());
    const DifferenceRow* left =
        pair.left >= 0 ? &rows_->rows[static_cast<std::size_t>(pair.left)] : nullptr;
    const DifferenceRow* right =
        pair.right >= 0 ? &rows_->rows[static_cast<std::size_t>(pair.right)] : nullptr;
    // left is not null here: equal numbers are a real row, and a pair without a right row has a
    // left one.
    if (pair.left == pair.right || right == nullptr) {
        // A gap or note skips this and is shown once by rowData. A removed line without a partner
        // ends after the separator.
        if (role == Qt::DisplayRole && left != nullptr && left->isLine()) {
            return sideGutter(*left, rows_->numberWidth, true) + left->text +
                   QStringLiteral(" || ") +
                   (right != nullptr ? sideGutter(*right, rows_->numberWidth, false) + right->text
                                     : QString());
        }
        return rowData(*left, role);
    }
    if (left == nullptr) {
        if (role == Qt::DisplayRole) {
            return QStringLiteral(" || ") + sideGutter(*right, rows_->numberWidth, false) +
                   right->text;
        }
        return rowData(*right, role);
    }
    // Both sides are present and differ: texts are joined from the two rows, while roles not
    // handled here, such as the tooltip and KindRole, answer for the left row.
    switch (role) {
    case Qt::DisplayRole:
        return sideGutter(*left, rows_->numberWidth, true) + left->text + QStringLiteral(" || ") +
               sideGutter(*right, rows_->numberWidth, false) + right->text;
    case Qt::AccessibleTextRole:
        return rowSpokenText(*left) + QStringLiteral("; ") + rowSpokenText(*right);
    case Qt::AccessibleDescriptionRole:
        return !left->change.isEmpty() ? left->change : tr("changed");
    default:
        return rowData(*left, role);
    }
}

QVariant DifferenceModel::rowData(const DifferenceRow& row, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return rowGutter(row, rows_->numberWidth) + row.text;
    case Qt::AccessibleTextRole:
        return rowSpokenText(row);
    case Qt::AccessibleDescriptionRole:
        // A description the row carries itself goes before the general one for its kind.
        if (!row.change.isEmpty()) {
            return row.change;
        }
        switch (row.kind) {
        case DifferenceRow::Kind::Removed:
            return tr("only in the source");
        case DifferenceRow::Kind::Added:
            return tr("only in the target");
        case DifferenceRow::Kind::Same:
            return tr("the same in both");
        default:
            return QString();
        }
    case Qt::ToolTipRole:
        return rowToolTip(row);
    case KindRole:
        return static_cast<int>(row.kind);
    // The differing characters strung together, with a bar for an empty mark: on the text
    // "abcdef", a mark at 0 of length 2 and one at 4 of length 0 give "ab|".
    case MarkedRole: {
        QString marked;
        for (const RowSpan& s : row.marks) {
            marked += s.length > 0 ? row.text.mid(s.start, s.length) : QStringLiteral("|");
        }
        return marked;
    }
    default:
        return {};
    }
}

} // namespace twinlook
