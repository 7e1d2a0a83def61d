/*
 * Drives a MapViewTool inside a MapViewHost and checks both the widgets it builds and what it
 * passes on to the world window and the model record. Each test makes its own host, and the list
 * and projection tests make a new one per case, so no state is carried from one to the next. A
 * typical test acts on a widget or slot, calls ServeQueued so that queued work is carried out, and
 * then reads the window's fields. State shared with other threads is guarded by the window's layer
 * and projection mutexes and by the model's data mutex, which the tests take themselves where they
 * touch that state directly.
 */
#include <gtest/gtest.h>

#include "interface/widgets/crsselectwidget.h"
#include "interface/widgets/spoilerwidget.h"
#include "interface/widgets/switchbutton.h"
#include "support/mapviewhost.h"
#include "support/modaldialog.h"
#include "support/testpaths.h"
#include "support/wait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <functional>

using krztest::FakeLayer;
using krztest::MapViewHost;
using krztest::ServeQueued;

namespace {

QStringList Texts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (QAction *a : actions) {
        texts << a->text();
    }
    return texts;
}

// Qt's warnings, collected while a test runs.
QStringList *g_Warnings = nullptr;
// Has the signature qInstallMessageHandler expects, so it cannot carry state of its own and
// reaches the test's list through g_Warnings. While it is installed, debug and info messages are
// dropped, and so is everything else if g_Warnings is null.
void CollectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (g_Warnings != nullptr && type != QtDebugMsg && type != QtInfoMsg) {
        g_Warnings->append(text);
    }
}

} // namespace

TEST(MapViewTool, ConstructionBuildsTheButtonsMenusAndSectionsAndSendsNothing)
{
    // Emptied first, so that the row count checked below can only come from what constructing the
    // host loads.
    KRZ_CRSTable.Empty();
    MapViewHost h;
    MapViewTool &t = *h.tool;

    EXPECT_GT(KRZ_CRSTable.GetNumberOfRows(), 100);
    EXPECT_EQ(t.m_Layers->count(), 0);
    EXPECT_EQ(t.CRSLabel->text(), "CRS: Generic");
    EXPECT_EQ(t.m_map_combo->count(), 1);
    EXPECT_EQ(t.m_map_combo->itemText(0), "Default");
    EXPECT_EQ(t.m_Layers->dragDropMode(), QAbstractItemView::InternalMove);

    // Direct children come back in the order they were added to the tool, so this pins the order
    // of creation as well as the texts. "New" and "Add" occur more than once because separate
    // actions share those texts.
    EXPECT_EQ(Texts(t.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)),
              QStringList({"Load", "New", "Save", "Save As", "Add", "Add in Memory", "Stream from Disk", "Timeseries",
                           "Duo", "New", "Add", "New", "Ocean", "Sky", "Object", "Clouds", "Sattelite",
                           "Elevation"}));
    QList<QStringList> menus;
    for (QToolButton *b : t.findChildren<QToolButton *>()) {
        // A button sitting directly in a Spoiler belongs to the collapsible section, so it is
        // exempt from the menu, icon and size checks that follow.
        if (qobject_cast<Spoiler *>(b->parentWidget()) != nullptr) {
            continue;
        }
        // Buttons with another popup mode add no entry to menus but still go through the icon
        // checks below.
        if (b->popupMode() == QToolButton::MenuButtonPopup) {
            menus << Texts(b->actions());
        }
        EXPECT_EQ(b->iconSize(), QSize(22, 22));
        EXPECT_FALSE(b->icon().isNull()) << Texts(b->actions()).join(",").toStdString();
    }
    EXPECT_EQ(menus, QList<QStringList>({{"Load", "New"},
                                         {"Save", "Save As"},
                                         {"Add", "Add in Memory", "Stream from Disk", "Timeseries", "Duo"},
                                         {"Add"},
                                         {"Sattelite", "Elevation"},
                                         {"Ocean", "Sky", "Clouds"}}));
    for (QAction *a : t.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
        EXPECT_FALSE(a->statusTip().isEmpty()) << a->text().toStdString();
    }

    // The three sections start collapsed.
    int collapsed = 0;
    // A collapsed section is recognised by a maximum height of 0, the height that keeps its
    // content from taking up room.
    for (QScrollArea *area : t.findChildren<QScrollArea *>()) {
        collapsed += area->maximumHeight() == 0 ? 1 : 0;
    }
    EXPECT_EQ(collapsed, 3);
    EXPECT_DOUBLE_EQ(t.m_FPSBox->value(), 1.0);
    // 1/60 is about 0.01667, and a double spin box rounds its limits to its number of decimals,
    // hence a tolerance instead of exact equality.
    EXPECT_NEAR(t.m_FPSBox->minimum(), 1.0 / 60.0, 1e-3);
    EXPECT_DOUBLE_EQ(t.m_RecordFPSBox->value(), 10.0);
    EXPECT_EQ(t.m_WidthBox->value(), 1920);
    EXPECT_EQ(t.m_HeightBox->maximum(), 2160);
    EXPECT_EQ(t.m_WidthImBox->maximum(), 10000);
    EXPECT_TRUE(t.m_RecordFile->text().endsWith("/recording.mp4"));
    EXPECT_TRUE(t.m_RecordImFile->text().endsWith("/image.png"));
    EXPECT_TRUE(t.m_RecordButton->isEnabled());
    EXPECT_FALSE(t.m_StopButton->isEnabled());
    EXPECT_FALSE(t.m_DelButton->isEnabled());
    EXPECT_TRUE(t.m_AnimateTimer->isActive());
    EXPECT_EQ(t.m_AnimateTimer->interval(), 10);
    auto *lines = t.findChild<QCheckBox *>();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->text(), "Draw Coordinate Lines");
    // The host is never shown here, so isVisible would be false for everything. isVisibleTo asks
    // whether the widget would appear if the tool itself were shown, which singles out those
    // hidden explicitly.
    EXPECT_FALSE(lines->isVisibleTo(&t));
    EXPECT_FALSE(t.m_3DGlobeButton->isVisibleTo(&t));

    // Nothing reached the world window: its flags are its own initial ones.
    ServeQueued();
    EXPECT_TRUE(h.window->m_DrawUI);
    EXPECT_TRUE(h.window->m_DrawLegends);
    EXPECT_FALSE(h.window->m_DrawLines);
    EXPECT_FALSE(h.window->m_Draw3D);
    EXPECT_DOUBLE_EQ(h.window->m_DrawUIScale, 1.0);
}

