/*
 * Draws small maps through UIRasterLayer and reads back textures, pixels, uniforms and legends to
 * check the whole way from a cell value to the screen. OnPrepare makes the texture from the map,
 * NotifyDataChange and UpdateGLData bring later edits to it, a draw call uses it with the layer's
 * style, and OnDestroy releases it while the map stays with its owner. The RasterDrawing fixture
 * supplies the render target and the Layer and Draw helpers; the RasterTexture tests work on the
 * texture alone. Layers share one GL program, so uniforms set by one draw are still there at the
 * next.
 */
#include <gtest/gtest.h>

#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/geo/uirasterlayer.h"
#include "openglcl/managertest.h"
#include "openglcl/openglprogram.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/datamodel.h"
#include "support/gltestcontext.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using RasterTexture = krztest::ManagerSuite;

using krztest::MapOf;
using krztest::RGBA8Image;

// Black at the bottom of the range to white at its top.
KRZColorGradient Greys()
{
    return KRZColorGradient({0.0f, 1.0f}, {ColorF(0.0f, 0.0f, 0.0f, 1.0f), ColorF(1.0f, 1.0f, 1.0f, 1.0f)});
}

// Three columns, two rows, north up: 1 2 3 over 4 5 6, x 0..3, y 0..2.
std::unique_ptr<cTMap> SixCells() { return MapOf(2, 3, {1, 2, 3, 4, 5, 6}, 2.0, 1.0, -1.0); }

// A view of x x0 .. x0 + w and y y0 .. y0 + h on px x py pixels.
GeoWindowState ViewOf(double x0, double y0, double w, double h, int px, int py, int epsg = 0)
{
    // The translation is the centre of the view, not its corner: for MapView it is (1.5, 1). An
    // epsg of 0 leaves the projection as the window state was constructed.
    GeoWindowState s;
    if (epsg != 0) {
        s.projection = GeoProjection::GetFromEPSG(epsg);
    }
    s.tlx = float(x0);
    s.brx = float(x0 + w);
    s.tly = float(y0);
    s.bry = float(y0 + h);
    s.width = float(w);
    s.height = float(h);
    s.translation_x = float(x0 + w / 2);
    s.translation_y = float(y0 + h / 2);
    s.scr_pixwidth = s.scr_width = float(px);
    s.scr_pixheight = s.scr_height = float(py);
    return s;
}

// The 3 x 2 map's extent at 10 pixels per cell.
GeoWindowState MapView() { return ViewOf(0, 0, 3, 2, 30, 20); }

// Layers drawn in the 2D colour pass over a transparent RGBA8 target.
class RasterDrawing : public RasterTexture
{
protected:
    // Created in SetUp and released in TearDown; 30 x 20 pixels fit MapView at 10 pixels per cell.
    std::unique_ptr<krztest::RenderTarget> target;

    void SetUp() override
    {
        RasterTexture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would make GL calls although the set-up had failed.
        if (HasFatalFailure()) {
            return;
        }
        target = std::make_unique<krztest::RenderTarget>(30, 20);
        // Multisampling and blending would mix a cell's colour with its neighbours or the
        // background, and the tests compare single pixels.
        glDisable(GL_MULTISAMPLE);
        glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        // Turns blending on again for later tests, then frees the target's GL objects before the
        // base class tears down.
        glEnable(GL_BLEND);
        target.reset();
        RasterTexture::TearDown();
    }
    // A prepared layer of the map in the style's gradient.
    std::unique_ptr<UIRasterLayer> Layer(cTMap *map, const KRZColorGradient &g = Greys())
    {
        // The style is set before OnPrepare. The layer only borrows the map, and the caller has to
        // call OnDestroy with the manager before the layer goes.
        auto layer = std::make_unique<UIRasterLayer>(map, "m", false, "", false);
        KRZStyle style = GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI);
        style.m_ColorGradientb1 = g;
        layer->SetStyle(style, true);
        layer->OnPrepare(manager, GeoWindowState());
        return layer;
    }
    RGBA8Image Draw(UIRasterLayer *layer, const GeoWindowState &view = MapView(), WorldGLTransformManager *tm = nullptr)
    {
        // Clears to transparent black, so an alpha of 0 afterwards marks a pixel the layer did not
        // touch.
        target->Begin(0, 0, 0, 0);
        layer->OnDrawGeo(manager, view, tm);
        return target->Read();
    }
};

