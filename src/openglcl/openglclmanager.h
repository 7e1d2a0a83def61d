#pragma once

// The graphics and compute runtime of one pass: the GLFW window with its GL
// context, the OpenCL context shared with it, the render loop, the input relay,
// the render-to-GUI dialog hand-over and the factories of GPU objects.
//
// Threads: CreateGLWindow, InitGLCL, ProcessEvents, the input callbacks and
// Destroy run on the GUI thread; GLCLLoop runs on the render thread. Lock
// order everywhere: m_GLOutputUIMutex, then m_GLMutex, then (briefly)
// m_GLRestartMutex. A thread makes the GL context current only while it holds
// m_GLMutex; threads other than the render loop take the two locks with
// TakeGLLocks (the GL lock alone with TakeGLLock), so that they get them
// before the loop's next frame.

#include <glad/gl.h>

#include <CL/opencl.hpp>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <functional>

struct GLFWwindow;
struct GLFWmonitor;

class GL3DGeometry;
class MatrixTable;
class OpenCLProgram;
class OpenGLCLMSAARenderTarget;
class OpenGLCLTexture;
class OpenGLGeometry;
class OpenGLProgram;
class OpenGLShapePainter;
class OpenGLTextPainter;
class OpenGLTexturePainter;
class QSocketNotifier;
class QTimer;
class ScriptManager;
class cTMap;

// Mouse and size record of the window, kept up to date by the input callbacks.
struct UI_STATE
{
    float zoom = 1.0f;
    float Scroll = 0.0f;
    float Drag_x = 0.0f;
    float Drag_y = 0.0f;
    float Drag_zoomcomp_x = 0.0f;
    float Drag_zoomcomp_y = 0.0f;
    float Pos_x = 0.0f;
    float Pos_y = 0.0f;
    bool Dragging = false;
    int Width = 1600;
    int Height = 800;
};

// Input listener of the GLFW window; called on the GUI thread.
class GLListener
{
public:
    virtual void OnMouseScroll(double dx, double dy) = 0;
    virtual void OnMouseMove(double x, double y) = 0;
    virtual void OnMouseInOut(bool entered) = 0;
    virtual void OnMouseKey(int button, int action, int mods) = 0;
    virtual void OnFrameBufferSize(int width, int height) = 0;
    virtual void OnKey(int key, int action, int mods) = 0;
};

// GLFW callbacks installed on the manager's window; they find the manager
// through the window's user pointer and do nothing without one.
void glfw_error_callback(int error, const char *description);
void glfw_key_callback(GLFWwindow *window, int key, int scancode, int action, int mods);
void glfw_mouse_callback(GLFWwindow *window, int button, int action, int mods);
void glfw_mouse_move_callback(GLFWwindow *window, double x, double y);
void glfw_mouse_scroll_callback(GLFWwindow *window, double dx, double dy);
void glfw_mouse_inout_callback(GLFWwindow *window, int entered);
void glfw_framebuffer_size_callback(GLFWwindow *window, int width, int height);

class OpenGLCLManager : public QObject
{
    Q_OBJECT

public:
    // Results of CreateGLWindow.
    static constexpr int GLFW_INIT_FAILED = 1;
    static constexpr int GLFW_WINDOW_FAILED = 2;
    // Result of InitGLCL when the GL functions cannot be loaded.
    static constexpr int GLAD_LOAD_FAILED = 253;
    // The longest time between two polls of the window's events.
    static constexpr int kEventFallbackMs = 10;

    cl::Context context;
    GLFWwindow *window = nullptr;
    cl::CommandQueue q;
    cl::Device m_device;
    GLFWmonitor *monitor = nullptr;

    QMutex m_GLMutex;
    QMutex m_GLRestartMutex;
    bool m_RequestGLRestart = false;
    QMutex m_GLOutputUIMutex;

    QList<GLListener *> m_ListenerList;
    QList<std::function<void()>> m_CallBackFrameList;
    std::function<void()> m_CallBackFrame;

    QString m_KernelDir;
    QString m_AssetDir;

    OpenGLProgram *m_GLProgram_CopyText = nullptr;
    OpenGLGeometry *m_Quad = nullptr;
    // Nearest filtering for the copy of the output target into the window: the two have the
    // same size, so each pixel takes its own texel, and the software rasteriser skips the
    // four-texel blend that costs most of an idle frame.
    GLuint m_WindowCopySampler = 0;
    GL3DGeometry *m_GeometryPlane = nullptr;
    OpenGLTextPainter *m_TextPainter = nullptr;
    OpenGLShapePainter *m_ShapePainter = nullptr;
    OpenGLTexturePainter *m_TexturePainter = nullptr;

