#pragma once

#include <QAbstractTableModel>

class MatrixTable;

// An editable item model over a table it does not own. Every request reads the
// table as it is, so a change made past the model reaches the views only when
// the owner resets the model (SetAllData).
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    TableModel(MatrixTable *table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A cell beyond the end of its row is made by padding the row with empty cells.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // New rows are as wide as the table; a position outside 0 .. rows is refused.
    bool insertRows(int position, int count, const QModelIndex &parent = QModelIndex()) override;
    // Only present rows are announced and removed; titles and types stay by position.
    bool removeRows(int position, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    MatrixTable *getList() const { return listOfPairs; }
    // A model reset; another table is copied into the model's own (cells, type
    // flags, types, titles).
    void SetAllData(MatrixTable *table);

private:
    MatrixTable *listOfPairs;
};
