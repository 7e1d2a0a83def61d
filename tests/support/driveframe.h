#pragma once

// Driving the world window's frames by hand, without a test framework, so
// that the benchmarks share it too.

#include "interface/glplot/worldwindow.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "openglcl/painters/opengltexturepainter.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QMutexLocker>

namespace krztest {

// Sets the window's frame-buffer size as the size callback would.
inline void SetWindowSize(OpenGLCLManager &m, int width, int height)
{
    m.m_width = width;
    m.m_height = height;
    m.GL_GLOBAL.Width = width;
    m.GL_GLOBAL.Height = height;
}

// One frame of the render loop on the calling thread, which holds both GL
// locks, with the world window as its only callback: the context, the
// window's target at the window size, cleared, the painters aimed at it, Draw,
// the resolve. The context stays current.
inline void DrawFrame(OpenGLCLManager &m, WorldWindow &w)
{
    glfwMakeContextCurrent(m.window);
    m.m_MSAATarget->Resize(m.m_width, m.m_height, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, m.m_MSAATarget->fb_MSAAId);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    const GLuint fb = m.m_MSAATarget->fb_MSAAId;
    m.m_TexturePainter->UpdateRenderTargetProperties(fb, m.GL_GLOBAL.Width, m.GL_GLOBAL.Height);
    m.m_TextPainter->UpdateRenderTargetProperties(fb, m.GL_GLOBAL.Width, m.GL_GLOBAL.Height);
    m.m_ShapePainter->UpdateRenderTargetProperties(fb, m.GL_GLOBAL.Width, m.GL_GLOBAL.Height);
    w.Draw();
    m.m_MSAATarget->BlitToTexture();
}

// DrawFrame under both locks, taken as the render loop takes them.
inline void DriveFrame(OpenGLCLManager &m, WorldWindow &w)
{
    QMutexLocker ui(&m.m_GLOutputUIMutex);
    QMutexLocker gl(&m.m_GLMutex);
    DrawFrame(m, w);
}

} // namespace krztest
