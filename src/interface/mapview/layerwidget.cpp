/*
 * Shows one map layer as a row of controls with a context menu, and runs the session in which a
 * layer is edited. A change made in the row goes into the layer's style or draw flags, and Relay
 * then hands the layer to the world window; SetMapLayer goes the other way and fills the controls
 * with their signals blocked. Values, info, projection and time series are read under the world
 * window's layer mutex, which is released before any dialog opens. The session emits Changed when
 * an edit starts or ends, and the rows connected to it then refresh their name and delete button.
 */
#include "interface/mapview/layerwidget.h"

#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/uilayer.h"
#include "interface/layer/uilayereditor.h"
#include "interface/mapview/editorwidget.h"
#include "interface/mapview/layerparameterwidget.h"
#include "interface/widgets/crsselectwidget.h"
#include "interface/widgets/gradientcombobox.h"
#include "interface/widgets/layerinfowidget.h"
#include "interface/widgets/layerstylewidget.h"
#include "interface/widgets/tableplot.h"
#include "io/table/matrixtable.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <iostream>

void CLabel::mousePressEvent(QMouseEvent *)
{
    // Each press sends both forms, first the one carrying m_arg, so a receiver may connect to
    // either.
    emit clicked(m_arg);
    emit clicked();
}

void LayerEditSession::Start(UILayer *l, WorldWindow *w, QTabWidget *tabs)
{
    // One session holds at most one edit. A second start, a null layer or a layer already being
    // edited is turned away without a message.
    if (IsActive() || l == nullptr || l->IsBeingEdited()) {
        return;
    }
    UILayerEditor *editor = l->GetEditor();
    if (editor == nullptr) {
        return;
    }
    // The editor from GetEditor is this method's to dispose of until the world window gets it: one
    // that does not exist is deleted at once, an accepted one is left for the window to delete.
    if (!editor->Exists()) {
        delete editor;
        QMessageBox::warning(nullptr, "Kelvaroz", "This layer cannot be edited.");
        return;
    }
    m_Layer = l;
    m_Editor = editor;
    m_Tabs = tabs;
    m_Panel = new EditorWidget(editor, nullptr);
    if (tabs != nullptr) {
        tabs->addTab(m_Panel, "Layer Editor");
        tabs->setCurrentWidget(m_Panel);
    }
    // The connection is kept so that Stop can cut exactly this one.
    m_Stopped = connect(m_Panel, &EditorWidget::stopped, this, &LayerEditSession::Stop);
    // The layer is marked before Changed goes out, so that the rows reacting to the signal already
    // read it as being edited.
    l->SetBeingEdited(true);
    w->SetEditor(editor);
    emit Changed();
}

void LayerEditSession::Stop()
{
    // Reached from the page's stopped() signal and from a row's Stop Edit; with no edit running
    // the call does nothing.
    if (!IsActive()) {
        return;
    }
    disconnect(m_Stopped);
    if (m_Tabs != nullptr) {
        const int index = m_Tabs->indexOf(m_Panel);
        // The page may have left the tab widget already; indexOf then gives -1 and there is
        // nothing to remove.
        if (index >= 0) {
            m_Tabs->removeTab(index);
        }
        m_Tabs->setCurrentIndex(1);
    }
    // The world window closes and deletes the editor in its next frame.
    m_Editor->SetRemove();
    m_Layer->SetBeingEdited(false);
    // The session is emptied before Changed is emitted, so that receivers find no edit running and
    // can offer Edit again.
    m_Layer = nullptr;
    m_Editor = nullptr;
    m_Panel = nullptr;
    m_Tabs = nullptr;
    emit Changed();
}

