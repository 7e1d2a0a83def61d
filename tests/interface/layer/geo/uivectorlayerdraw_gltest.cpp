/*
 * Draws vector layers into a small off-screen target and judges them by the pixels read back. Draw
 * sets the style, lets OnDraw build the geometry and OnDrawGeo paint it, then returns the image;
 * the highlight tests call DrawShape or DrawFeature and read the target themselves. At the default
 * view a map coordinate equals a pixel coordinate, so expected places can be read off the shapes.
 * Helpers measure stripes and dashes as runs of non-white pixels. The last test checks the dash
 * table by itself, without OpenGL.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/uivectorlayer.h"
#include "openglcl/managertest.h"
#include "openglcl/painters/openglshapepainter.h"
#include "support/datamodel.h"
#include "support/gltestcontext.h"
#include "support/vectorfixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <memory>

namespace {

using krztest::Own;
using krztest::RGBA8Image;

constexpr int Size = 64;

// A 64 x 64 colour target, cleared white; the default view shows map x and y
// 0..64, one map unit per pixel.
class VectorDrawing : public krztest::ManagerSuite
{
protected:
    // Owns OpenGL objects, so it must be gone before the base class takes the manager and context
    // down.
    std::unique_ptr<krztest::RenderTarget> target;

    void SetUp() override
    {
        ManagerSuite::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would use a manager that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        target = std::make_unique<krztest::RenderTarget>(Size, Size);
        glDisable(GL_MULTISAMPLE);
        // Blending makes a style's alpha visible: half-opaque black over white gives 127, and an
        // alpha of 0 leaves the pixel white.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        target->Begin(1, 1, 1, 1);
        // The painter has to know the framebuffer and its size before anything is drawn through
        // it.
        manager->m_ShapePainter->UpdateRenderTargetProperties(target->FBO(), Size, Size);
    }
    void TearDown() override
    {
        // Also runs after an early return from SetUp, when target is still null; reset accepts
        // that.
        target.reset();
        ManagerSuite::TearDown();
    }

    // The view shows map x and y from x0, y0 over `extent` map units.
    static GeoWindowState View(float scale = 1.0f, float extent = Size, float x0 = 0.0f, float y0 = 0.0f,
                               int epsg = 4326)
    {
        GeoWindowState s;
        s.projection = GeoProjection::GetFromEPSG(epsg);
        s.scr_pixwidth = s.scr_pixheight = Size;
        s.scr_width = s.scr_height = Size;
        s.width = s.height = extent;
        // The translation is the centre of the view, the other fields its edges. With x0 = -96 and
        // extent 256 the centre is -96 + 128 = 32.
        s.translation_x = x0 + extent / 2;
        s.translation_y = y0 + extent / 2;
        s.tlx = x0;
        s.brx = x0 + extent;
        s.tly = y0;
        s.bry = y0 + extent;
        // The detail scale: hatch separation and width are multiplied by it, as the test at scale
        // 0.5 relies on.
        s.ui_scale2d3d = scale;
        return s;
    }
    RGBA8Image Draw(UIVectorLayer &layer, const KRZStyle &style, const GeoWindowState &view = View())
    {
        // Clears first, so that a second Draw in one test does not paint over the first. The style
        // is set before OnDraw, and OnDraw runs before OnDrawGeo because it builds what that
        // paints.
        target->Begin(1, 1, 1, 1);
        layer.SetStyle(style, true);
        layer.OnDraw(manager, view);
        layer.OnDrawGeo(manager, view, nullptr);
        return target->Read();
    }
};

// One layer of the given type and shapes, in the given projection.
ShapeFile *FileOf(int type, std::initializer_list<KRZShape *> shapes, int epsg = 4326)
{
    // The caller takes ownership, here by wrapping the result in Own. The single attribute value
    // "a" goes with a single shape.
    auto *f = new ShapeFile();
    f->AddLayer(krztest::LayerOf("l", type, shapes, {"a"}));
    f->SetProjection(GeoProjection::GetFromEPSG(epsg));
    return f;
}

// One polygon layer holding the square 16..48.
ShapeFile *SquareFile() { return FileOf(SHAPE_POLYGON, {krztest::RectanglePolygon(16, 16, 48, 48)}); }

// The vector style without outlines, so that only fills show.
KRZStyle FillsOnly()
{
    KRZStyle style = GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR);
    // An alpha of 0 hides the outlines while the rest of the style stays at its default.
    style.m_PolygonLineStyle.m_Color1.a = 0.0f;
    style.m_PointLineStyle.m_Color1.a = 0.0f;
    return style;
}

// Anything that differs from white by more than the tolerance of 10, in whatever colour.
bool Lit(const RGBA8Image &img, int x, int y) { return !img.IsColor(x, y, 255, 255, 255, 10); }

// Where the runs of lit pixels start along a row (dx 1) or a column (dy 1),
// from (x, y) for n pixels.
std::vector<int> RunStarts(const RGBA8Image &img, int x, int y, int dx, int dy, int n)
{
    std::vector<int> starts;
    // Starts as lit, so a run already under way at the first pixel is not counted: its true start
    // lies outside the scan and would distort the spacing. Lit pixels 0, 3 and 6 give the starts 3
    // and 6, as offsets from (x, y).
    bool before = true;
    for (int i = 0; i < n; i++) {
        const bool lit = Lit(img, x + i * dx, y + i * dy);
        if (lit && !before) {
            starts.push_back(i);
        }
        before = lit;
    }
    return starts;
}

double MeanStep(const std::vector<int> &starts)
{
    // Just the first and last start matter, so rounding to whole pixels in between cancels out: 3,
    // 6, 10 gives 3.5. With fewer than two starts there is no spacing and the result is 0, which
    // callers must rule out before using it.
    return starts.size() < 2 ? 0.0 : double(starts.back() - starts.front()) / double(starts.size() - 1);
}

// Pixels of row y in the colour (r, g, b).
int CountInRow(const RGBA8Image &img, int y, int r, int g, int b)
{
    int n = 0;
    for (int x = 0; x < img.width; x++) {
        n += img.IsColor(x, y, r, g, b, 10) ? 1 : 0;
    }
    return n;
}

} // namespace

TEST_F(VectorDrawing, DefaultStyleFillsHalfBlackWithABlackOutline)
{
    auto shapes = Own(SquareFile());
    UIVectorLayer layer(shapes.get(), "sq", false, "", false);
    const RGBA8Image img = Draw(layer, GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR));
    // Half of 255 is 127.5; the tolerance of 3 allows for rounding either way.
    EXPECT_TRUE(img.IsColor(32, 32, 127, 127, 127, 3)) << int(img.At(32, 32)[0]);
    EXPECT_TRUE(img.IsColor(8, 8, 255, 255, 255)) << "outside untouched";
    // The edge x = 16 lies between pixels 15 and 16, so the outline may fall on either side of it.
    EXPECT_TRUE(img.IsBlack(16, 32, 40) || img.IsBlack(15, 32, 40) || img.IsBlack(17, 32, 40)) << "outline";
    layer.OnDestroy(manager);
}

TEST_F(VectorDrawing, HatchingKeepsItsSpacingAndAngle)
{
    auto shapes = Own(SquareFile());
    UIVectorLayer layer(shapes.get(), "sq", false, "", false);
    KRZStyle style = FillsOnly();
    style.m_PolygonFillStyle = GetDefaultFillStyle(3);
    const RGBA8Image img = Draw(layer, style);
    // Rows 18 to 45 of column 32 lie well inside the square 16..48, so its edges add no runs. At 3
    // px per stripe, 28 pixels hold about nine stripes; seven are demanded.
    const std::vector<int> starts = RunStarts(img, 32, 18, 0, 1, 28);
    ASSERT_GE(starts.size(), 7u);
    EXPECT_DOUBLE_EQ(MeanStep(starts), 3.0) << "a stripe every 3 px";
    layer.OnDestroy(manager);
}

TEST_F(VectorDrawing, HatchAngleStaysOnTheScreenAtAnyDetailScale)
{
    // The whole view is one polygon: separation 20 and width 4 at scale 0.5
    // give 10-px stripes 2 px wide. Along a column they repeat every
    // 10 / cos a, along a row every 10 / sin a.
    auto shapes = Own(FileOf(SHAPE_POLYGON, {krztest::RectanglePolygon(-8, -8, 72, 72)}));
    UIVectorLayer layer(shapes.get(), "all", false, "", false);
    KRZStyle style = FillsOnly();
    style.m_PolygonFillStyle = GetDefaultFillStyle(3);
    style.m_PolygonFillStyle.m_LineSeperation = 20.0f;
    style.m_PolygonFillStyle.m_LineSize = 4.0f;
    style.m_PolygonFillStyle.m_LineAngle = 30.0f;
    // The polygon reaches 8 units past the view on each side, so its edges stay out of sight and
    // the full 64 pixels can be measured.
    const RGBA8Image img = Draw(layer, style, View(0.5f));
    const double column = MeanStep(RunStarts(img, 20, 0, 0, 1, Size));
    const double row = MeanStep(RunStarts(img, 0, 20, 1, 0, Size));
    // A spacing of 0 means fewer than two stripes were found, and the angle below would then mean
    // nothing.
    ASSERT_GT(column, 0.0);
    ASSERT_GT(row, 0.0);
    // The spacings are s / cos a and s / sin a, so their quotient is tan a and the stripe distance
    // drops out: 11.55 by 20 gives 30 degrees.
    EXPECT_NEAR(std::atan2(column, row) * 180.0 / M_PI, 30.0, 2.5);
    // The angle alone would pass at a wrong scale, so this pins the distance too: 10 / cos 30 is
    // about 11.55.
    EXPECT_NEAR(column, 10.0 / std::cos(M_PI / 6.0), 0.6);
    layer.OnDestroy(manager);
}

TEST_F(VectorDrawing, DashedLineAlternatesDashesAndGaps)
{
    // Preset 3: dashes of Color2 (black) and gaps of the transparent Color1,
    // each one line width long; the band lies on one side of the line.
    auto *line = new KRZLine();
    line->AddVertex(8, 32);
    line->AddVertex(56, 32);
    auto shapes = Own(FileOf(SHAPE_LINE, {line}));
    UIVectorLayer layer(shapes.get(), "line", false, "", false);
    KRZStyle style = GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR);
    style.m_LineLineStyle = GetDefaultLineStyle(3);
    // Dashes are as long as the line is wide, so a width of 4 also fixes the period at 8 px.
    style.m_LineLineStyle.m_LineWMax = 4.0f;
    const RGBA8Image img = Draw(layer, style);
    // Two pixels into the 4-px band beside the line at y = 32, clear of its borders.
    const int y = 34;
    const std::vector<int> starts = RunStarts(img, 8, y, 1, 0, 48);
    // The 48 px of line hold six periods of 8. Fewer starts are accepted because a dash already
    // lit at the first pixel is not counted.
    ASSERT_GE(starts.size(), 4u) << "dashes with gaps between them";
    EXPECT_NEAR(MeanStep(starts), 8.0, 0.5) << "a 4-px dash and a 4-px gap";
    EXPECT_NEAR(CountInRow(img, y, 0, 0, 0), 24, 3) << "half the line is dash";
    layer.OnDestroy(manager);
}

TEST_F(VectorDrawing, BoundUniformsOfLinesAndFills)
{
    // A polygon whose fill has no background, lines or shapes, and whose
    // outline has the pattern (4, 2).
    auto shapes = Own(SquareFile());
    UIVectorLayer layer(shapes.get(), "sq", false, "", false);
    KRZStyle style = GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR);
    style.m_PolygonFillStyle = KRZFillStyle();
    // Both colours are opaque, so the zero alphas read back below must come from the fill having
    // no background, lines or shapes to draw.
    style.m_PolygonFillStyle.m_Color1 = ColorF(0.0f, 0.0f, 1.0f, 1.0f);
    style.m_PolygonFillStyle.m_Color2 = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    style.m_PolygonLineStyle.pattern = {4.0f, 2.0f};
    // Drawing comes first: the uniforms are read from the programs afterwards and hold what the
    // last draw bound.
    const RGBA8Image img = Draw(layer, style);
    EXPECT_TRUE(img.IsColor(32, 32, 255, 255, 255)) << "an empty fill shows nothing";

    const GLuint fill = manager->m_GLProgram_uivectorp->m_program;
    // Starts at -1, so a read that writes nothing cannot pass for a zero.
    float c1[4] = {-1, -1, -1, -1};
    float c2[4] = {-1, -1, -1, -1};
    glGetUniformfv(fill, glGetUniformLocation(fill, "Color1"), c1);
    glGetUniformfv(fill, glGetUniformLocation(fill, "Color2"), c2);
    EXPECT_EQ(c1[3], 0.0f);
    EXPECT_EQ(c2[3], 0.0f);

    const GLuint line = manager->m_GLProgram_uivectorl->m_program;
    float pattern[16];
    float total = -1.0f;
    glGetUniformfv(line, glGetUniformLocation(line, "pattern"), pattern);
    glGetUniformfv(line, glGetUniformLocation(line, "patterntotal"), &total);
    // The shader gets running ends and not lengths: 4 and 2 become 4 and 4 + 2 = 6, and the total
    // is the last end.
    EXPECT_EQ(std::vector<float>(pattern, pattern + 4), std::vector<float>({4, 6, 0, 0}));
    EXPECT_EQ(total, 6.0f);
    layer.OnDestroy(manager);
}

TEST_F(VectorDrawing, PointSymbolsKeepTheirPixelSizeAtAnyZoom)
{
    auto shapes = Own(FileOf(SHAPE_POINT, {new KRZPoint(32, 32)}));
    UIVectorLayer layer(shapes.get(), "p", false, "", false);
    KRZStyle style = FillsOnly();
    // Blue without an outline, so counting blue pixels along the row gives the symbol's width.
    style.m_PointFillStyle.m_Color1 = ColorF(0.0f, 0.0f, 1.0f, 1.0f);
    style.m_PointSize = 20.0f;
    struct Zoom
    {
        const char *what;
        GeoWindowState view;
    };
    // The second view spans -96..160, so the point at 32 stays on pixel (32 + 96) / 4 = 32. The
    // symbol covers 20 map units in the first view and 80 in the second, yet 20 pixels in both.
    const Zoom zooms[] = {
        {"one map unit per pixel", View()},
        {"four map units per pixel", View(1.0f, 4 * Size, 32 - 2 * Size, 32 - 2 * Size)},
    };
    for (const Zoom &z : zooms) {
        SCOPED_TRACE(z.what);
        const RGBA8Image img = Draw(layer, style, z.view);
        EXPECT_NEAR(CountInRow(img, 32, 0, 0, 255), 20, 2);
        EXPECT_TRUE(img.IsColor(32, 32, 0, 0, 255, 10)) << "no marker without the editor";
    }
    layer.OnDestroy(manager);
}

TEST_F(VectorDrawing, MarkersOnlyWhileEditingOpaqueRedFivePixels)
{
    auto shapes = Own(SquareFile());
    UIVectorLayer layer(shapes.get(), "sq", false, "", false);
    KRZStyle style = FillsOnly();
    // The row through the lower corners holds no red while markers are off, so red found later
    // comes from them.
    EXPECT_EQ(CountInRow(Draw(layer, style), 16, 255, 0, 0), 0);

    layer.SetDrawPoints(true);
    const RGBA8Image img = Draw(layer, style);
    // The corner (16, 16) lies on a pixel edge: the marker covers 14..17.
    for (int x = 14; x <= 17; x++) {
        EXPECT_TRUE(img.IsColor(x, 16, 255, 0, 0, 10)) << x;
    }
    // The centre of pixel 20 is 4.5 px from the corner, beyond half of a 5-px marker.
    EXPECT_FALSE(img.IsColor(20, 16, 255, 0, 0, 10)) << "5 px";
    EXPECT_TRUE(img.IsColor(48, 48, 255, 0, 0, 10)) << "every vertex";
    layer.OnDestroy(manager);
}

TEST_F(VectorDrawing, DrawShapeHighlightsInScreenPixels)
{
    auto shapes = Own(SquareFile());
    UIVectorLayer layer(shapes.get(), "sq", false, "", false);
    const KRZVector4 green(0, 1, 0, 1);
    // Needs no OnDraw before it: the highlight is drawn from the shape itself, straight into the
    // target cleared in SetUp.
    layer.DrawShape(shapes->GetLayer(0)->m_FeatureList.at(0)->GetShape(0), View(), manager, green);
    KRZPoint p(8, 8);
    layer.DrawShape(&p, View(), manager, green);
    // Null must draw nothing and not crash; the white pixel checked at the end would show stray
    // drawing there.
    layer.DrawShape(nullptr, View(), manager, green);
    layer.DrawFeature(nullptr, View(), manager, green);
    const RGBA8Image img = target->Read();
    EXPECT_TRUE(img.IsColor(32, 32, 0, 255, 0)) << "filled inside";
    // Both pixels lie outside the square 16..48, at its left and right. Green on either shows an
    // outline wider than the fill.
    EXPECT_TRUE(img.IsColor(14, 32, 0, 255, 0) || img.IsColor(50, 32, 0, 255, 0)) << "a 5-px outline";
    EXPECT_TRUE(img.IsColor(8, 8, 0, 255, 0)) << "a square round the point";
    EXPECT_TRUE(img.IsColor(4, 4, 0, 255, 0) || img.IsColor(4, 59, 0, 255, 0));
    EXPECT_TRUE(img.IsColor(60, 60, 255, 255, 255)) << "nothing else";
}

TEST_F(VectorDrawing, DrawFeatureOfAReprojectedLayerLandsAtItsViewPlace)
{
    // A UTM 31N point in a lon/lat view of 1 degree round where it lies.
    double x = 500000.0;
    double y = 5650000.0;
    std::unique_ptr<GeoCoordTransformer> t(GeoCoordTransformer::GetCoordTransformer(
        GeoProjection::GetFromEPSG(32631), GeoProjection::GetFromEPSG(4326)));
    ASSERT_NE(t, nullptr);
    // Transforms x and y in place, so from here on they hold longitude and latitude.
    t->Transform(1, &x, &y);
    auto shapes = Own(FileOf(SHAPE_POINT, {new KRZPoint(500000.0, 5650000.0)}, 32631));
    UIVectorLayer layer(shapes.get(), "utm", false, "", false);
    // The view begins a quarter degree left of the point and three quarters below it. Over 64
    // pixels per degree that puts the point at pixel (16, 48).
    const GeoWindowState view = View(1.0f, 1.0f, float(x) - 0.25f, float(y) - 0.75f);
    // Tells the layer the view's projection before DrawFeature. The feature itself still holds
    // metres, which would land far outside a view one degree wide.
    layer.OnCRSChanged(manager, view, nullptr);
    layer.DrawFeature(shapes->GetLayer(0)->m_FeatureList.at(0), view, manager, KRZVector4(0, 1, 0, 1));
    const RGBA8Image img = target->Read();
    EXPECT_TRUE(img.IsColor(16, 48, 0, 255, 0)) << "a quarter across, three quarters up";
    // The place with both axes exchanged must stay white, which a swap of longitude and latitude
    // would fail.
    EXPECT_TRUE(img.IsColor(48, 16, 255, 255, 255));
    layer.OnDestroy(manager);
}

TEST_F(VectorDrawing, OddShapesDrawWhatTheyCanWithoutGLErrors)
{
    // An empty layer, a polygon of two vertices, a NaN point, then a square:
    // the square still shows, and the fixture checks for GL errors.
    ShapeFile odd;
    odd.AddLayer(new ShapeLayer());
    auto *flat = new KRZPolygon();
    flat->SetExtRing(krztest::RingOf({{0, 0}, {1, 1}}));
    odd.AddLayer(krztest::LayerOf("flat", SHAPE_POLYGON, {flat, new KRZPoint(NAN, NAN)}, {"a", "b"}));
    odd.AddLayer(krztest::LayerOf("sq", SHAPE_POLYGON, {krztest::RectanglePolygon(16, 16, 48, 48)}, {"sq"}));
    odd.SetProjection(GeoProjection::GetFromEPSG(4326));
    UIVectorLayer layer(&odd, "odd", false, "", false);
    // Markers are switched on so that the empty layer and the NaN point pass through the marker
    // drawing as well as the fills.
    layer.SetDrawPoints(true);
    const RGBA8Image img = Draw(layer, GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR));
    EXPECT_TRUE(img.IsColor(32, 32, 127, 127, 127, 3));
    layer.OnDestroy(manager);
    // After OnDestroy, because the layer holds a pointer to these shapes.
    odd.Destroy();
}

// A positive entry is stored as the running sum so far. An entry of zero or less is stored as 0
// and adds nothing: {3, 0, -1, 2} gives 3, 0, 0, 5. The table takes sixteen entries, so the
// seventeenth is dropped and the total stays 16.
TEST(VectorPattern, CumulativeDashTable)
{
    struct Case
    {
        const char *what;
        QList<float> pattern;
        std::vector<float> first;
        float total;
    };
    QList<float> seventeen;
    for (int i = 0; i < 17; i++) {
        seventeen << 1.0f;
    }
    const Case cases[] = {
        {"dash and gap", {4, 2}, {4, 6, 0, 0}, 6},
        {"zero and negative entries", {3, 0, -1, 2}, {3, 0, 0, 5}, 5},
        {"empty", {}, {0, 0, 0, 0}, 0},
        {"seventeen entries", seventeen, {1, 2, 3, 4}, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at -1 to show that the total is written even for an empty pattern, where it must
        // be 0.
        float total = -1.0f;
        const LinePatternTable t = EncodeLinePattern(c.pattern, &total);
        // Compares the first four entries; for the long pattern it is the total that shows where
        // the table ends.
        EXPECT_EQ(std::vector<float>(t.begin(), t.begin() + 4), c.first);
        EXPECT_EQ(total, c.total);
    }
}