// Red of the centre pixel of cell (row, col) of the 3 x 2 map in MapView, row
// 0 the top.
int RedOfCell(const RGBA8Image &img, int row, int col) { return img.At(col * 10 + 5, (1 - row) * 10 + 5)[0]; }

KRZInterval Interval(float lo, float hi)
{
    KRZInterval i;
    i.Set(lo, hi);
    return i;
}

// Expected red for value v in the Greys gradient over lo .. hi. Value 4 gives 255 * 3 / 5 = 153
// over 1 .. 6 and 255 * 2 / 3 = 170 over 2 .. 5.
int Grey(float v, float lo, float hi) { return int(std::lround(255.0 * (v - lo) / (hi - lo))); }

struct EditCase
{
    const char *what;
    BoundingBox box; // rows in x, columns in y, inclusive
    // The whole texture after the update, row by row, so cells outside the box are checked as
    // well.
    std::vector<float> expected;
};

} // namespace

TEST_F(RasterTexture, ChangedBoxesReachTheTexture)
{
    // Two rows of three columns, all 1; the map is then set to 10 * row + col
    // and only the announced box may show it.
    const EditCase cases[] = {
        {"one cell", BoundingBox(1, 1, 2, 2), {1, 1, 1, 1, 1, 12}},
        {"the whole grid, last row and column included", BoundingBox(0, 1, 0, 2), {0, 1, 2, 10, 11, 12}},
        {"a box reaching past the grid is clamped", BoundingBox(1, 5, 1, 9), {1, 1, 1, 1, 11, 12}},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<cTMap> map(krztest::FilledMap(2, 3, 1.0f));
        UIRasterLayer layer(map.get(), "m", false, "", false);
        // Uploads the map while all its cells are 1. The loop below then changes the map's memory
        // alone, so a cell showing a new value can only have got it through the announced box.
        layer.OnPrepare(manager, GeoWindowState());
        ASSERT_NE(layer.GetMainTexture(), nullptr);
        for (int r = 0; r < 2; r++) {
            for (int col = 0; col < 3; col++) {
                map->data[r][col] = float(10 * r + col);
            }
        }
        // Only records the box; UpdateGLData does the upload and empties the list. For the third
        // case rows 1 .. 5 and columns 1 .. 9 shrink to row 1, columns 1 .. 2, which brings in 11
        // and 12.
        layer.NotifyDataChange(c.box);
        layer.UpdateGLData();
        EXPECT_TRUE(layer.m_DataEdits.isEmpty());
        EXPECT_EQ(krztest::ReadTextureRed32F(layer.GetMainTexture()->m_texgl, 3, 2), c.expected);
        layer.OnDestroy(manager);
    }
}

