/*
 * Draws a web tile layer through a hand-made coordinate transform and checks both which tiles are
 * fetched and which pixels they colour. The transform is a plain shift, so the expected result can
 * be worked out by hand and differs from what the view's own coordinates would give. Tiles are
 * chosen first, then downloaded from a local server on another thread, and only then drawn and
 * read back.
 */
#include <gtest/gtest.h>

#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/geo/drawtarget.h"
#include "interface/layer/geo/uiwebtilelayer.h"
#include "openglcl/managertest.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/downloadthread.h"
#include "support/httptestserver.h"
#include "support/tilelayerfixture.h"
#include "support/wait.h"

#include <memory>
#include <vector>

namespace {

using WebTileReprojection = krztest::ManagerSuite;

constexpr int Size = 64;

// A transform from the view (labelled 4326) to the tiles' projection
// (labelled 3857) that moves every view point 500 units east: the view's
// 0 .. 1000 is the tiles' 500 .. 1500. Its textures hold each view pixel's
// position in the tiles' projection, bottom row first.
struct ShiftEast
{
    explicit ShiftEast(OpenGLCLManager *m) : manager(m)
    {
        std::vector<float> x(Size * Size);
        std::vector<float> y(Size * Size);
        for (int j = 0; j < Size; j++) {
            for (int i = 0; i < Size; i++) {
                // Pixels are 15.625 units wide and sampled at their centres, so x runs from 507.8
                // in the first column to 1492.2 in the last.
                x[size_t(j * Size + i)] = 500.0f + (i + 0.5f) * 1000.0f / Size;
                y[size_t(j * Size + i)] = (j + 0.5f) * 1000.0f / Size;
            }
        }
        auto *t = new WorldGLTransform();
        t->m_Pfrom = GeoProjection::GetFromEPSG(4326);
        t->m_Pto = GeoProjection::GetFromEPSG(3857);
        // Marks the pair as needing the textures, so the layer can't take the view's coordinates
        // as they are.
        t->m_IsGeneric = false;
        // The outer edges of the shifted view, not the centres of its first and last pixels.
        t->m_BoundingBox = BoundingBox(500, 1500, 0, 1000);
        t->m_TextureX = m->GetMGLTexture(Size, Size, x.data(), false, false);
        t->m_TextureY = m->GetMGLTexture(Size, Size, y.data(), false, false);
        transforms.m_TransformList.append(t);
    }
    ~ShiftEast()
    {
        for (WorldGLTransform *t : transforms.m_TransformList) {
            for (OpenGLCLTexture *tex : {t->m_TextureX, t->m_TextureY}) {
                tex->Destroy();
                delete tex;
            }
            // The transform manager is a member and is destroyed after this body, so the pointers
            // are cleared to keep it from reaching the deleted textures.
            t->m_TextureX = t->m_TextureY = nullptr;
        }
    }
    OpenGLCLManager *manager;
    // Initialised from manager, which therefore has to be declared above it.
    WorldGLTransformManager transforms{manager};
};

} // namespace

TEST_F(WebTileReprojection, TilesAreChosenAndDrawnThroughTheViewsTransform)
{
    krztest::HttpTestServer server;
    krztest::ServeTiles(server);
    krztest::DownloadThread downloads(300);
    TileServerInfo info = krztest::GridServer(server.Url("/png/{z}/{x}/{y}"), 2);
    info.SetProjection(GeoProjection::GetFromEPSG(3857));
    UIWebTileLayer layer(info);
    ShiftEast shift(manager);
    GeoWindowState view = krztest::TileView(0, 1000, 0, 1000, Size, Size);
    view.projection = GeoProjection::GetFromEPSG(4326);

    // The choice covers the view's extent in the tiles' projection: column 1 only.
    layer.OnDraw(manager, view);
    EXPECT_EQ(layer.GetRequiredTiles(view, &shift.transforms), 1);
    QList<QPoint> wanted;
    for (const TileInfo &t : krztest::HeldTiles(layer)) {
        wanted.append(QPoint(t.x, t.y));
    }
    // The layer's order of tiles isn't part of the check. Sorting by row is enough, since a single
    // column is expected.
    std::sort(wanted.begin(), wanted.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    EXPECT_EQ(wanted, QList<QPoint>({QPoint(1, 0), QPoint(1, 1)}));
    // Both tiles must have arrived before the drawing below, or their areas would not show the
    // expected colours.
    ASSERT_TRUE(krztest::WaitUntil([&] { return krztest::DoneTiles(layer) == 2; }));

    layertest::DrawTarget target(Size, Size);
    layer.OnDraw(manager, view);
    layer.OnDrawGeo(manager, target.In(view), &shift.transforms);
    const krztest::RGBA8Image image = target.Pixels();
    const QColor north = krztest::TileColor(1, 0, 1);
    const QColor south = krztest::TileColor(1, 1, 1);
    // Rows count from the bottom. Pixel (16, 48) has its centre at 757.8 both ways in the tiles'
    // projection, inside the upper tile of column 1.
    EXPECT_TRUE(image.IsColor(16, 48, north.red(), north.green(), north.blue())) << "west half: tiles' 500 .. 1000";
    EXPECT_TRUE(image.IsColor(16, 16, south.red(), south.green(), south.blue()));
    // Column 48 maps to 500 + 757.8 = 1257.8, past the tiles' edge at 1000.
    EXPECT_TRUE(image.IsBlack(48, 48)) << "east half: beyond the tiles";
    EXPECT_TRUE(image.IsBlack(48, 16));
    layer.OnDestroy(manager);
}
