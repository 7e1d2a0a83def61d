#pragma once

#include "interface/glplot/world2dmousestate.h"
#include "interface/layer/geowindowstate.h"
#include "math/krzmatrix.h"
#include "math/krzvector.h"
#include "openglcl/openglclmanager.h"
#include "spatial/geo/geoprojection.h"
#include "spatial/geometry/boundingbox.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>

#include <functional>

class GL2DCamera;
class GL2DCameraController;
class GL3DCamera;
class GL3DCameraController;
class GL3DElevationProvider;
class KRZModel;
class OpenGLCLMSAARenderTarget;
class OpenGLCLTexture;
class QImage;
class ShapeFile;
class UIGeoLayer;
class UILayer;
class UILayerEditor;
class UILayerTypeRegistry;
class WorldGLTransformManager;
class cTMap;

// What probing found: nothing is probed, so both lists stay empty.
class WorldGeoProbeResult
{
public:
    QList<UILayer *> Layers;
    QList<QString> Values;
};

// The part of the last frame's view that the GUI-thread input handlers read
// (cursor ray for the sun, cursor position for focus locations); published at
// the end of UpdateCurrentWindowState under MouseStateMutex, so the handlers
// never read the camera or the state while the render thread rewrites them.
class WorldCursorView
{
public:
    KRZMatrix4x4 LookAtNoTranslation;
    KRZVector2 Viewport;
    float MouseGeoPosX = 0.0f;
    float MouseGeoPosZ = 0.0f;
};

// The controller of the world view: the layer stack, the editor, the cameras,
// the view coordinate system and the per-frame view state; the GLFW window's
// input listener.
//
// Threads and locks: the map view calls the stack, flag, projection, editor
// and look operations on the GUI thread, the listener operations run there
// too; the frame runs on the render thread holding m_UILayerMutex (the layer
// lock, not recursive) throughout. Order: layer lock, m_CRSMutex,
// m_FocusMutex; MouseStateMutex inside the layer lock. The operations take
// the layer lock before any layer's style lock and emit their signals after
// releasing it.
//
// The destructor frees host-side objects only and makes no GL call: start-up
// deletes the window after the manager's Destroy, and the GPU objects go with
// the context.
class WorldWindow : public QObject, public GLListener
{
    Q_OBJECT

public:
    explicit WorldWindow(OpenGLCLManager *manager);
    // Frees the layers in the list, the editor, the cameras and controllers,
    // the elevation provider's grids, the transform managers' host side, the
    // screen-position rasters and the registry.
    ~WorldWindow() override;

    void SetModel(KRZModel *model);
    // The second frame callback (render thread, GL context current, both GL
    // locks held): brings the stack up to date and draws it in 2D or 3D.
    void Draw();
    // Frame time from the clock reading now (ns) and m_timeold: m_GLDT is the
    // step, at least 1e-5 s (1e-5 on the first frame); m_GLT grows by it from
    // the second frame on.
    void AdvanceFrameClock(qint64 now);

    // Renders the 2D map of s off screen (any thread but the render loop's,
    // which it holds off). A new image owned by the caller, 24-bit RGB, top
    // row first; a null image, after a level-0 message, when no render
    // target of that size can be made.
    QImage *DoExternalDraw(GeoWindowState s);

    // 2D passes (GL context current, both GL locks held); a null glt means
    // m_TransformManager.
    void DrawToFrameBuffer2D(GeoWindowState s, WorldGLTransformManager *glt);
    void DrawToFrameBuffer2DElevation(GeoWindowState s, WorldGLTransformManager *glt);
    void DrawGeoLayers2DColor(GeoWindowState s, WorldGLTransformManager *glt);
    void DrawUILayers(GeoWindowState s, WorldGLTransformManager *glt);
    void DrawGeoLayers2DElevation(GeoWindowState s, WorldGLTransformManager *glt);
    // 3D passes (render thread, inside the frame).
    void DrawToFrameBuffer3D(GeoWindowState s);
    // Renders the three detail levels and records them in *s.
    void DrawColoredTerrain3D(GeoWindowState *s);
    void DrawBaseLayers3D(GeoWindowState s);
    void Draw3DObjects(GeoWindowState s);
    void Draw3DPost(GeoWindowState s);