TEST_F(RasterTexture, DestroyReleasesTheTextureAndLeavesTheMap)
{
    std::unique_ptr<cTMap> map(krztest::FilledMap(2, 3, 4.0f));
    // Counted relative to the start, because the manager may already hold textures of its own.
    const int before = manager->m_GLCLTextureList.size();
    {
        UIRasterLayer layer(map.get(), "m", false, "", false);
        layer.OnPrepare(manager, GeoWindowState());
        layer.OnPrepare(manager, GeoWindowState());
        EXPECT_EQ(manager->m_GLCLTextureList.size(), before + 1) << "one texture, made once";
        EXPECT_TRUE(manager->m_GLCLTextureList.contains(layer.GetMainTexture()));
        EXPECT_TRUE(layer.IsPrepared());
        layer.OnDestroy(manager);
        EXPECT_EQ(manager->m_GLCLTextureList.size(), before);
        EXPECT_EQ(layer.GetMainTexture(), nullptr);
        EXPECT_FALSE(layer.IsPrepared());
    }
    EXPECT_EQ(map->data[1][2], 4.0f) << "the map stays its owner's";
    // A script replacing its layer every frame leaves no texture behind.
    for (int frame = 0; frame < 20; frame++) {
        UIRasterLayer layer(map.get(), "m", false, "", false);
        layer.OnPrepare(manager, GeoWindowState());
        layer.OnDestroy(manager);
    }
    EXPECT_EQ(manager->m_GLCLTextureList.size(), before);
}

TEST_F(RasterDrawing, GradientColourPerCellWithRowZeroAtTheMapsOrigin)
{
    struct Case
    {
        const char *what;
        std::unique_ptr<cTMap> map;
        // Whether map row 0 appears as the upper row of the image. The sign of the cell height
        // decides it, and the y origin is then the top (2) or the bottom (0) of the same extent.
        bool rowZeroOnTop;
    };
    Case cases[] = {
        {"north up: row 0 on top", SixCells(), true},
        {"positive cell height: row 0 at the bottom", MapOf(2, 3, {1, 2, 3, 4, 5, 6}, 0.0, 1.0, 1.0), false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto layer = Layer(c.map.get());
        const RGBA8Image img = Draw(layer.get());
        for (int r = 0; r < 2; r++) {
            for (int col = 0; col < 3; col++) {
                // With a positive cell height row r shows up at 1 - r. The value itself is still 3
                // * r + col + 1, for instance 4 for row 1, column 0, and its grey is taken over
                // the map's own range 1 .. 6.
                const int shown = c.rowZeroOnTop ? r : 1 - r;
                EXPECT_NEAR(RedOfCell(img, shown, col), Grey(float(3 * r + col + 1), 1, 6), 2) << r << "," << col;
            }
        }
        EXPECT_EQ(img.At(5, 5)[3], 255);
        layer->OnDestroy(manager);
    }
}

// The interval takes effect at the next draw without preparing again. An unset or descending one
// leaves the map's own range in force. Value 2 tells the two apart clearly: it is black over 2 ..
// 5 but 51 over 1 .. 6.
TEST_F(RasterDrawing, StyleIntervalReplacesTheRangeOnlyWhenSetAndAscending)
{
    struct Case
    {
        const char *what;
        KRZInterval interval;
        float lo, hi;
    };
    const Case cases[] = {
        {"(2, 5)", Interval(2, 5), 2, 5},
        {"(0, 0) is unset", Interval(0, 0), 1, 6},
        {"minimum not below maximum", Interval(5, 2), 1, 6},
    };
    auto map = SixCells();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto layer = Layer(map.get());
        KRZStyle style = layer->GetStyle();
        style.m_Intervalb1 = c.interval;
        layer->SetStyle(style, true);
        const RGBA8Image img = Draw(layer.get());
        EXPECT_NEAR(RedOfCell(img, 0, 1), Grey(2, c.lo, c.hi), 2) << "value 2";
        EXPECT_NEAR(RedOfCell(img, 1, 0), Grey(4, c.lo, c.hi), 2) << "value 4";
        layer->OnDestroy(manager);
    }
}

