/*
 * Draws shapes into a small offscreen target, reads the pixels back and compares sampled positions
 * with the expected colour or with black. One painter with loaded shaders is shared by the whole
 * suite, while the render target is made and destroyed around each test, so SetUp has to give the
 * painter the current framebuffer again. A typical test draws through Painter(), takes an image
 * with Pixels() and samples that copy; anything drawn later needs a new Pixels() call. The tests
 * of failed or skipped loading build their own painter on the same target.
 */
#include "openglcl/painters/openglshapepainter.h"

#include "common/error/krzerror.h"
#include "interface/colors/krzcolorgradient.h"
#include "openglcl/openglclmsaarendertarget.h"

#include "support/messagelog.h"
#include "support/gltestcontext.h"
#include "support/testpaths.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const KRZVector4 kRed(1, 0, 0, 1);

// A 64 x 64 RGBA8 target cleared to black, with the painter pointed at it.
class ShapePainterGL : public krztest::GLTest
{
protected:
    // Static, so the shaders are loaded by the first test that gets through the base SetUp and
    // reused by later ones. State that a test leaves in the painter carries over, apart from the
    // target properties that SetUp sets anew.
    static std::unique_ptr<OpenGLShapePainter> s_painter;
    OpenGLCLMSAARenderTarget m_target;

    void SetUp() override
    {
        krztest::GLTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // look for the failure itself before it makes GL calls.
        if (HasFatalFailure()) {
            return;
        }
        if (!s_painter) {
            s_painter.reset(new OpenGLShapePainter(krztest::BinDir() + "/kernels/"));
            ASSERT_NO_THROW(s_painter->LoadShaders());
            KRZ_EXPECT_NO_GL_ERROR();
        }
        m_target.CreateRGBA8(64, 64, 0, 0);
        glClearColor(0, 0, 0, 1);
        m_target.ClearAll();
        m_target.SetAsTarget();
        glViewport(0, 0, 64, 64);
        // The target is new for this test and its framebuffer id may differ from the last one, so
        // the shared painter must get it after CreateRGBA8 and before the first draw.
        s_painter->UpdateRenderTargetProperties(m_target.fb_MSAAId, 64, 64);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the target is switched away from before it is destroyed, and
        // the base class comes last because both steps still work on GL objects.
        m_target.SetDefaultTarget();
        m_target.Destroy();
        krztest::GLTest::TearDown();
    }

    OpenGLShapePainter &Painter() { return *s_painter; }
    krztest::RGBA8Image Pixels() { return krztest::ReadFramebufferRGBA8(m_target.fb_MSAAId, 64, 64); }
};

std::unique_ptr<OpenGLShapePainter> ShapePainterGL::s_painter;

// Tests that expect an untouched target compare this count with 0, which covers the whole image
// where a list of samples could miss a stray pixel.
int CountLit(const krztest::RGBA8Image &image)
{
    int lit = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            lit += image.IsBlack(x, y) ? 0 : 1;
        }
    }
    return lit;
}

TEST_F(ShapePainterGL, SquareFillsItsPixelsOnly)
{
    Painter().DrawSquare(8, 8, 16, 16, kRed);
    krztest::RGBA8Image p = Pixels();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The square spans 8 to 8 + 16 = 24, so pixels 8 to 23 must be red. Columns and rows 7
            // and 24 are neither inside nor outside (24 < 24 and 24 > 24 both fail), which leaves
            // a border one pixel wide where either colour passes.
            bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
            bool outside = x < 7 || x > 24 || y < 7 || y > 24;
            if (inside) {
                EXPECT_TRUE(p.IsColor(x, y, 255, 0, 0)) << x << "," << y;
            } else if (outside) {
                EXPECT_TRUE(p.IsBlack(x, y)) << x << "," << y;
            }
        }
    }
    // The painter leaves its framebuffer bound and the depth test off.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), m_target.fb_MSAAId);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

// One run of DrawPolygon: how many of the ten points to pass, the pixels that must then be red and
// those that must stay black. Pixels in neither list are not checked.
struct PolygonCase
{
    const char *name;
    int length;
    std::vector<std::pair<int, int>> lit;
    std::vector<std::pair<int, int>> dark;
};

// googletest finds this by argument-dependent lookup and prints the name for a failing case;
// without it the parameter would be shown as raw bytes.
void PrintTo(const PolygonCase &c, std::ostream *os) { *os << c.name; }

class PolygonCount : public ShapePainterGL, public ::testing::WithParamInterface<PolygonCase>
{
};