    // Model layers over a display map and its texture (the duo form: two
    // bands); neither map nor texture is owned.
    UIGeoLayer *GetUIModelRasterLayer(cTMap *map, OpenGLCLTexture *texture, QString name, QString file,
                                      bool native);
    UIGeoLayer *GetUIModelDuoRasterLayer(cTMap *map1, OpenGLCLTexture *texture1, cTMap *map2,
                                         OpenGLCLTexture *texture2, QString name, QString file, bool native);
    // Raster files as streamed, in-memory, time-series and two-band layers;
    // null when the first file holds no readable raster. GUI thread.
    UIGeoLayer *GetUIStreamLayerFromFile(QString path);
    UIGeoLayer *GetUILayerFromFile(QString path);
    UIGeoLayer *GetUITimeSeriesLayerFromFile(QList<QString> paths);
    UIGeoLayer *GetUIDuoLayerFromFile(QList<QString> paths);
    // Render thread, model's UILayerRemoveMutex held, layer lock not held.
    // Add builds the layers of the model's display data and remembers them;
    // Remove takes those and every model layer out, each after its OnDestroy.
    void AddNativeUILayers();
    void RemoveNativeUILayers();
    // Flags the GLFW window to close; the render loop then ends the pass.
    void SignalClose();

    // Drawing flags, each under the layer lock.
    void SetDraw3D(bool x);
    void SetDraw3DGlobe(bool x);
    void SetUIDraw(bool x);
    void SetLinesDraw(bool x);
    void SetUIScale(double x);
    void SetLegendDraw(bool x);

    // The system the last frame was drawn in (a pending change is not visible yet).
    // This and GetLook show, on the GUI thread, a table dialog that a frame
    // waits for while they wait for the layer lock.
    GeoProjection GetCurrentProjection();
    // Requests view system p for the next frame when it differs from the
    // shown one, or when forced; clears the focus locations then.
    void SetCurrentProjection(GeoProjection p, bool forceupdate);

    // Appends the layer (now the window's) with the smallest free positive id;
    // the first geo layer while the stack holds no user layer aims the view at
    // it. Emits OnMapsChanged after the lock when emitsignal. Returns 0.
    int AddUILayer(UILayer *ML, bool emitsignal);
    // Flags only: the next frame destroys the layer and announces it.
    void RemoveUILayer(UILayer *ML, bool emitsignal);
    // Records the request; the frame driver carries it out.
    void ReplaceUILayer(UILayer *ML, UILayer *ml2);
    // Puts ML into the entry with its id (searched from the last); the layer
    // that was there leaves the list without further calls.
    void SetUILayerAs(UILayer *ML, bool emitsignal);
    // The non-user layers keep their places; the user layers become newlist.
    void SetLayerOrder(QList<UILayer *> newlist, bool emitsignal);
    // The user layers, last in the list first.
    QList<UILayer *> GetUILayers();
    // Both take the layer lock: never call them holding it.
    int GetUILayerCount();
    UILayer *GetUILayer(int i);
    // Searched from the last entry; null when none.
    UILayer *GetUILayerFromName(QString name);
    UILayer *GetUILayerFromID(int id);
    void SetFocusLayer(UILayer *l);
    // The caller has set the layer's m_Editing already.
    void SetEditor(UILayerEditor *e);
    QList<KRZVector2> GetFocusLocations();

    // The view rectangle of the current window state.
    BoundingBox GetLook();
    // A box whose x extent is not finite and positive leaves the view as it is.
    void LookAt(BoundingBox b);
    void LookAt(UIGeoLayer *l);
    WorldGeoProbeResult ProbeAll();
    WorldGeoProbeResult ProbeLayer(UILayer *l);