TEST(MapViewTool, CtrlNTriggersNothingAndLogsNoAmbiguity)
{
    MapViewHost h;
    // Shortcuts are matched against visible widgets in an active window, so without showing the
    // tabs the key press would prove nothing.
    h.tabs->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.tabs.get()));
    QStringList warnings;
    g_Warnings = &warnings;
    const QtMessageHandler old = qInstallMessageHandler(CollectWarnings);
    int triggered = 0;
    for (QAction *a : h.tool->findChildren<QAction *>()) {
        QObject::connect(a, &QAction::triggered, [&triggered]() { ++triggered; });
    }
    QTest::keyClick(h.tool, Qt::Key_N, Qt::ControlModifier);
    ServeQueued();
    // The previous handler is put back and the pointer cleared before the checks, so that no later
    // message is appended to the local list once it has gone out of scope.
    qInstallMessageHandler(old);
    g_Warnings = nullptr;
    EXPECT_EQ(triggered, 0);
    EXPECT_FALSE(warnings.join("\n").contains("Ambiguous")) << warnings.join("\n").toStdString();
}

TEST(MapViewTool, DrawingOptionsReachTheWorldWindow)
{
    MapViewHost h;
    h.tool->OnUIToggled(false);
    h.tool->OnLegendToggled(false);
    h.tool->onUIScaleChanged(2.5);
    QTest::mouseClick(h.tool->m_3DButton, Qt::LeftButton);
    ServeQueued();
    EXPECT_TRUE(h.window->m_Draw3D);
    EXPECT_FALSE(h.window->m_DrawUI);
    EXPECT_FALSE(h.window->m_DrawLegends);
    EXPECT_DOUBLE_EQ(h.window->m_DrawUIScale, 2.5);
}

