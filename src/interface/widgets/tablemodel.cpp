/*
 * Presents a matrix table to Qt's item views: reads go straight to the table, and changes made
 * through the model are announced to the views. Row and column counts are asked from the table on
 * each call, so the bounds checks follow its current size. The table pointer is used without a
 * test, so it must be valid for as long as the model is in use.
 */
#include "interface/widgets/tablemodel.h"

#include <algorithm>

#include "io/table/matrixtable.h"

TableModel::TableModel(MatrixTable *table, QObject *parent) : QAbstractTableModel(parent), listOfPairs(table) {}

// A cell has no children: counting the table under a cell would make every view
// that walks the model (trees, proxies) recurse into it.
int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : listOfPairs->GetNumberOfRows();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : listOfPairs->GetNumberOfCols();
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        index.row() >= rowCount() || index.column() >= columnCount()) {
        return QVariant();
    }
    // The table gives an empty text for a cell beyond the end of its row.
    return listOfPairs->GetValueStringQ(index.row(), index.column());
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() < 0 || index.row() >= rowCount() ||
        index.column() < 0 || index.column() >= columnCount()) {
        return false;
    }
    QVector<QString *> *row = listOfPairs->m_Data.at(index.row());
    // Rows may be shorter than the table: with 2 cells stored and column 4 edited, three empty
    // cells are appended, so the cell exists before SetValue writes it.
    while (row->size() <= index.column()) {
        row->append(new QString());
    }
    listOfPairs->SetValue(index.row(), index.column(), value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return QVariant();
    }
    QString title;
    if (orientation == Qt::Horizontal) {
        title = listOfPairs->GetColumnTitleQ(section);
    } else if (orientation == Qt::Vertical) {
        title = listOfPairs->GetRowTitleQ(section);
    } else {
        return QVariant();
    }
    // A row or column without a title shows its zero-based number.
    return title.isEmpty() ? QString::number(section) : title;
}

bool TableModel::insertRows(int position, int count, const QModelIndex &)
{
    // A position equal to the row count is allowed and appends at the end.
    if (position < 0 || position > rowCount() || count < 1) {
        return false;
    }
    beginInsertRows(QModelIndex(), position, position + count - 1);
    for (int i = 0; i < count; ++i) {
        listOfPairs->AddRow(position);
    }
    endInsertRows();
    return true;
}

bool TableModel::removeRows(int position, int count, const QModelIndex &)
{
    const int rows = rowCount();
    if (position < 0 || position >= rows || count < 1) {
        return false;
    }
    // With 5 rows, position 3 and count 4, last is min(4, 6) = 4, so two rows go.
    const int last = std::min(rows - 1, position + count - 1);
    beginRemoveRows(QModelIndex(), position, last);
    for (int i = position; i <= last; ++i) {
        // Each removal moves the next row up to position, so the index stays fixed while i only
        // counts.
        listOfPairs->RemoveRow(position);
    }
    endRemoveRows();
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsEnabled;
    }
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void TableModel::SetAllData(MatrixTable *table)
{
    beginResetModel();
    // For the model's own table the reset alone is enough: it makes the views read changes made
    // directly in it.
    if (table != listOfPairs) {
        listOfPairs->CopyFrom(table);
    }
    endResetModel();
}