LayerWidget::LayerWidget(QWidget *parent, UILayer *ml, WorldWindow *w, QTabWidget *t, LayerEditSession *edits)
    : QWidget(parent), m_window(w), m_ParentTabWidget(t), m_Edits(edits)
{
    m_Layout = new QHBoxLayout();
    setLayout(m_Layout);

    const QString assets = QCoreApplication::applicationDirPath() + "/assets/";
    // All controls are created, even those that this layer's row does not show, so the other
    // methods can use them without a null test. The exception is the gradient box, which stays
    // null unless the style has a simple gradient.
    m_Name = new CLabel("Name");
    m_Name->setMinimumSize(75, 20);
    m_Name->m_arg = 0;
    m_CheckBoxDraw = new QCheckBox("");
    m_File = new QLabel("File");
    m_File->setMinimumSize(100, 20);
    m_Gradient = new QImage(125, 25, QImage::Format_RGBA8888);
    m_Slider = new QSlider(Qt::Horizontal);
    m_Slider->setRange(0, 100);
    m_Slider->setValue(100);
    m_Slider->setMaximumSize(125, 25);
    m_Slider->setMinimumSize(25, 10);
    const auto toolButton = [&assets](const QString &icon) {
        auto *b = new QToolButton();
        b->setIcon(QIcon(assets + icon));
        b->setIconSize(QSize(22, 22));
        b->resize(22, 22);
        return b;
    };
    DelButton = toolButton("deletereport4.png");
    m_GetMinMaxButton = toolButton("refresh_24.png");
    m_CheckBoxDEM = new QCheckBox("DEM");
    m_CheckBoxHS = new QCheckBox("HS");
    m_CheckBoxLeg = new QCheckBox("Leg");
    const auto rangeBox = []() {
        auto *b = new QDoubleSpinBox();
        // Qt's defaults of two decimals and a range of 0 to 99.99 would round or clamp layer
        // values.
        b->setDecimals(6);
        b->setRange(-10000000000.0, 10000000000.0);
        b->setValue(0.0);
        return b;
    };
    m_SpinMax = rangeBox();
    m_SpinMin = rangeBox();

    // The style decides here, once, whether the row gets gradient and range controls. SetMapLayer
    // neither adds nor removes widgets, so a layer set later is shown with the controls chosen for
    // the first one.
    const KRZStyle style = ml->GetStyle();
    m_Layout->addWidget(m_CheckBoxDraw, 2);
    m_Layout->addWidget(m_Name, 4);
    m_Layout->addWidget(m_File, 5);
    if (style.m_StyleSimpleGradient) {
        m_labelGradient = new GradientComboBox();
        m_labelGradient->SetCurrentGradient(style.m_ColorGradientb1);
        connect(m_labelGradient, &GradientComboBox::OnGradientChanged, this, &LayerWidget::OnGradientClicked);
        m_Layout->addWidget(m_labelGradient, 4);
    }
    if (style.m_StyleSimpleRange) {
        m_Layout->addWidget(m_SpinMin, 1);
        m_Layout->addWidget(m_SpinMax, 1);
        m_Layout->addWidget(m_GetMinMaxButton, 0);
        connect(m_GetMinMaxButton, &QToolButton::pressed, this, &LayerWidget::OnUpdateMinMax);
    }
    m_Layout->addWidget(m_Slider, 5);
    m_Layout->addWidget(DelButton, 1);
    if (ml->CouldBeDEM()) {
        m_Layout->addWidget(m_CheckBoxDEM, 1);
        m_Layout->addWidget(m_CheckBoxHS, 0);
    }
    if (ml->HasLegend()) {
        m_Layout->addWidget(m_CheckBoxLeg, 1);
    }

    // clicked comes only from the user and not from setChecked, whereas valueChanged of the slider
    // and the spin boxes also fires when code sets a value.
    connect(m_CheckBoxDraw, &QCheckBox::clicked, this, &LayerWidget::OnDrawChecked);
    connect(m_CheckBoxDEM, &QCheckBox::clicked, this, &LayerWidget::OnDEMChecked);
    connect(m_CheckBoxHS, &QCheckBox::clicked, this, &LayerWidget::OnHSChecked);
    connect(m_CheckBoxLeg, &QCheckBox::clicked, this, &LayerWidget::OnLegChecked);
    connect(m_Slider, &QSlider::valueChanged, this, &LayerWidget::OnTransparancyChanged);
    connect(DelButton, &QToolButton::pressed, this, &LayerWidget::OnDeleteButtonChecked);
    connect(m_SpinMax, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &LayerWidget::OnMaxChanged);
    connect(m_SpinMin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &LayerWidget::OnMinChanged);

    // The handlers are connected by now, which is why SetMapLayer blocks signals while it fills
    // the controls; filling them would otherwise write the style back to the layer.
    SetMapLayer(ml);

    const auto action = [this](const char *text, void (LayerWidget::*slot)()) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    cInfoAct = action("Info", &LayerWidget::OnLayerInfo);
    cRemoveAct = action("Remove", &LayerWidget::OnLayerRemove);
    cSaveAct = action("Save As", &LayerWidget::OnLayerSave);
    cDuplicateAct = action("Duplicate", &LayerWidget::OnLayerDuplicate);
    cStyleAct = action("Style", &LayerWidget::OnLayerStyle);
    cParameterAct = action("Parameters", &LayerWidget::OnLayerParameter);
    cZoomAct = action("ZoomToExtent", &LayerWidget::OnLayerZoom);
    cCRSAct = action("Set CRS", &LayerWidget::OnLayerCRS);
    cTimeSeriesAct = action("Show TimeSeries", &LayerWidget::OnTimeSeries);
    cEditAct = action("Edit", &LayerWidget::OnLayerEdit);
    cStopEditAct = action("Stop Edit", &LayerWidget::OnStopLayerEdit);
    if (m_Edits != nullptr) {
        // With this row as the context object, the connection ends when the row is deleted.
        connect(m_Edits, &LayerEditSession::Changed, this, [this]() { ShowEditState(); });
    }
}

