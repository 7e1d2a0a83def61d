/*
 * Links the nodes of a tree both ways: a node deletes its children with itself, while its parent
 * pointer is only borrowed.
 */
#include "interface/widgets/treeitem.h"

TreeItem::TreeItem(const QVector<QVariant> &data, TreeItem *parent) : m_itemData(data), m_parentItem(parent) {}

TreeItem::~TreeItem() { qDeleteAll(m_childItems); }

// Takes ownership but leaves the item's parent pointer alone, so the item must have been
// constructed with this node as parent.
void TreeItem::appendChild(TreeItem *item) { m_childItems.append(item); }

TreeItem *TreeItem::child(int row)
{
    if (row < 0 || row >= m_childItems.size()) {
        return nullptr;
    }
    return m_childItems.at(row);
}

int TreeItem::childCount() const { return m_childItems.count(); }

int TreeItem::columnCount() const { return m_itemData.count(); }

QVariant TreeItem::data(int column) const
{
    if (column < 0 || column >= m_itemData.size()) {
        return QVariant();
    }
    return m_itemData.at(column);
}

int TreeItem::row() const
{
    if (m_parentItem == nullptr) {
        return 0;
    }
    return m_parentItem->m_childItems.indexOf(const_cast<TreeItem *>(this));
}

TreeItem *TreeItem::parentItem() { return m_parentItem; }