TEST_F(RasterDrawing, StopsBeyondTheGradientAreUnusedWhite)
{
    auto map = SixCells();
    auto layer = Layer(map.get(), KRZColorGradient({0.0f, 0.5f, 1.0f}, {ColorF(1.0f, 0.0f, 0.0f, 1.0f),
                                                                       ColorF(0.0f, 1.0f, 0.0f, 1.0f),
                                                                       ColorF(0.0f, 0.0f, 1.0f, 1.0f)}));
    Draw(layer.get());
    // Uniforms keep their values after the draw, so they can be read back from the program here.
    const GLuint p = manager->m_GLProgram_uimap->m_program;
    for (int k = 0; k < 10; k++) {
        float stop = 0.0f;
        float colour[4] = {0, 0, 0, 0};
        glGetUniformfv(p, glGetUniformLocation(p, QString("colorstop_%1").arg(k).toLatin1().constData()), &stop);
        glGetUniformfv(p, glGetUniformLocation(p, QString("colorstop_c%1").arg(k).toLatin1().constData()), colour);
        if (k < 3) {
            EXPECT_EQ(stop, 0.5f * float(k)) << k;
        } else {
            // The unused stops lie far beyond the gradient's end at 1. The colour array starts at
            // zero, so white can only have come from the program.
            EXPECT_EQ(stop, 1e30f) << k;
            EXPECT_EQ(std::vector<float>(colour, colour + 4), std::vector<float>({1, 1, 1, 1})) << k;
        }
    }
    layer->OnDestroy(manager);
}

TEST_F(RasterDrawing, HillShadeFollowsItsOwnSunWhateverDrewBefore)
{
    // 8 x 8 cells rising 2 per cell to the east, in white: the colour is the shade.
    std::vector<float> plane;
    for (int r = 0; r < 8; r++) {
        for (int c = 0; c < 8; c++) {
            plane.push_back(2.0f * float(c));
        }
    }
    auto map = MapOf(8, 8, plane, 8.0, 1.0, -1.0);
    // White at both ends takes the height out of the colour and leaves only the shading.
    const KRZColorGradient white({0.0f, 1.0f}, {ColorF(1.0f, 1.0f, 1.0f, 1.0f), ColorF(1.0f, 1.0f, 1.0f, 1.0f)});
    const GeoWindowState view = ViewOf(0, 0, 8, 8, 30, 20);
    const auto shaded = [&](UIRasterLayer *l, float azimuth, float altitude) {
        KRZStyle style = l->GetStyle();
        style.angle_hor = azimuth;
        style.angle_vert = altitude;
        l->SetStyle(style, true);
        l->SetDrawAsHillShade(true);
    };
    auto layer = Layer(map.get(), white);
    // The ground rises to the east, so its face looks west. A sun at 270 degrees lights it from
    // the front, one at 90 degrees from behind.
    shaded(layer.get(), 270.0f, 45.0f);
    const RGBA8Image west = Draw(layer.get(), view);
    shaded(layer.get(), 90.0f, 45.0f);
    const RGBA8Image east = Draw(layer.get(), view);
    EXPECT_GT(int(west.At(15, 10)[0]), int(east.At(15, 10)[0]) + 50) << "the slope faces west";

    // Puts a different sun into the shared program by drawing a second layer. Drawing the first
    // again has to give the very same image, which it can only do if each draw sets its own sun.
    auto other = Layer(map.get(), white);
    shaded(other.get(), 90.0f, 10.0f);
    Draw(other.get(), view);
    shaded(layer.get(), 270.0f, 45.0f);
    EXPECT_EQ(Draw(layer.get(), view).data, west.data) << "not lit by the other layer's sun";
    layer->OnDestroy(manager);
    other->OnDestroy(manager);
}