TEST(MapViewTool, ListFollowsTheWorldWindow)
{
    {
        SCOPED_TRACE("only border and terrain: no rows, selecting clears the focus layer");
        MapViewHost h;
        emit h.window->OnMapsChanged();
        ServeQueued();
        EXPECT_EQ(h.tool->m_Layers->count(), 0);
        // The focus is set to a real layer first. Otherwise a null focus layer after the call
        // could just be the initial value.
        h.window->m_UIFocusLayer = h.window->m_UILayerList.first();
        h.tool->OnSelectedLayerChanged();
        EXPECT_EQ(h.window->m_UIFocusLayer, nullptr);
    }
    {
        SCOPED_TRACE("three layers added on another thread: one rebuild on the GUI thread");
        MapViewHost h;
        std::unique_ptr<QThread> adder(QThread::create([&h]() {
            for (const char *name : {"L1", "L2", "L3"}) {
                h.window->AddUILayer(new FakeLayer(name, false, "", false), true);
            }
        }));
        adder->start();
        // Blocks the GUI thread without running its event loop, so no queued rebuild can run
        // before the counter is read. The three announcements are then pending together, and
        // ServeQueued must turn them into a single rebuild.
        adder->wait();
        const int before = h.tool->m_Rebuilds;
        ServeQueued();
        EXPECT_EQ(h.RowNames(), QStringList({"L1", "L2", "L3"}));
        EXPECT_EQ(h.tool->m_Rebuilds - before, 1);
        // Widgets may only live in the GUI thread, so a row built directly on the adder's thread
        // would show up here.
        EXPECT_EQ(h.Row(0)->thread(), QCoreApplication::instance()->thread());
    }
    {
        SCOPED_TRACE("drag L3 to the top: the world order follows, no rebuild");
        MapViewHost h;
        h.Add("L1");
        h.Add("L2");
        h.Add("L3");
        const int before = h.tool->m_Rebuilds;
        // Moves row 2 to position 0, turning L1, L2, L3 into L3, L1, L2. Moving through the model
        // is not a mouse drop, so the drop signal is emitted by hand on the next line.
        ASSERT_TRUE(h.tool->m_Layers->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
        emit h.tool->m_Layers->OnItemDragDrop();
        ServeQueued();
        EXPECT_EQ(h.WorldNames(), QStringList({"map edge", "Terrain", "L3", "L1", "L2"}));
        EXPECT_EQ(h.RowNames(), QStringList({"L3", "L1", "L2"}));
        EXPECT_EQ(h.tool->m_Rebuilds, before);
    }
    {
        SCOPED_TRACE("a layer dropped by a frame before the drop is handled is not put back");
        MapViewHost h;
        h.Add("L1");
        UILayer *l2 = h.Add("L2");
        {
            // As the frame's removal does: out of the list, the announcement still queued.
            QMutexLocker lock(&h.window->m_UILayerMutex);
            h.window->m_UILayerList.removeOne(l2);
        }
        // The mutex has been released at the end of the block above. The list still shows a row
        // for L2, so the handler has to compare its rows with the world's layers instead of
        // copying them over.
        emit h.tool->m_Layers->OnItemDragDrop();
        ServeQueued();
        EXPECT_EQ(h.WorldNames(), QStringList({"map edge", "Terrain", "L1"}));
        // Having been taken out of the window's list by hand, the layer is left for the test to
        // delete, after the last use of the window.
        delete l2;
    }
    {
        SCOPED_TRACE("selecting a row makes its layer the focus layer");
        MapViewHost h;
        h.Add("L1");
        UILayer *l2 = h.Add("L2");
        // Row 1 is L2, because the map edge and the terrain are in the world list but have no
        // rows.
        h.tool->m_Layers->setCurrentRow(1);
        ServeQueued();
        EXPECT_EQ(h.window->m_UIFocusLayer, l2);
    }
}

TEST(MapViewTool, MapChoiceIsWrittenUnderTheModelDataLock)
{
    MapViewHost h;
    h.tool->m_map_combo->addItem("a");
    h.tool->m_map_combo->addItem("b");
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::unique_ptr<QThread> holder(QThread::create([&]() {
        // Declared first in the thread's function, so it is released last: released becomes true
        // while the mutex is still held. If the combo's change returns with released true, it must
        // have waited out the 100 ms for the lock.
        QMutexLocker lock(&h.model->m_ModelDataMutex);
        held = true;
        QThread::msleep(100);
        released = true;
    }));
    holder->start();
    // Without this wait the combo could take the mutex before the holder does, and the check below
    // would fail by chance.
    ASSERT_TRUE(krztest::WaitUntil([&]() { return held.load(); }));
    // "Default" is at index 0, so "a" is 1 and "b" is 2, the value expected in the record.
    h.tool->m_map_combo->setCurrentIndex(2);
    EXPECT_TRUE(released);
    holder->wait();
    QMutexLocker lock(&h.model->m_ModelDataMutex);
    EXPECT_EQ(h.record.m_CurrentUIMap, 2);
}

TEST(MapViewTool, ChooserSetsTheViewProjectionAndLabel)
{
    // answer acts on the open dialog, while label and generic are what the tool must hold
    // afterwards. An accepted generic choice reads "CRS: KRZ_GENERIC" and the initial label "CRS:
    // Generic", so accepting and cancelling can be told apart although both leave a generic
    // projection.
    struct Case
    {
        const char *what;
        std::function<void(CRSSelectWidget *)> answer;
        QString label;
        bool generic;
    };
    const Case cases[] = {
        {"generic",
         [](CRSSelectWidget *d) {
             d->OnGeneric();
             d->onOkClicked();
         },
         "CRS: KRZ_GENERIC", true},
        {"EPSG 32631",
         [](CRSSelectWidget *d) {
             d->SetCurrentCRS(GeoProjection::GetFromEPSG(32631), 32631);
             d->onOkClicked();
         },
         "CRS: WGS 84 / UTM zone 31N", false},
        {"cancelled", [](CRSSelectWidget *d) { d->onCancelClicked(); }, "CRS: Generic", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MapViewHost h;
        // Must be armed before OnCRSPressed, which does not return until the modal dialog has been
        // closed. The flag behind seen proves that the dialog did appear.
        const auto seen = krztest::WhenModal<CRSSelectWidget>(c.answer);
        h.tool->OnCRSPressed();
        EXPECT_TRUE(*seen);
        EXPECT_EQ(h.tool->CRSLabel->text(), c.label);
        QMutexLocker lock(&h.window->m_CRSMutex);
        EXPECT_EQ(h.window->m_CurrentProjection.IsGeneric(), c.generic);
    }
}
