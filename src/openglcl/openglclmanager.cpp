/*
 * Runs a GLFW window whose frames are drawn by a render loop while the GUI thread polls its events
 * and shows table dialogs. CreateGLWindow comes first, then InitGLCL, which needs the window, then
 * GLCLLoop, which needs the painters and the target. Each frame runs the registered callbacks into
 * the render target and copies the result to the window, holding the UI mutex and the GL mutex, in
 * that order. Other threads take the same locks through a waiter count that makes the loop step
 * back. A callback that needs a table dialog blocks in DoTableDialog until the GUI thread answers.
 */
#include "openglcl/openglclmanager.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "common/error/krzerror.h"
#include "common/glclutil/cldevicechoice.h"
#include "common/glclutil/glnativehandles.h"
#include "common/glclutil/openclutil.h"
#include "interface/widgets/layerinfowidget.h"
#include "io/table/matrixtable.h"
#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "openglcl/painters/opengltexturepainter.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"

namespace {

// Relies on the user pointer that CreateGLWindow sets before InitGLCL installs the callbacks. A
// null result makes a callback drop its event.
OpenGLCLManager *ManagerOf(GLFWwindow *window)
{
    if (window == nullptr) {
        return nullptr;
    }
    return static_cast<OpenGLCLManager *>(glfwGetWindowUserPointer(window));
}

// The render thread cannot end the GUI thread's event loop itself; a queued
// call reaches the loop also when it has not started yet.
void PostExit(int code)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(app, [code]() { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

// The zoom is changed by multiplication, so its lower limit has to stay above zero: from zero no
// scroll could bring it back.
constexpr float kScrollMin = -10000000.0f;
constexpr float kScrollMax = 100000000.0f;
constexpr float kZoomMin = 0.00000001f;
constexpr float kZoomMax = 10000000.0f;

} // namespace

void glfw_error_callback(int error, const char *description)
{
    std::cout << "glfw error callback " << error << (description != nullptr ? description : "")
              << std::endl;
}

void glfw_key_callback(GLFWwindow *window, int key, int scancode, int action, int mods)
{
    if (OpenGLCLManager *m = ManagerOf(window)) {
        m->OnKey(key, scancode, action, mods);
    }
}

void glfw_mouse_callback(GLFWwindow *window, int button, int action, int mods)
{
    if (OpenGLCLManager *m = ManagerOf(window)) {
        m->OnMouseKey(button, action, mods);
    }
}

void glfw_mouse_move_callback(GLFWwindow *window, double x, double y)
{
    if (OpenGLCLManager *m = ManagerOf(window)) {
        m->OnMouseMove(x, y);
    }
}

void glfw_mouse_scroll_callback(GLFWwindow *window, double dx, double dy)
{
    if (OpenGLCLManager *m = ManagerOf(window)) {
        m->OnMouseScroll(dx, dy);
    }
}

void glfw_mouse_inout_callback(GLFWwindow *window, int entered)
{
    if (OpenGLCLManager *m = ManagerOf(window)) {
        m->OnMouseInOut(entered);
    }
}

void glfw_framebuffer_size_callback(GLFWwindow *window, int width, int height)
{
    if (OpenGLCLManager *m = ManagerOf(window)) {
        m->OnFrameBufferSize(width, height);
    }
}

// One slot for each code up to GLFW_KEY_LAST, so a key code is its own index. GLFW_KEY_UNKNOWN is
// -1 and has no slot, hence the range checks in OnKey and GetKey.
OpenGLCLManager::OpenGLCLManager() : m_KeyState(GLFW_KEY_LAST + 1, GLFW_RELEASE) {}

OpenGLCLManager::~OpenGLCLManager()
{
    // Host records only: their GL objects went with the window's context.
    delete m_GeometryPlane;
    delete m_MSAATarget;
}

// Returns 0 or an error code. It makes no context current and installs no input callbacks; both
// are left to InitGLCL.
int OpenGLCLManager::CreateGLWindow(QPixmap pixmap)
{
    {
        QMutexLocker lock(&m_SizeMutex);
        GL_GLOBAL = UI_STATE();
        GL_GLOBAL.Width = 1600;
        GL_GLOBAL.Height = 800;
    }

    const QString dir = QCoreApplication::applicationDirPath();
    m_KernelDir = dir + "/kernels/";
    m_AssetDir = dir + "/assets/";

    AddMessage("init glcl manager", 3);

    if (glfwInit() == GLFW_FALSE) {
        AddMessage("glfwInit failed!", 0);
        return GLFW_INIT_FAILED;
    }

    glfwSetErrorCallback(glfw_error_callback);
    monitor = glfwGetPrimaryMonitor();
    // Without a monitor or mode (a bare X server) the usual desktop values.
    const GLFWvidmode *mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    glfwWindowHint(GLFW_RED_BITS, mode != nullptr ? mode->redBits : 8);
    glfwWindowHint(GLFW_GREEN_BITS, mode != nullptr ? mode->greenBits : 8);
    glfwWindowHint(GLFW_BLUE_BITS, mode != nullptr ? mode->blueBits : 8);
    glfwWindowHint(GLFW_REFRESH_RATE, mode != nullptr ? mode->refreshRate : 60);
    // GLCLLoop divides by this rate, so a missing mode or a reported rate of 0 becomes 60.
    m_RefreshRate = mode != nullptr && mode->refreshRate > 0 ? mode->refreshRate : 60;
    m_ShouldClose.store(false);

    AddMessage("Creating Window", 3);
    {
        QMutexLocker lock(&m_SizeMutex);
        m_width = 1600;
        m_height = 800;
    }
    // For GLFW this is a minimum, not an exact version: the driver may give a newer context, and
    // m_GLVersion later holds what was really obtained.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    window = glfwCreateWindow(1600, 800, "Trevalune", nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        return GLFW_WINDOW_FAILED;
    }

    glfwSetWindowUserPointer(window, this);

    if (!pixmap.isNull()) {
        // GLFW copies the pixels before it returns.
        QImage icon = pixmap.toImage().convertToFormat(QImage::Format_RGBA8888);
        // GLFW wants 8-bit RGBA with no gaps between rows. The conversion to four bytes per pixel
        // gives that, since QImage pads rows only to a multiple of four bytes.
        GLFWimage image;
        image.width = icon.width();
        image.height = icon.height();
        image.pixels = icon.bits();
        glfwSetWindowIcon(window, 1, &image);
    }
    return 0;
}

// Needs the window from CreateGLWindow. The context is left current on the calling thread, and a
// context can be current on only one thread at a time, so that thread must release it before
// GLCLLoop can use it on another. Shader loading may throw; the exception goes on to the caller.
int OpenGLCLManager::InitGLCL()
{
    m_GLProgramList.clear();
    m_CLProgramList.clear();
    m_GLCLTextureList.clear();

    glfwMakeContextCurrent(window);
    // The loader asks the current context for its functions, so no GL call may come before this
    // line. The result packs major and minor version in one int, 40006 for 4.6, and 0 means
    // failure.
    m_GLVersion = gladLoadGL(glfwGetProcAddress);
    if (m_GLVersion == 0) {
        AddMessage("gladLoadGL failed!", 0);
        AddMessage("Error Code 0 1", 0);
        return GLAD_LOAD_FAILED;
    }

    // Blending stays on as the general state for the painters; DrawTextureToWindow turns it off
    // for its copy and puts it back.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_MULTISAMPLE);

    glfwSetErrorCallback(glfw_error_callback);
    glfwSetKeyCallback(window, glfw_key_callback);
    glfwSetMouseButtonCallback(window, glfw_mouse_callback);
    glfwSetCursorPosCallback(window, glfw_mouse_move_callback);
    glfwSetScrollCallback(window, glfw_mouse_scroll_callback);
    glfwSetCursorEnterCallback(window, glfw_mouse_inout_callback);
    glfwSetFramebufferSizeCallback(window, glfw_framebuffer_size_callback);

    // Comes after the GL load because it passes on the window and the GL version just found.
    LoadPreferredCLContext();

    m_GLProgram_CopyText = new OpenGLProgram();
    try {
        m_GLProgram_CopyText->LoadProgram(m_KernelDir + "CopyTexture.vert",
                                          m_KernelDir + "CopyTexture.frag");
    } catch (...) {
        // Resetting the pointer matters as much as the delete: DrawTextureToWindow takes null to
        // mean that there is no copy program.
        delete m_GLProgram_CopyText;
        m_GLProgram_CopyText = nullptr;
        throw;
    }

    m_Quad = new OpenGLGeometry();
    m_Quad->CreateUnitQuad();
    // A sampler object overrides the filter and wrap settings of the texture bound to its unit.
    // The window copy thus reads nearest texels whatever the texture itself is set to.
    glGenSamplers(1, &m_WindowCopySampler);
    glSamplerParameteri(m_WindowCopySampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(m_WindowCopySampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(m_WindowCopySampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_WindowCopySampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_GeometryPlane = new GL3DGeometry();
    m_GeometryPlane->CreateFromRegularUnitGrid(25);

    m_TextPainter = new OpenGLTextPainter();
    m_TextPainter->LoadDefaultFontsAndShaders();

    m_ShapePainter = new OpenGLShapePainter(m_KernelDir);
    m_ShapePainter->LoadShaders();

    m_TexturePainter = new OpenGLTexturePainter(QString());

    const QString k = m_KernelDir;
    m_GLProgram_uimap = GetMGLProgram(k + "UIMapDraw.vert", k + "UIMapDraw.frag");
    m_GLProgram_uiduomap = GetMGLProgram(k + "UIDuoMapDraw.vert", k + "UIDuoMapDraw.frag");
    m_GLProgram_uimapshape = GetMGLProgram(k + "UIMapDrawShape.vert", k + "UIMapDrawShape.frag");
    m_GLProgram_uimultimap = GetMGLProgram(k + "UIMultiMapDraw.vert", k + "UIMultiMapDraw.frag");
    m_GLProgram_uivectorl = GetMGLProgram(k + "UIGeoLineDraw.vert", k + "UIGeoLineDraw.frag");
    m_GLProgram_uivectorp = GetMGLProgram(k + "UIGeoPolygonDraw.vert", k + "UIGeoPolygonDraw.frag");
    m_GLProgram_particles = GetMGLProgram(k + "partsim.vert", k + "partsim.frag");
    m_GLProgram_pointcloud = GetMGLProgram(k + "UIGeoPointCloud.vert", k + "UIGeoPointCloud.frag");
    m_GLProgram_pointcloud3d =
        GetMGLProgram(k + "UIGeo3DPointCloud.vert", k + "UIGeo3DPointCloud.frag");
    m_GLProgram_uipointsimple =
        GetMGLProgram(k + "UIGeoSimplePointDraw.vert", k + "UIGeoSimplePointDraw.frag");
    m_GLProgram_uiterrain = GetMGLProgram(k + "terrain_vs.glsl", k + "terrain_fs.glsl",
                                          k + "terrain_gs.glsl", k + "terrain_tc.glsl",
                                          k + "terrain_te.glsl");
    m_GLProgram_uiterrainlayer =
        GetMGLProgram(k + "terrain_vs_layer.glsl", k + "terrain_fs_layer.glsl",
                      k + "terrain_gs_layer.glsl", k + "terrain_tc_layer.glsl",
                      k + "terrain_te_layer.glsl");
    m_GLProgram_uiocean =
        GetMGLProgram(k + "terrain_vs_ocean.glsl", k + "terrain_fs_ocean.glsl",
                      k + "terrain_gs_ocean.glsl", k + "terrain_tc_ocean.glsl",
                      k + "terrain_te_ocean.glsl");

    // The target gets its size from CreateMSAABuffer, which the loop calls at the start of each
    // frame.
    m_MSAATarget = new OpenGLCLMSAARenderTarget();
    return 0;
}

void OpenGLCLManager::LoadPreferredCLContext()
{
    // The leading :: picks the free function; without it the member of the same name would hide
    // it.
    CLContextSetup setup =
        ::LoadPreferredCLContext(window, GLAD_VERSION_MAJOR(m_GLVersion), GLAD_VERSION_MINOR(m_GLVersion));
    m_device = setup.Device;
    context = setup.Context;
    q = setup.Queue;
}

void OpenGLCLManager::SetScriptFunctions(ScriptManager *sm)
{
    if (sm == nullptr || sm->m_Engine == nullptr) {
        return;
    }
    // Scripts call this as a plain global function while the engine passes this manager as the
    // object, so the manager must live as long as scripts can call it.
    sm->m_Engine->RegisterGlobalFunction("void Restart()", asMETHOD(OpenGLCLManager, Restart),
                                         asCALL_THISCALL_ASGLOBAL, this);
}

void OpenGLCLManager::AddListener(GLListener *l) { m_ListenerList.append(l); }

OpenGLCLMSAARenderTarget *OpenGLCLManager::GetFrameBuffer() { return m_MSAATarget; }

// Only leaves a request. GLCLLoop picks it up under the same mutex once it holds the frame locks,
// draws that frame and then ends.
void OpenGLCLManager::Restart()
{
    QMutexLocker lock(&m_GLRestartMutex);
    m_RequestGLRestart = true;
}

// Gives only GLFW_PRESS or GLFW_RELEASE, because OnKey stores a repeat as a press. A code outside
// the table counts as released.
int OpenGLCLManager::GetKey(int key)
{
    QMutexLocker lock(&m_KeyMutex);
    if (key < 0 || key >= m_KeyState.size()) {
        return GLFW_RELEASE;
    }
    return m_KeyState.at(key);
}

void OpenGLCLManager::CreateMSAABuffer(int width, int height)
{
    m_MSAATarget->Resize(width, height, 1);
}

// The loop wraps each callback separately, so one that throws is logged and the next ones still
// run in the same frame.
void OpenGLCLManager::CallFrameCallback(const std::function<void()> &callback)
{
    // A broken layer or kernel must not take the process down with the locks held.
    try {
        callback();
    } catch (int code) {
        AddMessage("Error in frame callback. Code " + QString::number(code), 0);
    } catch (const cl::Error &e) {
        AddMessage("Error in frame callback: " + QString(e.what()) + "(" + QString::number(e.err())
                       + ") " + OCL_GetErrorString(e.err()),
                   0);
    } catch (...) {
        AddMessage("Unknown error in frame callback.", 0);
    }
}

// Expects the context to be current. Without the copy program or the quad it returns before it
// touches blending or the sampler, so there is nothing to restore.
void OpenGLCLManager::DrawTextureToWindow(GLuint texture, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    if (m_GLProgram_CopyText == nullptr || m_Quad == nullptr) {
        return;
    }
    // The window shows the target as it is: blending would mix translucent texels into what the
    // back buffer kept from an older frame, and it makes the rasteriser read every window pixel.
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    glBindSampler(0, m_WindowCopySampler);
    DrawWithCopyProgram(texture);
    // Sampler 0 gives unit 0 back to the textures' own settings; otherwise later draws through
    // that unit would also read nearest texels.
    glBindSampler(0, 0);
    if (blending == GL_TRUE) {
        glEnable(GL_BLEND);
    }
}

// Draws with whatever framebuffer, viewport and sampler the caller has set, and relies on the
// caller's null checks. The texture goes to unit 0, the same unit to which DrawTextureToWindow
// binds its sampler.
void OpenGLCLManager::DrawWithCopyProgram(GLuint texture)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GLuint program = m_GLProgram_CopyText->m_program;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "tex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniformMatrix4fv(glGetUniformLocation(program, "matrix"), 1, GL_FALSE, identity);
    glBindVertexArray(m_Quad->m_vao);
    // The unit quad is two triangles, hence 6 indices, read from the index buffer that the vertex
    // array holds.
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void OpenGLCLManager::SetWindowShouldClose()
{
    // The flag is set even without a window. GLFW's own flag is set as well, which GLFW allows
    // from any thread.
    m_ShouldClose.store(true);
    if (window != nullptr) {
        glfwSetWindowShouldClose(window, 1);
    }
}

// Takes both locks, to be given back with ReleaseGLLocks.
void OpenGLCLManager::TakeGLLocks() { TakeWithHandOff(true); }

// Takes the GL mutex alone, so the caller has to unlock just that one; ReleaseGLLocks would also
// unlock a UI mutex that the thread does not hold.
void OpenGLCLManager::TakeGLLock() { TakeWithHandOff(false); }

void OpenGLCLManager::TakeWithHandOff(bool outputUI)
{
    // Counted before blocking, so that LockForFrame sees the request while this thread still
    // waits.
    ++m_GLLockWaiters;
    // A frame that waits for a table dialog holds both: once the first is
    // free, so is the second.
    if (outputUI) {
        LockServingDialogs(m_GLOutputUIMutex);
        m_GLMutex.lock();
    } else {
        LockServingDialogs(m_GLMutex);
    }
    // Only the last waiter wakes the loop: with two waiting, the first to get its lock brings the
    // count to 1 and stays silent, the second brings it to 0. Waking under the mutex means the
    // loop cannot miss it between its check of the count and its wait.
    if (--m_GLLockWaiters == 0) {
        QMutexLocker lock(&m_LockHandOffMutex);
        m_LockHandOff.wakeAll();
    }
}

// A thread other than the manager's own simply blocks. The manager's thread tries in slices of
// kEventFallbackMs and looks for a dialog request after each failed try; blocking outright would
// deadlock with a frame that waits for that dialog.
void OpenGLCLManager::LockServingDialogs(QMutex &mutex)
{
    if (QThread::currentThread() != thread()) {
        mutex.lock();
        return;
    }
    // The holder may be a frame that waits for a table dialog, which only
    // this thread shows: it is shown meanwhile. Inside the dialog this thread
    // holds the dialog mutex and waits as any other.
    while (!mutex.tryLock(kEventFallbackMs)) {
        if (!m_InDialog) {
            ServeDialogRequest();
        }
    }
}

// Pairs with TakeGLLocks and unlocks in the reverse order.
void OpenGLCLManager::ReleaseGLLocks()
{
    m_GLMutex.unlock();
    m_GLOutputUIMutex.unlock();
}

// Returns once no thread is between asking for a lock and getting it. The count is read again
// after each wake-up or time-out, so neither ends the wait by itself.
void OpenGLCLManager::WaitForNoGLLockWaiters()
{
    QMutexLocker lock(&m_LockHandOffMutex);
    // The time limit only guards against a wake-up that never comes.
    while (m_GLLockWaiters.load() > 0) {
        m_LockHandOff.wait(&m_LockHandOffMutex, 100);
    }
}

void OpenGLCLManager::LockForFrame()
{
    // The locks are not fair: a thread that asked for them while the last
    // frame ran gets them first; one that asks while the loop takes them
    // makes it step back once more.
    for (;;) {
        WaitForNoGLLockWaiters();
        m_GLOutputUIMutex.lock();
        m_GLMutex.lock();
        // The count can have risen between the wait and the two locks. Both are then given back,
        // since the waiter may need either of them.
        if (m_GLLockWaiters.load() == 0) {
            return;
        }
        m_GLMutex.unlock();
        m_GLOutputUIMutex.unlock();
    }
}

// Ends in one of two ways, told apart by the exit code posted to the GUI thread: 0 when the window
// was closed, 1 when a restart was asked for. The context is current on this thread only while a
// frame holds both locks.
void OpenGLCLManager::GLCLLoop()
{
    using Clock = std::chrono::steady_clock;
    AddMessage("Done initializing OpenGL and OpenCL, Starting Loop..", 2);

    // Nothing else paces the loop where the buffer swap does not wait for the display.
    const Clock::duration period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / static_cast<double>(m_RefreshRate)));

    bool restart = false;
    while (!restart) {
        if (WindowShouldClose()) {
            PostExit(0);
            return;
        }
        const Clock::time_point frameStart = Clock::now();

        LockForFrame();
        m_GLRestartMutex.lock();
        if (m_RequestGLRestart) {
            m_RequestGLRestart = false;
            restart = true;
            // The closing flag is already up while this last frame runs, so ServeDialogRequest
            // refuses a dialog that one of its callbacks asks for instead of showing it.
            SetWindowShouldClose();
        }
        m_GLRestartMutex.unlock();

        glfwMakeContextCurrent(window);

        int width = 0;
        int height = 0;
        int uiWidth = 0;
        int uiHeight = 0;
        {
            // The sizes are written by OnFrameBufferSize during an event poll. Copying them once
            // gives the whole frame one consistent size, even if the window is resized meanwhile.
            QMutexLocker lock(&m_SizeMutex);
            width = m_width;
            height = m_height;
            uiWidth = GL_GLOBAL.Width;
            uiHeight = GL_GLOBAL.Height;
        }
        CreateMSAABuffer(width, height);

        glBindFramebuffer(GL_FRAMEBUFFER, m_MSAATarget->fb_MSAAId);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);

        const GLuint fb = m_MSAATarget->fb_MSAAId;
        // The painters are told the framebuffer and size anew each frame, after the resize above
        // and before any callback draws.
        m_TexturePainter->UpdateRenderTargetProperties(fb, uiWidth, uiHeight);
        m_TextPainter->UpdateRenderTargetProperties(fb, uiWidth, uiHeight);
        m_ShapePainter->UpdateRenderTargetProperties(fb, uiWidth, uiHeight);

        for (const std::function<void()> &callback : m_CallBackFrameList) {
            CallFrameCallback(callback);
        }

        // With multisampling the samples must be resolved into the texture first, as the window
        // copy reads the texture and not the multisampled buffer.
        if (m_MSAATarget->m_Created && m_MSAATarget->do_msaa) {
            m_MSAATarget->BlitToTexture();
        }

        DrawTextureToWindow(m_MSAATarget->GetTexture(), width, height);

        glfwSwapBuffers(window);
        // Released before the unlocks: a thread that gets the locks next could not make the
        // context current while it is still current here.
        glfwMakeContextCurrent(nullptr);
        m_GLMutex.unlock();
        m_GLOutputUIMutex.unlock();

        if (!restart) {
            // Waiters get the locks before the pause. The sleep then runs to a fixed point after
            // the frame's start: at 60 Hz a frame that took 5 ms sleeps about 11.7 ms more, one
            // that took 20 ms does not sleep.
            WaitForNoGLLockWaiters();
            std::this_thread::sleep_until(frameStart + period);
        }
    }
    PostExit(1);
}

void OpenGLCLManager::OnFrameBufferSize(int width, int height)
{
    {
        QMutexLocker lock(&m_SizeMutex);
        m_width = width;
        m_height = height;
        GL_GLOBAL.Width = width;
        GL_GLOBAL.Height = height;
    }
    // The listeners run after the size mutex is released, so a slow one does not hold up the
    // render loop's size copy. The mouse and key handlers follow the same pattern.
    for (GLListener *l : m_ListenerList) {
        l->OnFrameBufferSize(width, height);
    }
}

void OpenGLCLManager::OnMouseInOut(int entered)
{
    for (GLListener *l : m_ListenerList) {
        l->OnMouseInOut(entered != 0);
    }
}

void OpenGLCLManager::OnMouseMove(double x, double y)
{
    {
        QMutexLocker lock(&m_SizeMutex);
        if (GL_GLOBAL.Dragging) {
            // The step is measured from the last position, which is why Pos_x and Pos_y are
            // updated afterwards, and also without a drag, so that a new drag starts with no jump.
            // With zoom 2, a move of 10 adds 10 to Drag_x and 20 to Drag_zoomcomp_x.
            const float dx = static_cast<float>(x) - GL_GLOBAL.Pos_x;
            const float dy = static_cast<float>(y) - GL_GLOBAL.Pos_y;
            GL_GLOBAL.Drag_x += dx;
            GL_GLOBAL.Drag_y += dy;
            GL_GLOBAL.Drag_zoomcomp_x += dx * GL_GLOBAL.zoom;
            GL_GLOBAL.Drag_zoomcomp_y += dy * GL_GLOBAL.zoom;
        }
        GL_GLOBAL.Pos_x = static_cast<float>(x);
        GL_GLOBAL.Pos_y = static_cast<float>(y);
    }
    for (GLListener *l : m_ListenerList) {
        l->OnMouseMove(x, y);
    }
}

void OpenGLCLManager::OnMouseKey(int button, int action, int mods)
{
    {
        QMutexLocker lock(&m_SizeMutex);
        // Button 0 is GLFW's left button; action 1 is a press and 0 a release.
        if (button == 0 && action == 1) {
            GL_GLOBAL.Dragging = true;
        } else if (button == 0 && action == 0) {
            GL_GLOBAL.Dragging = false;
        }
    }
    for (GLListener *l : m_ListenerList) {
        l->OnMouseKey(button, action, mods);
    }
}

void OpenGLCLManager::OnKey(int key, int scancode, int action, int mods)
{
    (void)scancode;
    {
        QMutexLocker lock(&m_KeyMutex);
        if (key >= 0 && key < m_KeyState.size()) {
            // A repeat is stored as a press, so a held key stays down. The listeners still get the
            // action as it came, and also keys that have no slot.
            m_KeyState[key] = action == GLFW_RELEASE ? GLFW_RELEASE : GLFW_PRESS;
        }
    }
    for (GLListener *l : m_ListenerList) {
        l->OnKey(key, action, mods);
    }
}

void OpenGLCLManager::OnMouseScroll(double dx, double dy)
{
    {
        QMutexLocker lock(&m_SizeMutex);
        GL_GLOBAL.Scroll = std::clamp(static_cast<float>(GL_GLOBAL.Scroll + dy), kScrollMin, kScrollMax);
        // One step of dy = 1 multiplies the zoom by 0.95 and dy = -1 divides it by 0.95, so
        // opposite steps cancel. The product is clamped as a double, before a large dy could
        // overflow a float.
        const double zoom = std::pow(0.95, dy) * static_cast<double>(GL_GLOBAL.zoom);
        GL_GLOBAL.zoom = static_cast<float>(
            std::clamp(zoom, static_cast<double>(kZoomMin), static_cast<double>(kZoomMax)));
    }
    for (GLListener *l : m_ListenerList) {
        l->OnMouseScroll(dx, dy);
    }
}

// Blocks until the request is answered, so it must not be called on the GUI thread, which has to
// serve it. The table must stay alive until the return, because the dialog works on it directly. A
// null table gives a null result.
MatrixTable *OpenGLCLManager::DoTableDialog(MatrixTable *table, bool can_edit, bool can_save,
                                            bool can_script, bool has_types_columns,
                                            bool has_type_horizontal, bool is_dialog)
{
    (void)can_edit;
    (void)can_save;
    (void)can_script;
    (void)has_types_columns;
    (void)has_type_horizontal;
    (void)is_dialog;

    QMutexLocker lock(&m_DialogMutex);
    m_DialogInput = table;
    m_DoDialog = true;
    m_DialogAnswered = false;
    if (m_DialogRefused) {
        AnswerRefusedLocked();
    } else {
        // The GUI thread serves it at once rather than at its next fallback
        // poll, once the shell has armed the event hook.
        QMetaObject::invokeMethod(
            this,
            [this]() {
                if (m_EventFallback != nullptr) {
                    ProcessEvents();
                }
            },
            Qt::QueuedConnection);
    }
    // Only the hand-over's answer ends the wait, not a spurious wake-up.
    while (!m_DialogAnswered) {
        // The wait releases m_DialogMutex, which is what lets the GUI thread take it and answer.
        m_DialogWaitCondition.wait(&m_DialogMutex);
    }
    return m_DialogResult;
}

// 1 if the dialog was accepted, 0 if it was cancelled or refused or there was no table. Code and
// result hold until the next request is answered.
int OpenGLCLManager::GetResultingMatrixTableCode() { return m_DialogReturn; }

MatrixTable *OpenGLCLManager::GetResultingMatrixTable() { return m_DialogResult; }

// The caller must hold m_DialogMutex. The requester gets what a dialog cancelled without edits
// would give: code 0 and a copy of its table. Without an open request nothing changes.
void OpenGLCLManager::AnswerRefusedLocked()
{
    if (!m_DoDialog) {
        return;
    }
    m_DoDialog = false;
    m_DialogReturn = 0;
    m_DialogResult = m_DialogInput != nullptr ? m_DialogInput->Copy() : nullptr;
    m_DialogAnswered = true;
    m_DialogWaitCondition.wakeAll();
}

// Frees a requester that is already waiting and makes DoTableDialog answer later ones itself.
// While a dialog is open this blocks, since the dialog holds the mutex.
void OpenGLCLManager::RefuseDialogs()
{
    QMutexLocker lock(&m_DialogMutex);
    m_DialogRefused = true;
    AnswerRefusedLocked();
}

void OpenGLCLManager::PollWindowEvents()
{
    // Inside the dialog the render loop waits in its frame, and input is not served.
    if (m_InDialog || window == nullptr || WindowShouldClose()) {
        return;
    }
    // Qt's loop does not dispatch the GLFW window's events; input, size
    // changes and the window manager's close arrive through this poll.
    glfwPollEvents();
    // The callbacks have run inside the poll by now. A close by the user sets only GLFW's flag, so
    // it is copied to the one that the render loop checks.
    if (glfwWindowShouldClose(window) != 0) {
        m_ShouldClose.store(true);
    }
}

// Can be called repeatedly: the fallback timer doubles as the sign that the hook is armed.
void OpenGLCLManager::ArmEventHook()
{
    if (m_EventFallback != nullptr) {
        return;
    }
    // X events can also wait in Xlib's queue after a GLFW call read them off
    // the connection: hence the poll before sleeping and the fallback timer.
    m_EventFallback = new QTimer(this);
    m_EventFallback->setInterval(kEventFallbackMs);
    connect(m_EventFallback, &QTimer::timeout, this, &OpenGLCLManager::ProcessEvents);
    m_EventFallback->start();
    // A negative value means there is no socket to watch; the timer and the poll before sleeping
    // then do the work alone.
    const int socket = WindowSystemEventSocket();
    if (socket >= 0) {
        m_WindowEvents = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        connect(m_WindowEvents, &QSocketNotifier::activated, this, &OpenGLCLManager::ProcessEvents);
    }
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        m_PollBeforeSleep = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                    &OpenGLCLManager::PollWindowEvents);
    }
}