TEST_F(RasterDrawing, DrainDirectionsShowAsLinesWhereCellsAreLargeEnough)
{
    // East (6) in the top row, a pit (5) and north (8) below, in white.
    auto map = MapOf(2, 3, {6, 6, 6, 5, 8, 8}, 2.0, 1.0, -1.0);
    // Marks the values as drain directions, which makes the layer draw lines on top of the
    // gradient colour.
    map->AS_IsLDD = true;
    const KRZColorGradient white({0.0f, 1.0f}, {ColorF(1.0f, 1.0f, 1.0f, 1.0f), ColorF(1.0f, 1.0f, 1.0f, 1.0f)});
    auto layer = Layer(map.get(), white);
    const RGBA8Image img = Draw(layer.get());
    // Cell (0, 1) is centred on pixel (15, 15), cell (1, 0) on (5, 5), cell (1, 1) on (15, 5).
    EXPECT_LT(img.At(18, 15)[0], 60) << "east of the centre";
    EXPECT_EQ(img.At(12, 15)[0], 255) << "not west of it";
    EXPECT_LT(img.At(5, 5)[0], 60) << "a pit's dot";
    EXPECT_LT(img.At(15, 8)[0], 60) << "north of the centre";
    EXPECT_EQ(img.At(15, 2)[0], 255) << "not south of it";

    // At one and a half pixels per cell only the gradient colour shows.
    const RGBA8Image small = Draw(layer.get(), ViewOf(-8.5, -6, 20, 13.33, 30, 20));
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 30; x++) {
            EXPECT_TRUE(small.At(x, y)[3] == 0 || small.At(x, y)[0] == 255) << x << "," << y;
        }
    }
    layer->OnDestroy(manager);
}

// The elevation pass writes the cell values to a float target instead of colours, scaled to the
// unit of the view: unchanged for generic and metric views, and in degrees of an earth of radius
// 6371000 m for lon/lat, which is about 9e-6 degrees per metre.
TEST_F(RasterDrawing, ElevationPassWritesRawValuesTimesTheViewUnit)
{
    struct Case
    {
        const char *what;
        int epsg;
        float scale;
        // The expected is_transformed uniform. It is 0 in each case, as no transform manager is
        // passed, even for the lon/lat view.
        int transformed;
    };
    const Case cases[] = {
        {"generic view", 0, 1.0f, 0},
        {"metres", 32631, 1.0f, 0},
        {"degrees", 4326, float(1.0 / (M_PI / 180.0 * 6371000.0)), 0},
    };
    // 11 pixels per cell put pixel centres on texel centres, where linear
    // filtering gives the cell's own value.
    auto map = MapOf(2, 3, {1, 2, 3, 4, 5, krztest::FromBits(0xffffffffu)}, 2.0, 1.0, -1.0);
    // One float per pixel, so the values come back without being clamped to 0 .. 1.
    krztest::RenderTarget elevation(33, 22, GL_R32F);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto layer = Layer(map.get());
        GeoWindowState view = ViewOf(0, 0, 3, 2, 33, 22);
        if (c.epsg != 0) {
            view.projection = GeoProjection::GetFromEPSG(c.epsg);
        } else {
            view.projection.SetGeneric();
        }
        // The clear value is far below any height in the map, which makes an unwritten pixel easy
        // to tell from a written one.
        elevation.Begin(-1e30f, 0, 0, 1);
        layer->OnDrawGeoElevation(manager, view, nullptr);
        const std::vector<float> z = elevation.ReadRed();
        // The centre of cell (row, col) in the row-by-row data, counted from the bottom: cell (0,
        // 2) is pixel (27, 16), at index 16 * 33 + 27 = 555.
        const auto at = [&z](int row, int col) { return z[size_t((1 - row) * 11 + 5) * 33 + size_t(col * 11 + 5)]; };
        EXPECT_FLOAT_EQ(at(0, 0), 1.0f * c.scale);
        EXPECT_FLOAT_EQ(at(0, 2), 3.0f * c.scale) << "beside a missing cell";
        EXPECT_FLOAT_EQ(at(1, 1), 5.0f * c.scale) << "beside a missing cell";
        // The missing cell holds a NaN. It must leave the target alone, and the cells next to it
        // must still give their own values although the pass filters linearly.
        EXPECT_EQ(at(1, 2), -1e30f) << "a missing cell leaves the clear value";
        // The filter is a property of the texture and outlives the draw. If it stayed linear,
        // later colour draws would blend neighbouring cells.
        GLint filter = 0;
        glBindTexture(GL_TEXTURE_2D, layer->GetMainTexture()->m_texgl);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(filter, GL_NEAREST) << "filters back to nearest";
        const GLuint p = manager->m_GLProgram_uimap->m_program;
        GLint transformed = -1;
        glGetUniformiv(p, glGetUniformLocation(p, "is_transformed"), &transformed);
        EXPECT_EQ(transformed, c.transformed);
        layer->OnDestroy(manager);
    }
}

