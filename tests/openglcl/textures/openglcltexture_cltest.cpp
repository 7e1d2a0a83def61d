/*
 * Checks a GL float texture whose OpenCL side is a separate buffer in copy mode, so the two sides
 * may hold different values until one is copied to the other. The tests write one side by a
 * kernel, a fill or a GL clear, then compare both sides before and after UpdateGLFromCL or
 * UpdateCLFromGL. The fixture reads the OpenCL side through a kernel or straight from the buffer,
 * and krztest::ReadTextureRed32F reads the GL side. A kernel run or FillCL marks the texture as
 * written, and UpdateGLFromCL copies and clears that mark. The remaining tests cover texture
 * parameters, textures made from maps and a creation that fails.
 */
#include <gtest/gtest.h>

#include "openglcl/textures/copymodetest.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"
#include "support/datamodel.h"

namespace {

// Width and height differ, so swapped dimensions or a wrong row stride put values in the wrong
// cells and the comparisons fail.
constexpr int kW = 37;
constexpr int kH = 23;

using krztest::Bits;

// Every cell gets its own value because x stays below 100: the last cell (36, 22) gives 2236.
// Whole numbers of this size are exact in a float, so the tests may compare with ==.
float Coord(int x, int y)
{
    return static_cast<float>(x + 100 * y);
}

class TextureCopyModeTest : public CopyModeTest
{
protected:
    // What the kernels see of the texture's image, through a kernel that copies it.
    std::vector<float> ImageThroughKernel(OpenGLCLTexture &t)
    {
        const int w = static_cast<int>(t.m_dims[0]);
        const int h = static_cast<int>(t.m_dims[1]);
        OpenGLCLDataBuffer<float> out;
        // One float per texel, 37 * 23 = 851 for the usual texture. The tests index the result as
        // y * w + x.
        Create(out, w * h, 1, false);
        OpenCLProgram p;
        Load(p, "imagetobuffer");
        p.PlaceArgument(0, &t);
        p.PlaceArgument(1, &out);
        p.PlaceArgument(2, w);
        p.PlaceArgument(3, h);
        p.SetRunDims(w, h, 0);
        // The ASSERT macros need a function returning void, so a failed run is recorded here and
        // the read still goes on.
        EXPECT_EQ(p.Run(m_cl.context, m_cl.queue), 0);
        // The kernel wrote to the OpenCL buffer; m_Data holds its output only after this read
        // back.
        out.UpdateDataFromBuffer(m_cl.queue);
        return out.m_Data;
    }

    // The OpenCL side (a buffer in copy mode) read directly, bit for bit.
    std::vector<float> ImageRead(OpenGLCLTexture &t)
    {
        std::vector<float> host(t.m_dims[0] * t.m_dims[1]);
        // CL_TRUE makes the read block, so host is full when it is returned. For 37 x 23 texels
        // this is 851 * 4 = 3404 bytes.
        m_cl.queue.enqueueReadBuffer(t.m_buffercl, CL_TRUE, 0, host.size() * sizeof(float), host.data());
        return host;
    }
};

TEST_F(TextureCopyModeTest, KernelOutputReachesGLOnlyThroughUpdateGLFromCL)
{
    OpenGLCLTexture t;
    // The last two arguments ask for a framebuffer and for an OpenCL side. Here there is only the
    // OpenCL side, and both sides start at 1.
    ASSERT_EQ(t.Create2DRF32(m_cl.context, kW, kH, 1.0f, false, true), 0);
    EXPECT_TRUE(t.IsCopyMode());
    EXPECT_EQ(t.m_dims[0], static_cast<size_t>(kW));
    EXPECT_EQ(t.m_dims[1], static_cast<size_t>(kH));
    EXPECT_EQ(t.m_dims[2], 0u);

    OpenCLProgram p;
    Load(p, "writecoords");
    p.PlaceArgument(0, &t);
    p.PlaceArgument(1, kW);
    p.PlaceArgument(2, kH);
    p.SetRunDims(kW, kH, 0);
    ASSERT_EQ(p.Run(m_cl.context, m_cl.queue), 0);
    EXPECT_TRUE(t.IsWrittenByCL());

    // Running the kernel copies nothing to GL: the texture still shows the fill value although the
    // kernel has written coordinates.
    EXPECT_EQ(krztest::ReadTextureRed32F(t.m_texgl, kW, kH), std::vector<float>(kW * kH, 1.0f));

    t.UpdateGLFromCL(m_cl.queue);
    EXPECT_FALSE(t.IsWrittenByCL());
    const std::vector<float> gl = krztest::ReadTextureRed32F(t.m_texgl, kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(gl[y * kW + x], Coord(x, y)) << x << "," << y;
        }
    }

