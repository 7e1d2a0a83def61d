#pragma once

// The GL context of the gl (and cl) tests: one hidden GLFW window per test
// process, requested like the program's own window (colour depths and refresh
// rate of the primary monitor, version 4.0, no profile hint), made current on
// the calling thread, glad loaded and the program's GL state set (blending with
// source alpha / one minus source alpha, multisampling on).
//
// Include this only in translation units that do not include Qt's OpenGL
// headers: they undefine glad's function macros.

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <vector>

struct GLFWwindow;

namespace krztest {

class GLTestContext
{
public:
    // The process's context, created at the first call; made current each time.
    // Returns null (and sets Error()) when no window or no GL 4.0 context can
    // be made, e.g. without a display.
    static GLTestContext *Get();
    static QString Error();

    GLFWwindow *Window() const { return m_Window; }
    void MakeCurrent();
    // What the driver answered: GL_VERSION and GL_RENDERER.
    QString Version() const;
    QString Renderer() const;

    GLTestContext(const GLTestContext &) = delete;
    GLTestContext &operator=(const GLTestContext &) = delete;
    ~GLTestContext();

private:
    GLTestContext() = default;
    GLFWwindow *m_Window = nullptr;
};

// Base fixture of GL tests: SetUp fails the test when there is no context,
// makes it current, binds the window's framebuffer, no program and no vertex
// array, and drops stale GL errors. TearDown expects no new GL error, so every
// test also proves it made no invalid call (core-profile misuse included).
class GLTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// All pending GL errors, oldest first; empties the error queue.
std::vector<GLenum> TakeGLErrors();

// Fails the calling test with the error names when a GL error is pending.
#define KRZ_EXPECT_NO_GL_ERROR()                                                         \
    do {                                                                                 \
        std::vector<GLenum> krz_errs_ = ::krztest::TakeGLErrors();                       \
        EXPECT_TRUE(krz_errs_.empty()) << ::krztest::GLErrorText(krz_errs_).toStdString(); \
    } while (0)

QString GLErrorText(const std::vector<GLenum> &errors);

// Pixels read back, bottom row first (GL's order).
struct RGBA8Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data; // 4 bytes per pixel

    const uint8_t *At(int x, int y) const { return &data[(static_cast<size_t>(y) * width + x) * 4]; }
    bool IsColor(int x, int y, int r, int g, int b, int tolerance = 2) const;
    bool IsBlack(int x, int y, int tolerance = 2) const { return IsColor(x, y, 0, 0, 0, tolerance); }
};

// Colour attachment 0 of a framebuffer (0: the window's) as RGBA bytes.
RGBA8Image ReadFramebufferRGBA8(GLuint framebuffer, int width, int height);
// Level 0 of a 2D texture as RGBA bytes / as single floats of the red channel.
RGBA8Image ReadTextureRGBA8(GLuint texture, int width, int height);
std::vector<float> ReadTextureRed32F(GLuint texture, int width, int height);
// Width and height of level 0 of a 2D texture; {0, 0} for a name that is no texture.
void TextureSize(GLuint texture, int *width, int *height);

// An offscreen colour target of its own texture (GL_RGBA8, or GL_R32F like
// the elevation pass's) and framebuffer, for drawing tests to read back.
class RenderTarget
{
public:
    RenderTarget(int width, int height, GLenum format = GL_RGBA8);
    ~RenderTarget();
    RenderTarget(const RenderTarget &) = delete;
    RenderTarget &operator=(const RenderTarget &) = delete;

    GLuint FBO() const { return m_FBO; }
    GLuint Texture() const { return m_Texture; }
    // Binds it, sets the viewport over it and clears it to (r, g, b, a).
    void Begin(float r, float g, float b, float a);
    RGBA8Image Read() const { return ReadFramebufferRGBA8(m_FBO, m_Width, m_Height); }
    std::vector<float> ReadRed() const { return ReadTextureRed32F(m_Texture, m_Width, m_Height); }

private:
    int m_Width;
    int m_Height;
    GLuint m_Texture = 0;
    GLuint m_FBO = 0;
};

} // namespace krztest