// The map and the view use different projections here, so the draw needs a transform manager that
// knows this pair and has been updated for this view before the layer is drawn.
TEST_F(RasterDrawing, AUtmMapInALonLatViewLandsInItsPlace)
{
    // 3 x 2 cells of 5 km at 500 .. 515 km E, 5640 .. 5650 km N in UTM 31N.
    const GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    auto map = MapOf(2, 3, {1, 2, 3, 4, 5, 6}, 5650000.0, 5000.0, -5000.0, utm.GetWKT(), 500000.0);
    std::unique_ptr<GeoCoordTransformer> toView(
        GeoCoordTransformer::GetCoordTransformer(utm, GeoProjection::GetFromEPSG(4326)));
    // A lon/lat view twice the map's size, the map's north-west corner at its centre.
    double x = 500000.0;
    double y = 5650000.0;
    toView->Transform(1, &x, &y);
    // With the north-west corner in the middle, the map can fill only the south-east quarter of
    // the image. The other quarters show whether it lands on the wrong side.
    const GeoWindowState view = ViewOf(x - 0.3, y - 0.12, 0.6, 0.24, 30, 20, 4326);
    WorldGLTransformManager tm(manager);
    tm.Add(30, 20, view.projection, utm);
    tm.UpdateFromWindowState(view);
    auto layer = Layer(map.get());
    const RGBA8Image img = Draw(layer.get(), view, &tm);
    // The centre of cell (0, 0) lies 2.5 km east and south of the corner.
    double cx = 502500.0;
    double cy = 5647500.0;
    toView->Transform(1, &cx, &cy);
    // Turns degrees into pixels by the share of the view's extent. The cell centre is a few
    // hundredths of a degree from the corner, which gives a pixel near (16, 8), just right of and
    // below the middle.
    const int px = int((cx - (x - 0.3)) / 0.6 * 30);
    const int py = int((cy - (y - 0.12)) / 0.24 * 20);
    EXPECT_EQ(img.At(px, py)[3], 255) << px << "," << py;
    EXPECT_NEAR(img.At(px, py)[0], 0, 2) << "value 1, the bottom of the range";
    EXPECT_EQ(img.At(2, 18)[3], 0) << "north-west of the map: nothing";
    EXPECT_EQ(img.At(29, 1)[3], 0) << "south-east of the map: nothing";
    const GLuint p = manager->m_GLProgram_uimap->m_program;
    // Starts at 0, the value the elevation test expects, so 1 proves that the transformed path was
    // taken.
    GLint transformed = 0;
    glGetUniformiv(p, glGetUniformLocation(p, "is_transformed"), &transformed);
    EXPECT_EQ(transformed, 1);
    layer->OnDestroy(manager);
    // Zeroes the reference counts first, so that the removal also takes the transform added above.
    tm.ResetRefsZero();
    tm.RemoveWithRefsZero();
}

// One layer is prepared but switched off, the other was never prepared. Both must leave each byte
// of the transparent target at 0. Only the first has a texture to release.
TEST_F(RasterDrawing, HiddenOrUnpreparedLayersDrawNothing)
{
    auto map = SixCells();
    auto hidden = Layer(map.get());
    hidden->SetDraw(false);
    UIRasterLayer unprepared(map.get(), "m", false, "", false);
    for (UIRasterLayer *l : {hidden.get(), &unprepared}) {
        const RGBA8Image img = Draw(l);
        EXPECT_EQ(std::count(img.data.begin(), img.data.end(), 0), long(img.data.size()));
    }
    hidden->OnDestroy(manager);
}

