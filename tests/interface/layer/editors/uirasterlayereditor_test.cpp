/*
 * Drives the raster editor without drawing: mouse and key events are handed to it, OnDraw then
 * carries them out, and the tests read the map in memory. Open writes a small raster file, loads
 * it into memory and makes a layer and an editor for it; Click and Key each pair an input with the
 * frame that handles it. On this rest the tests of brush types, shapes, repeating strokes, undo,
 * closing and saving, including saves made while another thread paints. The last two cover layers
 * that cannot be edited and a layer made straight from one map.
 */
#include "interface/layer/editors/uirasterlayereditor.h"

#include "interface/layer/geo/rastertestfiles.h"
#include "interface/layer/geo/uirasterlayer.h"
#include "interface/layer/geo/uistreamrasterlayer.h"
#include "io/iomanager.h"
#include "openglcl/openglclmanager.h"
#include "support/datamodel.h"

#include <GLFW/glfw3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using namespace gdaltest;

namespace {

constexpr int kShift = 340;

// Calls OnDestroy before the delete, so replacing or dropping a Layer does both. The manager may
// be null here because these tests never prepare the layer for drawing.
struct Destroyed
{
    void operator()(UIStreamRasterLayer *l) const
    {
        l->OnDestroy(nullptr);
        delete l;
    }
};
using Layer = std::unique_ptr<UIStreamRasterLayer, Destroyed>;

// 10 x 10 cells of 0 (or the given cells), cell size 1, west 0, north 10:
// the corner of cell (r, c) lies at (c, 10 - r).
Fixture Ten(std::vector<float> cells = std::vector<float>(100, 0.0f), bool nodata = false)
{
    Fixture f;
    f.cols = 10;
    f.rows = 10;
    Band b{cells};
    b.hasNoData = nodata;
    b.noData = -9999.0;
    f.bands.push_back(b);
    f.gt[0] = 0.0;
    f.gt[1] = 1.0;
    f.gt[3] = 10.0;
    // The negative step makes rows run south from the north edge, so a higher row means a lower y.
    f.gt[5] = -1.0;
    return f;
}

class RasterEditor : public RasterFiles
{
protected:
    // Members are destroyed in reverse order: the editor goes first, then its layer, then the
    // manager.
    OpenGLCLManager manager;
    Layer layer;
    std::unique_ptr<UIRasterLayerEditor> editor;

    // May be called again within a test and then starts afresh with a new layer, editor and cells.
    // A failing ASSERT here leaves Open only, not the test that called it.
    void Open(const Fixture &f = Ten())
    {
        const QString path = Write("ten.tif", f);
        auto *rdp = new RasterDataProvider({path}, false);
        ASSERT_TRUE(rdp->SetInMemory());
        layer.reset(new UIStreamRasterLayer(rdp, "ten", true, path, false));
        editor.reset(static_cast<UIRasterLayerEditor *>(layer->GetEditor()));
        ASSERT_TRUE(editor->Exists());
        editor->ChangeParameter("Shape Size X", "3");
        editor->ChangeParameter("Shape Size Y", "3");
    }

    cTMap *Map() const { return editor->m_Map; }
    float Cell(int r, int c) const { return Map()->data.cell(size_t(r), size_t(c)); }