    // Scenes (GUI thread, under the layer lock): SaveTo writes the saveable
    // layers of registered types, then the kept elements of unknown types;
    // LoadFrom replaces the removable user layers by the scene's layers.
    void SaveTo(QJsonObject *obj);
    void LoadFrom(QJsonObject *obj);
    // Creates m_LayerRegistry with the layer types that can be restored.
    void RegisterLayerTypes();

    // Layer builders (calling thread); each new layer, owned by the caller,
    // gets the default style of its kind. Null for a null map or shape file,
    // and from the file builder when the reader throws an integer.
    UILayer *GetUILayerFromMap(cTMap *map, QString name, bool native);
    UILayer *GetUIVectorLayerFromFile(QString path);
    UILayer *GetUILayerFromShapeFile(ShapeFile *map, QString name, bool native);
    // Null when the file cannot be read (the reader has logged why).
    UILayer *GetUIPointCloudLayerFromFile(QString path);
    // The built-in imagery and elevation web layers.
    UILayer *GetGoogleLayer();
    UILayer *GetGoogleDEMLayer();
    // Scenery, each added to the stack at once (with OnMapsChanged).
    void AddOceanLayer();
    void AddSkyBoxLayer();
    void AddCloudLayer();

    // Frame steps (render thread, layer lock held). UpdateCamera fits, moves
    // and couples the cameras; returns false.
    bool UpdateCamera();
    // Fills m_CurrentWindowState for the frame, all but its projection.
    void UpdateCurrentWindowState();
    // Counts this frame's transforms in every manager and drops unused ones
    // (m_CRSMutex held).
    void UpdateTransformers();
    // Hands the queued input to every layer, then the editor (MouseStateMutex held).
    void InputToLayers();

    // GLFW listener (GUI thread): input is only gathered here.
    void OnMouseScroll(double scrollx, double scrolly) override;
    void OnMouseMove(double posx, double posy) override;
    void OnMouseInOut(bool entered) override;
    void OnMouseKey(int button, int action, int mods) override;
    void OnFrameBufferSize(int width, int height) override;
    void OnKey(int key, int action, int mods) override;

    // Layer stack: drawing order; owned.
    QList<UILayer *> m_UILayerList;
    UILayer *m_UIFocusLayer = nullptr;
    QMutex m_UILayerMutex;
    // Owned; null when no layer is edited.
    UILayerEditor *m_LayerEditor = nullptr;
    // Owned: editors replaced before a frame closed them; the next frame closes them.
    QList<UILayerEditor *> m_ReplacedEditors;

    // Requested for the next frame; guarded by m_CRSMutex.
    GeoProjection m_CurrentProjection;
    bool m_CRSChanged = false;
    QMutex m_CRSMutex;

    GeoWindowState m_CurrentWindowState;
    GeoWindowState m_CurrentDrawWindowState;

    QMutex m_FocusMutex;
    QList<KRZVector2> m_FocusLocations;
    QList<BoundingBox> m_FocusSquare;

    // Guards m_MouseState, m_CursorView, m_SunDir and m_SunDrag.
    QMutex MouseStateMutex;
    World2DMouseState m_MouseState;
    WorldCursorView m_CursorView;

    bool m_DrawUI = true;
    bool m_DrawLines = false;
    double m_DrawUIScale = 1.0;
    bool m_DrawLegends = true;
    bool m_Draw3D = false;
    bool m_Draw3DGlobe = false;

    KRZVector3 m_SunDir = KRZVector3(0.0f, 0.4f, 1.0f);
    bool m_SunDrag = false;

    // Owned.
    GL3DCamera *m_Camera3D = nullptr;
    GL3DCameraController *m_Camera3DController = nullptr;
    GL2DCamera *m_Camera2D = nullptr;
    GL2DCameraController *m_Camera2DController = nullptr;
    GL3DElevationProvider *m_ElevationProvider = nullptr;
    WorldGLTransformManager *m_TransformManager = nullptr;