// Rows of column x that hold a tick line (dark grey) of the legend.
int TickRows(const RGBA8Image &img, int x)
{
    int ticks = 0;
    bool before = false;
    for (int y = 0; y < img.height; y++) {
        const bool tick = img.IsColor(x, y, 51, 51, 51, 12);
        // A tick thicker than one pixel covers several rows, so only the step from no tick to tick
        // is counted.
        ticks += tick && !before ? 1 : 0;
        before = tick;
    }
    return ticks;
}

TEST_F(RasterDrawing, LegendTicksSlotsAndLabels)
{
    krztest::RenderTarget screen(300, 300);
    // The legend is drawn by the shape and text painters, which keep their own target and size.
    // Without these calls they would not be set to the 300 x 300 screen.
    manager->m_ShapePainter->UpdateRenderTargetProperties(screen.FBO(), 300, 300);
    manager->m_TextPainter->UpdateRenderTargetProperties(screen.FBO(), 300, 300);
    GeoWindowState s = ViewOf(0, 0, 3, 2, 300, 300);
    s.ui_scale = 1.0f;
    s.ui_scalem = 1.0f;
    // Captures the window state by reference, so a scale changed between calls applies to the next
    // legend. The target is cleared to blue, which makes untouched pixels recognisable.
    const auto legend = [&](UIRasterLayer *l, int index, int total) {
        s.legendindex = index;
        s.legendtotal = total;
        screen.Begin(0, 0, 1, 1);
        l->OnDrawLegend(manager, s);
        return screen.Read();
    };
    auto six = SixCells();
    auto layer = Layer(six.get());
    // 300 + 300 pixels: b = 25. At the scale 1 the bar's right edge is x 281,
    // at 3 x 236.5; ticks reach 9 pixels beyond it.
    struct Case
    {
        const char *what;
        float scalem;
        // The column to scan lies just right of the bar, where only ticks reach: 240 is between
        // 236.5 and 245.5, and 285 between 281 and 290. n intervals have n + 1 ticks, so 10 give
        // 11 and 2 give 3.
        int total, column, ticks;
    };
    const Case cases[] = {
        {"a tall slot: 10 intervals", 3.0f, 1, 240, 11},
        {"a low slot: still 2 intervals", 1.0f, 12, 285, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s.ui_scalem = c.scalem;
        EXPECT_EQ(TickRows(legend(layer.get(), 0, c.total), c.column), c.ticks);
    }
    s.ui_scalem = 1.0f;
    const RGBA8Image none = legend(layer.get(), 1, 1);
    EXPECT_EQ(TickRows(none, 285), 0) << "an index not below the total draws nothing";
    // Column 276 lies left of the bar's edge at 281, where the bar would be, and it still has the
    // clear colour.
    EXPECT_TRUE(none.IsColor(276, 150, 0, 0, 255));

    // The labels come from the interval: a 1..6 map shown as 2..5 labels as a 2..5 map.
    KRZStyle style = layer->GetStyle();
    // The two layers hold different maps, so equal images show that the legend depends on the
    // range alone. Going back to (0, 0) restores the range 1 .. 6 and must change the image;
    // otherwise the equality would prove nothing about the labels.
    style.m_Intervalb1 = Interval(2, 5);
    layer->SetStyle(style, true);
    auto narrow = MapOf(2, 3, {2, 3, 4, 5, 5, 5}, 2.0, 1.0, -1.0);
    auto plain = Layer(narrow.get());
    const RGBA8Image withInterval = legend(layer.get(), 0, 1);
    EXPECT_EQ(withInterval.data, legend(plain.get(), 0, 1).data);
    style.m_Intervalb1 = Interval(0, 0);
    layer->SetStyle(style, true);
    EXPECT_NE(legend(layer.get(), 0, 1).data, withInterval.data);
    layer->OnDestroy(manager);
    plain->OnDestroy(manager);
}
