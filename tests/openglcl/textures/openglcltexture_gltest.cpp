/*
 * Checks the texture class on the GL side alone, with no OpenCL context behind it. Textures come
 * from an image file or from a fill value, and their pixels, parameters and framebuffer are read
 * back through plain GL queries. The fixture empties the message log during set-up, so a test can
 * compare the whole log with what its own calls wrote. An empty OpenCL context stands in where a
 * creating function wants one.
 */
#include <gtest/gtest.h>

#include "support/gltestcontext.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include "openglcl/textures/openglcltexture.h"
#include "support/cltest.h"

namespace {

class TextureGLTest : public krztest::GLTest
{
protected:
    void SetUp() override
    {
        krztest::GLTest::SetUp();
        // Messages from the set-up are dropped here; otherwise the missing file test would find
        // more than its single entry.
        krztest::TakeLog();
    }
    // Default constructed, so it holds a null handle. That is enough where the last argument of
    // Create2DRF32 is false and no OpenCL side is made.
    cl::Context m_noContext;
};

TEST_F(TextureGLTest, ImageFileGivesRGBARowsBottomToTopWithMipmaps)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(4, 2, QImage::Format_ARGB32);
    // All eight pixels differ, so a flipped, mirrored or channel-swapped upload shows up as a
    // wrong colour.
    const QColor top[4] = {Qt::red, Qt::green, Qt::blue, Qt::white};
    const QColor bottom[4] = {Qt::black, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int x = 0; x < 4; ++x) {
        image.setPixelColor(x, 0, top[x]);
        image.setPixelColor(x, 1, bottom[x]);
    }
    const QString path = dir.filePath("t.png");
    ASSERT_TRUE(image.save(path));

    OpenGLCLTexture t;
    ASSERT_EQ(t.Create2DFromFile(path), 0);
    EXPECT_EQ(t.m_dims[0], 4u);
    EXPECT_EQ(t.m_dims[1], 2u);
    EXPECT_EQ(t.m_texcl(), nullptr);
    EXPECT_EQ(t.m_FramebufferName, 0u);

    const krztest::RGBA8Image gl = krztest::ReadTextureRGBA8(t.m_texgl, 4, 2);
    for (int x = 0; x < 4; ++x) {
        // GL row 0 is the picture's bottom row.
        EXPECT_TRUE(gl.IsColor(x, 0, bottom[x].red(), bottom[x].green(), bottom[x].blue())) << x;
        EXPECT_TRUE(gl.IsColor(x, 1, top[x].red(), top[x].green(), top[x].blue())) << x;
        EXPECT_EQ(gl.At(x, 0)[3], 255);
    }

    GLint level1 = 0, level2 = 0, minf = 0, magf = 0, wrap = 0, format = 0;
    glBindTexture(GL_TEXTURE_2D, t.m_texgl);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    // Each mipmap level halves the width: 4, then 2, then 1. A texture without mipmaps would
    // report 0 for these levels.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &level2);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minf);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magf);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Drivers report the unsized or the sized form of the internal format.
    EXPECT_TRUE(format == GL_RGBA || format == GL_RGBA8) << format;
    EXPECT_EQ(level1, 2);
    EXPECT_EQ(level2, 1);
    EXPECT_EQ(minf, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(magf, GL_LINEAR);
    EXPECT_EQ(wrap, GL_REPEAT);
    t.Destroy();
}

TEST_F(TextureGLTest, MissingFileGivesOneAndTheMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("absent.png");
    OpenGLCLTexture t;
    EXPECT_EQ(t.Create2DFromFile(path), 1);
    // A failed load leaves the name at 0, so no GL texture is left behind.
    EXPECT_EQ(t.m_texgl, 0u);
    EXPECT_EQ(krztest::TakeLog(), QStringList{"0|Could not load texture " + path});
}

TEST_F(TextureGLTest, RenderTargetHasACompleteFramebufferThatDestroyDeletes)
{
    OpenGLCLTexture t;
    ASSERT_EQ(t.Create2DRF32(m_noContext, 37, 23, 0.5f, true, false), 0);
    ASSERT_TRUE(t.m_IsFrambuffer);
    ASSERT_NE(t.m_FramebufferName, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Creation leaves the new framebuffer bound. The completeness and attachment queries below
    // rely on that, and the test unbinds it afterwards.
    EXPECT_EQ(static_cast<GLuint>(bound), t.m_FramebufferName);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(static_cast<GLuint>(attached), t.m_texgl);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Destroy sets the framebuffer member to 0, and asking GL about name 0 would prove nothing, so
    // both names are kept first.
    const GLuint framebuffer = t.m_FramebufferName;
    const GLuint texture = t.m_texgl;
    t.Destroy();
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(t.m_FramebufferName, 0u);
    EXPECT_FALSE(t.m_IsFrambuffer);
}

TEST_F(TextureGLTest, GLOnlyFloatTextureIsFilledWithoutAnImage)
{
    OpenGLCLTexture t;
    ASSERT_EQ(t.Create2DRF32(m_noContext, 5, 3, 0.0f, false, false), 0);
    // 5 * 3 = 15 values, one per texel; the call gets only a pointer and cannot check the length.
    std::vector<float> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(t.FillData2DRF32(data.data()), 0);
    EXPECT_EQ(krztest::ReadTextureRed32F(t.m_texgl, 5, 3), data);
    EXPECT_EQ(t.m_texcl(), nullptr);
    EXPECT_FALSE(t.m_IsFrambuffer);
    t.Destroy();
}

} // namespace