    QElapsedTimer m_time;
    qint64 m_timeold = 0;
    // Seconds since the previous frame and since the first.
    float m_GLDT = 0.0f;
    float m_GLT = 0.0f;
    bool dt_first = true;
    bool draw_first = true;
    // World position under the cursor at the previous frame.
    KRZVector3 m_Prev_GeoLoc;

    // Made by the first frame; entry i of each list belongs to detail level i.
    QList<OpenGLCLMSAARenderTarget *> m_2D3DRenderCTargets;
    QList<OpenGLCLMSAARenderTarget *> m_2D3DRenderDTargets;
    QList<float> m_2D3DRenderTargetScales;
    QList<BoundingBox> m_2D3DRenderTargetBoundingBox;
    // Owned.
    QList<WorldGLTransformManager *> m_2D3DTransformManager;
    OpenGLCLMSAARenderTarget *m_TDRenderTarget = nullptr;
    OpenGLCLMSAARenderTarget *m_3DRenderTarget = nullptr;
    OpenGLCLMSAARenderTarget *m_3DLayerRenderTargetC = nullptr;
    OpenGLCLMSAARenderTarget *m_3DLayerRenderTargetD = nullptr;
    // Owned; window height rows by width columns.
    cTMap *m_3DScreenPosX = nullptr;
    cTMap *m_3DScreenPosY = nullptr;
    cTMap *m_3DScreenPosZ = nullptr;

    OpenGLCLManager *m_OpenGLCLManager = nullptr;
    KRZModel *m_Model = nullptr;
    // What AddNativeUILayers added and RemoveNativeUILayers has not taken out
    // yet; guarded by the layer lock.
    QList<UILayer *> m_NativeModelLayers;
    // Owned.
    UILayerTypeRegistry *m_LayerRegistry = nullptr;
    // Scene elements of types this build cannot restore, kept unchanged so
    // that a save does not drop them. Guarded by the layer lock.
    QList<QJsonObject> m_UnknownSceneLayers;

signals:
    // The layer list or a layer's place in it changed.
    void OnMapsChanged();
    // A focus location was added or the focus lists were emptied.
    void OnFocusLocationChanged();

private:
    template <typename T>
    void SetUnderLayerLock(T &field, T value)
    {
        QMutexLocker lock(&m_UILayerMutex);
        field = value;
    }
    // The layer nearest the end of the list that matches; null when none (layer lock held).
    UILayer *FindFromLast(const std::function<bool(const UILayer *)> &matches) const;
    // Under the layer lock.
    void LookAtLocked(BoundingBox b);
    void LookAtLocked(UIGeoLayer *l);
    // The window's frame-buffer size, each at least 1.
    int WindowWidth() const;
    int WindowHeight() const;
    // The left shift key is held now (the manager's key table).
    bool ShiftHeld();
    void EmitIf(bool emitsignal);
    // Not flagged for removal, existing, drawn, no elevation style, not hill
    // shade, with a legend that is switched on.
    static bool IsLegendReady(const UILayer *l);
    // Frame steps: first-frame targets, window size, the model's reset,
    // removals and replacements, the view system.
    void CreateRenderTargets();
    void FollowWindowSize();
    void ServeModelReset();
    void CarryOutRemovals();
    void CloseEditor(UILayerEditor *e);
    void ApplyViewCRS();
    // The three painters aimed at target's multisample framebuffer.
    void AimPainters(const OpenGLCLMSAARenderTarget *target, int width, int height);
    // Calls op on every live layer, non-user layers first, each prepared if needed.
    void WalkLayers3D(const GeoWindowState &s,
                      void (UILayer::*op)(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *));
    void DrawLegends(GeoWindowState *s, bool user);
    void PrepareIfNeeded(UILayer *l, const GeoWindowState &s);
};