// Points are used three at a time, so length / 3 triangles appear and one or two points left over
// draw nothing: 2 gives none, 3 to 5 give one, 9 and 10 give three. The triangles contain the
// sample pixels (5, 5), (55, 8) and (5, 45), in that order.
TEST_P(PolygonCount, DrawsEveryWholeTriangle)
{
    const PolygonCase &c = GetParam();
    // Three separate triangles, then a stray point.
    float x[10] = {2, 20, 2, 40, 60, 60, 2, 20, 2, 50};
    float y[10] = {2, 2, 20, 2, 2, 20, 40, 40, 60, 50};
    Painter().DrawPolygon(x, y, c.length, kRed);
    krztest::RGBA8Image p = Pixels();
    for (auto xy : c.lit) {
        EXPECT_TRUE(p.IsColor(xy.first, xy.second, 255, 0, 0)) << xy.first << "," << xy.second;
    }
    for (auto xy : c.dark) {
        EXPECT_TRUE(p.IsBlack(xy.first, xy.second)) << xy.first << "," << xy.second;
    }
}

// The lambda makes the case name part of the test name, so names must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonCount,
    ::testing::Values(PolygonCase{"TwoPoints", 2, {}, {{5, 5}, {55, 8}, {5, 45}}},
                      PolygonCase{"ThreePoints", 3, {{5, 5}}, {{55, 8}, {5, 45}, {45, 45}}},
                      PolygonCase{"FourPoints", 4, {{5, 5}}, {{55, 8}, {5, 45}}},
                      PolygonCase{"FivePoints", 5, {{5, 5}}, {{55, 8}, {5, 45}}},
                      PolygonCase{"NinePoints", 9, {{5, 5}, {55, 8}, {5, 45}}, {{30, 30}, {45, 45}}},
                      PolygonCase{"TenPoints", 10, {{5, 5}, {55, 8}, {5, 45}}, {{45, 45}}}),
    [](const ::testing::TestParamInfo<PolygonCase> &info) { return std::string(info.param.name); });

// With radius 10 and four sides the corners lie on the axes, at (32, 42), (42, 32), (32, 22) and
// (22, 32), so a point is inside when |dx| + |dy| is at most 10. Pixel (32, 40) has its centre at
// 0.5 + 8.5 = 9 and is lit; (40, 40) is at 17 and is not. A square standing on its side would end
// at 32 + 7.07 and leave (32, 40) black.
TEST_F(ShapePainterGL, RegularNGonStandsOnItsCorner)
{
    Painter().DrawRegularNGon(32, 32, 10, 4, kRed);
    krztest::RGBA8Image p = Pixels();
    EXPECT_TRUE(p.IsColor(32, 40, 255, 0, 0));
    EXPECT_TRUE(p.IsColor(39, 32, 255, 0, 0));
    EXPECT_TRUE(p.IsColor(32, 23, 255, 0, 0));
    EXPECT_TRUE(p.IsBlack(40, 40));
    EXPECT_TRUE(p.IsBlack(24, 24));
    EXPECT_TRUE(p.IsBlack(32, 43));

    // The diamond has to go first, because CountLit looks at the whole target. One count then
    // covers both degenerate side numbers.
    m_target.ClearAll();
    Painter().DrawRegularNGon(32, 32, 10, 1, kRed);
    Painter().DrawRegularNGon(32, 32, 10, 0, kRed);
    EXPECT_EQ(CountLit(Pixels()), 0);
}

// A line of width 4 along y = 32 covers 30 to 34, which is pixel rows 30 to 33. It ends at its end
// points: a cap of half the width would reach from 8 to 52 and light pixel (8, 32), which must be
// black.
TEST_F(ShapePainterGL, LinesCoverTheirWidthAndSkipTinySegments)
{
    const KRZVector4 green(0, 1, 0, 1);
    // The draw calls are stored as functions so that each one runs after the target has been
    // cleared for its row, not while the table is built.
    struct Row
    {
        const char *name;
        std::function<void()> draw;
        std::vector<std::pair<int, int>> lit;
        std::vector<std::pair<int, int>> dark;
    } rows[] = {
        {"one segment", [&] { Painter().DrawLine(10, 32, 50, 32, 4, green); },
         {{30, 32}, {30, 30}, {30, 33}, {10, 32}, {49, 32}},
         {{30, 36}, {30, 28}, {8, 32}, {52, 32}}},
        {"tiny segment and point",
         [&] {
             // The two points are 0.005 apart, which counts as no segment at all, and the second
             // call passes a single point, which has no segment either.
             float x[2] = {30, 30.005f};
             float y[2] = {30, 30};
             Painter().DrawLines(x, y, 10, 2, green);
             Painter().DrawLines(x, y, 10, 1, green);
         },
         {},
         {{30, 30}}},
        {"tiny segment between two others",
         [&] {
             // The middle segment is 0.001 long. Skipping it must not lose its neighbours: (20,
             // 10) lies on the horizontal one before it and (30, 40) on the vertical one after it.
             float x[4] = {10, 30, 30.001f, 30};
             float y[4] = {10, 10, 10, 50};
             Painter().DrawLines(x, y, 4, 4, green);
         },
         {{20, 10}, {30, 40}},
         {{20, 20}}},
    };
    for (const Row &r : rows) {
        m_target.ClearAll();
        r.draw();
        krztest::RGBA8Image p = Pixels();
        for (auto xy : r.lit) {
            EXPECT_TRUE(p.IsColor(xy.first, xy.second, 0, 255, 0)) << r.name << " " << xy.first << "," << xy.second;
        }
        for (auto xy : r.dark) {
            EXPECT_TRUE(p.IsBlack(xy.first, xy.second)) << r.name << " " << xy.first << "," << xy.second;
        }
        // For a row that should draw nothing, the few dark samples are not enough, so the whole
        // target is counted.
        if (r.lit.empty()) {
            EXPECT_EQ(CountLit(p), 0) << r.name;
        }
    }
}