    OpenGLProgram *m_GLProgram_uimap = nullptr;
    OpenGLProgram *m_GLProgram_uiduomap = nullptr;
    OpenGLProgram *m_GLProgram_uimapshape = nullptr;
    OpenGLProgram *m_GLProgram_uimultimap = nullptr;
    OpenGLProgram *m_GLProgram_uivectorl = nullptr;
    OpenGLProgram *m_GLProgram_uivectorp = nullptr;
    OpenGLProgram *m_GLProgram_uipointsimple = nullptr;
    OpenGLProgram *m_GLProgram_particles = nullptr;
    OpenGLProgram *m_GLProgram_pointcloud = nullptr;
    OpenGLProgram *m_GLProgram_pointcloud3d = nullptr;
    OpenGLProgram *m_GLProgram_uiterrain = nullptr;
    OpenGLProgram *m_GLProgram_uiterrainlayer = nullptr;
    OpenGLProgram *m_GLProgram_uiocean = nullptr;
    OpenGLProgram *m_GLProgram_uiobject = nullptr;
    OpenGLProgram *m_GLProgram_uiinstanced = nullptr;

    OpenGLCLMSAARenderTarget *m_MSAATarget = nullptr;

    // The frame-buffer size; written with GL_GLOBAL's Width/Height as one pair
    // under the size lock (GUI thread), read under it by the render loop.
    int m_width = 1600;
    int m_height = 800;
    UI_STATE GL_GLOBAL;

    // Pass group (freed by DeleteMGLCLObjects) and model group (freed by
    // DeleteMGLCLModelObjects).
    QList<OpenGLProgram *> m_GLProgramList;
    QList<OpenCLProgram *> m_CLProgramList;
    QList<OpenGLCLTexture *> m_GLCLTextureList;
    QList<OpenGLProgram *> m_GLProgramModelList;
    QList<OpenCLProgram *> m_CLProgramModelList;
    QList<OpenGLCLTexture *> m_GLCLTextureModelList;

    MatrixTable *m_DialogInput = nullptr;
    MatrixTable *m_DialogResult = nullptr;
    int m_DialogReturn = 0;
    bool m_DoDialog = false;
    QMutex m_DialogMutex;
    QWaitCondition m_DialogWaitCondition;

    OpenGLCLManager();
    ~OpenGLCLManager() override;
    OpenGLCLManager(const OpenGLCLManager &) = delete;
    OpenGLCLManager &operator=(const OpenGLCLManager &) = delete;

    // 0, GLFW_INIT_FAILED or GLFW_WINDOW_FAILED. A null pixmap sets no icon.
    int CreateGLWindow(QPixmap pixmap);
    // 0 or GLAD_LOAD_FAILED; throws the integer codes of the device choice,
    // the shader loaders and the text painter. Leaves the context current.
    int InitGLCL();
    void LoadPreferredCLContext();
    void SetScriptFunctions(ScriptManager *sm);

    template <typename T>
    void SetCallBackFrame(void (T::*f)(), T *object)
    {
        m_CallBackFrame = [f, object]() { (object->*f)(); };
        m_CallBackFrameList.append(m_CallBackFrame);
    }

    void AddListener(GLListener *l);
    OpenGLCLMSAARenderTarget *GetFrameBuffer();

    // The render thread's body. A frame that ends sooner than the display
    // period is followed, with the locks released, by a sleep until the next
    // frame is due; a longer one by the next frame at once.
    void GLCLLoop();
    void Restart();
    // The refresh rate the loop keeps: the primary monitor's, 60 Hz when unknown.
    int RefreshRate() const { return m_RefreshRate; }

    // The window's close flag, safe from any thread. Setting it also sets
    // GLFW's own flag; a close that GLFW sees (the window manager's) reaches
    // it at the next event poll.
    void SetWindowShouldClose();
    bool WindowShouldClose() const { return m_ShouldClose.load(); }

    // m_GLOutputUIMutex, then m_GLMutex, for any thread but the render loop's:
    // while a thread waits here, the loop lets it have them before its next frame.
    // The GUI thread shows a table dialog requested meanwhile, here and in TakeGLLock.
    void TakeGLLocks();
    void ReleaseGLLocks();
    // m_GLMutex alone, with the same hand-off; released by unlocking it.
    void TakeGLLock();
    // Locks mutex, which a frame waiting for a table dialog may hold: on the
    // GUI thread the dialog is shown while it waits, so the wait ends.
    void LockServingDialogs(QMutex &mutex);

    // The key-state table kept by the key callback: GLFW_PRESS (also for a
    // repeat) or GLFW_RELEASE. Safe from any thread.
    int GetKey(int key);

    // From a thread other than the GUI thread: shows the table in the table
    // dialog on the GUI thread and blocks until it is answered. The flags are
    // not consulted. The caller keeps the table and owns the result. Once
    // refused (window closing), every request is answered at once with 0 and a
    // copy of the table.
    MatrixTable *DoTableDialog(MatrixTable *table, bool can_edit = false, bool can_save = false,
                               bool can_script = false, bool has_types_columns = false,
                               bool has_type_horizontal = false, bool is_dialog = false);
    int GetResultingMatrixTableCode();
    MatrixTable *GetResultingMatrixTable();
    // Answers the pending and every later dialog request without a dialog, so
    // that a requester on the render thread can finish its frame. The shell
    // calls it before joining the render thread.
    void RefuseDialogs();
    // GUI thread: the table dialog is open (its requester may hold the render
    // and layer locks, so GUI code must not wait for them now).
    bool IsInDialog() const { return m_InDialog; }

