#pragma once

#include "math/krzvector.h"

#include <QImage>
#include <QLabel>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

class EditorWidget;
class GradientComboBox;
class LayerParameterWidget;
class LayerStyleWidget;
class QAction;
class QCheckBox;
class QContextMenuEvent;
class QDoubleSpinBox;
class QHBoxLayout;
class QMouseEvent;
class QSlider;
class QTabWidget;
class QToolButton;
class TablePlotter;
class UILayer;
class UILayerEditor;
class WorldWindow;

// A label that reports clicks: clicked(m_arg), then clicked(); the press is
// not passed on.
class CLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent) {}
    int m_arg = 0;

signals:
    void clicked();
    void clicked(int);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The one layer edit under way. Rows do not survive a rebuild of the layer
// list, so the map view tab keeps the link (layer, editor, panel, the
// panel's stopped() connection) and every row of the edited layer shows it.
// One edit at a time.
class LayerEditSession : public QObject
{
    Q_OBJECT
public:
    // Starts editing l: the layer's editor (a null one is none; one that does
    // not exist is deleted, with a message), the editor panel as the last tab
    // "Layer Editor" of tabs (when given), the world window's active editor.
    void Start(UILayer *l, WorldWindow *w, QTabWidget *tabs);
    // Ends the edit: the panel's tab removed (the panel itself stays), tab 1
    // current, the editor flagged for removal by the world window.
    void Stop();

    bool IsActive() const { return m_Layer != nullptr; }
    UILayer *Layer() const { return m_Layer; }
    UILayerEditor *Editor() const { return m_Editor; }
    EditorWidget *Panel() const { return m_Panel; }

signals:
    // An edit started or ended.
    void Changed();

private:
    UILayer *m_Layer = nullptr;
    UILayerEditor *m_Editor = nullptr;
    EditorWidget *m_Panel = nullptr;
    QTabWidget *m_Tabs = nullptr;
    QMetaObject::Connection m_Stopped;
};

// One row of the map view's layer list: visibility, name, file, the quick
// style controls the layer's style allows, the remove button and the context
// menu. Writes go straight into the layer: styles through a copy and
// SetStyle, flags through the layer's setters (both take the style lock
// themselves), then SetUILayerAs. Reads of layer data (range, time series,
// information) hold the world window's layer lock; nothing here calls a
// world-window operation while holding it.
class LayerWidget : public QWidget
{
    Q_OBJECT
public:
    // edits: the tab's edit session; null gives a row that cannot edit.
    LayerWidget(QWidget *parent, UILayer *ml, WorldWindow *w, QTabWidget *t, LayerEditSession *edits = nullptr);

    void contextMenuEvent(QContextMenuEvent *event) override;
    void OnFocusLocationChanged(QList<KRZVector2> locations);
    void SetMapLayer(UILayer *l);
    UILayer *GetMapLayer() const { return m_maplayer; }
    // The context menu's entries in order, with their enabled states (what
    // contextMenuEvent shows).
    QList<QAction *> MenuActions();

    QHBoxLayout *m_Layout = nullptr;
    QCheckBox *m_CheckBoxDraw = nullptr;
    CLabel *m_Name = nullptr;
    QLabel *m_File = nullptr;
    QImage *m_Gradient = nullptr;
    GradientComboBox *m_labelGradient = nullptr;
    QSlider *m_Slider = nullptr;
    QCheckBox *m_CheckBoxDEM = nullptr;
    QCheckBox *m_CheckBoxHS = nullptr;
    QCheckBox *m_CheckBoxLeg = nullptr;
    QToolButton *DelButton = nullptr;
    QDoubleSpinBox *m_SpinMin = nullptr;
    QDoubleSpinBox *m_SpinMax = nullptr;
    QToolButton *m_GetMinMaxButton = nullptr;
    UILayer *m_maplayer = nullptr;
    WorldWindow *m_window = nullptr;
    QAction *cInfoAct = nullptr;
    QAction *cRemoveAct = nullptr;
    QAction *cSaveAct = nullptr;
    QAction *cDuplicateAct = nullptr;
    QAction *cStyleAct = nullptr;
    QAction *cZoomAct = nullptr;
    QAction *cParameterAct = nullptr;
    QAction *cCRSAct = nullptr;
    QAction *cTimeSeriesAct = nullptr;
    QAction *cEditAct = nullptr;
    QAction *cStopEditAct = nullptr;
    QTabWidget *m_ParentTabWidget = nullptr;
    LayerEditSession *m_Edits = nullptr;
    // The windows opened last from this row; guarded, they may be closed and deleted.
    QPointer<LayerStyleWidget> m_StyleWidget;
    QPointer<LayerParameterWidget> m_ParameterWidget;
    QPointer<TablePlotter> m_TimeSeriesPlotter;

public slots:
    void OnUpdateMinMax();
    void OnLayerInfo();
    void OnLayerRemove();
    void OnLayerSave();
    void OnLayerDuplicate();
    void OnLayerStyle();
    void OnLayerParameter();
    void OnLayerZoom();
    void OnLayerCRS();
    void OnLayerEdit();
    void OnStopLayerEdit();
    void OnGradientClicked();
    void OnTransparancyChanged(int value);
    void OnDrawChecked(bool checked);
    void OnLegChecked(bool checked);
    void OnDEMChecked(bool checked);
    void OnHSChecked(bool checked);
    void OnReferenceChecked(bool checked);
    void OnMinChanged(double);
    void OnMaxChanged(double);
    void OnDeleteButtonChecked();
    void OnTimingChanged();
    void OnTimeSeries();
    void OnGraphTimingChanged();

private:
    // Copies the style, lets change alter the copy, hands it back, then SetUILayerAs.
    template <typename F>
    void ChangeStyle(F change);
    void Relay();
    // Name, remove button and menu entries follow the layer's edit state.
    void ShowEditState();
    // The layer's time series at the locations in the view's projection, read under the layer lock.
    class MatrixTable *TimeSeriesAt(const QList<KRZVector2> &locations);
    // Every style editor this row opened, to close when it removes the layer.
    QList<QPointer<LayerStyleWidget>> m_StyleWidgets;
};
