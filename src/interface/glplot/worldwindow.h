#pragma once

#include "openglcl/openglclmanager.h"

class KRZModel;

// The world view of a pass: listens to the GLFW window and draws every frame.
// Its destructor makes no GL call: it may run after the GL context is gone.
class WorldWindow : public GLListener
{
public:
    explicit WorldWindow(OpenGLCLManager *manager);

    void SetModel(KRZModel *model);
    // The second frame callback (render thread, GL context current, both GL locks held).
    void Draw();
    // Flags the GLFW window to close; the render loop then ends the pass.
    void SignalClose();

    void OnMouseScroll(double dx, double dy) override;
    void OnMouseMove(double x, double y) override;
    void OnMouseInOut(bool entered) override;
    void OnMouseKey(int button, int action, int mods) override;
    void OnFrameBufferSize(int width, int height) override;
    void OnKey(int key, int action, int mods) override;

    OpenGLCLManager *m_OpenGLCLManager = nullptr;
    KRZModel *m_Model = nullptr;
};
