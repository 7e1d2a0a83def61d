/*
 * Gives the GL tests one hidden GLFW window and its OpenGL context, created at the first request
 * and shared until the process ends. The fixture fetches it before each test, resets a few
 * bindings and empties the error queue, so that errors found at teardown belong to that test. The
 * remaining functions read pixels back, compare colours and manage an offscreen target; they call
 * GL directly and need the context current.
 */
#include "support/gltestcontext.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace krztest {

namespace {

QString g_Error;
std::unique_ptr<GLTestContext> g_Context;
// Set before the attempt, so a failure is final: later calls return null and g_Error keeps the
// first reason.
bool g_Tried = false;

void ErrorCallback(int code, const char *description)
{
    QByteArray line = "glfw error callback " + QByteArray::number(code) + description + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

GLTestContext *GLTestContext::Get()
{
    if (!g_Tried) {
        g_Tried = true;
        // GLFW accepts the callback before glfwInit, so errors during initialization are printed
        // too.
        glfwSetErrorCallback(ErrorCallback);
        if (!glfwInit()) {
            g_Error = QStringLiteral("glfwInit failed (no display?)");
            return nullptr;
        }
        glfwDefaultWindowHints();
        if (GLFWmonitor *monitor = glfwGetPrimaryMonitor()) {
            if (const GLFWvidmode *mode = glfwGetVideoMode(monitor)) {
                glfwWindowHint(GLFW_RED_BITS, mode->redBits);
                glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
                glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
                glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
            }
        }
        // A minimum, not an exact version: the driver may give a later compatible one.
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow *window = glfwCreateWindow(64, 64, "gl test", nullptr, nullptr);
        if (window == nullptr) {
            g_Error = QStringLiteral("no window with an OpenGL 4.0 context");
            glfwTerminate();
            return nullptr;
        }
        glfwMakeContextCurrent(window);
        // The loader needs a current context, and no gl function may be called before it has
        // succeeded.
        if (gladLoadGL(glfwGetProcAddress) == 0) {
            g_Error = QStringLiteral("gladLoadGL failed");
            glfwDestroyWindow(window);
            glfwTerminate();
            return nullptr;
        }
        // Filled only after everything succeeded; the failure paths above therefore clean up GLFW
        // themselves.
        g_Context.reset(new GLTestContext());
        g_Context->m_Window = window;
        // Set once for the shared context and not repeated in SetUp, so a test that changes
        // blending or multisampling must restore it for the next one.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_MULTISAMPLE);
    }
    if (g_Context) {
        // Repeated at each call, since a test may have made another window's context current.
        g_Context->MakeCurrent();
    }
    return g_Context.get();
}

QString GLTestContext::Error() { return g_Error; }

void GLTestContext::MakeCurrent() { glfwMakeContextCurrent(m_Window); }

QString GLTestContext::Version() const
{
    return QString::fromLatin1(reinterpret_cast<const char *>(glGetString(GL_VERSION)));
}

QString GLTestContext::Renderer() const
{
    return QString::fromLatin1(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
}

GLTestContext::~GLTestContext()
{
    if (m_Window != nullptr) {
        glfwDestroyWindow(m_Window);
        m_Window = nullptr;
        glfwTerminate();
    }
}

void GLTest::SetUp()
{
    GLTestContext *context = GLTestContext::Get();
    // On failure this returns before the GL calls below, and GoogleTest skips the test body but
    // still runs TearDown, which is why that checks the context again.
    ASSERT_NE(context, nullptr) << "no GL context: " << GLTestContext::Error().toStdString()
                                << " (gl tests run under xvfb-run)";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    TakeGLErrors();
}

void GLTest::TearDown()
{
    if (GLTestContext::Get() != nullptr) {
        KRZ_EXPECT_NO_GL_ERROR();
    }
}

std::vector<GLenum> TakeGLErrors()
{
    std::vector<GLenum> errors;
    // A lost context reports forever; the bound keeps this loop finite.
    for (int i = 0; i < 64; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) {
            break;
        }
        errors.push_back(e);
    }
    return errors;
}

QString GLErrorText(const std::vector<GLenum> &errors)
{
    QString text = QStringLiteral("GL errors:");
    for (GLenum e : errors) {
        // GL_INVALID_ENUM, for instance, gives "GL errors: 0x500"; an empty list leaves only the
        // heading.
        text += QStringLiteral(" 0x") + QString::number(e, 16);
    }
    return text;
}

// Alpha is not compared. The tolerance is inclusive and per channel: with r = 100 and tolerance 2,
// red values 98 to 102 pass. A pixel outside the image is a mismatch, not an out-of-range read.
bool RGBA8Image::IsColor(int x, int y, int r, int g, int b, int tolerance) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return false;
    }
    const uint8_t *p = At(x, y);
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance
           && std::abs(p[2] - b) <= tolerance;
}

// Row 0 of the result is the bottom row, as GL counts window coordinates. The previous read
// binding is restored, so a draw target in use stays undisturbed.
RGBA8Image ReadFramebufferRGBA8(GLuint framebuffer, int width, int height)
{
    RGBA8Image image;
    image.width = width;
    image.height = height;
    image.data.assign(static_cast<size_t>(width) * height * 4, 0);
    GLint oldRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // The default framebuffer has no colour attachments, and naming one there would raise a GL
    // error.
    if (framebuffer != 0) {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    // RGBA rows are a multiple of 4 bytes long (width 3 gives 12), so no padding is added and the
    // buffer size is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.data.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(oldRead));
    return image;
}

RGBA8Image ReadTextureRGBA8(GLuint texture, int width, int height)
{
    RGBA8Image image;
    image.width = width;
    image.height = height;
    image.data.assign(static_cast<size_t>(width) * height * 4, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL writes the whole of level 0 and takes no size here, so width and height must be the
    // texture's own or the write overruns the buffer.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return image;
}

// One float per texel, read from the red channel without conversion to bytes; the size must match
// the texture, as in ReadTextureRGBA8.
std::vector<float> ReadTextureRed32F(GLuint texture, int width, int height)
{
    std::vector<float> data(static_cast<size_t>(width) * height, 0.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, data.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return data;
}

RenderTarget::RenderTarget(int width, int height, GLenum format) : m_Width(width), m_Height(height)
{
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    // GL_R32F gets a matching float upload layout, other formats RGBA bytes. With no data passed,
    // the contents are undefined until Begin clears them.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format == GL_R32F ? GL_RED : GL_RGBA,
                 format == GL_R32F ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
}

// Needs the context still current, so a target must be destroyed before the shared context; the
// default framebuffer is bound afterwards.
RenderTarget::~RenderTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_FBO);
    glDeleteTextures(1, &m_Texture);
}

// Leaves the target bound with a viewport covering it, so the draws that follow land in it.
void RenderTarget::Begin(float r, float g, float b, float a)
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_FBO);
    glViewport(0, 0, m_Width, m_Height);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void TextureSize(GLuint texture, int *width, int *height)
{
    *width = 0;
    *height = 0;
    // glIsTexture also rejects deleted names and generated ones that were never bound; these
    // report 0 x 0 without raising a GL error.
    if (texture == 0 || glIsTexture(texture) == GL_FALSE) {
        return;
    }
    GLint w = 0;
    GLint h = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, 0);
    *width = w;
    *height = h;
}

} // namespace krztest
