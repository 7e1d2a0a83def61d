/*
 * Exercises the layer rows of the map view through MapViewHost, which supplies the window, the
 * tool and the tabs: quick style controls, menus, removal, projection choice and an edit session.
 * Rows are rebuilt after OnMapsChanged is emitted and the queued calls are served, so the tests
 * fetch a row again with h.Row afterwards. Two tests run a second thread that takes m_UILayerMutex
 * the way a frame would, to show that user actions and drawing don't block each other.
 */
#include <gtest/gtest.h>

#include "interface/layer/layerparameters.h"
#include "interface/mapview/editorwidget.h"
#include "interface/mapview/layerparameterwidget.h"
#include "interface/widgets/crsselectwidget.h"
#include "interface/widgets/gradientcombobox.h"
#include "interface/widgets/layerstylewidget.h"
#include "support/mapviewhost.h"
#include "support/modaldialog.h"
#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <memory>

using krztest::FakeEditor;
using krztest::FakeGeoLayer;
using krztest::FakeLayer;
using krztest::MapViewHost;
using krztest::ServeQueued;

namespace {

// A layer with a simple gradient and range style, a value range, the
// elevation switches, a legend and (when asked) an editor.
class StyledLayer : public FakeLayer
{
public:
    // Accepts the usual four arguments but uses just the name; the rest is fixed so that each
    // styled layer starts out the same.
    StyledLayer(QString name, bool, QString, bool) : FakeLayer(name, false, "", false)
    {
        m_Style.m_StyleSimpleGradient = true;
        m_Style.m_StyleSimpleRange = true;
        m_CouldBeDEM = true;
        m_HasLegend = true;
    }
    // A negative minimum with a fraction shows whether the row passes the range on without
    // clamping or rounding it.
    double GetMinimumValue(int) override { return -3.5; }
    double GetMaximumValue(int) override { return 12.0; }
    // Builds a new editor on each call, so the caller has to take charge of it. Null until the
    // test sets m_Editable.
    UILayerEditor *GetEditor() override { return m_Editable ? new FakeEditor(this) : nullptr; }
};

// A geographic layer with one parameter.
class ParameterLayer : public FakeGeoLayer
{
public:
    ParameterLayer(QString name, bool, QString, bool)
        : FakeGeoLayer(GeoProjection::GetGeneric(), BoundingBox(0, 10, 0, 10), name, false, "", false)
    {
        m_Parameters->AddParameter("flag", m_Flag, true);
    }
    bool m_Flag = false;
};

// Marks disabled actions with " (off)", so one comparison covers which actions exist, their order
// and whether they can be used.
QStringList MenuTexts(LayerWidget *row)
{
    QStringList texts;
    for (QAction *a : row->MenuActions()) {
        texts << a->text() + (a->isEnabled() ? "" : " (off)");
    }
    return texts;
}

// Counts only visible windows, so one that is closed but not yet deleted doesn't count.
int Shown(const char *className)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        n += w->inherits(className) && w->isVisible() ? 1 : 0;
    }
    return n;
}

} // namespace

TEST(LayerWidget, QuickStyleControlsWriteTheStyle)
{
    MapViewHost h;
    auto *l = h.Add<StyledLayer>("styled");
    LayerWidget *row = h.Row(0);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->m_labelGradient, nullptr);

    // The slider shows opacity in percent, the reverse of the stored value: 0 gives a transparency
    // of 1, 100 gives 0, and the 0.25 set further down shows as 75.
    row->m_Slider->setValue(0);
    EXPECT_FLOAT_EQ(l->GetStyle().m_Transparancy, 1.0f);
    row->m_Slider->setValue(100);
    EXPECT_FLOAT_EQ(l->GetStyle().m_Transparancy, 0.0f);

    // One click must carry the layer's range into both boxes and into the style's interval.
    QTest::mouseClick(row->m_GetMinMaxButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(row->m_SpinMax->value(), 12.0);
    EXPECT_DOUBLE_EQ(row->m_SpinMin->value(), -3.5);
    EXPECT_FLOAT_EQ(l->GetStyle().m_Intervalb1.m_min, -3.5f);
    EXPECT_FLOAT_EQ(l->GetStyle().m_Intervalb1.m_max, 12.0f);

    row->m_CheckBoxDEM->click();
    row->m_CheckBoxHS->click();
    EXPECT_TRUE(l->GetStyle().m_IsDEM);
    EXPECT_TRUE(l->GetStyle().m_IsHS);
    EXPECT_TRUE(l->IsDrawAsHillShade());
    row->m_CheckBoxDraw->click();
    EXPECT_FALSE(l->IsDraw());
    EXPECT_FALSE(row->m_CheckBoxLeg->isChecked());
    row->m_CheckBoxLeg->click();
    EXPECT_TRUE(l->DrawLegend());

    {
        // Changes the style without going through the row, from a copy so that the other fields
        // stay as they are. The row learns of it only when it is rebuilt.
        KRZStyle s = l->GetStyle();
        s.m_Transparancy = 0.25f;
        l->SetStyle(s, true);
    }
    emit h.window->OnMapsChanged();
    ServeQueued();
    EXPECT_EQ(h.Row(0)->m_Slider->value(), 75);
    // Setting the slider while a row is being built must not write back into the style.
    EXPECT_FLOAT_EQ(l->GetStyle().m_Transparancy, 0.25f);
}