    // Pass group factories.
    OpenGLProgram *GetMGLProgram(QString file_vs, QString file_fs);
    OpenGLProgram *GetMGLProgram(QString file_vs, QString file_fs, QString file_gs,
                                 QString file_tcs, QString file_tes);
    OpenGLCLTexture *GetMGLTexture(int width, int height, float *data, bool rendertarget, bool add);
    OpenGLCLTexture *GetMCLGLTexture(cTMap *map, bool rendertarget, bool flipv, bool add);
    OpenGLCLTexture *GetMCLGLLinearTexture(int width, int height, float value, bool rendertarget,
                                           bool add);
    void DestroyMCLGLTexture(OpenGLCLTexture *texture);

    // Model group factories.
    OpenCLProgram *ModelGetMCLProgram(QString file, QString function);
    OpenGLCLTexture *ModelGetMCLGLTexture(int width, int height, float value, bool rendertarget,
                                          bool add);
    OpenGLCLTexture *ModelGetMCLGLTexture(cTMap *map, bool rendertarget, bool flipv, bool add);

    // GL context current, GL locks held. In copy mode what a kernel wrote
    // reaches the source's GL texture first; the target is marked written by
    // GL, and a kernel run that binds it gets the copy (OpenCLProgram::Run).
    // CopyTextureToMap reads a kernel's output from the OpenCL image. A map
    // with fewer cells than the texture has texels is not written.
    int CopyTextureUsingShaders(OpenGLCLTexture *source, OpenGLCLTexture *target);
    void CopyTextureToMap(OpenGLCLTexture *texture, cTMap *map);
    void CopyTextureToMap(GLuint texture, cTMap *map);
    void CopyTextureToMap(OpenGLCLMSAARenderTarget *target, cTMap *map);

    // The copy program over m_Quad with texture on unit 0 and the identity
    // matrix, into the bound framebuffer (GL context current).
    void DrawWithCopyProgram(GLuint texture);
    // The render loop's copy of the output target into the window's back buffer, pixel for pixel.
    void DrawTextureToWindow(GLuint texture, int width, int height);

    void DeleteMGLCLModelObjects();
    void DeleteMGLCLObjects();

    // End of a pass, GUI thread, render thread joined.
    void Destroy();

    // The input relay (called by the GLFW callbacks).
    void OnFrameBufferSize(int width, int height);
    void OnMouseInOut(int entered);
    void OnMouseMove(double x, double y);
    void OnMouseKey(int button, int action, int mods);
    void OnKey(int key, int scancode, int action, int mods);
    void OnMouseScroll(double dx, double dy);

public slots:
    // The GUI side of the dialog hand-over; also polls GLFW's events. The first
    // call arms it: it then runs when the window system's connection has input,
    // when a dialog is requested and at least every kEventFallbackMs, and GLFW
    // is polled before the GUI thread sleeps; the window's close disarms it.
    void ProcessEvents();

private:
    void PollWindowEvents();
    void ArmEventHook();
    void DisarmEventHook();
    // The render loop's own take of both locks: it first lets every waiting
    // thread have them.
    void LockForFrame();
    void WaitForNoGLLockWaiters();
    // Counted as a waiter while it takes m_GLMutex, after m_GLOutputUIMutex when asked.
    void TakeWithHandOff(bool outputUI);
    // GUI thread: shows a pending table dialog; when the window is gone or
    // closing, refuses the requests instead and returns false.
    bool ServeDialogRequest();
    void DoMatrixTableDialogPrivate();
    // Under m_DialogMutex: answer the pending request with 0 and a copy.
    void AnswerRefusedLocked();
    void CreateMSAABuffer(int width, int height);
    void CallFrameCallback(const std::function<void()> &callback);
    void ReadTextureLevel0(GLuint texture, int texWidth, int texHeight, cTMap *map);

    QMutex m_SizeMutex;
    QMutex m_KeyMutex;
    QVector<int> m_KeyState;
    bool m_DialogAnswered = false;
    bool m_DialogRefused = false;
    bool m_InDialog = false;
    int m_GLVersion = 0;
    int m_RefreshRate = 60;

    std::atomic<bool> m_ShouldClose{false};

    // Threads inside TakeGLLocks or TakeGLLock that do not hold their locks
    // yet; the loop waits on m_LockHandOff until it is 0.
    std::atomic<int> m_GLLockWaiters{0};
    QMutex m_LockHandOffMutex;
    QWaitCondition m_LockHandOff;

    QSocketNotifier *m_WindowEvents = nullptr;
    QTimer *m_EventFallback = nullptr;
    QMetaObject::Connection m_PollBeforeSleep;
};
