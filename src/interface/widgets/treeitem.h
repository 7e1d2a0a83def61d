#pragma once

#include <QVariant>
#include <QVector>

// One node of a read-only tree: its column values and its children, which it owns.
class TreeItem
{
public:
    explicit TreeItem(const QVector<QVariant> &data, TreeItem *parentItem = nullptr);
    ~TreeItem();
    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;

    void appendChild(TreeItem *item);
    // Null outside 0 .. childCount() - 1.
    TreeItem *child(int row);
    int childCount() const;
    int columnCount() const;
    // Invalid outside 0 .. columnCount() - 1.
    QVariant data(int column) const;
    // Position among the parent's children: 0 without parent, -1 when the parent does not list it.
    int row() const;
    TreeItem *parentItem();

private:
    QVector<TreeItem *> m_childItems;
    QVector<QVariant> m_itemData;
    TreeItem *m_parentItem;
};
