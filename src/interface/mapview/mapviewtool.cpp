/*
 * Builds the map view tab and keeps its list of rows in step with the world window's user layers.
 * An announcement from the world window leads to OnLayerDataChanged, which discards the rows and
 * makes new ones; a drop, a selection or a switch goes the other way, through a slot that hands
 * the new state to the world window. Rows therefore hold no order or state of their own that must
 * outlive a rebuild. The rebuild and the focus relay first ask DeferDuringDialog whether they may
 * run, before they touch a lock.
 */
#include "interface/mapview/mapviewtool.h"

#include "common/error/krzerror.h"
#include "interface/glplot/worldwindow.h"
#include "interface/layer/uilayer.h"
#include "interface/mapview/listwidgete.h"
#include "interface/widgets/crsselectwidget.h"
#include "interface/widgets/labeledwidget.h"
#include "interface/widgets/spoilerwidget.h"
#include "interface/widgets/switchbutton.h"
#include "io/multimedia/videoexporter.h"
#include "openglcl/openglclmanager.h"
#include "model/model.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMutexLocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

// The order of the steps matters: m_Dir comes first because the icon paths and the default output
// names are made from it, and the 3D switch must exist before BuildTitleBar puts it into the bar.
MapViewTool::MapViewTool(KRZModel *m, MODELTOINTERFACE *minterface, WorldWindow *w, QTabWidget *tabwidget,
                         QWidget *parent)
    : QWidget(parent), m_WorldWindow(w), m_Model(m), m_ModelData(minterface), m_ParentTabWidget(tabwidget)
{
    m_Dir = QCoreApplication::applicationDirPath();

    auto *layout = new QVBoxLayout();
    layout->setMargin(0);
    layout->setSpacing(0);
    setLayout(layout);

    m_map_combo = new QComboBox(this);
    m_map_combo->addItem("Default");
    // Connected after the first entry is in: adding an item to an empty combo box makes index 0
    // current and emits this signal, which would write to the model data during construction.
    connect(m_map_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &MapViewTool::OnMapIndexChanged);

    m_3DButton = new SwitchButton(nullptr, SwitchButton::Style::ONOFF);
    m_3DGlobeButton = new SwitchButton(nullptr, SwitchButton::Style::ONOFF);
    connect(m_3DButton, &SwitchButton::valueChanged, this, &MapViewTool::On3DToggled);
    connect(m_3DGlobeButton, &SwitchButton::valueChanged, this, &MapViewTool::On3DGlobeToggled);

    layout->addWidget(BuildTitleBar());

    m_Layers = new ListWidgetE();
    m_Layers->setMinimumSize(500, 250);
    m_Layers->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_Layers->setDragDropMode(QAbstractItemView::InternalMove);
    m_Layers->setDefaultDropAction(Qt::MoveAction);
    layout->addWidget(m_Layers);
    layout->addWidget(new QWidgetHDuo(new QLabel("User Map from Model"), m_map_combo));

    // Queued, so the slot reads the rows from a later event and not from inside the drop.
    connect(m_Layers, &ListWidgetE::OnItemDragDrop, this, &MapViewTool::OnListOrderChanged, Qt::QueuedConnection);
    // Queued as well: the slot calls a world-window operation, which must not happen from within a
    // rebuild that holds the layer lock.
    connect(m_Layers, &QListWidget::itemSelectionChanged, this, &MapViewTool::OnSelectedLayerChanged,
            Qt::QueuedConnection);
    if (m_WorldWindow != nullptr) {
        // Emitted on any thread; a burst of announcements queues one rebuild.
        connect(
            m_WorldWindow, &WorldWindow::OnMapsChanged, this,
            [this]() {
                // exchange returns the old value. Of five announcements in a row the first reads
                // false and queues the rebuild; the other four read true and queue nothing, until
                // OnLayerDataChanged resets the flag.
                if (!m_RebuildQueued.exchange(true)) {
                    // The direct connection runs this on the emitting thread, so it touches only
                    // the atomic flag; the queued call moves the widget work to the tab's own
                    // thread.
                    QMetaObject::invokeMethod(this, "OnLayerDataChanged", Qt::QueuedConnection);
                }
            },
            Qt::DirectConnection);
        connect(m_WorldWindow, &WorldWindow::OnFocusLocationChanged, this, &MapViewTool::OnFocusLocationChanged,
                Qt::QueuedConnection);
    }

    BuildSections(layout);

    KRZ_CRSTable.LoadAs(m_Dir + "/" + "pcs.csv", ",", false);

    m_AnimateTimer = new QTimer(this);
    connect(m_AnimateTimer, &QTimer::timeout, this, &MapViewTool::AnimationUpdate);
    m_AnimateTimer->start(10);
}

