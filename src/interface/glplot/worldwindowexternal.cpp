#include "interface/glplot/worldwindow.h"

#include "common/error/krzerror.h"
#include "openglcl/openglclmsaarendertarget.h"

#include <GLFW/glfw3.h>

#include <QImage>

#include <memory>

namespace
{

constexpr int ExternalSamples = 4;

// Whether GL can hold a target of w x h pixels at all; asking for more gives
// GL errors and an incomplete framebuffer.
bool WithinLimits(int w, int h)
{
    GLint texture = 0;
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return w >= 1 && h >= 1 && w <= texture && h <= texture && w <= renderbuffer && h <= renderbuffer &&
           w <= viewport[0] && h <= viewport[1];
}

bool IsComplete(const OpenGLCLMSAARenderTarget &t)
{
    glBindFramebuffer(GL_FRAMEBUFFER, t.fb_MSAAId);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

} // namespace

QImage *WorldWindow::DoExternalDraw(GeoWindowState s)
{
    m_OpenGLCLManager->TakeGLLocks();
    const GeoWindowState before = m_CurrentDrawWindowState;
    m_CurrentDrawWindowState = s;
    // There is no later frame in which missing data could still arrive.
    m_CurrentDrawWindowState.no_async = true;
    GLFWwindow *window = m_OpenGLCLManager->window;
    if (window != nullptr) {
        glfwMakeContextCurrent(window);
    }

    const int w = static_cast<int>(s.scr_pixwidth);
    const int h = static_cast<int>(s.scr_pixheight);
    QImage *image = nullptr;
    if (WithinLimits(w, h)) {
        auto target = std::make_unique<OpenGLCLMSAARenderTarget>();
        target->Create(w, h, ExternalSamples, GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 0);
        if (IsComplete(*target)) {
            m_CurrentDrawWindowState.GL_FrameBuffer = target.get();
            m_CurrentDrawWindowState.GL_PrimaryFrameBuffer = target.get();
            DrawToFrameBuffer2D(m_CurrentDrawWindowState, nullptr);
            target->BlitToTexture();
            image = target->ToQImage();
        }
        target->Destroy();
    }
    if (image == nullptr) {
        // A failed target leaves its errors queued; the next frame must not inherit them.
        while (glGetError() != GL_NO_ERROR) {
        }
        AddMessage(QString("External drawing failed: cannot create a %1 x %2 render target").arg(w).arg(h), 0);
        image = new QImage();
    }

    // Nothing may keep naming the released target.
    m_CurrentDrawWindowState = before;
    AimPainters(m_OpenGLCLManager->GetFrameBuffer(), WindowWidth(), WindowHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (window != nullptr) {
        glfwMakeContextCurrent(nullptr);
    }
    m_OpenGLCLManager->ReleaseGLLocks();
    return image;
}