TEST(LayerWidget, PlainLayerShowsOnlyTheBasicControls)
{
    MapViewHost h;
    h.Add("plain");
    LayerWidget *row = h.Row(0);
    // Stays null without a gradient style, so code has to check it before use; the other controls
    // tested below exist but are hidden.
    EXPECT_EQ(row->m_labelGradient, nullptr);
    // Asks whether the control would show if the row did, so the result doesn't depend on the
    // window being on screen.
    EXPECT_FALSE(row->m_SpinMin->isVisibleTo(row));
    EXPECT_FALSE(row->m_GetMinMaxButton->isVisibleTo(row));
    EXPECT_FALSE(row->m_CheckBoxDEM->isVisibleTo(row));
    EXPECT_TRUE(row->m_Slider->isVisibleTo(row));
    EXPECT_TRUE(row->DelButton->isVisibleTo(row));
}

TEST(LayerWidget, MenusAndRemoval)
{
    MapViewHost h;
    h.Add("plain");
    h.Add<ParameterLayer>("geo");
    auto *editable = h.Add<StyledLayer>("editable");
    editable->m_Editable = true;
    auto *native = h.Add("native");
    // The flags are set after the rows were made, so a rebuild is needed before the menus and
    // buttons reflect them.
    native->m_IsNative = true;
    emit h.window->OnMapsChanged();
    ServeQueued();

    EXPECT_EQ(MenuTexts(h.Row(0)), QStringList({"Remove", "Style"}));
    EXPECT_EQ(MenuTexts(h.Row(1)), QStringList({"Remove", "Style", "Parameters", "ZoomToExtent", "Set CRS"}));
    EXPECT_EQ(MenuTexts(h.Row(2)), QStringList({"Remove", "Style", "Edit"}));

    LayerWidget *nativeRow = h.Row(3);
    EXPECT_FALSE(nativeRow->DelButton->isEnabled());
    // Called directly, past the disabled button: the slots themselves have to refuse to remove a
    // native layer.
    nativeRow->OnLayerRemove();
    nativeRow->OnDeleteButtonChecked();
    EXPECT_FALSE(native->ShouldBeRemoved());

    // The parameter panel opened twice leaves one.
    LayerWidget *geoRow = h.Row(1);
    geoRow->OnLayerParameter();
    // Becomes null when the panel is deleted, which proves that the second opening destroyed the
    // first panel instead of just hiding it.
    QPointer<LayerParameterWidget> first = geoRow->m_ParameterWidget;
    geoRow->OnLayerParameter();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(Shown("LayerParameterWidget"), 1);
    delete geoRow->m_ParameterWidget.data();

    // Removing a layer closes the style editors its row opened.
    LayerWidget *plainRow = h.Row(0);
    plainRow->OnLayerStyle();
    // Unlike the parameter panel, style editors don't replace each other, so two are open and the
    // removal has to close both.
    plainRow->OnLayerStyle();
    EXPECT_EQ(Shown("LayerStyleWidget"), 2);
    plainRow->OnLayerRemove();
    // Removal only marks the layer; the object is still there and can be reached through its row.
    EXPECT_TRUE(plainRow->GetMapLayer()->ShouldBeRemoved());
    EXPECT_EQ(Shown("LayerStyleWidget"), 0);
}

