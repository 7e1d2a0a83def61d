/*
 * Turns indented text into a tree of nodes and serves it to Qt views through the item model
 * interface. The constructor parses the whole text below a hidden root, whose two values are the
 * column titles, and nothing changes the tree afterwards. Each valid index carries a pointer to
 * its node, and the invalid index stands for the root, so ItemOf is the one place where the two
 * are translated.
 */
#include "interface/widgets/treemodel.h"

#include "interface/widgets/treeitem.h"

TreeModel::TreeModel(const QString &data, QString header0, QString header1, QObject *parent)
    : QAbstractItemModel(parent)
{
    rootItem = new TreeItem({header0, header1});
    setupModelData(data.split('\n'), rootItem);
}

TreeModel::~TreeModel() { delete rootItem; }

TreeItem *TreeModel::ItemOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TreeItem *>(index.internalPointer()) : rootItem;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent)) {
        return QModelIndex();
    }
    TreeItem *childItem = ItemOf(parent)->child(row);
    return childItem != nullptr ? createIndex(row, column, childItem) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return QModelIndex();
    }
    TreeItem *parentItem = ItemOf(index)->parentItem();
    // Top-level nodes report no parent, because the root itself is hidden from the view.
    if (parentItem == rootItem || parentItem == nullptr) {
        return QModelIndex();
    }
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) {
        return 0;
    }
    return ItemOf(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex &parent) const { return ItemOf(parent)->columnCount(); }

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) {
        return QVariant();
    }
    return ItemOf(index)->data(index.column());
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return rootItem->data(section);
    }
    return QVariant();
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return QAbstractItemModel::flags(index);
}

void TreeModel::setupModelData(const QStringList &lines, TreeItem *parent)
{
    // Both lists grow and shrink together: the last parent receives the lines indented by the last
    // indentation.
    QVector<TreeItem *> parents{parent};
    QVector<int> indentations{0};
    for (const QString &line : lines) {
        int position = 0;
        while (position < line.length() && line.at(position) == ' ') {
            ++position;
        }
        const QString content = line.mid(position).trimmed();
        if (content.isEmpty()) {
            continue;
        }
        QVector<QVariant> columnData;
        // Empty parts are dropped, so several tabs in a row separate two columns like one.
        for (const QString &piece : content.split('\t', Qt::SkipEmptyParts)) {
            columnData << piece;
        }
        if (position > indentations.last()) {
            // A deeper line goes below the last item of the level; with none yet it stays on the level.
            TreeItem *top = parents.last();
            if (top->childCount() > 0) {
                parents << top->child(top->childCount() - 1);
                indentations << position;
            }
        } else {
            // With levels 0, 4 and 8, a line indented by 4 drops level 8 and one indented by 2
            // falls back to level 0. The first parent is never removed.
            while (position < indentations.last() && parents.count() > 1) {
                parents.pop_back();
                indentations.pop_back();
            }
        }
        TreeItem *top = parents.last();
        top->appendChild(new TreeItem(columnData, top));
    }
}