void LayerWidget::SetMapLayer(UILayer *l)
{
    m_maplayer = l;
    m_Name->setText(l->GetName());
    m_File->setText(l->GetFilePath());
    const KRZStyle style = l->GetStyle();
    {
        const QSignalBlocker block(m_CheckBoxDraw);
        m_CheckBoxDraw->setChecked(l->IsDraw());
    }
    if (m_labelGradient != nullptr && style.m_StyleSimpleGradient) {
        const QSignalBlocker block(m_labelGradient);
        m_labelGradient->SetCurrentGradient(style.m_ColorGradientb1);
    }
    if (l->CouldBeDEM()) {
        const QSignalBlocker blockDEM(m_CheckBoxDEM);
        const QSignalBlocker blockHS(m_CheckBoxHS);
        m_CheckBoxDEM->setChecked(style.m_IsDEM);
        m_CheckBoxHS->setChecked(l->IsDrawAsHillShade());
    }
    {
        // The slider shows opacity in percent, the reverse of the stored transparency: 0.25 gives
        // (1 - 0.25) * 100 = 75. The cast drops any fraction, and without the block that cut value
        // would go back into the style.
        const QSignalBlocker block(m_Slider);
        m_Slider->setValue(static_cast<int>((1.0f - style.m_Transparancy) * 100.0f));
    }
    ShowEditState();
}

void LayerWidget::ShowEditState()
{
    const bool editing = m_maplayer->IsBeingEdited();
    m_Name->setText(editing ? m_maplayer->GetName() + " (Editing)" : m_maplayer->GetName());
    // These are the two cases in which OnLayerRemove refuses to act.
    DelButton->setEnabled(!m_maplayer->IsNative() && !editing);
}

QList<QAction *> LayerWidget::MenuActions()
{
    const bool editing = m_maplayer->IsBeingEdited();
    if (m_maplayer->IsEditAble()) {
        cRemoveAct->setEnabled(!editing);
    }
    // Put together anew each time the menu opens, so the entries follow what the layer supports at
    // that moment.
    QList<QAction *> actions = {cRemoveAct, cStyleAct};
    if (m_maplayer->HasParameters()) {
        actions << cParameterAct;
    }
    if (m_maplayer->IsGeo()) {
        actions << cZoomAct << cCRSAct;
    }
    if (m_maplayer->IsEditAble() && m_Edits != nullptr) {
        // The entry stays visible but disabled while the session is editing any layer, because
        // Start would turn a second one away.
        cEditAct->setEnabled(!m_Edits->IsActive());
        actions << cEditAct;
    }
    return actions;
}

void LayerWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu lives only for this call. It does not own the actions, which belong to the row and
    // serve again next time.
    QMenu menu(this);
    menu.addActions(MenuActions());
    menu.exec(event->globalPos());
}

// Edits a copy of the style, sets it on the layer as a whole and relays the layer. The functor
// must take the style by reference, or its change is lost with its own copy.
template <typename F>
void LayerWidget::ChangeStyle(F change)
{
    KRZStyle style = m_maplayer->GetStyle();
    change(style);
    m_maplayer->SetStyle(style, false);
    Relay();
}

void LayerWidget::Relay() { m_window->SetUILayerAs(m_maplayer, false); }