TEST(LayerWidget, SetCRSRunsWithoutTheLayerLock)
{
    MapViewHost h;
    auto *l = h.Add<ParameterLayer>("geo");
    std::atomic<bool> stop{false};
    std::atomic<int> takes{0};
    // Plays the render loop, taking the layer mutex about every 16 ms.
    std::unique_ptr<QThread> frames(QThread::create([&]() {
        while (!stop) {
            {
                QMutexLocker lock(&h.window->m_UILayerMutex);
                takes++;
            }
            QThread::msleep(16);
        }
    }));
    frames->start();
    int takesWhileOpen = 0;
    krztest::WhenModal<CRSSelectWidget>([&](CRSSelectWidget *d) {
        // In 200 ms a free loop gets the mutex about 12 times (200 / 16). If the dialog were
        // opened with the mutex held, the count would stand still; asking for only 3 leaves room
        // for a slow machine.
        const int before = takes;
        QTest::qWait(200);
        takesWhileOpen = takes - before;
        d->SetCurrentCRS(GeoProjection::GetFromEPSG(32631), 32631);
        d->onOkClicked();
    });
    h.Row(0)->OnLayerCRS();
    // The thread uses locals of this test, so it has to end before they go out of scope.
    stop = true;
    frames->wait();
    EXPECT_GE(takesWhileOpen, 3);
    EXPECT_EQ(l->GetProjection().GetName(), "WGS 84 / UTM zone 31N");
    EXPECT_TRUE(l->IsCRSChanged());
}

TEST(LayerWidget, StyleWritesBesideADrawingThreadNeitherCrashNorDeadlock)
{
    MapViewHost h;
    auto *l = h.Add<StyledLayer>("styled");
    {
        // Gives the layer a playing time range from 0 to 5, so that the timing and animation calls
        // in the loop meet a style with time.
        KRZStyle s = l->GetStyle();
        s.m_HasTime = true;
        s.m_Play = true;
        s.m_TimeMin = 0;
        s.m_TimeMax = 5;
        l->SetStyle(s, true);
    }
    emit h.window->OnMapsChanged();
    ServeQueued();
    std::atomic<bool> stop{false};
    std::atomic<long> copies{0};
    std::unique_ptr<QThread> draw(QThread::create([&]() {
        while (!stop) {
            {
                // The style is copied while the layer mutex is held, as in a frame. A control that
                // held the style's mutex while waiting for this one could deadlock against it.
                QMutexLocker lock(&h.window->m_UILayerMutex);
                const KRZStyle s = l->GetStyle();
                copies += s.m_CurrentTime >= 0 ? 1 : 0;
            }
            QThread::usleep(200);
        }
    }));
    draw->start();
    // Waits for the first copy, so that the writes below really run beside the drawing thread.
    ASSERT_TRUE(krztest::WaitUntil([&copies]() { return copies.load() > 0; }));
    LayerWidget *row = h.Row(0);
    // Each box is clicked 50 times, an even number, so the switches end where they began. The last
    // round uses i = 49, the maximum expected at the end.
    for (int i = 0; i < 50; i++) {
        row->m_Slider->setValue(i);
        row->m_SpinMin->setValue(-i);
        row->m_SpinMax->setValue(i);
        row->m_CheckBoxDEM->click();
        row->m_CheckBoxHS->click();
        row->m_CheckBoxDraw->click();
        row->m_CheckBoxLeg->click();
        row->OnGraphTimingChanged();
        h.tool->AnimationUpdate();
    }
    stop = true;
    draw->wait();
    EXPECT_GT(copies.load(), 0);
    EXPECT_FLOAT_EQ(l->GetStyle().m_Intervalb1.m_max, 49.0f);
}

