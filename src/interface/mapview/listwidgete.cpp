/*
 * Carries out a drop through the toolkit, then announces it.
 */
#include "interface/mapview/listwidgete.h"

#include <QDropEvent>

void ListWidgetE::dropEvent(QDropEvent *event)
{
    QListWidget::dropEvent(event);
    emit OnItemDragDrop();
}