// Passes false, so a recording still under way when the tab goes is ended without being saved.
MapViewTool::~MapViewTool() { EndRecording(false); }

// With menu set, the button is split: its arrow opens the actions added to it, while its body
// still emits clicked. That is why a button can have both a menu and a clicked connection.
QToolButton *MapViewTool::MakeToolButton(const QString &icon, bool menu)
{
    auto *b = new QToolButton();
    b->setIcon(QIcon(m_Dir + "/assets/" + icon));
    b->setIconSize(QSize(22, 22));
    b->resize(22, 22);
    b->setEnabled(true);
    if (menu) {
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return b;
}

// The slot is the text made by SLOT(), which is matched at run time: a misspelt name still
// compiles and leaves an action that does nothing. The slots take no argument, which the toolkit
// allows for a signal that carries one. The tab owns the action; a button only shows it.
QAction *MapViewTool::MakeAction(const QString &text, const QString &tip, const char *slot)
{
    auto *a = new QAction(tr(text.toUtf8().constData()), this);
    a->setStatusTip(tr(tip.toUtf8().constData()));
    connect(a, SIGNAL(triggered(bool)), this, slot);
    return a;
}

QWidget *MapViewTool::BuildTitleBar()
{
    QToolButton *load = MakeToolButton("fileopen.png", true);
    QToolButton *save = MakeToolButton("filesave.png", true);
    QToolButton *raster = MakeToolButton("addraster.png", true);
    QToolButton *vector = MakeToolButton("addvector.png", true);
    QToolButton *web = MakeToolButton("addweb.png", true);
    QToolButton *scenery = MakeToolButton("addenvironment.png", true);
    QToolButton *crs = MakeToolButton("globe.png", false);

    // Creation order as the user meets them. "Add", "Sattelite" and
    // "Elevation" get no shortcut: three actions on the New key (and the
    // model tool's "&New") would make the toolkit trigger none of them.
    load->addAction(MakeAction("Load", "Load project", SLOT(LoadPressed())));
    load->addAction(MakeAction("New", "Create new empty project", SLOT(NewPressed())));
    save->addAction(MakeAction("Save", "Save project to disk", SLOT(SavePressed())));
    save->addAction(MakeAction("Save As", "Save project to disk as...", SLOT(SaveAsPressed())));
    raster->addAction(MakeAction("Add",
                                 "Add a raster to the display: 1 file-> single map, 2 files with 1 band-> duo map, "
                                 "otherwise timeseries; Added in memory based on total size",
                                 SLOT(OnAddPressed())));
    raster->addAction(MakeAction("Add in Memory",
                                 "Add a raster to the display, and load the full data into the GPU memory (fast, for "
                                 "small files < 100mb)",
                                 SLOT(OnAddRasterMemoryPressed())));
    raster->addAction(MakeAction("Stream from Disk",
                                 "Add a raster to the display, allocate a temporary buffer and stream raster data from "
                                 "the disk (slow, for large files > 500 mb",
                                 SLOT(OnAddRasterStreamPressed())));
    raster->addAction(MakeAction("Timeseries", "Add a raster timeseries", SLOT(OnAddRasterTimeSeriesPressed())));
    raster->addAction(
        MakeAction("Duo", "Add a raster with dual-parameter visualization", SLOT(OnAddRasterDuoPressed())));
    MakeAction("New", "Create new raster", SLOT(OnAddRasterNewPressed()));
    vector->addAction(MakeAction("Add", "Add a vector file to the display", SLOT(OnAddVPressed())));
    MakeAction("New", "Create new vector file", SLOT(OnAddVNewPressed()));
    scenery->addAction(MakeAction("Ocean", "Ocean layer at elevation 0.0", SLOT(OnAddEVOceanPressed())));
    scenery->addAction(MakeAction("Sky", "Sky layer", SLOT(OnAddEVSkyPressed())));
    MakeAction("Object", "Object from textured model", SLOT(OnAddEVObjectPressed()));
    scenery->addAction(MakeAction("Clouds", "Add Volumetric Cloud Layer", SLOT(OnAddEVCloudPressed())));
    web->addAction(MakeAction("Sattelite", "Google Sattelite Layer", SLOT(OnAddWebPressed())));
    web->addAction(MakeAction("Elevation", "Google Elevation Layer", SLOT(OnAddWebDEMPressed())));

    // The body of these three buttons runs the same slot as the first entry of their menu.
    connect(raster, &QToolButton::clicked, this, &MapViewTool::OnAddPressed);
    connect(vector, &QToolButton::clicked, this, &MapViewTool::OnAddVPressed);
    connect(web, &QToolButton::clicked, this, &MapViewTool::OnAddWebPressed);
    connect(crs, &QToolButton::clicked, this, &MapViewTool::OnCRSPressed);

    CRSLabel = new QLabel("CRS: Generic");
    auto *bar = new QWidget();
    auto *row = new QHBoxLayout();
    bar->setLayout(row);
    // Makes a new item on each call, because the layout takes ownership of the item it is given.
    // The wide expanding items take up the spare width on both sides of the 3D switch.
    const auto spacer = []() { return new QSpacerItem(5000, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); };
    row->addWidget(load);
    row->addWidget(save);
    row->addItem(spacer());
    row->addWidget(new QLabeledWidget("3D", m_3DButton));
    row->addItem(spacer());
    row->addWidget(raster);
    row->addWidget(vector);
    row->addWidget(web);
    row->addWidget(scenery);
    row->addWidget(crs);
    row->addWidget(CRSLabel);
    return bar;
}

// Makes the three folding sections below the layer list. The widgets kept as members are read
// again by the capture slots; the others are reached only through their connections.
void MapViewTool::BuildSections(QVBoxLayout *layout)
{
    const auto section = [](const QString &title, const QList<QWidget *> &widgets) {
        auto *spoiler = new Spoiler(title, 300);
        auto *content = new QHBoxLayout();
        content->setMargin(0);
        content->setSpacing(0);
        for (QWidget *w : widgets) {
            content->addWidget(w);
        }
        spoiler->setContentLayout(*content);
        return spoiler;
    };
    const auto spin = [](int min, int max, int value) {
        auto *b = new QSpinBox();
        // The range goes before the value, since a spin box clamps to its current range: with the
        // default upper limit of 99, a width of 1920 would become 99.
        b->setRange(min, max);
        b->setValue(value);
        return b;
    };
    const auto dspin = [](double min, double max, double value, int decimals) {
        auto *b = new QDoubleSpinBox();
        // Decimals go first because the box rounds its limits to them. With three decimals the
        // lower limit 1/60 is kept as 0.017; with the default two it would become 0.02.
        b->setDecimals(decimals);
        b->setRange(min, max);
        b->setValue(value);
        return b;
    };

    // Values first, connections after: building sends nothing to the world window.
    auto *lines = new QCheckBox("Draw Coordinate Lines");
    lines->setChecked(false);
    auto *ui = new QCheckBox("Draw UI");
    ui->setChecked(true);
    auto *legends = new QCheckBox("Draw Legends");
    legends->setChecked(true);
    auto *scale = new QDoubleSpinBox();
    scale->setRange(0.0001, 1000.0);
    scale->setSingleStep(0.05);
    scale->setValue(1.0);
    connect(lines, &QCheckBox::toggled, this, &MapViewTool::OnLinesToggled);
    connect(ui, &QCheckBox::toggled, this, &MapViewTool::OnUIToggled);
    connect(legends, &QCheckBox::toggled, this, &MapViewTool::OnLegendToggled);
    connect(scale, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &MapViewTool::onUIScaleChanged);
    // Never shown, as the globe switch: lines stay off.
    lines->setParent(this);
    lines->hide();

    m_RecordImButton = MakeToolButton("start1.png", false);
    m_WidthImBox = spin(16, 10000, 1920);
    m_HeightImBox = spin(16, 10000, 1080);
    m_RecordImFile = new QLineEdit(m_Dir + "/image.png");

    m_RecordButton = MakeToolButton("start1.png", false);
    m_StopButton = MakeToolButton("stop1.png", false);
    m_StopButton->setEnabled(false);
    m_DelButton = MakeToolButton("bin.png", false);
    m_DelButton->setEnabled(false);
    m_FPSBox = dspin(1.0 / 60.0, 30.0, 1.0, 3);
    m_RecordFPSBox = dspin(1.0, 60.0, 10.0, 3);
    m_WidthBox = spin(16, 3840, 1920);
    m_HeightBox = spin(16, 2160, 1080);
    m_RecordFile = new QLineEdit(m_Dir + "/recording.mp4");

    layout->addWidget(
        section("Drawing Options", {ui, legends, new QLabeledWidget("UI Scale Multiplier", scale)}));
    layout->addWidget(section("Render Image", {m_RecordImButton, new QLabeledWidget("Width", m_WidthImBox),
                                               new QLabeledWidget("Height", m_HeightImBox), m_RecordImFile}));
    layout->addWidget(section("Recording Options",
                              {m_RecordButton, m_StopButton, m_DelButton, new QLabeledWidget("FPS", m_FPSBox),
                               new QLabeledWidget("Playback FPS", m_RecordFPSBox),
                               new QLabeledWidget("Width", m_WidthBox), new QLabeledWidget("Height", m_HeightBox),
                               m_RecordFile}));

    // These use pressed, which fires as the mouse button goes down, not on its release.
    connect(m_RecordImButton, &QToolButton::pressed, this, &MapViewTool::OnImageRecord);
    connect(m_RecordButton, &QToolButton::pressed, this, &MapViewTool::OnVideoRecord);
    connect(m_StopButton, &QToolButton::pressed, this, &MapViewTool::OnVideoStop);
    connect(m_DelButton, &QToolButton::pressed, this, &MapViewTool::OnVideoDel);
    // Makes the connection only; the timer is not started here.
    connect(&m_VideoTimer, &QTimer::timeout, this, &MapViewTool::GetVideoFrame);
}

// Without a world window or a manager there can be no dialog to wait for, so both null cases
// answer false.
bool MapViewTool::DialogOpen() const
{
    OpenGLCLManager *manager = m_WorldWindow != nullptr ? m_WorldWindow->m_OpenGLCLManager : nullptr;
    return manager != nullptr && manager->IsInDialog();
}

// Works as a poll: the slot runs again after 20 ms, asks again, and so on until the dialog has
// closed. Call it before the slot takes a lock or changes anything, and return at once on true.
// Each deferred call arms a timer of its own, so two deferred calls of a slot give two later runs.
bool MapViewTool::DeferDuringDialog(const char *slot)
{
    if (!DialogOpen()) {
        return false;
    }
    QTimer::singleShot(20, this, slot);
    return true;
}

// An item without a row widget gives a null entry instead of being left out, so that an index in
// the result equals the row in the list. Callers have to test for null. The pointers are good only
// until the next rebuild.
QList<LayerWidget *> MapViewTool::Rows() const
{
    QList<LayerWidget *> rows;
    for (int i = 0; i < m_Layers->count(); i++) {
        rows.append(qobject_cast<LayerWidget *>(m_Layers->itemWidget(m_Layers->item(i))));
    }
    return rows;
}

// Rebuilds the whole list instead of patching it. While the dialog defers it, m_RebuildQueued
// stays true, so further announcements queue nothing more; the retry takes its snapshot later and
// covers them too.
void MapViewTool::OnLayerDataChanged()
{
    if (DeferDuringDialog(SLOT(OnLayerDataChanged()))) {
        return;
    }
    // Cleared before the snapshot is taken. A layer announced while the rows are being built then
    // queues another rebuild; clearing the flag at the end would lose that announcement.
    m_RebuildQueued = false;
    m_Rebuilds++;
    // Deletes the old items together with their row widgets, so a LayerWidget pointer kept from
    // before is dangling from here on.
    m_Layers->clear();
    // Snapshot first (it takes the lock); then rows are built under the lock
    // for the layers that are still listed, and their constructors lock nothing.
    QList<UILayer *> users = m_WorldWindow->GetUILayers();
    // The last layer of the world window's list becomes the first row: A, B, C is shown as C, B,
    // A.
    std::reverse(users.begin(), users.end());
    m_HasTimeLayers = false;
    {
        QMutexLocker lock(&m_WorldWindow->m_UILayerMutex);
        for (UILayer *l : users) {
            // The layer may have been removed between the snapshot and the lock. contains compares
            // pointers only, so a layer that is gone is skipped without being read.
            if (!m_WorldWindow->m_UILayerList.contains(l)) {
                continue;
            }
            m_HasTimeLayers = m_HasTimeLayers || l->GetStyle().m_HasTime;
            auto *item = new QListWidgetItem();
            // Each new row gets the shared edit session, so a row made for the layer under edit
            // can show that state although the row that started it is gone.
            auto *row = new LayerWidget(m_Layers, l, m_WorldWindow, m_ParentTabWidget, &m_Edit);
            m_Layers->addItem(item);
            m_Layers->setItemWidget(item, row);
            // The view sizes an item by the item's own hint, not by the widget placed on it, so
            // the row height has to be given here.
            item->setData(Qt::SizeHintRole, QSize(140, 35));
        }
    }
    m_Layers->update();
}

// Reads the new order off the rows, first row first, and hands it to the world window. With rows
// C, A, B of which A is no longer listed, the order passed on is C, B. GetUILayers has released
// the layer lock again before SetLayerOrder takes it.
void MapViewTool::OnListOrderChanged()
{
    AddMessage("  moved  ", 3);
    // A layer that a frame dropped before this ran is not put back.
    const QList<UILayer *> listed = m_WorldWindow->GetUILayers();
    QList<UILayer *> order;
    for (LayerWidget *row : Rows()) {
        if (row != nullptr && listed.contains(row->GetMapLayer())) {
            order.append(row->GetMapLayer());
        }
    }
    m_WorldWindow->SetLayerOrder(order, false);
}

void MapViewTool::OnSelectedLayerChanged()
{
    // The current row is -1 when there is none, as in an empty list; the focus layer is then set
    // to null.
    const int row = m_Layers->currentRow();
    LayerWidget *w = row < 0 ? nullptr : qobject_cast<LayerWidget *>(m_Layers->itemWidget(m_Layers->item(row)));
    m_WorldWindow->SetFocusLayer(w != nullptr ? w->GetMapLayer() : nullptr);
}

void MapViewTool::OnMapIndexChanged(int index)
{
    // This is the model's data mutex, not the world window's layer lock; it is held just for the
    // one write.
    QMutexLocker lock(&m_Model->m_ModelDataMutex);
    m_ModelData->m_CurrentUIMap = index;
}

// These slots pass the value straight on and keep no copy; the world window holds the state.
void MapViewTool::OnLinesToggled(bool x) { m_WorldWindow->SetLinesDraw(x); }
void MapViewTool::OnUIToggled(bool x) { m_WorldWindow->SetUIDraw(x); }
void MapViewTool::OnLegendToggled(bool x) { m_WorldWindow->SetLegendDraw(x); }
void MapViewTool::onUIScaleChanged(double x) { m_WorldWindow->SetUIScale(x); }
void MapViewTool::On3DToggled(bool x) { m_WorldWindow->SetDraw3D(x); }
void MapViewTool::On3DGlobeToggled(bool x) { m_WorldWindow->SetDraw3DGlobe(x); }

void MapViewTool::OnCRSPressed()
{
    auto *chooser = new CRSSelectWidget();
    chooser->SetCurrentCRS(m_WorldWindow->GetCurrentProjection(), -99999);
    // Only a result of 1 applies the choice; after another result both the projection and the
    // label stay as they were.
    if (chooser->exec() == 1) {
        // A copy by value, so it does not depend on the chooser, which is deleted below.
        const GeoProjection p = chooser->m_CurrentProjection;
        m_WorldWindow->SetCurrentProjection(p, false);
        CRSLabel->setText("CRS: " + (p.IsGeneric() ? QString("KRZ_GENERIC") : p.GetName()));
    }
    delete chooser;
}

// Takes no locations from the signal but asks for the current ones, so a run that was queued or
// deferred passes on the latest state and not the one at the time of the signal.
void MapViewTool::OnFocusLocationChanged()
{
    if (DeferDuringDialog(SLOT(OnFocusLocationChanged()))) {
        return;
    }
    // Copied first; the rows read their layers under the lock themselves.
    const QList<KRZVector2> locations = m_WorldWindow->GetFocusLocations();
    const QList<LayerWidget *> rows = Rows();
    std::cout << rows.size() << std::endl;
    for (int i = 0; i < rows.size(); i++) {
        std::cout << i << std::endl;
        if (rows.at(i) != nullptr) {
            rows.at(i)->OnFocusLocationChanged(locations);
        }
    }
}