TEST(LayerWidget, EditSurvivesRebuildsAndEndsThroughThePanel)
{
    MapViewHost h;
    auto *l = h.Add<StyledLayer>("edited");
    l->m_Editable = true;
    h.Add<StyledLayer>("other")->m_Editable = true;
    emit h.window->OnMapsChanged();
    ServeQueued();

    h.Row(0)->OnLayerEdit();
    LayerEditSession *edits = h.tool->Edits();
    ASSERT_TRUE(edits->IsActive());
    // Kept for later: the rebuilds below must not replace the panel, and it is the one that ends
    // the session.
    EditorWidget *panel = edits->Panel();
    // The host's three tabs plus the panel, which is appended last and brought to the front.
    EXPECT_EQ(h.tabs->count(), 4);
    EXPECT_EQ(h.tabs->tabText(3), "Layer Editor");
    EXPECT_EQ(h.tabs->currentWidget(), panel);
    {
        // The frame works with m_LayerEditor too, so even reading it needs the mutex. Window and
        // session must name the same editor.
        QMutexLocker lock(&h.window->m_UILayerMutex);
        EXPECT_EQ(h.window->m_LayerEditor, edits->Editor());
    }
    // A second edit does not start while one runs.
    h.Row(1)->OnLayerEdit();
    EXPECT_EQ(edits->Layer(), l);

    // The rebuilds replace the rows, so the session can't live in one. The new row has to take the
    // title suffix and the disabled actions from the running session.
    for (int i = 0; i < 3; i++) {
        emit h.window->OnMapsChanged();
        ServeQueued();
    }
    LayerWidget *row = h.Row(0);
    EXPECT_EQ(row->m_Name->text(), "edited (Editing)");
    EXPECT_FALSE(row->DelButton->isEnabled());
    EXPECT_EQ(MenuTexts(row), QStringList({"Remove (off)", "Style", "Edit (off)"}));

    // Every removal path refuses.
    row->OnLayerRemove();
    // As with the native layer, the slots are called past the disabled button. The calls from
    // scripts below don't go through a row at all and need their own refusal.
    row->OnDeleteButtonChecked();
    h.tool->RemoveLayerFromScript(l->GetID());
    cTMap replacement;
    h.tool->ReplaceLayerFromScript(l->GetID(), &replacement);
    EXPECT_FALSE(l->ShouldBeRemoved());
    EXPECT_FALSE(l->ShouldBeReplaced());
    std::shared_ptr<QString> text = std::make_shared<QString>();
    // Queued first because LoadPressed doesn't return until its message is closed; seen turns true
    // only if the box did appear.
    const auto seen = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    h.tool->LoadPressed();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*text, "Stop editing before loading a scene.");

    // Fetched before stop, as the session is no longer active afterwards and the test still has to
    // delete the editor.
    UILayerEditor *editor = edits->Editor();
    // Ends the session but only marks the editor for removal: the window still points to it, and a
    // frame may be using it.
    panel->stop();
    EXPECT_FALSE(edits->IsActive());
    EXPECT_TRUE(editor->ShouldBeRemoved());
    EXPECT_FALSE(l->IsBeingEdited());
    EXPECT_EQ(h.tabs->count(), 3);
    EXPECT_EQ(h.tabs->currentIndex(), 1);
    EXPECT_EQ(h.Row(0)->m_Name->text(), "edited");
    EXPECT_TRUE(h.Row(0)->DelButton->isEnabled());
    {
        // The frame would delete it; the test stands in.
        QMutexLocker lock(&h.window->m_UILayerMutex);
        // Cleared under the mutex before the editor is deleted, so nobody who takes the mutex
        // afterwards can find a dangling pointer.
        h.window->m_LayerEditor = nullptr;
    }
    delete editor;
}

TEST(LayerWidget, AnEditorThatDoesNotExistIsDeletedWithAMessage)
{
    // Hands out an editor that reports it doesn't exist, as one would after failing to set itself
    // up.
    class Broken : public StyledLayer
    {
    public:
        using StyledLayer::StyledLayer;
        UILayerEditor *GetEditor() override
        {
            auto *e = new FakeEditor(this);
            e->m_Exists = false;
            return e;
        }
    };
    MapViewHost h;
    auto *l = h.Add<Broken>("broken");
    l->m_Editable = true;
    std::shared_ptr<QString> text = std::make_shared<QString>();
    const auto seen = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    // Has to check Exists before it starts anything: no active session, no editing mark on the
    // layer and no fourth tab may remain.
    h.Row(0)->OnLayerEdit();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*text, "This layer cannot be edited.");
    EXPECT_FALSE(h.tool->Edits()->IsActive());
    EXPECT_FALSE(l->IsBeingEdited());
    EXPECT_EQ(h.tabs->count(), 3);
}