void LayerWidget::OnMinChanged(double v)
{
    ChangeStyle([v](KRZStyle &s) { s.m_Intervalb1.m_min = static_cast<float>(v); });
}

void LayerWidget::OnMaxChanged(double v)
{
    ChangeStyle([v](KRZStyle &s) { s.m_Intervalb1.m_max = static_cast<float>(v); });
}

void LayerWidget::OnTransparancyChanged(int value)
{
    // The inverse of the formula in SetMapLayer: slider 75 gives 1 - 75 / 100 = 0.25, and 100
    // gives a transparency of 0.
    ChangeStyle([value](KRZStyle &s) { s.m_Transparancy = 1.0f - static_cast<float>(value) / 100.0f; });
}

void LayerWidget::OnGradientClicked()
{
    const KRZColorGradient g = m_labelGradient->GetCurrentGradient();
    ChangeStyle([&g](KRZStyle &s) { s.m_ColorGradientb1 = g; });
}

void LayerWidget::OnDrawChecked(bool checked)
{
    m_maplayer->SetDraw(checked);
    Relay();
}

void LayerWidget::OnLegChecked(bool checked)
{
    m_maplayer->SetDrawLegend(checked);
    Relay();
}

void LayerWidget::OnDEMChecked(bool checked)
{
    m_maplayer->SetDrawAsDEM(checked);
    Relay();
}

void LayerWidget::OnHSChecked(bool checked)
{
    m_maplayer->SetDrawAsHillShade(checked);
    Relay();
}

void LayerWidget::OnReferenceChecked(bool) {}

void LayerWidget::OnUpdateMinMax()
{
    double mx = 0.0;
    double mn = 0.0;
    {
        // Only the two reads need the mutex. It is released before the spin boxes are set, because
        // their handlers run at once and call into the window.
        QMutexLocker lock(&m_window->m_UILayerMutex);
        mx = m_maplayer->GetMaximumValue(0);
        mn = m_maplayer->GetMinimumValue(0);
    }
    // Not blocked: each value passes on into the style.
    m_SpinMax->setValue(mx);
    // setValue emits only when the number in the box changes, so one refresh updates the style at
    // most twice, the maximum first, and not at all if both boxes already show these values.
    m_SpinMin->setValue(mn);
}

void LayerWidget::OnLayerInfo()
{
    LayerInfo info;
    {
        // The info is copied out under the mutex; the table and the dialog are made from the copy
        // after it is released.
        QMutexLocker lock(&m_window->m_UILayerMutex);
        info = m_maplayer->GetInfo();
    }
    auto *table = info.GetMatrixTable();
    auto *dialog = new LayerInfoWidget(table, false, false, false, false, false, false, true, true);
    dialog->show();
}

void LayerWidget::OnLayerRemove()
{
    // Tested here because the menu entry and the delete button both end in this method, and the
    // menu does not disable Remove for a native layer.
    if (m_maplayer->IsNative() || m_maplayer->IsBeingEdited()) {
        return;
    }
    // The style windows were opened on this layer, so they are closed before it is removed. A
    // QPointer turns null once its window is deleted, and such entries are skipped.
    for (const QPointer<LayerStyleWidget> &editor : m_StyleWidgets) {
        if (editor != nullptr) {
            editor->close();
        }
    }
    // Kept last, so that nothing in this method uses the layer after it is handed over for
    // removal.
    m_window->RemoveUILayer(m_maplayer, true);
}

void LayerWidget::OnDeleteButtonChecked() { OnLayerRemove(); }

void LayerWidget::OnLayerSave() { std::cout << "layer Save" << std::endl; }

void LayerWidget::OnLayerDuplicate() { std::cout << "layer Duplicate" << std::endl; }

void LayerWidget::OnLayerStyle()
{
    m_StyleWidget = new LayerStyleWidget(m_maplayer);
    // Every call opens a further window. The list keeps them all for closing on removal, while
    // m_StyleWidget is the newest, the one that is told of timing changes.
    m_StyleWidgets.append(m_StyleWidget);
    m_StyleWidget->show();
}

void LayerWidget::OnLayerParameter()
{
    // The old dialog goes first because its destructor withdraws the general callbacks of the
    // parameter set. Deleted after the new one was built, it would take away the callbacks just
    // installed on the same set.
    delete m_ParameterWidget.data();
    m_ParameterWidget = new LayerParameterWidget(m_maplayer);
    m_ParameterWidget->show();
}

