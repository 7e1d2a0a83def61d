#pragma once

#include "interface/glplot/worldgltransforms.h"
#include "interface/glplot/worldwindow.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "openglcl/painters/opengltexturepainter.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "openglcl/managertest.h"
#include "support/driveframe.h"
#include "support/wait.h"

#include <memory>
#include <thread>

#include <QImage>
#include <QMutexLocker>

namespace krztest {

// The world window's frame steps from the camera update to the input reset,
// in the frame driver's order and under its locks: cameras, view state, the
// requested projection with the transform counts, the transform grids (GL
// context current when a transform reprojects), the draw state's copy, the
// input to the layers and its reset.
inline void RunWorldFrameSteps(WorldWindow &w)
{
    QMutexLocker lock(&w.m_UILayerMutex);
    w.UpdateCamera();
    w.UpdateCurrentWindowState();
    {
        QMutexLocker crs(&w.m_CRSMutex);
        w.m_CurrentWindowState.projection = w.m_CurrentProjection;
        w.m_CRSChanged = false;
        w.UpdateTransformers();
    }
    w.m_TransformManager->UpdateFromWindowState(w.m_CurrentWindowState);
    w.m_CurrentDrawWindowState = w.m_CurrentWindowState;
    QMutexLocker input(&w.MouseStateMutex);
    w.InputToLayers();
    w.m_MouseState.ResetFrame();
}

// The manager's render loop on a thread of its own, drawing the world window
// every frame, from construction to destruction; the calling thread gives up
// the context meanwhile and has it current again afterwards.
class RenderLoop
{
public:
    RenderLoop(OpenGLCLManager &m, WorldWindow &w) : m_M(m), m_W(w)
    {
        m.SetCallBackFrame(&WorldWindow::Draw, &w);
        glfwMakeContextCurrent(nullptr);
        m_Thread = std::thread([this]() { m_M.GLCLLoop(); });
    }
    ~RenderLoop()
    {
        m_M.SetWindowShouldClose();
        m_Thread.join();
        glfwMakeContextCurrent(m_M.window);
    }
    RenderLoop(const RenderLoop &) = delete;
    RenderLoop &operator=(const RenderLoop &) = delete;

    // The window's frame clock, read under the GL locks.
    float FrameTime()
    {
        m_M.TakeGLLocks();
        const float t = m_W.m_GLT;
        m_M.ReleaseGLLocks();
        return t;
    }
    // True once a frame later than t has been drawn.
    bool FrameAfter(float t, int ms = 20000)
    {
        return WaitUntil([&]() { return FrameTime() > t; }, ms);
    }

private:
    OpenGLCLManager &m_M;
    WorldWindow &m_W;
    std::thread m_Thread;
};

// The window's last frame as an image file, top row first (screenshot programs).
inline bool SaveFrame(OpenGLCLManager &m, const QString &file)
{
    QImage image(m.GL_GLOBAL.Width, m.GL_GLOBAL.Height, QImage::Format_RGBA8888);
    glBindTexture(GL_TEXTURE_2D, m.GetFrameBuffer()->GetTexture());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    glBindTexture(GL_TEXTURE_2D, 0);
    return image.mirrored().save(file);
}

// A world window on the process's manager (window and context, made once),
// the window at 200 x 100 pixels; each test makes its own world window.
class WorldFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static OpenGLCLManager *shared = StartManager();
        m = shared;
        ASSERT_NE(m, nullptr) << "no manager (tests run under xvfb-run)";
        SetWindowSize(*m, 200, 100);
        glfwMakeContextCurrent(m->window);
        while (glGetError() != GL_NO_ERROR) {
        }
        w = std::make_unique<WorldWindow>(m);
    }
    // Fails the test when a GL error is pending.
    void TearDown() override
    {
        if (m != nullptr) {
            glfwMakeContextCurrent(m->window);
            GLenum e = glGetError();
            EXPECT_EQ(e, GLenum(GL_NO_ERROR));
        }
    }
    // Takes the map border and the terrain out, so that only the test's layers remain.
    void DropBuiltInLayers()
    {
        for (UILayer *l : w->m_UILayerList) {
            delete l;
        }
        w->m_UILayerList.clear();
    }
    void Frame() { DriveFrame(*m, *w); }

    OpenGLCLManager *m = nullptr;
    std::unique_ptr<WorldWindow> w;
};

} // namespace krztest
