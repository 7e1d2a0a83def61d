#pragma once

#include "openglcl/openglclmanager.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>

class KRZModel;
class UILayer;
class UILayerTypeRegistry;

// The world view of a pass: listens to the GLFW window and draws every frame.
// Its destructor makes no GL call: it may run after the GL context is gone.
class WorldWindow : public QObject, public GLListener
{
    Q_OBJECT

public:
    explicit WorldWindow(OpenGLCLManager *manager);
    // Releases the registry and the layers still in the list.
    ~WorldWindow() override;

    void SetModel(KRZModel *model);
    // The second frame callback (render thread, GL context current, both GL locks held).
    void Draw();
    // Flags the GLFW window to close; the render loop then ends the pass.
    void SignalClose();

    // Appends the layer (now the window's) with the smallest free positive id;
    // emits OnMapsChanged after the lock when emitsignal. Returns 0.
    int AddUILayer(UILayer *ML, bool emitsignal);

    // Scenes (Qt thread, under the layer lock): SaveTo writes the saveable
    // layers of registered types, then the kept elements of unknown types;
    // LoadFrom replaces the removable user layers by the scene's layers.
    void SaveTo(QJsonObject *obj);
    void LoadFrom(QJsonObject *obj);
    // Creates m_LayerRegistry with the layer types that can be restored.
    void RegisterLayerTypes();

    void OnMouseScroll(double dx, double dy) override;
    void OnMouseMove(double x, double y) override;
    void OnMouseInOut(bool entered) override;
    void OnMouseKey(int button, int action, int mods) override;
    void OnFrameBufferSize(int width, int height) override;
    void OnKey(int key, int action, int mods) override;

    OpenGLCLManager *m_OpenGLCLManager = nullptr;
    KRZModel *m_Model = nullptr;
    // Drawing order; owned. Guarded by m_UILayerMutex (the layer lock).
    QList<UILayer *> m_UILayerList;
    QMutex m_UILayerMutex;
    // Owned.
    UILayerTypeRegistry *m_LayerRegistry = nullptr;
    // Scene elements of types this build cannot restore, kept unchanged so
    // that a save does not drop them. Guarded by the layer lock.
    QList<QJsonObject> m_UnknownSceneLayers;

signals:
    // The layer list or a layer's place in it changed.
    void OnMapsChanged();
};
