/*
 * Draws particle buffers through UIModelPointLayer into a 64 x 64 target and reads the pixels
 * back, to check where the points land, how many appear and which buffer they come from. The
 * drawing tests put three live particles in a ParticleBuffers, hand its position buffer to the
 * layer either directly or through the address of a pointer, and call OnDrawGeo with the same
 * View, so pixel (15, 38) means the same place in each of them. The draw count travels with the
 * buffer, not with the layer. The speed range and the layer information are checked without
 * drawing.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/drawtarget.h"
#include "interface/layer/geo/uimodelpointlayer.h"
#include "openglcl/managertest.h"
#include "openglcl/textures/openglclbuffer.h"
#include "support/cltest.h"
#include "support/particlebuffers.h"

#include <memory>

namespace {

using ParticleDraw = krztest::ManagerSuite;

// Larger than the three live particles on purpose: slots 3 to 7 exist in the buffer but must not
// be drawn, so a draw that used the capacity instead of the count would light extra pixels.
constexpr int Capacity = 8;

// Three particles in a row, 10 m apart, of speed 0.5 (the gradient's middle),
// in a buffer of capacity 8 whose fresh slots sit at (i, i).
struct ParticleBuffers : krztest::ParticleBuffers
{
    ParticleBuffers(OpenGLCLManager *m, float x0, float y0)
        : krztest::ParticleBuffers(m, {{x0, y0, 0.5f}, {x0 + 10.0f, y0, 0.5f}, {x0 + 20.0f, y0, 0.5f}}, Capacity)
    {
    }
};

// West 1000, north 5000: particle (15.5, 25.5) lies at map (1015.5, 4974.5).
// The view 1000 .. 1064 x 4936 .. 5000 on 64 x 64 pixels centres it on pixel
// (15, 38).
GeoWindowState View()
{
    GeoWindowState s;
    s.width = s.height = s.scale = 64.0f;
    s.translation_x = 1032.0f;
    s.translation_y = 4968.0f;
    s.tlx = 1000.0f;
    s.brx = 1064.0f;
    s.tly = 4936.0f;
    s.bry = 5000.0f;
    s.scr_pixwidth = s.scr_pixheight = s.scr_width = s.scr_height = 64.0f;
    s.scr_ratio = 1.0f;
    return s;
}

// Red at 0 to green at 1.
KRZStyle Ramp()
{
    KRZStyle s = GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI);
    s.m_ColorGradientb1 = KRZColorGradient({0.0f, 1.0f}, {ColorF(1.0f, 0.0f, 0.0f, 1.0f), ColorF(0.0f, 1.0f, 0.0f, 1.0f)});
    return s;
}

int Lit(const krztest::RGBA8Image &image)
{
    int n = 0;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            n += image.IsBlack(x, y) ? 0 : 1;
        }
    }
    return n;
}

} // namespace

// Covers the normal draw first, then the draw counts at the edges: none set, above the capacity
// and negative. The layer is prepared once and destroyed once; the count is changed on the buffer
// in between and the layer is not told.
TEST_F(ParticleDraw, DrawsTheModelsCountAtItsMapPlace)
{
    ParticleBuffers b(manager, 15.5f, 25.5f);
    ASSERT_TRUE(b.pos.IsCopyMode()) << "the tests' context shares nothing with GL";
    UIModelPointLayer layer(&b.pos, 1000.0f, 5000.0f);
    layer.SetStyle(Ramp(), true);
    layer.OnPrepare(manager, View());
    EXPECT_TRUE(layer.IsPrepared());
    layertest::DrawTarget target(64, 64);
    layer.OnDrawGeo(manager, target.In(View()), nullptr);
    const krztest::RGBA8Image image = target.Pixels();
    // Point size 5: 25 pixels per particle; the fresh slots at (i, i), inside the view, stay dark.
    EXPECT_EQ(Lit(image), 3 * 25);
    // Speed 0.5 is halfway from red to green, so both channels come out near 0.5 * 255 = 127.5,
    // and the tolerance of 3 absorbs the rounding. The view has one metre per pixel, which puts
    // the neighbours, 10 m apart, at columns 25 and 35.
    EXPECT_TRUE(image.IsColor(15, 38, 127, 127, 0, 3)) << "speed 0.5 in 0 .. 1";
    EXPECT_TRUE(image.IsColor(25, 38, 127, 127, 0, 3));
    EXPECT_TRUE(image.IsColor(35, 38, 127, 127, 0, 3));

    // Clears the flag directly, so the buffer still holds its particles and its capacity but no
    // longer a valid count. A draw that fell back to either of them would light pixels in the new
    // target.
    b.pos.m_NDrawItemsSet = false;
    layertest::DrawTarget unset(64, 64);
    layer.OnDrawGeo(manager, unset.In(View()), nullptr);
    EXPECT_EQ(Lit(unset.Pixels()), 0) << "no count set: nothing";
    // DrawCount keeps the count within 0 .. capacity: 100 gives 8 and -4 gives 0. Without the
    // upper bound a draw would read past the end of the buffer.
    b.pos.SetNumberOfDrawItems(100);
    EXPECT_EQ(UIModelPointLayer::DrawCount(b.pos), Capacity);
    b.pos.SetNumberOfDrawItems(-4);
    EXPECT_EQ(UIModelPointLayer::DrawCount(b.pos), 0);
    layer.OnDestroy(manager);
    EXPECT_FALSE(layer.IsPrepared());
}

// The first draw gives the GL side a chance to hold the old positions; the second must not reuse
// them after the kernel has written.
TEST_F(ParticleDraw, AKernelMovesThemAndTheNextDrawShowsIt)
{
    ParticleBuffers b(manager, 15.5f, 25.5f);
    UIModelPointLayer layer(&b.pos, 1000.0f, 5000.0f);
    layer.SetStyle(Ramp(), true);
    {
        layertest::DrawTarget target(64, 64);
        layer.OnDrawGeo(manager, target.In(View()), nullptr);
        ASSERT_FALSE(target.Pixels().IsBlack(15, 38));
    }
    // Positions are x, y pairs, so 2 * i + 1 is the y of particle i. Buffer y grows southwards:
    // 25.5 + 20 = 45.5 lies at map y 5000 - 45.5 = 4954.5, which is row 18 of the view.
    const char *source = "__kernel void move(__global float *pos) { int i = get_global_id(0);"
                         " pos[2 * i + 1] += 20.0f; }";
    cl::Program program(manager->context, source);
    program.build();
    cl::Kernel move(program, "move");
    move.setArg(0, b.pos.m_buffercl);
    manager->q.enqueueNDRangeKernel(move, cl::NullRange, cl::NDRange(3));
    // Enqueuing returns before the kernel has run, so wait for it here; only then is the buffer
    // marked as written and drawn.
    manager->q.finish();
    b.pos.MarkWrittenByCL();

    layertest::DrawTarget target(64, 64);
    layer.OnDrawGeo(manager, target.In(View()), nullptr);
    const krztest::RGBA8Image image = target.Pixels();
    EXPECT_TRUE(image.IsBlack(15, 38)) << "moved away";
    EXPECT_FALSE(image.IsBlack(15, 18)) << "20 m further south";
}

// The layer keeps the address of the caller's pointer and follows it at each draw, so the caller
// may swap or clear the buffer without telling the layer. The pointer itself has to stay alive as
// long as it is the source.
TEST_F(ParticleDraw, TheSourceIsReadAtEachDraw)
{
    auto old = std::make_unique<ParticleBuffers>(manager, 15.5f, 25.5f);
    OpenGLCLDataBuffer<float> *member = &old->pos;
    UIModelPointLayer layer(nullptr, 1000.0f, 5000.0f);
    layer.SetDataSource(&member);
    layer.SetStyle(Ramp(), true);

    // The model's failure pass frees its buffers and installs larger ones.
    auto replacement = std::make_unique<ParticleBuffers>(manager, 45.5f, 45.5f);
    member = &replacement->pos;
    old.reset();
    layertest::DrawTarget target(64, 64);
    layer.OnDrawGeo(manager, target.In(View()), nullptr);
    const krztest::RGBA8Image image = target.Pixels();
    EXPECT_FALSE(image.IsBlack(45, 18)) << "the new buffer's particles";
    EXPECT_TRUE(image.IsBlack(15, 38)) << "none of the freed one's";

    member = nullptr;
    layertest::DrawTarget none(64, 64);
    layer.OnDrawGeo(manager, none.In(View()), nullptr);
    EXPECT_EQ(Lit(none.Pixels()), 0) << "a null source draws nothing";

    layer.SetDataSource(nullptr);
    EXPECT_EQ(layer.CurrentData(), nullptr) << "without a source, the constructor's buffer";
}

TEST_F(ParticleDraw, SpeedRangeAndInformation)
{
    struct Case
    {
        float min, max, hmin, hmax;
    };
    // An interval counts only when its minimum is below its maximum; otherwise the range falls
    // back to 0 .. 1. So (2, 1) and (1, 1) give 0 .. 1, while (0.5, 3) is kept as it is.
    const Case cases[] = {{0, 0, 0, 1}, {2, 1, 0, 1}, {1, 1, 0, 1}, {0.5f, 3, 0.5f, 3}};
    for (const Case &c : cases) {
        KRZStyle s;
        s.m_Intervalb1.Set(c.min, c.max);
        // Start from a value that no case expects, so an output left unwritten fails the
        // comparison.
        float lo = -1.0f;
        float hi = -1.0f;
        UIModelPointLayer::SpeedRange(s, &lo, &hi);
        EXPECT_EQ(lo, c.hmin) << c.min << " " << c.max;
        EXPECT_EQ(hi, c.hmax) << c.min << " " << c.max;
    }
    UIModelPointLayer layer(nullptr, 0.0f, 0.0f);
    const LayerInfo info = layer.GetInfo();
    EXPECT_EQ(info.m_Names, QList<QString>({"Type", "FileName", "Name", "CRS EPSG", "CRS Name", "CRS WKT"}));
    EXPECT_EQ(info.m_Value.at(0), "Model Point Layer");
    EXPECT_EQ(info.m_Value.at(1), "Model");
    EXPECT_EQ(info.m_Value.at(2), "Model Points Layer");
    EXPECT_EQ(info.m_Value.at(3), "-1");
    EXPECT_EQ(info.m_Value.at(5), "KRZ_GENERIC");
}
