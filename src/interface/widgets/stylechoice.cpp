/*
 * Paints the list rows of a style box: a text longer than two characters goes to the stock
 * delegate, while a shorter one that parses as a number becomes a drawn sample.
 */
#include "interface/widgets/stylechoice.h"

void StyleSampleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.length() > 2) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok) {
        painter->save();
        DrawEntry(painter, option.rect, n);
        painter->restore();
    }
}

QSize StyleSampleDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(200, 35);
}
