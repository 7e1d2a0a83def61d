/*
 * Renders streamed raster layers into real GL targets and compares what comes back with values
 * worked out on the CPU. SurfaceLayer3D goes through the whole window: a flat terrain and a raster
 * file are added as layers, a frame is drawn, and the test reads the position maps of the 3D view
 * and the level lines printed to stdout. RasterReprojection leaves the window's frame out: it
 * writes a raster in one CRS, calls the layer's draw methods by hand for a view in another, and
 * recomputes the cell behind each pixel. Both fixtures run the base SetUp before anything else.
 */
#include "interface/layer/geo/uistreamrasterlayer.h"

#include "interface/glplot/gl3dcamera.h"
#include "interface/styles/krzstyle.h"
#include "io/gdal/gdaltestsupport.h"
#include "support/fakelayer.h"
#include "support/gltestcontext.h"
#include "support/worldframe.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

#include <string>

namespace {

// The terrain of every level: the elevation pass gives `height` everywhere.
class LevelTerrain : public krztest::FakeLayer
{
public:
    explicit LevelTerrain(float height) : FakeLayer("terrain", false, "", false), m_Height(height)
    {
        SetDrawAsDEM(true);
    }
    void OnDrawGeoElevation(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        // The height goes into the red channel. The other three values are there because
        // glClearBufferfv reads four floats for a colour buffer. A clear needs no shader or
        // geometry and so gives the whole target one height.
        const GLfloat h[4] = {m_Height, 0, 0, 1};
        glClearBufferfv(GL_COLOR, 0, h);
    }
    float m_Height;
};

// A streamed surface layer of 50 x 100 cells valued 5 over x 0 .. 50 and
// y -50 .. 50, under a camera 30 above the origin that looks down steeply;
// the terrain lies at 2.
class SurfaceLayer3D : public krztest::WorldFrameTest
{
protected:
    void SetUp() override
    {
        krztest::WorldFrameTest::SetUp();
        gdaltest::SetUpGDALOnce();
        ASSERT_TRUE(dir.isValid());
        gdaltest::Fixture f = gdaltest::SingleBand(std::vector<float>(50 * 100, 5.0f), 50, 100);
        // The geotransform puts the top-left corner at (0, 50) with cells of 1 x 1. The negative
        // row step makes rows run downwards, so the 100th row ends at y = 50 - 100 = -50.
        f.gt[0] = 0.0;
        f.gt[1] = 1.0;
        f.gt[3] = 50.0;
        f.gt[5] = -1.0;
        const QString path = dir.path() + "/surface.tif";
        gdaltest::WriteFixture(path, "GTiff", f);
        DropBuiltInLayers();
        w->AddUILayer(new LevelTerrain(2.0f), false);
        layer = new UIStreamRasterLayer(new RasterDataProvider({path}, false), "surface", true, path, false);
        KRZStyle s = GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI);
        // With this flag the cell values are heights on top of the terrain, so 5 on a terrain at 2
        // must come out as 7.
        s.m_IsSurface = true;
        layer->SetStyle(s, true);
        w->AddUILayer(layer, false);
        GL3DCamera &c = *w->m_Camera3D;
        c.m_Position = KRZVector3(0.0f, 30.0f, 0.0f);
        c.m_ViewDir = KRZVector3(0.0f, -1.0f, 0.2f).Normalize();
    }

    QTemporaryDir dir;
    // A plain pointer to the layer handed to the window. The fixture does not delete it.
    UIStreamRasterLayer *layer = nullptr;
};

} // namespace