// The outline runs from 10 to 10 + 40 = 50, so 10 and 49 are the first and last pixels within it
// and must be lit on each side. Pixels 14 and 45 are already clear of the two-pixel edge and must
// be black, like the middle.
TEST_F(ShapePainterGL, SquareLineDrawsTheEdgesOnly)
{
    Painter().DrawSquareLine(10, 10, 40, 40, 2, kRed);
    krztest::RGBA8Image p = Pixels();
    for (auto xy : std::vector<std::pair<int, int>>{{10, 30}, {49, 30}, {30, 10}, {30, 49}, {10, 10}}) {
        EXPECT_TRUE(p.IsColor(xy.first, xy.second, 255, 0, 0)) << xy.first << "," << xy.second;
    }
    for (auto xy : std::vector<std::pair<int, int>>{{30, 30}, {14, 30}, {30, 45}, {5, 5}, {55, 55}}) {
        EXPECT_TRUE(p.IsBlack(xy.first, xy.second)) << xy.first << "," << xy.second;
    }
}

// Stop i belongs to colour i, so both vectors need the same length.
KRZColorGradient Ramp(std::vector<float> stops, std::vector<ColorF> colors)
{
    return KRZColorGradient(QList<float>(stops.begin(), stops.end()), QList<ColorF>(colors.begin(), colors.end()));
}

// Along (0, 1) the ramp goes from black at the first row to white at the last, so one channel is
// enough to follow it. Sampled rows are 7 apart, a step of about 28 levels, so the strict rise
// holds well beyond the tolerance of 3. Columns 3 and 32 must agree, since nothing may change
// across the direction.
TEST_F(ShapePainterGL, GradientRisesAlongItsDirection)
{
    KRZColorGradient ramp = Ramp({0, 1}, {ColorF(0.f, 0.f, 0.f, 1.f), ColorF(1.f, 1.f, 1.f, 1.f)});
    Painter().DrawSquareGradient(0, 0, 64, 64, &ramp, KRZVector2(0, 1));
    krztest::RGBA8Image p = Pixels();
    int previous = -1;
    for (int y = 0; y < 64; y += 7) {
        int v = p.At(32, y)[0];
        EXPECT_GT(v, previous) << "row " << y;
        // u at the pixel centre is (y + 0.5) / 64.
        EXPECT_NEAR(v, (y + 0.5) / 64.0 * 255.0, 3.0) << "row " << y;
        EXPECT_EQ(p.At(32, y)[0], p.At(3, y)[0]) << "row " << y;
        previous = v;
    }

    // The stops the shader got: two used, the rest 1e30 and white.
    GLuint program = Painter().m_GLProgram_DrawPolygonGradient->m_program;
    GLint loc = glGetUniformLocation(program, "colorstop_2");
    // The location is -1 when the linked program has no active uniform of that name; the values
    // cannot be read then and the check is skipped. Names count from 0, so colorstop_1 is the
    // second stop and colorstop_2 the first unused one.
    if (loc >= 0) {
        GLfloat s = 0;
        glGetUniformfv(program, loc, &s);
        EXPECT_EQ(s, 1e30f);
        GLfloat c[4] = {};
        glGetUniformfv(program, glGetUniformLocation(program, "colorstop_c9"), c);
        EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 4.0f);
        glGetUniformfv(program, glGetUniformLocation(program, "colorstop_1"), &s);
        EXPECT_EQ(s, 1.0f);
    }
}