    static GeoWindowState At(float x, float y)
    {
        GeoWindowState s;
        s.MouseGeoPosX = x;
        s.MouseGeoPosZ = y;
        return s;
    }
    // The key goes to the manager, which the editor receives with each OnDraw, and not through
    // OnKeyPressed.
    void Shift(bool down) { manager.OnKey(kShift, 0, down ? GLFW_PRESS : GLFW_RELEASE, 0); }
    // A Shift+click at (x, y), then the frame.
    void Click(float x, float y)
    {
        // Press and release both arrive before the frame, and still give one application. Shift is
        // left down afterwards, which later steps of some tests count on.
        Shift(true);
        editor->OnGeoMousePressed(0, 1, At(x, y), KRZVector3(x, 0.0f, y));
        editor->OnGeoMousePressed(0, 0, At(x, y), KRZVector3(x, 0.0f, y));
        editor->OnDraw(&manager, At(x, y));
    }
    void Key(int key, int mods, float x = 0.0f, float y = 0.0f)
    {
        editor->OnKeyPressed(key, GLFW_PRESS, mods);
        editor->OnDraw(&manager, At(x, y));
    }
    // Cells listed as (row, col) that the paint changed.
    std::vector<std::pair<int, int>> Changed(float from = 0.0f) const
    {
        // Filled row by row, so the result can be compared directly with a list written in that
        // order.
        std::vector<std::pair<int, int>> out;
        for (int r = 0; r < 10; r++) {
            for (int c = 0; c < 10; c++) {
                if (Cell(r, c) != from) {
                    out.emplace_back(r, c);
                }
            }
        }
        return out;
    }
};

TEST_F(RasterEditor, EachTypeAppliesItsBrushOnceToTheRectangle)
{
    struct Case
    {
        const char *type;
        float start, value, expected;
    };
    // Multiply by 0 shows that zero is a value like others. Converge goes from 0 towards 10 and
    // lands on 9.5, so one application leaves a twentieth of the gap.
    const std::vector<Case> cases = {
        {"Paint", 3.0f, 7.0f, 7.0f},     {"Add", 3.0f, 1.0f, 4.0f},       {"Subtract", 3.0f, 1.0f, 2.0f},
        {"Multiply", 3.0f, 0.0f, 0.0f},  {"Converge", 0.0f, 10.0f, 9.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Open(Ten(std::vector<float>(100, c.start)));
        editor->ChangeParameter("Type", c.type);
        editor->ChangeParameter("Value", QString::number(c.value));
        Click(5.0f, 5.0f);
        // Corners within 1.5 of (5, 5): columns 4..6, rows 4..6.
        for (int r = 0; r < 10; r++) {
            for (int col = 0; col < 10; col++) {
                const bool inside = r >= 4 && r <= 6 && col >= 4 && col <= 6;
                EXPECT_FLOAT_EQ(Cell(r, col), inside ? c.expected : c.start) << r << "," << col;
            }
        }
        // The edit box counts in cells, x for columns and y for rows, and names the first and last
        // one touched: 4..6, not 4..7.
        ASSERT_EQ(layer->m_DataEdits.size(), 1);
        const BoundingBox b = layer->m_DataEdits.first();
        EXPECT_EQ(b.GetMinX(), 4.0);
        EXPECT_EQ(b.GetMaxX(), 6.0);
        EXPECT_EQ(b.GetMinY(), 4.0);
        EXPECT_EQ(b.GetMaxY(), 6.0);
        EXPECT_TRUE(editor->IsChanged());
    }
}

TEST_F(RasterEditor, MissingCellsStayMissingAndBlurAveragesTheValidOnes)
{
    std::vector<float> cells(100, 2.0f);
    cells[5 * 10 + 5] = -9999.0f;
    cells[4 * 10 + 4] = -9999.0f;
    cells[4 * 10 + 5] = 11.0f;
    // Blur has to stay last, since the check after the loop reads the map it leaves. The 11 in
    // cell (4, 5) is itself blurred in the same application, yet counts with its old value in the
    // mean for (5, 4): 23 / 7.
    for (const char *type : {"Paint", "Add", "Multiply", "Converge", "Blur"}) {
        SCOPED_TRACE(type);
        Open(Ten(cells, true));
        editor->ChangeParameter("Type", type);
        Click(5.0f, 5.0f);
        EXPECT_TRUE(Map()->data.is_mv(5, 5));
        EXPECT_TRUE(Map()->data.is_mv(4, 4));
    }
    // Cell (5, 4): block rows 4..6, columns 3..5 holds (4, 4) and (5, 5) missing, (4, 5) 11, six of 2.
    EXPECT_FLOAT_EQ(Cell(5, 4), (11.0f + 6 * 2.0f) / 7.0f);
}

TEST_F(RasterEditor, FeatherOneFallsLinearlyToTheEdge)
{
    Open();
    editor->ChangeParameter("Shape Size X", "4");
    editor->ChangeParameter("Shape Size Y", "4");
    editor->ChangeParameter("Shape Feather", "1");
    editor->ChangeParameter("Value", "1");
    Click(5.0f, 5.0f);
    EXPECT_FLOAT_EQ(Cell(5, 5), 1.0f);
    // One unit from the centre of a 4-wide brush: 1 - 2 x 1 / 4.
    EXPECT_FLOAT_EQ(Cell(5, 6), 0.5f);
    // This corner is at (6, 6), one unit off on both axes, and still gets 0.5: the larger of the
    // two distances decides, not their product, which would give 0.25.
    EXPECT_FLOAT_EQ(Cell(4, 6), 0.5f);
}

TEST_F(RasterEditor, HoldingRepeatsAndLettingShiftGoEndsTheStroke)
{
    Open();
    editor->ChangeParameter("Type", "Add");
    // The first application starts the process-wide clock, away from (5, 5).
    Click(1, 1);
    editor->OnGeoMousePressed(0, 1, At(5, 5), KRZVector3(5, 0, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    editor->OnDraw(&manager, At(5, 5));
    EXPECT_FLOAT_EQ(Cell(5, 5), 1.0f);
    // No new press follows: the held button alone makes the next frame add 1 again once the wait
    // has passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    editor->OnDraw(&manager, At(5, 5));
    EXPECT_FLOAT_EQ(Cell(5, 5), 2.0f);
    // Shift up: the release will never arrive; the stroke ends at once.
    Shift(false);
    // Two more waits and frames, each long enough for a repeat, so a stroke that went on would
    // raise the cell above 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    editor->OnDraw(&manager, At(5, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    editor->OnDraw(&manager, At(5, 5));
    EXPECT_FLOAT_EQ(Cell(5, 5), 2.0f);
    EXPECT_FALSE(editor->m_Dragging);
}

TEST_F(RasterEditor, UndoTakesBackTheLastApplicationsInReverseBitForBit)
{
    Open();
    editor->ChangeParameter("Type", "Add");
    // 0.1 has no exact binary form, so adding and then subtracting it could leave a rounding
    // error; the comparison with first is exact. The four brushes overlap, so undoing them in
    // another order would also show.
    editor->ChangeParameter("Value", "0.1");
    Key(90, 2);
    EXPECT_TRUE(Changed().empty());
    EXPECT_FALSE(editor->IsChanged());
    Click(5, 5);
    const std::vector<float> first(Map()->data.data(), Map()->data.data() + 100);
    Click(6, 5);
    Click(7, 5);
    Click(5, 4);
    // Three frames, three undos: the first application alone is left, exactly.
    for (int i = 0; i < 3; i++) {
        Key(90, 2);
    }
    EXPECT_EQ(std::vector<float>(Map()->data.data(), Map()->data.data() + 100), first);
    Key(90, 2);
    EXPECT_TRUE(Changed().empty());
    Key(90, 2);
    EXPECT_TRUE(Changed().empty());

    // Ctrl+Z in the frame of a due application: neither paints nor undoes.
    Click(5, 5);
    const std::vector<float> painted(Map()->data.data(), Map()->data.data() + 100);
    Shift(true);
    editor->OnGeoMousePressed(0, 1, At(2, 2), KRZVector3(2, 0, 2));
    editor->OnGeoMousePressed(0, 0, At(2, 2), KRZVector3(2, 0, 2));
    editor->OnKeyPressed(90, GLFW_PRESS, 2);
    editor->OnDraw(&manager, At(2, 2));
    EXPECT_EQ(std::vector<float>(Map()->data.data(), Map()->data.data() + 100), painted);
}

TEST_F(RasterEditor, LinesNeedTwoPointsAndPaintABandPastBothEnds)
{
    Open();
    editor->ChangeParameter("Shape", "Lines");
    editor->ChangeParameter("Shape Size X", "1.5");
    // Enter with a single point paints nothing and keeps that point, so the next click completes
    // the segment. Size X is the reach to each side: corner (2, 6) is about 1.41 from the end (3,
    // 5) and is painted, (1, 5) is 2 away and is not.
    Click(3, 5);
    Key(257, 0);
    EXPECT_TRUE(Changed().empty());
    EXPECT_EQ(editor->m_PolygonPoints.size(), 1);
    Click(6, 5);
    Key(257, 0);
    // Corners closer than 1.5 to the segment (3, 5)-(6, 5): rows 4..6, columns 2..7.
    std::vector<std::pair<int, int>> expected;
    for (int r = 4; r <= 6; r++) {
        for (int c = 2; c <= 7; c++) {
            expected.emplace_back(r, c);
        }
    }
    EXPECT_EQ(Changed(), expected);
    EXPECT_TRUE(editor->m_PolygonPoints.isEmpty());
}

TEST_F(RasterEditor, PolygonPaintsEachInnerCellOnce)
{
    Open();
    editor->ChangeParameter("Shape", "Polygon");
    // Add makes a second visit visible: a cell painted twice would read 2.
    editor->ChangeParameter("Type", "Add");
    // A square of five points (one on an edge): every corner inside or on the edge gets 1 once.
    for (auto p : std::vector<std::pair<float, float>>{{2, 2}, {6, 2}, {6, 6}, {4, 6}, {2, 6}}) {
        Click(p.first, p.second);
    }
    Key(257, 0);
    for (int r = 0; r < 10; r++) {
        for (int c = 0; c < 10; c++) {
            const bool inside = r >= 4 && r <= 8 && c >= 2 && c <= 6;
            EXPECT_FLOAT_EQ(Cell(r, c), inside ? 1.0f : 0.0f) << r << "," << c;
        }
    }
}

TEST_F(RasterEditor, DraggedRectangleWaitsForEnterAndARightClickCancelsIt)
{
    Open();
    editor->ChangeParameter("Shape", "Rectangle(drag)");
    Shift(true);
    editor->OnGeoMousePressed(0, 1, At(2.5f, 2.5f), KRZVector3(2.5f, 0, 2.5f));
    editor->OnDraw(&manager, At(3, 3));
    editor->OnGeoMousePressed(0, 0, At(4, 4), KRZVector3(4, 0, 4));
    editor->OnDraw(&manager, At(4, 4));
    EXPECT_TRUE(Changed().empty());
    // The far corner is taken from the mouse in Enter's frame, (4.5, 4.5). With the release at (4,
    // 4) as corner, x = 4 would lie on the edge and only one cell would be painted.
    Key(257, 0, 4.5f, 4.5f);
    // Corners strictly inside x, y in (2.5, 4.5): columns 3..4, rows 6..7.
    EXPECT_EQ(Changed(), (std::vector<std::pair<int, int>>{{6, 3}, {6, 4}, {7, 3}, {7, 4}}));

    Open();
    editor->ChangeParameter("Shape", "Rectangle(drag)");
    // Shift is still down from the first half, as the manager outlives the second Open. The right
    // button's release comes before Enter, in the same frame.
    editor->OnGeoMousePressed(0, 1, At(2.5f, 2.5f), KRZVector3(2.5f, 0, 2.5f));
    editor->OnGeoMousePressed(0, 0, At(4, 4), KRZVector3(4, 0, 4));
    editor->OnGeoMousePressed(1, 0, At(4, 4), KRZVector3(4, 0, 4));
    Key(257, 0, 4.5f, 4.5f);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(RasterEditor, ChangingShapeDropsPendingInputButKeepsPoints)
{
    Open();
    editor->ChangeParameter("Shape", "Lines");
    Click(3, 5);
    Click(6, 5);
    editor->OnKeyPressed(257, GLFW_PRESS, 0);
    // Choosing the shape already in use is enough to drop the waiting Enter; the two points stay
    // for a later one.
    editor->ChangeParameter("Shape", "Lines");
    editor->OnDraw(&manager, At(0, 0));
    EXPECT_TRUE(Changed().empty());
    EXPECT_EQ(editor->m_PolygonPoints.size(), 2);
}

TEST_F(RasterEditor, CloseRestoresTheLastSavedMap)
{
    Open();
    Click(5, 5);
    // Emptied so that the one edit found below is the one OnClose adds; it must reach the last
    // column and row, 9, as the whole map may have changed.
    layer->m_DataEdits.clear();
    editor->OnClose();
    EXPECT_TRUE(Changed().empty());
    ASSERT_EQ(layer->m_DataEdits.size(), 1);
    EXPECT_EQ(layer->m_DataEdits.first().GetMaxX(), 9.0);
    EXPECT_EQ(layer->m_DataEdits.first().GetMaxY(), 9.0);

    Open();
    editor->ChangeParameter("Value", "7");
    Click(5, 5);
    ASSERT_TRUE(editor->OnSave());
    EXPECT_FALSE(editor->IsChanged());
    // Painted after the save, so closing takes it back to 0 while the saved 7 stays.
    Click(2, 2);
    editor->OnClose();
    EXPECT_FLOAT_EQ(Cell(5, 5), 7.0f);
    EXPECT_FLOAT_EQ(Cell(8, 2), 0.0f);
}

TEST_F(RasterEditor, SaveAsWritesEachFormatAndMakesTheFileTheLayers)
{
    std::vector<float> cells(100, 1.0f);
    cells[0] = -9999.0f;
    for (const char *name : {"out.asc", "out.tif", "out.map"}) {
        SCOPED_TRACE(name);
        Open(Ten(cells, true));
        // Not a whole number, so a format that dropped the fraction would be noticed on reading
        // back.
        editor->ChangeParameter("Value", "7.25");
        Click(5, 5);
        const QString path = Path(name);
        ASSERT_TRUE(editor->OnSaveAs(path));
        EXPECT_EQ(layer->GetFilePath(), path);
        EXPECT_EQ(editor->GetCurrentFilePath(), path);
        EXPECT_FALSE(editor->IsChanged());
        std::unique_ptr<cTMap> back(AS_LoadMapFromFileAbsPath(path));
        ASSERT_EQ(back->nrRows(), 10);
        for (int r = 0; r < 10; r++) {
            for (int c = 0; c < 10; c++) {
                EXPECT_EQ(back->data.is_mv(size_t(r), size_t(c)), Map()->data.is_mv(size_t(r), size_t(c)));
                // Values are compared only where the cell is present; for a missing cell the flag
                // is what has to survive.
                if (!Map()->data.is_mv(size_t(r), size_t(c))) {
                    EXPECT_FLOAT_EQ(back->data.cell(size_t(r), size_t(c)), Cell(r, c));
                }
            }
        }
    }
}

TEST_F(RasterEditor, AFailedSaveChangesNothing)
{
    Open();
    const QString before = layer->GetFilePath();
    Click(5, 5);
    // The folder does not exist, so the write fails, and path and changed state must stay as they
    // were.
    EXPECT_FALSE(editor->OnSaveAs(Path("missing/folder/out.tif")));
    EXPECT_EQ(layer->GetFilePath(), before);
    EXPECT_EQ(editor->GetCurrentFilePath(), before);
    EXPECT_TRUE(editor->IsChanged());
    // The unsaved paint is still discarded on close: the original was not replaced.
    editor->OnClose();
    EXPECT_TRUE(Changed().empty());
}

TEST_F(RasterEditor, SavesWhilePaintingWriteStatesTheMapHad)
{
    Open();
    editor->ChangeParameter("Type", "Add");
    Shift(true);
    std::atomic<bool> stop{false};
    // Paints without pause until stop is set. Leaving the test before the join would destroy a
    // running std::thread, which ends the process, so no ASSERT may stand between here and the
    // join.
    std::thread render([&] {
        while (!stop) {
            editor->OnGeoMousePressed(0, 1, At(5, 5), KRZVector3(5, 0, 5));
            editor->OnGeoMousePressed(0, 0, At(5, 5), KRZVector3(5, 0, 5));
            editor->OnDraw(&manager, At(5, 5));
        }
    });
    // Failures are counted, not asserted: the painting thread must be joined.
    int failures = 0;
    for (int i = 0; i < 200 && failures == 0; i++) {
        editor->ChangeParameter("Shape Feather", "0");
        // Four names in turn, so from the fifth save on an existing file is written over.
        const QString path = Path(QString("race%1.tif").arg(i % 4));
        if (!editor->OnSaveAs(path)) {
            ADD_FAILURE() << "save " << i;
            failures++;
            continue;
        }
        std::unique_ptr<cTMap> back(AS_LoadMapFromFileAbsPath(path));
        // Every application adds 1 to the same nine cells: a state of the map
        // has them equal and every other cell 0.
        const float k = back->data.cell(5, 5);
        for (int r = 0; r < 10; r++) {
            for (int c = 0; c < 10; c++) {
                const bool inside = r >= 4 && r <= 6 && c >= 4 && c <= 6;
                if (back->data.cell(size_t(r), size_t(c)) != (inside ? k : 0.0f)) {
                    ADD_FAILURE() << "save " << i << ": cell " << r << "," << c;
                    failures++;
                }
            }
        }
    }
    stop = true;
    render.join();
}

TEST_F(RasterEditor, LayersWithoutOneMapInMemoryGiveNoEditor)
{
    const QString a = Write("a.tif", Ten());
    const QString b = Write("b.tif", Ten());
    const QString rgb = Write("rgb.tif", Grid(true, 0.0f, 3));
    struct Case
    {
        const char *what;
        QList<QString> files;
        bool duo, memory;
    };
    // Each case breaks a single condition: the first is not in memory, while the others are but
    // hold more than one map.
    const std::vector<Case> cases = {
        {"streamed from disk", {a}, false, false},
        {"three bands", {rgb}, false, true},
        {"pair", {a, b}, true, true},
        {"time series", {a, b}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *rdp = new RasterDataProvider(c.files, c.duo);
        if (c.memory) {
            rdp->SetInMemory();
        }
        Layer l(new UIStreamRasterLayer(rdp, "x", true, c.files.first(), false));
        std::unique_ptr<UIRasterLayerEditor> e(static_cast<UIRasterLayerEditor *>(l->GetEditor()));
        EXPECT_FALSE(e->Exists());
        // GetEditor still returns an object for such a layer, so each kind of input has to pass
        // through it without an effect.
        Shift(true);
        e->OnGeoMousePressed(0, 1, At(5, 5), KRZVector3(5, 0, 5));
        e->OnGeoMousePressed(0, 0, At(5, 5), KRZVector3(5, 0, 5));
        e->OnDraw(&manager, At(5, 5));
        e->OnKeyPressed(90, GLFW_PRESS, 2);
        e->OnDraw(&manager, At(5, 5));
        EXPECT_FALSE(e->OnSave());
        e->OnClose();
        EXPECT_TRUE(l->m_DataEdits.isEmpty());
    }
}

TEST_F(RasterEditor, ASingleMapLayerPaintsUndoesAndSaves)
{
    std::unique_ptr<cTMap> map = krztest::MapOf(10, 10, std::vector<float>(100, 0.0f), 10.0, 1.0, -1.0);
    UIRasterLayer single(map.get(), "x", false, QString(), false);
    std::unique_ptr<UIRasterLayerEditor> e(static_cast<UIRasterLayerEditor *>(single.GetEditor()));
    ASSERT_TRUE(e->Exists());
    EXPECT_TRUE(e->GetCurrentFilePath().isEmpty());
    e->ChangeParameter("Shape Size X", "3");
    e->ChangeParameter("Shape Size Y", "3");
    e->ChangeParameter("Value", "4");
    Shift(true);
    // A release without a press is enough for one application.
    e->OnGeoMousePressed(0, 0, At(5, 5), KRZVector3(5, 0, 5));
    e->OnDraw(&manager, At(5, 5));
    EXPECT_FLOAT_EQ(map->data.cell(5, 5), 4.0f);
    ASSERT_EQ(single.m_DataEdits.size(), 1);
    const QString path = Path("single.tif");
    ASSERT_TRUE(e->OnSaveAs(path));
    EXPECT_EQ(single.GetFilePath(), path);
    // The undo history outlives the save: the cell goes back to 0 and the undo adds a second edit.
    // Closing then returns to the saved state, 4.
    e->OnKeyPressed(90, GLFW_PRESS, 2);
    e->OnDraw(&manager, At(5, 5));
    EXPECT_FLOAT_EQ(map->data.cell(5, 5), 0.0f);
    EXPECT_EQ(single.m_DataEdits.size(), 2);
    e->OnClose();
    EXPECT_FLOAT_EQ(map->data.cell(5, 5), 4.0f);
}

} // namespace