TEST_F(SurfaceLayer3D, StandsOnTheTerrainWhereItHasCellsAndIsDrawnOnlyIn3D)
{
    w->SetDraw3D(true);
    testing::internal::CaptureStdout();
    Frame();
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t l2 = out.find("draw lod level 2");
    const size_t l1 = out.find("draw lod level 1");
    const size_t l0 = out.find("draw lod level 0");
    // A level that was not printed gives npos, the largest size_t. Once level 0 is known to be
    // found, the chain of comparisons below also fails if level 1 or level 2 is missing, so these
    // need no check of their own.
    ASSERT_NE(l0, std::string::npos);
    EXPECT_TRUE(l2 < l1 && l1 < l0) << "windows drawn from the coarsest to the finest";

    const cTMap *py = w->m_3DScreenPosY;
    const cTMap *px = w->m_3DScreenPosX;
    ASSERT_EQ(py->nrRows(), 100);
    int covered = 0;
    int empty = 0;
    // Every second row and column gives 50 x 100 = 5000 samples. Each must be either the empty
    // value or the surface at 7; bare terrain showing up as 2 would fail.
    for (int r = 0; r < 100; r += 2) {
        for (int c = 0; c < 200; c += 2) {
            const float y = py->data[r][c];
            // The limit lies far below any height in the scene and far above the empty value of
            // -1e30, so the two kinds of sample cannot be confused. The empty value itself is then
            // compared closely.
            if (y < -1e25f) {
                empty++;
                ASSERT_FLOAT_EQ(y, -1e30f) << r << "," << c;
                continue;
            }
            covered++;
            ASSERT_NEAR(y, 7.0f, 1e-3f) << "the value 5 on the terrain at 2, at " << r << "," << c;
            // The X map is relative to the camera. The camera stands at x = 0, so here the numbers
            // are world x, and the bound leaves a margin of one cell beside the raster's edge.
            ASSERT_GT(px->data[r][c], -1.0f) << "only over the layer's cells (x from 0), at " << r << "," << c;
        }
    }
    // Both counts must pass a tenth of the 5000 samples, so that neither branch of the loop holds
    // merely because it was not reached.
    EXPECT_GT(covered, 500);
    EXPECT_GT(empty, 500);
    KRZ_EXPECT_NO_GL_ERROR();

    // The 2D view of the layer does not show a surface (nor, here, its legend).
    w->SetDraw3D(false);
    layer->SetDrawLegend(false);
    w->LookAt(layer);
    Frame();
    Frame();
    const krztest::RGBA8Image img = krztest::ReadTextureRGBA8(m->GetFrameBuffer()->GetTexture(), 200, 100);
    // Comparing with pixel (0, 0) finds any visible edge of the raster or its legend, but a raster
    // that filled the whole view in one colour would pass too. The second image, taken below
    // without the surface flag, rules that out.
    for (int y = 0; y < 100; y += 5) {
        for (int x = 0; x < 200; x += 5) {
            ASSERT_TRUE(img.IsColor(x, y, img.At(0, 0)[0], img.At(0, 0)[1], img.At(0, 0)[2])) << x << "," << y;
        }
    }
    KRZStyle flatStyle = layer->GetStyle();
    flatStyle.m_IsSurface = false;
    layer->SetStyle(flatStyle, true);
    Frame();
    const krztest::RGBA8Image flat = krztest::ReadTextureRGBA8(m->GetFrameBuffer()->GetTexture(), 200, 100);
    EXPECT_NE(flat.data, img.data) << "the same layer without the surface flag shows in 2D";
}

TEST_F(SurfaceLayer3D, NothingWithoutWindowsOrWhileHidden)
{
    // A state with a camera and both 3D targets but no level windows: OnDraw3D has somewhere to
    // draw to and nothing to draw.
    GeoWindowState none;
    none.Camera3D = w->m_Camera3D;
    none.GL_FrameBuffer3DLayerColor = w->m_3DLayerRenderTargetC;
    none.GL_FrameBuffer3DLayerElevation = w->m_3DLayerRenderTargetD;
    testing::internal::CaptureStdout();
    layer->OnDraw3D(m, none, w->m_TransformManager);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("draw lod level"), std::string::npos) << "no windows";

    layer->SetDraw(false);
    w->SetDraw3D(true);
    testing::internal::CaptureStdout();
    Frame();
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("draw lod level"), std::string::npos) << "hidden";
    // This covers the direct OnDraw3D call above as well as the two hidden frames, since buffers
    // made by any of them would still be listed.
    EXPECT_TRUE(layer->m_Buffersr.isEmpty()) << "a hidden layer makes no buffers that nothing ages";
    EXPECT_FLOAT_EQ(w->m_3DScreenPosY->data[50][100], -1e30f);
    KRZ_EXPECT_NO_GL_ERROR();
}

