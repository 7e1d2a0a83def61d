/*
 * Checks how a UIWebTileLayer turns downloaded tiles into textures and draws them with OpenGL, the
 * tiles coming from a local HTTP server through a download thread. A test calls Fetch first, which
 * requests a view's tiles and waits until they are done. UpdateMap or a draw call then uploads
 * them on the test's own thread, and the test reads back pixels, texture counts or texture names.
 * OnDestroy has to run while the OpenGL manager and the download thread still exist, so it is
 * called inside the test body, before TearDown.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/drawtarget.h"
#include "interface/layer/geo/uiwebtilelayer.h"
#include "openglcl/managertest.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/downloadthread.h"
#include "support/httptestserver.h"
#include "support/tilelayerfixture.h"
#include "support/wait.h"

#include <QMutexLocker>

#include <cmath>
#include <memory>

using krztest::GridServer;
using krztest::TileView;
using krztest::WaitUntil;

namespace {

class WebTileDraw : public krztest::ManagerSuite
{
protected:
    void SetUp() override
    {
        krztest::ManagerSuite::SetUp();
        server = std::make_unique<krztest::HttpTestServer>();
        krztest::ServeTiles(*server);
        downloads = std::make_unique<krztest::DownloadThread>(300);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the download thread ends while the server it talks to still
        // exists, and both end before the base suite does.
        downloads.reset();
        server.reset();
        krztest::ManagerSuite::TearDown();
    }
    std::unique_ptr<UIWebTileLayer> Layer(const QString &route, int levels = 2)
    {
        // `levels` counts zoom levels, so the default of 2 gives levels 0 and 1.
        return std::make_unique<UIWebTileLayer>(GridServer(server->Url("/" + route + "/{z}/{x}/{y}"), levels));
    }
    // Frames until `n` tiles are done (requests go out in the first).
    bool Fetch(UIWebTileLayer &layer, const GeoWindowState &s, int n)
    {
        // OnDraw clears the last frame's choice flags and trims the held tiles; GetRequiredTiles
        // then chooses and requests. The count below covers all held tiles, so those left from an
        // earlier view belong in `n`.
        layer.OnDraw(manager, s);
        layer.GetRequiredTiles(s, nullptr);
        return WaitUntil([&] { return krztest::DoneTiles(layer) == n; });
    }
    static int Textured(UIWebTileLayer &layer)
    {
        int n = 0;
        for (const TileInfo &t : krztest::HeldTiles(layer)) {
            n += t.is_gl_created ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<krztest::HttpTestServer> server;
    std::unique_ptr<krztest::DownloadThread> downloads;
};

// The whole 1000 x 1000 grid on 64 x 64 pixels: level 1, four tiles of 32 x 32 pixels.
GeoWindowState WholeGrid() { return TileView(0, 1000, 0, 1000, 64, 64); }

} // namespace

TEST_F(WebTileDraw, EachTileFillsItsMapRectangleNorthUp)
{
    auto layer = Layer("mark");
    ASSERT_TRUE(Fetch(*layer, WholeGrid(), 4));
    layertest::DrawTarget target(64, 64);
    layer->OnDraw(manager, WholeGrid());
    layer->OnDrawGeo(manager, target.In(WholeGrid()), nullptr);
    const krztest::RGBA8Image image = target.Pixels();
    for (int x = 0; x < 2; x++) {
        for (int y = 0; y < 2; y++) {
            SCOPED_TRACE(testing::Message() << "tile " << x << " " << y);
            // Tile y counts from the north: its top row (white) is its northern 8 pixel rows.
            const int top = 64 - 32 * y;
            const QColor c = krztest::TileColor(x, y, 1);
            // For y = 0, `top` is 64 and the samples lie in rows 60, 44 and 34, counted from the
            // south: the white cell row (56 to 63), the middle, and the last cell row (32 to 39).
            // A tile drawn upside down would be white at row 34.
            EXPECT_TRUE(image.IsColor(32 * x + 16, top - 4, 255, 255, 255));
            EXPECT_TRUE(image.IsColor(32 * x + 16, top - 20, c.red(), c.green(), c.blue()));
            EXPECT_TRUE(image.IsColor(32 * x + 2, top - 30, c.red(), c.green(), c.blue()));
        }
    }
    layer->OnDestroy(manager);
}

TEST_F(WebTileDraw, TenTilesAreTexturedPerFrameAndAllInACapture)
{
    // Level 3 of four: 8 x 8 tiles.
    auto layer = Layer("png", 4);
    // 1000 units on 20 pixels are 50 units per pixel. With 4 cells to a tile side, level 2 has
    // cells of 62.5 units, which is too coarse, and level 3 has cells of 31.25.
    const GeoWindowState view = TileView(0, 1000, 0, 1000, 20, 20);
    ASSERT_TRUE(Fetch(*layer, view, 64));
    // Each call stands for one frame. At ten tiles a frame, 64 tiles would take seven calls.
    layer->UpdateMap(manager, view, nullptr, 3, false);
    EXPECT_EQ(Textured(*layer), 10);
    layer->UpdateMap(manager, view, nullptr, 3, false);
    EXPECT_EQ(Textured(*layer), 20);
    GeoWindowState capture = view;
    // no_async lifts the limit, so the 44 tiles still without textures get them in a single call.
    capture.no_async = true;
    layer->UpdateMap(manager, capture, nullptr, 3, false);
    EXPECT_EQ(Textured(*layer), 64) << "a capture has no later frame";
    layer->OnDestroy(manager);
}

TEST_F(WebTileDraw, ASmallerTileGetsANewTextureNotAnEvictedOne)
{
    auto layer = Layer("sized");
    // A cache size of 0 leaves no room for tiles that the view has stopped wanting.
    layer->m_TileServerInfo.m_cache_size = 0;
    ASSERT_TRUE(Fetch(*layer, WholeGrid(), 4));
    layer->UpdateMap(manager, WholeGrid(), nullptr, 1, false);
    ASSERT_EQ(Textured(*layer), 4);
    // Level 0: one tile of 128 pixels; the four of 256 are evicted.
    const GeoWindowState coarse = TileView(0, 1000, 0, 1000, 2, 2);
    // Five, because the four level 1 tiles are still flagged as wanted when Fetch calls OnDraw.
    // That call only clears their flags; the OnDraw after it evicts them.
    ASSERT_TRUE(Fetch(*layer, coarse, 5));
    layer->OnDraw(manager, coarse);
    ASSERT_EQ(krztest::HeldTiles(*layer).size(), 1);
    // Each evicted tile leaves its red, green and blue texture in the cache: 4 x 3 = 12.
    ASSERT_EQ(layer->m_TextureCache.size(), 12);
    EXPECT_EQ(layer->GetRequiredTiles(coarse, nullptr), 0);
    layer->UpdateMap(manager, coarse, nullptr, 0, false);
    const TileInfo t = krztest::HeldTiles(*layer).at(0);
    ASSERT_TRUE(t.is_gl_created);
    // A texture reused from the cache would measure 256 here, and the cache would have shrunk
    // below 12.
    EXPECT_EQ(t.T_R->m_dims[0], 128u);
    EXPECT_EQ(t.T_B->m_dims[1], 128u);
    EXPECT_EQ(layer->m_TextureCache.size(), 12) << "the 256-pixel textures wait for tiles of their size";
    layer->OnDestroy(manager);
}

TEST_F(WebTileDraw, DestroyFreesEveryTexture)
{
    auto layer = Layer("png");
    ASSERT_TRUE(Fetch(*layer, WholeGrid(), 4));
    layer->UpdateMap(manager, WholeGrid(), nullptr, 1, false);
    // The GL names are copied now, since after OnDestroy there are no tiles left to read them
    // from.
    QList<GLuint> names;
    for (const TileInfo &t : krztest::HeldTiles(*layer)) {
        for (const OpenGLCLTexture *tex : {t.T_R, t.T_G, t.T_B}) {
            ASSERT_NE(tex, nullptr);
            names.append(tex->m_texgl);
        }
    }
    // Two of them evicted into the cache first.
    layer->m_TileServerInfo.m_cache_size = 1;
    // The first call clears the flags. The second finds nothing wanted, keeps positions 0 and 1
    // for a cache size of 1 and evicts two tiles, whose 2 x 3 textures go to the cache. OnDestroy
    // then has textures to free in both places, the cache and the tiles.
    layer->OnDraw(manager, WholeGrid());
    layer->OnDraw(manager, WholeGrid());
    EXPECT_EQ(layer->m_TextureCache.size(), 6);
    // Without this, the IsPrepared check below would also pass for a layer that had never been
    // prepared.
    layer->OnPrepare(manager, WholeGrid());
    layer->OnDestroy(manager);
    EXPECT_FALSE(layer->IsPrepared());
    EXPECT_TRUE(layer->m_TextureCache.isEmpty());
    EXPECT_TRUE(krztest::HeldTiles(*layer).isEmpty());
    for (GLuint n : names) {
        EXPECT_FALSE(glIsTexture(n)) << n;
    }
}

TEST_F(WebTileDraw, ElevationTilesDrawOnlyInTheElevationPass)
{
    TileServerInfo info = GridServer(server->Url("/tif/{z}/{x}/{y}"), 2);
    info.SetIsTiff(true);
    info.SetMinMax(0.0f, 2000.0f);
    UIWebTileLayer layer(info);
    layer.SetDrawAsDEM(true);
    {
        layertest::DrawTarget target(64, 64);
        // Runs before Fetch: once tiles are held, a request made by the colour pass would no
        // longer show.
        layer.OnDrawGeo(manager, target.In(WholeGrid()), nullptr);
        EXPECT_TRUE(target.Pixels().IsBlack(16, 16));
        EXPECT_TRUE(krztest::HeldTiles(layer).isEmpty()) << "the colour pass asks for nothing";
    }
    ASSERT_TRUE(Fetch(layer, WholeGrid(), 4));
    layertest::DrawTarget elevation(64, 64, true);
    // The clear value is read from the target instead of being assumed, so the check below holds
    // for any clear value that differs from the drawn one.
    const float cleared = elevation.Red()[0];
    layer.OnDrawGeoElevation(manager, elevation.In(WholeGrid()), nullptr);
    const std::vector<float> values = elevation.Red();
    EXPECT_NE(values[16 * 64 + 16], cleared) << "the elevation pass draws the tiles";
    for (const TileInfo &t : krztest::HeldTiles(layer)) {
        ASSERT_TRUE(t.is_gl_created);
        GLint filter = 0;
        // The filter is stored in the texture object, so it can be queried after the draw. Binding
        // 0 afterwards leaves no tile texture bound.
        glBindTexture(GL_TEXTURE_2D, t.T_R->m_texgl);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(filter, GL_NEAREST) << "linear only during the draw";
    }
    layer.OnDestroy(manager);
}

TEST_F(WebTileDraw, FramesRunAgainstTheManagersCallbacks)
{
    // Views wander over levels 3 to 5 while downloads finish on the manager's
    // thread; a small cache makes every frame evict.
    auto layer = Layer("png", 6);
    layer->m_TileServerInfo.m_cache_size = 20;
    layertest::DrawTarget target(64, 64);
    int requested = 0;
    for (int frame = 0; frame < 150; frame++) {
        const float size = frame % 3 == 0 ? 400.0f : (frame % 3 == 1 ? 200.0f : 100.0f);
        // The remainder is at most 599 and the size at most 400, so each view ends by 999 and
        // stays on the 1000-unit grid.
        const float x0 = float((frame * 37) % 600);
        const float y0 = float((frame * 53) % 600);
        const GeoWindowState s = target.In(TileView(x0, x0 + size, y0, y0 + size, 32, 32));
        layer->OnDraw(manager, s);
        // Taken after OnDraw has trimmed, so growth during OnDrawGeo comes from newly requested
        // tiles.
        const int before = krztest::HeldTiles(*layer).size();
        layer->OnDrawGeo(manager, s, nullptr);
        requested += std::max(0, krztest::HeldTiles(*layer).size() - before);
        if (frame % 10 == 0) {
            // A short pause now and then lets downloads finish between frames, so that their
            // callbacks meet tiles in different states.
            QThread::msleep(5);
        }
    }
    EXPECT_GT(requested, 300);
    layer->OnDestroy(manager);
    layer.reset();
    // Callbacks still queued run here, after the layer is gone, and not in a later test.
    downloads->Sync();
}

TEST_F(WebTileDraw, ElevationTilesWriteRawValuesTimesTheViewsScale)
{
    struct Case
    {
        int epsg; // 0: generic
        float zscale;
    };
    // The last scale turns metres into degrees on a sphere: one degree is about 111195 m, so a
    // metre is about 8.99e-6 degrees.
    const Case cases[] = {{0, 1.0f}, {32631, 1.0f}, {4326, float(1.0 / (M_PI / 180.0 * 6371000.0))}};
    TileServerInfo info = GridServer(server->Url("/tif/{z}/{x}/{y}"), 2);
    info.SetIsTiff(true);
    UIWebTileLayer layer(info);
    // Fetched once for all cases: the tiles keep raw values, and the scale is applied at each
    // draw.
    ASSERT_TRUE(Fetch(layer, WholeGrid(), 4));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.epsg);
        GeoWindowState s = WholeGrid();
        s.projection = c.epsg > 0 ? GeoProjection::GetFromEPSG(c.epsg) : GeoProjection::GetGeneric();
        layertest::DrawTarget target(64, 64, true);
        layer.OnDrawGeoElevation(manager, target.In(s), nullptr);
        const std::vector<float> v = target.Red();
        for (int x = 0; x < 2; x++) {
            for (int y = 0; y < 2; y++) {
                // Cells 1000 z + 100 x + y + index / 100, the tile's 4 x 4 cells 8 pixels each.
                const float raw = 1000.0f + 100.0f * x + y;
                const int px = 32 * x + 16;
                const int py = 64 - 32 * y - 16;
                // The tolerance covers the index / 100 part, at most 0.15 for 16 cells. Tile (1,
                // 0) has raw 1100, which becomes about 0.00989 in the degree case, so the
                // tolerance has to be scaled as well.
                EXPECT_NEAR(v[size_t(py * 64 + px)], raw * c.zscale, 0.2f * c.zscale) << x << " " << y;
            }
        }
    }
    layer.OnDestroy(manager);
}