void LayerWidget::OnLayerZoom()
{
    // static_cast checks nothing at run time, so this test is what makes the cast valid.
    if (m_maplayer->IsGeo()) {
        m_window->LookAt(static_cast<UIGeoLayer *>(m_maplayer));
    }
}

void LayerWidget::OnLayerCRS()
{
    if (!m_maplayer->IsGeo()) {
        return;
    }
    auto *layer = static_cast<UIGeoLayer *>(m_maplayer);
    // The chooser runs without the layer lock: the render thread waits on it
    // holding the GL locks, which a dialog's event loop may need.
    GeoProjection current;
    {
        QMutexLocker lock(&m_window->m_UILayerMutex);
        current = layer->GetProjection();
    }
    auto *chooser = new CRSSelectWidget();
    chooser->SetCurrentCRS(current, -99999);
    // A result of 1 counts as confirmed; any other leaves the projection as it was. The mutex is
    // taken again just for the write.
    if (chooser->exec() == 1) {
        const GeoProjection chosen = chooser->GetCurrentProjection();
        QMutexLocker lock(&m_window->m_UILayerMutex);
        layer->SetProjection(chosen);
    }
    delete chooser;
}

void LayerWidget::OnLayerEdit()
{
    if (m_Edits != nullptr) {
        m_Edits->Start(m_maplayer, m_window, m_ParentTabWidget);
    }
}

void LayerWidget::OnStopLayerEdit()
{
    // Only the row of the layer being edited can end the session; on another row this does
    // nothing.
    if (m_Edits != nullptr && m_Edits->Layer() == m_maplayer) {
        m_Edits->Stop();
    }
}

MatrixTable *LayerWidget::TimeSeriesAt(const QList<KRZVector2> &locations)
{
    // Fetched before the mutex is taken, so that the window is not called with it held. The table
    // returned below belongs to the caller, and both callers delete it after use.
    const GeoProjection projection = m_window->GetCurrentProjection();
    QMutexLocker lock(&m_window->m_UILayerMutex);
    return m_maplayer->GetTimeSeries(locations, projection);
}

void LayerWidget::OnTimeSeries()
{
    MatrixTable *table = TimeSeriesAt(m_window->GetFocusLocations());
    m_TimeSeriesPlotter = new TablePlotter(table, true, true);
    // The table is gone after this line, so the plotter has to have taken its data in the
    // constructor.
    delete table;
    connect(m_TimeSeriesPlotter.data(), &TablePlotter::OnTimeChanged, this, &LayerWidget::OnGraphTimingChanged);
    m_TimeSeriesPlotter->show();
}

void LayerWidget::OnFocusLocationChanged(QList<KRZVector2> locations)
{
    // Without a plot there is nothing to refresh, and the query under the mutex is spared.
    if (m_TimeSeriesPlotter == nullptr) {
        return;
    }
    MatrixTable *table = TimeSeriesAt(locations);
    m_TimeSeriesPlotter->SetFromMatrixTable(table, true);
    delete table;
}

void LayerWidget::OnTimingChanged()
{
    const int time = m_maplayer->GetStyle().m_CurrentTime;
    if (m_StyleWidget != nullptr) {
        m_StyleWidget->OnTimingChanged();
    }
    if (m_TimeSeriesPlotter != nullptr) {
        // The time comes from the style here. Unblocked, a time change signalled by the plotter
        // would run OnGraphTimingChanged and write the same time back.
        const QSignalBlocker block(m_TimeSeriesPlotter.data());
        m_TimeSeriesPlotter->SetTime(time);
    }
}

void LayerWidget::OnGraphTimingChanged()
{
    if (m_TimeSeriesPlotter != nullptr) {
        const int time = m_TimeSeriesPlotter->GetTime();
        // Sets the one field in place under the style mutex, without the copy and relay of
        // ChangeStyle. The lock ends with this block, before the style window is told, so the
        // window is not called with the mutex held.
        QMutexLocker lock(m_maplayer->GetStyleMutex());
        m_maplayer->GetStyleRef()->m_CurrentTime = time;
    }
    if (m_StyleWidget != nullptr) {
        m_StyleWidget->OnTimingChanged();
    }
}
