/*
 * Checks the calculations behind the map frame without drawing anything. The target size and ui
 * scale give the frame sizes, the map extent gives the step and start of each axis, and the marks
 * combine both into pixel positions with values. In 3D the values come from maps of screen
 * positions instead of the extent. The remaining tests cover the label and readout texts and the
 * key that switches the readout.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/ui/uimapedge.h"
#include "spatial/geo/raster/ctmap.h"
#include "support/fakelayer.h"

#include <memory>

namespace {

// Answers every probe with a = 1, b = 2 and remembers what it was asked.
class ProbedLayer : public krztest::FakeLayer
{
public:
    ProbedLayer() : FakeLayer("probed", false, "", false) {}
    // Keeps the arguments so that a test can compare them with the window state. It reports no hit
    // but still returns attributes, and the readout test expects these to be shown.
    LayerProbeResult Probe(KRZVector2 pos, GeoProjection proj, double tolerence) override
    {
        asked = pos;
        askedGeneric = proj.IsGeneric();
        askedTolerance = tolerence;
        LayerProbeResult r;
        r.hit = false;
        r.AttrNames = {"a", "b"};
        r.AttrValues = {"1", "2"};
        return r;
    }
    KRZVector2 asked = KRZVector2(-1, -1);
    bool askedGeneric = false;
    double askedTolerance = 0.0;
};

// Builds a window state from a corner and an extent. The extent is passed on unchecked, so a test
// can also ask for a zero or negative one.
GeoWindowState View(float tlx, float width, float tly, float height, float W, float H)
{
    GeoWindowState s;
    s.tlx = tlx;
    s.brx = tlx + width;
    s.tly = tly;
    s.bry = tly + height;
    s.width = width;
    s.height = height;
    s.scr_pixwidth = s.scr_width = W;
    s.scr_pixheight = s.scr_height = H;
    s.projection = GeoProjection::GetGeneric();
    return s;
}

// Builds a map of the screen whose cells grow linearly, so an expected value follows from row and
// column: with perRow 0 and perCol 10, each cell of column 7 holds 70. The caller owns the map.
std::unique_ptr<cTMap> ScreenMap(int rows, int cols, float perRow, float perCol)
{
    MaskedRaster<float> raster(rows, cols, 0.0, 0.0, 1.0);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            raster[r][c] = perRow * r + perCol * c;
        }
    }
    return std::make_unique<cTMap>(std::move(raster), "", "screen", false);
}

} // namespace

TEST(MapEdgeSizes, FollowTheTargetAndTheScale)
{
    struct Case
    {
        const char *name;
        float W, H, scale, F, T, R;
    };
    // The columns F, T and R are the frame width, the text scale and the space at the right. From
    // the second to the third row the ui scale doubles: F and R double with it, but T grows
    // fourfold, from 0.4225 to 1.69.
    const Case cases[] = {
        {"large target grows the frame", 1600, 800, 1, 39.0f, 1.014f, 184.0f},
        {"small target keeps base 25", 400, 300, 1, 16.25f, 0.4225f, 46.0f},
        {"double scale doubles the frame", 400, 300, 2, 32.5f, 1.69f, 92.0f},
    };
    for (const Case &c : cases) {
        const MapEdgeSizes z = MapEdgeSizesFor(c.W, c.H, c.scale);
        EXPECT_NEAR(z.framewidth, c.F, 1e-4) << c.name;
        EXPECT_NEAR(z.ticktextscale, c.T, 1e-5) << c.name;
        EXPECT_NEAR(z.spacingright, c.R, 1e-3) << c.name;
        EXPECT_NEAR(z.xright, c.W - c.F - c.R, 1e-3) << c.name;
        EXPECT_NEAR(z.ytop, c.H - c.F, 1e-3) << c.name;
        EXPECT_NEAR(z.textsize, 12.0f * c.T, 1e-4) << c.name;
    }
    // T never drops below 0.3 times the scale; the minor tick width below 2.
    const MapEdgeSizes tiny = MapEdgeSizesFor(10, 10, 0.1f);
    EXPECT_NEAR(tiny.ticktextscale, 0.03f, 1e-6);
    EXPECT_FLOAT_EQ(tiny.ticksmallwidth, 2.0f);
    EXPECT_FLOAT_EQ(tiny.linethickness, 1.0f);
}

// The leading digits of the extent select the step: below 2.5 a quarter of the power of ten, below
// 7.5 a half, otherwise the whole. For 1200 that is 1000 / 4 = 250. The count is the number of
// whole steps in the extent plus 3, here 4 + 3 = 7, and the start lies one step before the
// multiple of the step at or below the left edge, here 0 - 250.
TEST(MapEdgeAxes, StepCountAndStartFromTheExtent)
{
    struct Case
    {
        const char *name;
        float tlx, dx;
        float step;
        int count;
        float start;
    };
    const Case cases[] = {
        {"1200 wide: quarter steps", 120, 1200, 250, 7, -250},
        {"3200 wide: half steps", 120, 3200, 500, 9, -500},
        {"8500 wide: whole steps", 120, 8500, 1000, 11, -1000},
        {"mantissa exactly 2.5: half steps", 0, 250, 50, 8, -50},
        {"mantissa exactly 7.5: whole steps", 0, 750, 100, 10, -100},
        {"degenerate extent taken as 1", 3, 1e-9f, 0.25f, 7, 2.75f},
        {"negative extent taken as 1", 0, -5, 0.25f, 7, -0.25f},
    };
    for (const Case &c : cases) {
        const GeoWindowState s = View(c.tlx, c.dx, 0, 1000, 400, 300);
        MapEdgeAxis x;
        MapEdgeAxis y;
        MapEdgeAxesFor(s, &x, &y);
        EXPECT_FLOAT_EQ(x.step, c.step) << c.name;
        EXPECT_EQ(x.count, c.count) << c.name;
        EXPECT_FLOAT_EQ(x.start, c.start) << c.name;
    }
    // One degenerate side makes both sides 1.
    MapEdgeAxis x;
    MapEdgeAxis y;
    // The height of 0 also overrides the valid width: 5000 alone would give a step of 500.
    MapEdgeAxesFor(View(0, 5000, 0, 0, 400, 300), &x, &y);
    EXPECT_FLOAT_EQ(x.step, 0.25f);
    EXPECT_FLOAT_EQ(y.step, 0.25f);
}

TEST(MapEdgeMarks, TwoDMarksLieInsideTheInnerRectangle)
{
    // 1200 map units over 400 pixels from 120: majors at 250, 500, ... 1250.
    const GeoWindowState s = View(120, 1200, 0, 900, 400, 300);
    const MapEdgeSizes z = MapEdgeSizesFor(400, 300, 1);
    const QList<MapEdgeMark> marks = MapEdgeMarksFor(s, z, true);
    QList<float> majors;
    int minors = 0;
    for (const MapEdgeMark &k : marks) {
        EXPECT_GT(k.pix, z.framewidth);
        EXPECT_LT(k.pix, z.xright);
        EXPECT_NEAR(k.pix, (k.value - 120.0f) * 400.0f / 1200.0f, 1e-3);
        if (k.major) {
            majors.append(k.value);
        } else {
            minors++;
        }
    }
    // One pixel is 3 map units, so 250 lies at 43.3 and 1000 at 293.3. The value 1250 would lie at
    // 376.7, beyond xright = 400 - 16.25 - 46 = 337.75, and is left out.
    EXPECT_EQ(majors, QList<float>({250, 500, 750, 1000}));
    // Minor marks also before the first major that is drawn (from -250 and 0).
    EXPECT_GT(minors, 4 * 3);
    const QList<MapEdgeMark> right = MapEdgeMarksFor(s, z, false);
    for (const MapEdgeMark &k : right) {
        EXPECT_GT(k.pix, z.framewidth);
        EXPECT_LT(k.pix, z.ytop);
    }
}

TEST(MapEdgeMarks, ThreeDLabelsComeFromTheTerrainSeen)
{
    // ScreenPosX = 10 * column, ScreenPosZ = 10 * row.
    const auto posx = ScreenMap(300, 400, 0, 10);
    const auto posz = ScreenMap(300, 400, 10, 0);
    GL3DCamera camera;
    camera.m_Position = KRZVector3(1000, 50, 2000);
    GeoWindowState s = View(120, 1200, 0, 900, 400, 300);
    s.is_3d = true;
    s.Camera3D = &camera;
    // The state only borrows the maps, so posx and posz must live as long as it is used.
    s.ScreenPosX = posx.get();
    s.ScreenPosZ = posz.get();
    const MapEdgeSizes z = MapEdgeSizesFor(400, 300, 1);

    const QList<MapEdgeMark> bottom = MapEdgeMarksFor(s, z, true);
    ASSERT_FALSE(bottom.isEmpty());
    for (const MapEdgeMark &k : bottom) {
        EXPECT_TRUE(k.major);
        // The map holds positions relative to the camera, so its x is added: column 40 gives 10 *
        // 40 + 1000 = 1400. The right axis does the same with rows and the camera's z of 2000.
        EXPECT_FLOAT_EQ(k.value, 10.0f * k.pix + 1000.0f) << "column " << k.pix;
    }
    const QList<MapEdgeMark> right = MapEdgeMarksFor(s, z, false);
    ASSERT_FALSE(right.isEmpty());
    for (const MapEdgeMark &k : right) {
        EXPECT_FLOAT_EQ(k.value, 10.0f * k.pix + 2000.0f) << "row " << k.pix;
    }

    // Where no surface was drawn there is no tick.
    for (int r = 0; r < 300; r++) {
        for (int c = 0; c < 400; c++) {
            // Changes the map that the state already points to. Only the x map is overwritten, so
            // only the bottom axis is checked after it.
            posx->data[r][c] = -1e30f;
        }
    }
    EXPECT_TRUE(MapEdgeMarksFor(s, z, true).isEmpty());
    // Without the maps a 3D state gives no marks at all; it does not fall back to the 2D extent.
    s.ScreenPosX = nullptr;
    s.ScreenPosZ = nullptr;
    EXPECT_TRUE(MapEdgeMarksFor(s, z, true).isEmpty());
    EXPECT_TRUE(MapEdgeMarksFor(s, z, false).isEmpty());
}

TEST(MapEdgeText, LabelsUnitsAndReadout)
{
    // Labels keep six significant digits and change to an exponent for larger numbers.
    EXPECT_EQ(MapEdgeLabel(1234567.0f), "1.23457e+06");
    EXPECT_EQ(MapEdgeLabel(-250.0f), "-250");
    EXPECT_EQ(GeoProjection::GetGeneric().GetUnitName(), "(-)");
    EXPECT_EQ(GeoProjection::GetFromEPSG(32631).GetUnitName(), "metre");
    EXPECT_EQ(GeoProjection::GetFromEPSG(4326).GetUnitName(), "degree");

    GeoWindowState s = View(0, 300, 0, 200, 400, 300);
    s.MouseGeoPosX = 10;
    s.MouseGeoPosZ = 20;
    EXPECT_EQ(MapEdgeReadout(s), "(x:10 ,y:20)  ");

    ProbedLayer focused;
    s.FocusLayer = &focused;
    // The attributes follow the position as name and value, with no separator between one pair and
    // the next.
    EXPECT_EQ(MapEdgeReadout(s), "(x:10 ,y:20)   a : 1b : 2");
    EXPECT_FLOAT_EQ(focused.asked.x, 10.0f);
    EXPECT_FLOAT_EQ(focused.asked.y, 20.0f);
    EXPECT_TRUE(focused.askedGeneric);
    // The tolerance is 2 percent of the extent's height of 200, which is 4; the width of 300 would
    // give 6.
    EXPECT_DOUBLE_EQ(focused.askedTolerance, 0.02 * 200.0);
}

TEST(MapEdgeKeys, OnlyTheLeftShiftKeyTogglesTheReadout)
{
    struct Step
    {
        const char *name;
        int key, action, mods;
        bool after;
    };
    // Actions are 1 for press, 2 for repeat and 0 for release. The steps share one layer, so each
    // expected state builds on the steps before it and their order matters: key 65 is released
    // while shift is still held, and the readout must stay on.
    const Step steps[] = {
        {"left shift press", 340, 1, 0, true},
        {"repeat changes nothing", 340, 2, 0, true},
        {"another key changes nothing", 65, 0, 0, true},
        {"left shift release", 340, 0, 1, false},
        {"right shift press", 344, 1, 0, false},
        {"a press", 65, 1, 0, false},
        {"press with modifiers", 340, 1, 1, true},
        {"release with modifiers", 340, 0, 7, false},
    };
    UIMapEdgeLayer edge;
    EXPECT_FALSE(edge.m_shift_pressed);
    for (const Step &k : steps) {
        edge.OnKeyPressed(k.key, k.action, k.mods);
        EXPECT_EQ(edge.m_shift_pressed, k.after) << k.name;
    }
}