    // Without a new kernel write there is nothing to copy: a GL change stays.
    std::vector<float> zeros(kW * kH, 0.0f);
    glBindTexture(GL_TEXTURE_2D, t.m_texgl);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RED, GL_FLOAT, zeros.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The first update cleared the mark. A second copy would bring the coordinates back, 2236 in
    // the last texel, and the zeros would be lost.
    t.UpdateGLFromCL(m_cl.queue);
    EXPECT_EQ(krztest::ReadTextureRed32F(t.m_texgl, kW, kH), zeros);
    t.Destroy();
}

TEST_F(TextureCopyModeTest, FilledDataReachesTheKernels)
{
    OpenGLCLTexture t;
    ASSERT_EQ(t.Create2DRF32(m_cl.context, kW, kH, 0.0f, false, true), 0);
    std::vector<float> pattern(kW * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Halving gives fractions such as 0.5 at (1, 0), which are still exact in a float.
            pattern[y * kW + x] = Coord(x, y) * 0.5f;
        }
    }
    // The pointer carries no length, so pattern must hold kW * kH floats. One call fills both
    // sides, and no update call is needed before the two reads.
    t.FillData2DRF32(pattern.data());
    EXPECT_EQ(krztest::ReadTextureRed32F(t.m_texgl, kW, kH), pattern);
    EXPECT_EQ(ImageThroughKernel(t), pattern);
    t.Destroy();
}

TEST_F(TextureCopyModeTest, AGLDrawReachesTheKernelsThroughUpdateCLFromGL)
{
    OpenGLCLTexture t;
    ASSERT_EQ(t.Create2DRF32(m_cl.context, kW, kH, 1.0f, true, true), 0);
    // With no framebuffer the name would be 0, and the clears below would hit the default
    // framebuffer instead of the texture.
    ASSERT_TRUE(t.m_IsFrambuffer);

    glBindFramebuffer(GL_FRAMEBUFFER, t.m_FramebufferName);
    glViewport(0, 0, kW, kH);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but keeps to the scissor box. The first clear reaches columns 0
    // to 9, the second columns 10 to 36.
    glScissor(0, 0, 10, kH);
    glClearColor(5.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(10, 0, kW - 10, kH);
    glClearColor(7.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 64, 64);

    // Before the copy the kernels still see the fill value.
    EXPECT_EQ(ImageThroughKernel(t), std::vector<float>(kW * kH, 1.0f));

    // A plain GL clear goes past the texture class, so the new colours reach the kernels only
    // through this explicit call.
    t.UpdateCLFromGL(m_cl.queue);
    const std::vector<float> seen = ImageThroughKernel(t);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(seen[y * kW + x], x < 10 ? 5.0f : 7.0f) << x << "," << y;
        }
    }
    t.Destroy();
}

TEST_F(TextureCopyModeTest, FillCLClearsTheImageWithoutTouchingGL)
{
    OpenGLCLTexture t;
    ASSERT_EQ(t.Create2DRF32(m_cl.context, kW, kH, 1.0f, false, true), 0);
    t.FillCL(m_cl.queue, -3.25f);
    EXPECT_TRUE(t.IsWrittenByCL());
    EXPECT_EQ(ImageRead(t), std::vector<float>(kW * kH, -3.25f));
    EXPECT_EQ(krztest::ReadTextureRed32F(t.m_texgl, kW, kH), std::vector<float>(kW * kH, 1.0f));
    t.UpdateGLFromCL(m_cl.queue);
    EXPECT_EQ(krztest::ReadTextureRed32F(t.m_texgl, kW, kH), std::vector<float>(kW * kH, -3.25f));
    t.Destroy();
}

TEST_F(TextureCopyModeTest, SyncOperationsWithoutAnOpenCLSideDoNothing)
{
    OpenGLCLTexture t;
    // The last argument is false, so there is no OpenCL memory. The three sync calls must then
    // return without effect, and GL keeps 2 rather than 9.
    ASSERT_EQ(t.Create2DRF32(m_cl.context, kW, kH, 2.0f, false, false), 0);
    EXPECT_EQ(t.CLMemory()(), nullptr);
    t.FillCL(m_cl.queue, 9.0f);
    t.UpdateCLFromGL(m_cl.queue);
    t.UpdateGLFromCL(m_cl.queue);
    EXPECT_EQ(krztest::ReadTextureRed32F(t.m_texgl, kW, kH), std::vector<float>(kW * kH, 2.0f));
    t.Destroy();
}

// One way of creating a float texture: linear picks the function, filter is expected for both
// minifying and magnifying, and what only labels failures.
struct ParamCase
{
    const char *what;
    bool linear;
    GLint filter;
};