// Harmless when nothing is armed. The null timer pointer also makes a dialog call still queued by
// DoTableDialog do nothing, and lets ArmEventHook start afresh.
void OpenGLCLManager::DisarmEventHook()
{
    disconnect(m_PollBeforeSleep);
    // The socket goes with GLFW's connection: no notifier may outlive it.
    delete m_WindowEvents;
    m_WindowEvents = nullptr;
    delete m_EventFallback;
    m_EventFallback = nullptr;
}

void OpenGLCLManager::ProcessEvents()
{
    // A poll from inside the dialog's own event loop would wait on the lock
    // the dialog holds; the outer poll goes on when the dialog is done.
    if (m_InDialog) {
        return;
    }
    PollWindowEvents();
    // The first call arms the hook and later ones find it armed. Once the window is gone or
    // closing, the same path takes it down.
    if (ServeDialogRequest()) {
        ArmEventHook();
    } else {
        DisarmEventHook();
    }
}

// Returns false only when the window is gone or closing, and true whether or not there was a
// request to serve.
bool OpenGLCLManager::ServeDialogRequest()
{
    m_DialogMutex.lock();
    // Seen under the lock, so a request made after the close is refused, not shown.
    if (window == nullptr || WindowShouldClose()) {
        m_DialogRefused = true;
        AnswerRefusedLocked();
        m_DialogMutex.unlock();
        return false;
    }
    if (!m_DoDialog) {
        m_DialogMutex.unlock();
        return true;
    }
    m_DoDialog = false;
    m_DialogMutex.unlock();
    // While this is set, nested calls of ProcessEvents and PollWindowEvents return at once, and
    // LockServingDialogs waits without trying to open a second dialog.
    m_InDialog = true;
    // Unread window events would wake the notifier over and over meanwhile.
    if (m_WindowEvents != nullptr) {
        m_WindowEvents->setEnabled(false);
    }
    DoMatrixTableDialogPrivate();
    if (m_WindowEvents != nullptr) {
        m_WindowEvents->setEnabled(true);
    }
    m_InDialog = false;
    return true;
}

// Holds m_DialogMutex for as long as the dialog is open, so the requester cannot wake and read a
// half-made answer.
void OpenGLCLManager::DoMatrixTableDialogPrivate()
{
    QMutexLocker lock(&m_DialogMutex);
    m_DoDialog = false;
    if (m_DialogAnswered) {
        return;
    }
    m_DialogReturn = 0;
    m_DialogResult = nullptr;
    if (m_DialogInput != nullptr) {
        LayerInfoWidget dialog(m_DialogInput, false, false, false, false, false, true, true, true);
        m_DialogReturn = dialog.exec() == QDialog::Accepted ? 1 : 0;
        // The dialog edits the requester's table in place; the requester gets a copy.
        m_DialogResult = dialog.GetMatrixTable()->Copy();
    }
    // Set after code and result, because the requester returns the result as soon as it sees this
    // flag.
    m_DialogAnswered = true;
    m_DialogWaitCondition.wakeAll();
}