// The first ten stops are blue and end at 9 / 11 = 0.82; the two red ones follow at 0.91 and 1. If
// an eleventh stop were used, rows from about 53 upwards would turn towards red, so blue up to row
// 63 shows both the limit and that the last used colour carries on to the end.
TEST_F(ShapePainterGL, GradientUsesTenStopsAtMost)
{
    std::vector<float> stops;
    std::vector<ColorF> colors;
    for (int i = 0; i < 12; ++i) {
        stops.push_back(i / 11.0f);
        colors.push_back(i < 10 ? ColorF(0.f, 0.f, 1.f, 1.f) : ColorF(1.f, 0.f, 0.f, 1.f));
    }
    KRZColorGradient ramp = Ramp(stops, colors);
    Painter().DrawSquareGradient(0, 0, 64, 64, &ramp, KRZVector2(0, 1));
    krztest::RGBA8Image p = Pixels();
    for (int y = 0; y < 64; ++y) {
        EXPECT_TRUE(p.IsColor(32, y, 0, 0, 255)) << "row " << y;
    }
}

// Both rows give all points the same position along the direction: (0, 0) projects everything to
// 0, and three points with y = 20 all project to 20. The range is then zero and cannot be divided
// by, so the first stop's red is expected wherever something is visible.
TEST_F(ShapePainterGL, GradientWithoutExtentIsTheFirstStopsColour)
{
    KRZColorGradient ramp = Ramp({0, 1}, {ColorF(1.f, 0.f, 0.f, 1.f), ColorF(0.f, 1.f, 0.f, 1.f)});
    struct Row
    {
        const char *name;
        KRZVector2 dir;
        float height;
    } rows[] = {{"dir (0, 0)", KRZVector2(0, 0), 40}, {"flat along dir", KRZVector2(0, 1), 0}};
    for (const Row &r : rows) {
        m_target.ClearAll();
        // A zero-height rectangle has all points at one value along (0, 1):
        // draw it as two triangles whose y is the same, plus a visible one.
        if (r.height > 0) {
            Painter().DrawSquareGradient(10, 10, 40, r.height, &ramp, r.dir);
        } else {
            float x[3] = {10, 50, 30};
            float y[3] = {20, 20, 20};
            Painter().DrawPolygonGradient(x, y, 3, &ramp, r.dir);
            // Nothing visible, but nothing invalid either.
            EXPECT_EQ(CountLit(Pixels()), 0) << r.name;
            continue;
        }
        krztest::RGBA8Image p = Pixels();
        for (int y = 12; y < 48; y += 5) {
            for (int x = 12; x < 48; x += 5) {
                EXPECT_TRUE(p.IsColor(x, y, 255, 0, 0)) << r.name << " " << x << "," << y;
            }
        }
    }
}

TEST_F(ShapePainterGL, MissingShaderFolderLogsTheFileAndThrows)
{
    krztest::EnsureLog();
    // The result is dropped on purpose of the exact comparison below, which holds only if messages
    // logged earlier have been taken out of the log.
    GetMessages();
    // The painter puts the file name straight after the folder, as the expected message shows, so
    // the folder needs its closing slash.
    const QString dir = krztest::FixtureDir() + "/no_such_folder/";
    OpenGLShapePainter painter(dir);
    int thrown = 0;
    try {
        painter.LoadShaders();
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 5);
    QStringList errors;
    for (const LeveledMessage &m : GetMessages()) {
        if (m.Level == 0) {
            errors << m.Message;
        }
    }
    // Exactly one error is expected, so loading has to stop at the first file it cannot open.
    EXPECT_EQ(errors, QStringList({"Unable to open file " + dir + "UILineDraw.vert"}));
    // The half-made painter still draws nothing rather than failing.
    painter.UpdateRenderTargetProperties(m_target.fb_MSAAId, 64, 64);
    painter.DrawSquare(0, 0, 64, 64, kRed);
    EXPECT_EQ(CountLit(Pixels()), 0);
}

// The unloaded painter does get a valid target, so the missing shaders are what keeps its calls
// from drawing. The shared painter then draws with the same ramp, which has had no stops added.
TEST_F(ShapePainterGL, DrawCallsBeforeLoadingDrawNothing)
{
    OpenGLShapePainter unloaded(krztest::BinDir() + "/kernels/");
    unloaded.UpdateRenderTargetProperties(m_target.fb_MSAAId, 64, 64);
    unloaded.DrawSquare(0, 0, 64, 64, kRed);
    unloaded.DrawLine(0, 0, 64, 64, 3, kRed);
    KRZColorGradient ramp;
    unloaded.DrawSquareGradient(0, 0, 64, 64, &ramp, KRZVector2(0, 1));
    EXPECT_EQ(CountLit(Pixels()), 0);

    // An empty ramp and a null one draw its empty colour, nearly transparent.
    Painter().DrawSquareGradient(0, 0, 64, 64, &ramp, KRZVector2(0, 1));
    Painter().DrawSquareGradient(0, 0, 64, 64, nullptr, KRZVector2(0, 1));
    EXPECT_EQ(CountLit(Pixels()), 0);
}

} // namespace
