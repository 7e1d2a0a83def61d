#pragma once

#include <QListWidget>

class QDropEvent;

// The layer list: after the toolkit has carried out a drop it announces it.
class ListWidgetE : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;

signals:
    void OnItemDragDrop();

protected:
    void dropEvent(QDropEvent *event) override;
};
