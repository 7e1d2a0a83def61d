#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class LayerParameters;
class QLayout;
class QVBoxLayout;
class QWidget;
class UILayer;

// The named, typed parameters of one layer, a row each; every change is
// queued as a set request that the layer applies on the render thread.
// Opening sends nothing: each input gets its range and value before its
// handler is connected.
class LayerParameterWidget : public QDialog
{
    Q_OBJECT
public:
    explicit LayerParameterWidget(UILayer *l);
    // Restores the parameter set's own empty general callbacks.
    ~LayerParameterWidget() override;
    LayerParameterWidget(const LayerParameterWidget &) = delete;
    LayerParameterWidget &operator=(const LayerParameterWidget &) = delete;

    void SetupWidgetFromLayer(UILayer *l);
    // Removes and deletes everything in layout, nested layouts included.
    static void clearLayout(QLayout *layout);

    UILayer *m_Layer = nullptr;
    LayerParameters *m_params = nullptr;
    QVBoxLayout *m_Layout = nullptr;
    QMap<QString, QWidget *> m_Widgets;

private:
    // The value input of one parameter; null for a kind without one.
    QWidget *MakeInput(const QString &name, int type, const QString &value);
    void Send(const QString &name, const QString &value);
};
