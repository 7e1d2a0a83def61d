/*
 * Checks the state that WorldWindow derives for each frame, without drawing anything: the shared
 * transform grids, legend slots, overlay scale, view box, flags and cursor position. The tests set
 * public fields of the window, its cameras and its manager, call one of the two update methods
 * through a helper that takes the locks, and read m_CurrentWindowState or the transform list. Most
 * expectations come from small tables whose rows each get their own manager and window, with the
 * manager declared first because the window points to it.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl2dcamera.h"
#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/worldgltransforms.h"
#include "interface/glplot/worldwindow.h"
#include "spatial/geo/raster/ctmap.h"
#include "support/datamodel.h"
#include "support/fakelayer.h"

#include <QMutexLocker>

#include <functional>
#include <memory>

namespace {

using krztest::FakeGeoLayer;
using krztest::FakeLayer;

void UpdateState(WorldWindow &w)
{
    QMutexLocker lock(&w.m_UILayerMutex);
    w.UpdateCurrentWindowState();
}

// The layer mutex is taken before the CRS mutex. Code that needs both has to keep one order, since
// two threads taking them in opposite orders can block each other for good.
void UpdateTransformers(WorldWindow &w)
{
    QMutexLocker lock(&w.m_UILayerMutex);
    QMutexLocker crs(&w.m_CRSMutex);
    w.UpdateTransformers();
}

UIGeoLayer *AddGeo(WorldWindow &w, int epsg)
{
    auto *l = new FakeGeoLayer(GeoProjection::GetFromEPSG(epsg), BoundingBox(0, 1, 0, 1), "geo", false, "", false);
    w.AddUILayer(l, false);
    return l;
}

// The list entry goes first, so the next update does not meet a deleted layer.
void Drop(WorldWindow &w, UILayer *l)
{
    w.m_UILayerList.removeAll(l);
    delete l;
}

} // namespace

// The expected sizes fit one grid point per 25 pixels, rounded down, with at least 10: 274 / 25
// gives 10, 275 / 25 gives 11, and a single pixel still gets 10.
TEST(WorldGLTransforms, GridSizeFollowsThePixelsItWasMadeFor)
{
    OpenGLCLManager manager;
    WorldGLTransformManager tm(&manager);
    const struct
    {
        int pixels;
        int points;
    } cases[] = {{1, 10}, {274, 10}, {275, 11}, {1000, 40}, {1500, 60}};
    // Every case needs a layer system of its own. The manager finds grids by their pair of
    // systems, so a repeated code would return the grid of an earlier case with its old size.
    int epsg = 32601;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(WorldGLTransform::GridPoints(c.pixels), c.points);
        // Made in the generic view (no textures needed), keyed by the layer's system.
        const GeoProjection layer = GeoProjection::GetFromEPSG(epsg++);
        tm.Add(c.pixels, 1000, GeoProjection::GetGeneric(), layer);
        WorldGLTransform *t = tm.Get(GeoProjection::GetGeneric(), layer);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_x, c.points);
        EXPECT_EQ(t->m_y, 40);
        EXPECT_EQ(t->m_xorg, c.pixels);
        // A second Add for the same pair raises the reference count and ignores the new size.
        tm.Add(2000, 2000, GeoProjection::GetGeneric(), layer);
        EXPECT_EQ(t->m_x, c.points) << "a later size reuses the grid";
        EXPECT_EQ(t->GetRefs(), 2);
    }
}

TEST(WorldWindowState, TransformsAreSharedPerSystemAndDroppedWhenUnused)
{
    OpenGLCLManager manager;
    WorldWindow w(&manager);
    UIGeoLayer *first = AddGeo(w, 32631);
    UIGeoLayer *second = AddGeo(w, 32631);
    UIGeoLayer *other = AddGeo(w, 4326);
    // Set by hand, because these tests call UpdateTransformers without first updating the window
    // state.
    w.m_CurrentWindowState.projection = GeoProjection::GetGeneric();
    UpdateTransformers(w);
    ASSERT_EQ(w.m_TransformManager->m_TransformList.size(), 2);
    WorldGLTransform *shared = w.m_TransformManager->Get(GeoProjection::GetGeneric(), GeoProjection::GetFromEPSG(32631));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetRefs(), 2);
    EXPECT_TRUE(shared->IsGeneric()) << "the generic view reprojects nothing";

    Drop(w, first);
    UpdateTransformers(w);
    EXPECT_EQ(w.m_TransformManager->Get(GeoProjection::GetGeneric(), GeoProjection::GetFromEPSG(32631)), shared);
    // References are counted afresh on each update: with one of the two layers gone the count is
    // 1, not the old 2 plus 1. The pointer compared above shows that the grid was kept and not
    // rebuilt.
    EXPECT_EQ(shared->GetRefs(), 1);

    Drop(w, second);
    UpdateTransformers(w);
    // With no layer left in this system the transform is dropped from the list, so the old pointer
    // in shared must not be used from here on.
    EXPECT_EQ(w.m_TransformManager->Get(GeoProjection::GetGeneric(), GeoProjection::GetFromEPSG(32631)), nullptr);
    ASSERT_EQ(w.m_TransformManager->m_TransformList.size(), 1);
    EXPECT_TRUE(w.m_TransformManager->m_TransformList.at(0)->GetProjectionTo().IsEqualTo(other->GetProjection()));

    // Each level manager counts the same layers for its own target.
    w.m_2D3DTransformManager.append(new WorldGLTransformManager(&manager));
    UpdateTransformers(w);
    EXPECT_EQ(w.m_2D3DTransformManager.at(0)->m_TransformList.size(), 1);
}

TEST(WorldWindowState, ALayerInTheViewsSystemNeedsNoTextures)
{
    OpenGLCLManager manager;
    WorldWindow w(&manager);
    AddGeo(w, 4326);
    w.m_CurrentWindowState.projection = GeoProjection::GetFromEPSG(4326);
    UpdateTransformers(w);
    WorldGLTransform *t = w.m_TransformManager->Get(GeoProjection::GetFromEPSG(4326), GeoProjection::GetFromEPSG(4326));
    ASSERT_NE(t, nullptr);
    // A transform is also generic when view and layer share one system. It then counts as created
    // without any GL work, which is why this test needs no context.
    EXPECT_TRUE(t->IsGeneric());
    EXPECT_TRUE(t->IsCreated());
    EXPECT_EQ(t->GetTextureX(), nullptr);
    EXPECT_EQ(t->GetTextureY(), nullptr);
    // Recomputing skips it: there is nothing to upload.
    w.m_TransformManager->UpdateFromWindowState(w.m_CurrentWindowState);
}

TEST(WorldWindowState, LegendSlots)
{
    const struct
    {
        const char *what;
        std::function<void(UILayer *)> flag;
        bool counts;
    } kinds[] = {
        {"legend shown", [](UILayer *) {}, true},
        {"flagged for removal", [](UILayer *l) { l->m_DoRemove = true; }, false},
        {"does not exist", [](UILayer *l) { l->m_Exists = false; }, false},
        {"not drawn", [](UILayer *l) { l->m_Draw = false; }, false},
        {"styled as elevation", [](UILayer *l) { l->SetDrawAsDEM(true); }, false},
        {"drawn as hill shade", [](UILayer *l) { l->SetDrawAsHillShade(true); }, false},
        {"no legend", [](UILayer *l) { l->m_HasLegend = false; }, false},
        {"legend off", [](UILayer *l) { l->SetDrawLegend(false); }, false},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        // Five layers exceed the four slots, so the total stops at 4. Zero layers shows that the
        // window's own layers take no slot.
        for (int n : {0, 1, 5}) {
            OpenGLCLManager manager;
            WorldWindow w(&manager);
            for (int i = 0; i < n; i++) {
                auto *l = new FakeLayer("l", false, "", false);
                // Set before the flag function runs, so that the "no legend" kind can clear it
                // again.
                l->m_HasLegend = true;
                k.flag(l);
                w.AddUILayer(l, false);
            }
            UpdateState(w);
            EXPECT_EQ(w.m_CurrentWindowState.legendindex, 0);
            EXPECT_EQ(w.m_CurrentWindowState.legendtotal, k.counts ? std::min(n, 4) : 0) << n << " layers";
        }
    }
}

// The expected values fit the mean of width and height divided by 1000, not below 0.5, times the
// user's scale: 1600 x 800 gives 1200 / 1000 = 1.2, and 300 x 700 at scale 2 gives 0.5 * 2 = 1.
TEST(WorldWindowState, OverlayScale)
{
    const struct
    {
        int width, height;
        double user;
        float expected;
    } cases[] = {
        {500, 500, 1.0, 0.5f}, {300, 700, 2.0, 1.0f}, {1000, 1000, 1.0, 1.0f}, {1000, 1000, 2.0, 2.0f},
        {1600, 800, 1.0, 1.2f}, {0, 0, 1.0, 0.5f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 x %2").arg(c.width).arg(c.height).toStdString());
        OpenGLCLManager manager;
        manager.GL_GLOBAL.Width = c.width;
        manager.GL_GLOBAL.Height = c.height;
        WorldWindow w(&manager);
        w.SetUIScale(c.user);
        UpdateState(w);
        EXPECT_FLOAT_EQ(w.m_CurrentWindowState.ui_scale, c.expected);
        EXPECT_FLOAT_EQ(w.m_CurrentWindowState.ui_scalem, static_cast<float>(c.user));
        // The published width is at least 1 even for a window of size 0, so a division by it stays
        // defined.
        EXPECT_FLOAT_EQ(w.m_CurrentWindowState.scr_pixwidth, static_cast<float>(std::max(c.width, 1)));
    }
}

TEST(WorldWindowState, ViewAndFlags)
{
    OpenGLCLManager manager;
    manager.GL_GLOBAL.Width = 400;
    manager.GL_GLOBAL.Height = 200;
    WorldWindow w(&manager);
    auto focus = std::make_unique<FakeLayer>("focus", false, "", false);
    w.SetFocusLayer(focus.get());
    w.SetLinesDraw(true);
    w.SetLegendDraw(false);
    w.SetDraw3DGlobe(true);
    w.m_FocusLocations = {KRZVector2(3, 4)};
    GL2DCamera &c = *w.m_Camera2D;
    c.cx = 10;
    c.cy = 20;
    c.sizex = 8;
    c.sizey = 4;
    // The corners are derived values and have to be updated after the centre or size changes: the
    // left edge becomes 10 - 8 / 2 = 6 and bry becomes 20 + 4 / 2 = 22.
    c.UpdateCorners();
    UpdateState(w);
    const GeoWindowState &s = w.m_CurrentWindowState;
    EXPECT_EQ(s.FocusLayer, focus.get());
    EXPECT_FLOAT_EQ(s.width, 8.0f);
    EXPECT_FLOAT_EQ(s.height, 4.0f);
    EXPECT_FLOAT_EQ(s.tlx, 6.0f);
    EXPECT_FLOAT_EQ(s.bry, 22.0f);
    // Height over width: 200 / 400.
    EXPECT_FLOAT_EQ(s.scr_ratio, 0.5f);
    EXPECT_EQ(s.Camera3D, w.m_Camera3D);
    EXPECT_TRUE(s.draw_lines);
    EXPECT_FALSE(s.draw_legends);
    EXPECT_TRUE(s.is_globe);
    EXPECT_FALSE(s.is_3d);
    EXPECT_EQ(s.m_FocusLocations.size(), 1);
    // The focus layer is owned by the test and destroyed before the window, being declared later,
    // so the window must let go of it first.
    w.SetFocusLayer(nullptr);
}

// In 2D the map's y is reported as MouseGeoPosZ and MouseGeoPosY stays 0. A miss reports 0 for all
// three coordinates together with MouseHit false.
TEST(WorldWindowState, Cursor)
{
    const struct
    {
        const char *what;
        bool maps;
        bool draw3d;
        float x, y;
        bool hit;
        KRZVector3 geo;
    } cases[] = {
        // The 2D camera's box before any camera update: x and y -0.5..0.5, over 1600 x 800 pixels.
        {"2D, top-left pixel", true, false, 0, 0, true, {-0.5f, 0, 0.5f}},
        {"2D, centre", true, false, 800, 400, true, {0, 0, 0}},
        {"2D before the first frame made the maps", false, false, 0, 0, false, {0, 0, 0}},
        // 3D maps hold 5 over a surface, -1e30 elsewhere; the camera is at (100, 7, 200).
        {"3D over a surface", true, true, 1, 798, true, {105, 5, 205}},
        {"3D over the sky", true, true, 2, 798, false, {0, 0, 0}},
        {"3D outside the window", true, true, -10, 5, false, {0, 0, 0}},
        {"3D below the window", true, true, 5, 900, false, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OpenGLCLManager manager;
        WorldWindow w(&manager);
        w.m_Draw3D = c.draw3d;
        w.m_Camera3D->SetPosition(100, 7, 200);
        if (c.maps) {
            // The maps need the size of the window, 800 rows by 1600 columns, because the cursor's
            // pixel is used as the index.
            w.m_3DScreenPosX = krztest::FilledMap(800, 1600, -1e30f);
            w.m_3DScreenPosY = krztest::FilledMap(800, 1600, -1e30f);
            w.m_3DScreenPosZ = krztest::FilledMap(800, 1600, -1e30f);
            // Rows bottom first: window row 798 is map row 1.
            for (cTMap *m : {w.m_3DScreenPosX, w.m_3DScreenPosY, w.m_3DScreenPosZ}) {
                // The cursor at window row 798 reads this cell, since 799 - 798 = 1. One column
                // further, at x = 2, the maps still hold the empty value, which is the sky case.
                m->data[1][1] = 5.0f;
            }
        }
        w.OnMouseMove(c.x, c.y);
        UpdateState(w);
        const GeoWindowState &s = w.m_CurrentWindowState;
        EXPECT_EQ(s.MouseHit, c.hit);
        // X and Z in the maps are relative to the camera and get its position added, 5 + 100 = 105
        // and 5 + 200 = 205. The height is absolute and stays 5, although the camera is at 7.
        EXPECT_FLOAT_EQ(s.MouseGeoPosX, c.geo.x);
        EXPECT_FLOAT_EQ(s.MouseGeoPosY, c.geo.y);
        EXPECT_FLOAT_EQ(s.MouseGeoPosZ, c.geo.z);
        EXPECT_FLOAT_EQ(s.MousePosX, c.x);
        // The position is not clamped to the window: y = 900 gives -101.
        EXPECT_FLOAT_EQ(s.MousePosY, 799.0f - c.y) << "counted from the bottom row";
        // The GUI thread's focus locations read the published copy.
        QMutexLocker input(&w.MouseStateMutex);
        EXPECT_EQ(w.m_CursorView.MouseGeoPosX, s.MouseGeoPosX);
        EXPECT_EQ(w.m_CursorView.MouseGeoPosZ, s.MouseGeoPosZ);
    }
}
