#pragma once

#include <QAbstractItemModel>
#include <QStringList>

class TreeItem;

// A read-only tree of two titled columns, built once from text: one node per
// non-blank line, the depth given by the leading blanks, the columns split at tabs.
class TreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    TreeModel(const QString &data, QString header0, QString header1, QObject *parent = nullptr);
    ~TreeModel() override;
    TreeModel(const TreeModel &) = delete;
    TreeModel &operator=(const TreeModel &) = delete;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void setupModelData(const QStringList &lines, TreeItem *parent);
    TreeItem *ItemOf(const QModelIndex &index) const;

    TreeItem *rootItem;
};
