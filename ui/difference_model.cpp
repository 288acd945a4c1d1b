#include "ui/difference_model.h"

namespace twinlook {

DifferenceModel::DifferenceModel(QObject* parent)
    : QAbstractListModel(parent), rows_(std::make_shared<DifferenceRows>()) {}

void DifferenceModel::setRows(std::shared_ptr<const DifferenceRows> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    foundRow_ = -1;
    endResetModel();
}

void DifferenceModel::setFound(int row, RowSpan span) {
    const int before = foundRow_;
    foundRow_ = row;
    found_ = span;
    for (const int r : {before, row}) {
        if (r >= 0 && r < rowCount()) {
            emit dataChanged(index(r), index(r));
        }
    }
}

int DifferenceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_->rows.size());
}

QVariant DifferenceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const DifferenceRow& row = rows_->rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return rowGutter(row, rows_->numberWidth) + row.text;
    case Qt::AccessibleTextRole:
        return rowSpokenText(row);
    case Qt::AccessibleDescriptionRole:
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
    case KindRole:
        return static_cast<int>(row.kind);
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