namespace {

// Layers of 8 x 8 cells of 1 km in EPSG:32631 (west 500000, north 5000000),
// band b valued 100 b + 10 row + column, with one or three bands, drawn into
// an 80 x 80 target of a view in EPSG:4326 over the layer's extent.
class RasterReprojection : public krztest::WorldFrameTest
{
protected:
    void SetUp() override
    {
        krztest::WorldFrameTest::SetUp();
        gdaltest::SetUpGDALOnce();
        ASSERT_TRUE(dir.isValid());
    }
    // Writes the raster and returns its path. The band count is part of the file name, so the
    // files for one and three bands stay apart in the same directory.
    QString Write(int bands)
    {
        gdaltest::Fixture f;
        f.cols = 8;
        f.rows = 8;
        for (int b = 0; b < bands; b++) {
            std::vector<float> cells;
            for (int r = 0; r < 8; r++) {
                for (int c = 0; c < 8; c++) {
                    // Band 1, row 2, column 3 holds 100 + 20 + 3 = 123. Each band thus spans 77
                    // from its lowest to its highest cell.
                    cells.push_back(100.0f * b + 10.0f * r + c);
                }
            }
            f.bands.push_back(gdaltest::Band{cells});
        }
        f.wkt = gdaltest::WKT(32631);
        const double gt[6] = {500000.0, 1000.0, 0.0, 5000000.0, 0.0, -1000.0};
        std::copy(gt, gt + 6, f.gt);
        const QString path = dir.path() + QString("/utm%1.tif").arg(bands);
        gdaltest::WriteFixture(path, "GTiff", f);
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

// Each pixel shows the cell under its centre, transformed into the layer's CRS.
TEST_F(RasterReprojection, EachPixelShowsTheCellUnderItsTransformedCentre)
{
    const int px = 80;
    const GeoProjection layerCRS = GeoProjection::GetFromEPSG(32631);
    const GeoProjection viewCRS = GeoProjection::GetFromEPSG(4326);
    std::unique_ptr<GeoCoordTransformer> toView(GeoCoordTransformer::GetCoordTransformer(layerCRS, viewCRS));
    std::unique_ptr<GeoCoordTransformer> toLayer(GeoCoordTransformer::GetCoordTransformer(viewCRS, layerCRS));
    BoundingBox extent;
    bool first = true;
    for (double x : {500000.0, 508000.0}) {
        for (double y : {4992000.0, 5000000.0}) {
            const KRZVector2 p = toView->Transform(KRZVector2(x, y));
            // The first corner seeds the box, so the values of a default BoundingBox do not get
            // into the extent. The box encloses four reprojected corners that form no exact
            // rectangle, which leaves some pixels outside the raster.
            extent = first ? BoundingBox(p.x, p.x, p.y, p.y) : extent;
            extent.MergeWith(p);
            first = false;
        }
    }
    GeoWindowState s;
    s.projection = viewCRS;
    s.tlx = float(extent.GetMinX());
    s.brx = float(extent.GetMaxX());
    // tly takes the smaller y, so y grows with the pixel row j in the comparison below.
    s.tly = float(extent.GetMinY());
    s.bry = float(extent.GetMaxY());
    s.width = s.brx - s.tlx;
    s.height = s.bry - s.tly;
    s.translation_x = (s.tlx + s.brx) / 2;
    s.translation_y = (s.tly + s.bry) / 2;
    s.scr_pixwidth = s.scr_width = float(px);
    s.scr_pixheight = s.scr_height = float(px);

    WorldGLTransformManager tm(m);
    // The pair has to be added before the update, which works on the transforms already in the
    // list. The order is view first, then layer, as in Get.
    tm.Add(px, px, viewCRS, layerCRS);
    tm.UpdateFromWindowState(s);
    ASSERT_NE(tm.Get(viewCRS, layerCRS), nullptr);
    // A generic transform would skip the reprojection, and the test would no longer cover it.
    ASSERT_FALSE(tm.Get(viewCRS, layerCRS)->IsGeneric());

    for (int bands : {1, 3}) {
        SCOPED_TRACE(bands);
        const QString path = Write(bands);
        UIStreamRasterLayer layer(new RasterDataProvider({path}, false), "utm", true, path, false);
        KRZStyle style = layer.GetStyle();
        style.m_IndexB1 = 0;
        style.m_IndexB2 = 1;
        style.m_IndexB3 = 2;
        // One band in grey: every channel the cell's share of the range, as the three bands give it.
        style.m_ColorGradientb1 =
            KRZColorGradient({0.0f, 1.0f}, {ColorF(0.0f, 0.0f, 0.0f, 1.0f), ColorF(1.0f, 1.0f, 1.0f, 1.0f)});
        layer.SetStyle(style, true);
        OpenGLCLMSAARenderTarget t;
        t.Create(px, px, 1, GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fb_MSAAId);
        glViewport(0, 0, px, px);
        // Without blending the layer's own alpha lands in the target, and pixels it does not touch
        // keep the cleared alpha of 0 that the check outside the raster relies on.
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        layer.OnDraw(m, s);
        layer.OnDrawGeo(m, s, &tm);
        glEnable(GL_BLEND);
        // One band is drawn by a different program from several bands. A uniform keeps its last
        // value in the program, so it can be read after the draw to see that the transformed path
        // was taken.
        const GLuint p = (bands == 1 ? m->m_GLProgram_uimap : m->m_GLProgram_uimultimap)->m_program;
        GLint transformed = 0;
        glGetUniformiv(p, glGetUniformLocation(p, "is_transformed"), &transformed);
        EXPECT_EQ(transformed, 1);
        const krztest::RGBA8Image img = krztest::ReadTextureRGBA8(t.GetTexture(), px, px);
        // The layer's GL objects are released by hand while the context and manager are still at
        // hand, before the layer goes out of scope.
        layer.OnDestroy(m);
        t.Destroy();

        int checked = 0;
        for (int j = 0; j < px; j++) {
            for (int i = 0; i < px; i++) {
                const KRZVector2 q = toLayer->Transform(
                    KRZVector2(s.tlx + (i + 0.5) / px * s.width, s.tly + (j + 0.5) / px * s.height));
                // A point at (502500, 4997500) gives column 2.5 and row 2.5, the middle of cell
                // (2, 2). Rows count down from the north edge, hence the reversed difference.
                const double col = (q.x - 500000.0) / 1000.0;
                const double row = (5000000.0 - q.y) / 1000.0;
                // The transform grid is interpolated: pixels near a cell edge may show either side.
                const double fc = col - std::floor(col);
                const double fr = row - std::floor(row);
                if (fc < 0.15 || fc > 0.85 || fr < 0.15 || fr > 0.85) {
                    continue;
                }
                const uint8_t *c = img.At(i, j);
                if (col < 0 || col >= 8 || row < 0 || row >= 8) {
                    ASSERT_EQ(c[3], 0) << "outside the raster at " << i << "," << j;
                    continue;
                }
                // Each band is scaled by its own range of 77, so the offset of 100 per band
                // cancels and all three channels agree. Row 2, column 3 gives 23 / 77 * 255 + 0.5
                // = 76.7, cut to 76.
                const int expected = int((10 * int(row) + int(col)) / 77.0f * 255.0f + 0.5f);
                ASSERT_NEAR(c[0], expected, 1) << i << "," << j << " cell " << int(row) << "," << int(col);
                ASSERT_NEAR(c[1], expected, 1);
                ASSERT_NEAR(c[2], expected, 1);
                checked++;
            }
        }
        // The margin of 0.15 on each side keeps about 0.7 x 0.7 = 49 % of the 6400 pixels, some
        // 3100, less those outside the raster.
        EXPECT_GT(checked, 2000);
        KRZ_EXPECT_NO_GL_ERROR();
    }
    tm.m_TransformList.first()->Destroy(m);
}