TEST_F(TextureCopyModeTest, FloatPathsMakeSingleChannelFloatTexturesClampedToTheEdge)
{
    const ParamCase cases[] = {{"Create2DRF32", false, GL_NEAREST}, {"Create2DRF32Linear", true, GL_LINEAR}};
    for (const ParamCase &c : cases) {
        OpenGLCLTexture t;
        if (c.linear) {
            // This function takes no flag for an OpenCL side; the buffer read at the end of the
            // loop expects one all the same.
            ASSERT_EQ(t.Create2DRF32Linear(m_cl.context, kW, kH, 4.0f, false), 0);
        } else {
            ASSERT_EQ(t.Create2DRF32(m_cl.context, kW, kH, 4.0f, false, true), 0);
        }
        GLint format = 0, minf = 0, magf = 0, ws = 0, wt = 0;
        glBindTexture(GL_TEXTURE_2D, t.m_texgl);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minf);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magf);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &ws);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wt);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(format, GL_R32F) << c.what;
        EXPECT_EQ(minf, c.filter) << c.what;
        EXPECT_EQ(magf, c.filter) << c.what;
        EXPECT_EQ(ws, GL_CLAMP_TO_EDGE) << c.what;
        EXPECT_EQ(wt, GL_CLAMP_TO_EDGE) << c.what;
        // Both kinds have an image holding the fill value.
        EXPECT_EQ(ImageRead(t), std::vector<float>(kW * kH, 4.0f)) << c.what;
        t.Destroy();
    }
}

TEST_F(TextureCopyModeTest, MapTexturesAgreeInGLAndCL)
{
    // 3 rows, 4 columns; two missing cells.
    MaskedRaster<float> grid(3, 4, 0.0, 0.0, 1.0);
    for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 4; ++c) {
            grid.cell(r, c) = static_cast<float>(10 * r + c + 1);
        }
    }
    // Cells are marked missing after the fill, which would otherwise overwrite the marks. They
    // held 2 and 24.
    grid.set_mv(0, 1);
    grid.set_mv(2, 3);
    cTMap map(std::move(grid), QString(), "m", false);

    // All bits set is a NaN, which never equals itself, so texels are compared as bit patterns and
    // not as floats.
    const uint32_t missing = 0xFFFFFFFFu;
    struct Case
    {
        bool flipv;
        std::vector<uint32_t> texels;
    };
    auto B = [](float v) { return Bits(v); };
    // Unflipped, row 0 of the map comes first and missing cells keep all bits set. Flipped, the
    // rows run from last to first and missing cells become 0.
    const Case cases[] = {
        {false,
         {B(1), missing, B(3), B(4), B(11), B(12), B(13), B(14), B(21), B(22), B(23), missing}},
        {true, {B(21), B(22), B(23), B(0), B(11), B(12), B(13), B(14), B(1), B(0), B(3), B(4)}},
    };
    for (const Case &c : cases) {
        OpenGLCLTexture t;
        testing::internal::CaptureStdout();
        const int result = t.Create2DFromMap(m_cl.context, &map, false, c.flipv);
        // The capture ends before the first assertion, so an early return from ASSERT_EQ cannot
        // leave stdout redirected.
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << out;
        EXPECT_NE(out.find("create CL Image "), std::string::npos);
        EXPECT_EQ(t.m_dims[0], 4u);
        EXPECT_EQ(t.m_dims[1], 3u);
        EXPECT_EQ(t.m_dims[2], 0u);

        std::vector<uint32_t> gl, cl;
        for (float v : krztest::ReadTextureRed32F(t.m_texgl, 4, 3)) {
            gl.push_back(Bits(v));
        }
        for (float v : ImageRead(t)) {
            cl.push_back(Bits(v));
        }
        EXPECT_EQ(gl, c.texels) << "flipv " << c.flipv;
        EXPECT_EQ(cl, c.texels) << "flipv " << c.flipv;
        t.Destroy();
    }
}

TEST_F(TextureCopyModeTest, AMapWithoutCellsGives250AndKeepsDimsUnset)
{
    // Copy mode makes a buffer of the map's cells, which OpenCL refuses for no cells.
    MaskedRaster<float> grid(0, 0, 0.0, 0.0, 1.0);
    cTMap map(std::move(grid), QString(), "empty", false);
    OpenGLCLTexture t;
    testing::internal::CaptureStdout();
    // The third argument is true here, yet the failed creation must leave neither a framebuffer
    // name nor the flag.
    const int result = t.Create2DFromMap(m_cl.context, &map, true, false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 250);
    EXPECT_NE(out.find("Error converting GL Image to CL Texture, is OpenGL Device equal to OpenCL Device?0\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(t.m_dims[0], 0u);
    EXPECT_EQ(t.m_dims[1], 0u);
    EXPECT_EQ(t.m_FramebufferName, 0u);
    EXPECT_FALSE(t.m_IsFrambuffer);
    krztest::TakeGLErrors();
    t.Destroy();
}

} // namespace
