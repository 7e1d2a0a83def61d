/*
 * Runs one frame of the world view, from the clock to the final draw. Draw first brings the
 * targets and the model's layers up to date, then moves the camera, carries out pending removals
 * and settles the window state and projection, and only then passes input on and draws. The order
 * matters because each stage reads what the earlier ones left in m_CurrentWindowState and
 * m_UILayerList. The helpers that touch the layer list or the editor rely on Draw holding the
 * locks.
 */
#include "interface/glplot/worldwindow.h"

#include "interface/glplot/gl3delevationprovider.h"
#include "interface/glplot/world2dmousestate.h"
#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/uilayer.h"
#include "interface/layer/uilayereditor.h"
#include "model/model.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "spatial/geo/raster/ctmap.h"

#include <QMutexLocker>

namespace
{

constexpr float MinimumFrameTime = 1e-5f;
constexpr int LevelCount = 3;
constexpr float LevelScales[LevelCount] = {6.0f, 40.0f, 250.0f};
constexpr int LevelColourSizes[LevelCount] = {1500, 1500, 1000};
constexpr int LevelDepthSize = 1000;
constexpr int LayerColourSize = 1500;
constexpr int LayerDepthSize = 1000;
constexpr int FrameSamples = 4;

OpenGLCLMSAARenderTarget *NewColourTarget(int w, int h, int samples, int r32layers)
{
    auto *t = new OpenGLCLMSAARenderTarget();
    t->Create(w, h, samples, GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, r32layers);
    return t;
}

OpenGLCLMSAARenderTarget *NewDepthTarget(int w, int h, int samples)
{
    auto *t = new OpenGLCLMSAARenderTarget();
    t->Create(w, h, samples, GL_R32F, GL_R32F, GL_RED, GL_FLOAT, 0, 0);
    return t;
}

// Takes rows before columns, the reverse of the width and height order of the target helpers
// above.
cTMap *NewScreenRaster(int rows, int cols)
{
    return new cTMap(MaskedRaster<float>(rows, cols, 0.0, 0.0, 1.0), QString(), QString(), false);
}

} // namespace

// Turns the nanoseconds since the last frame into seconds: 16000000 gives 0.016. A zero or
// negative gap becomes the minimum, so m_GLDT stays positive. The first frame has no earlier one
// to measure from, so it uses the minimum and leaves the running time m_GLT alone.
void WorldWindow::AdvanceFrameClock(qint64 now)
{
    float dt = static_cast<float>(static_cast<double>(now - m_timeold) / 1e9);
    if (!(dt > MinimumFrameTime)) {
        dt = MinimumFrameTime;
    }
    m_GLDT = dt;
    if (dt_first) {
        m_GLDT = MinimumFrameTime;
        dt_first = false;
    } else {
        m_GLT += dt;
    }
}

// Draw runs this once, on its first frame, and before FollowWindowSize, which uses the targets and
// rasters made here.
void WorldWindow::CreateRenderTargets()
{
    // The lists grow in step, so index k means the same level in each of them. The elevation model
    // has the size of that level's depth target.
    for (int k = 0; k < LevelCount; k++) {
        m_2D3DRenderCTargets.append(NewColourTarget(LevelColourSizes[k], LevelColourSizes[k], 1, 0));
        m_2D3DRenderDTargets.append(NewDepthTarget(LevelDepthSize, LevelDepthSize, 1));
        m_2D3DRenderTargetScales.append(LevelScales[k]);
        m_2D3DTransformManager.append(new WorldGLTransformManager(m_OpenGLCLManager));
        m_ElevationProvider->AddElevationModel(LevelDepthSize, LevelDepthSize);
    }
    m_3DLayerRenderTargetC = NewColourTarget(LayerColourSize, LayerColourSize, 1, 0);
    m_3DLayerRenderTargetD = NewDepthTarget(LayerDepthSize, LayerDepthSize, 1);
    m_3DRenderTarget = NewColourTarget(WindowWidth(), WindowHeight(), FrameSamples, 6);
    m_TDRenderTarget = NewDepthTarget(WindowWidth(), WindowHeight(), FrameSamples);
    m_3DScreenPosX = NewScreenRaster(WindowHeight(), WindowWidth());
    m_3DScreenPosY = NewScreenRaster(WindowHeight(), WindowWidth());
    m_3DScreenPosZ = NewScreenRaster(WindowHeight(), WindowWidth());
}

void WorldWindow::FollowWindowSize()
{
    const int w = WindowWidth();
    const int h = WindowHeight();
    for (OpenGLCLMSAARenderTarget *t : {m_3DRenderTarget, m_TDRenderTarget}) {
        // Create destroys the old objects and keeps the samples, formats and layers.
        t->Resize(w, h);
    }
    // The X raster stands for all three, since they are created and replaced together. A window of
    // 1280 by 720 gives 720 rows and 1280 columns; an unchanged size keeps the rasters.
    if (m_3DScreenPosX->nrRows() != h || m_3DScreenPosX->nrCols() != w) {
        for (cTMap **m : {&m_3DScreenPosX, &m_3DScreenPosY, &m_3DScreenPosZ}) {
            delete *m;
            *m = NewScreenRaster(h, w);
        }
    }
}

// Must run before Draw takes m_UILayerMutex, because both native layer functions lock it
// themselves.
void WorldWindow::ServeModelReset()
{
    if (m_Model == nullptr || !m_Model->m_RequiresUIReset) {
        return;
    }
    // Cleared before the work starts, so that a request raised while the layers are being rebuilt
    // is kept for the next frame.
    m_Model->m_RequiresUIReset = false;
    RemoveNativeUILayers();
    // Without maps the old layers are still removed, and no native layers exist until the next
    // reset request.
    if (m_Model->m_UIMapsSet) {
        AddNativeUILayers();
    }
}

// The editor is closed first, then gives up its OpenGL and OpenCL resources, and is deleted last.
// The pointer dangles afterwards, so callers drop it from wherever they keep it.
void WorldWindow::CloseEditor(UILayerEditor *e)
{
    e->OnClose();
    e->OnDestroy(m_OpenGLCLManager);
    delete e;
}

void WorldWindow::CarryOutRemovals()
{
    bool changed = false;
    // Runs backwards so that removeAt does not make the loop skip a layer. A layer marked for both
    // removal and replacement is removed.
    for (int i = m_UILayerList.size() - 1; i >= 0; i--) {
        UILayer *l = m_UILayerList.at(i);
        if (l->ShouldBeRemoved()) {
            l->OnDestroy(m_OpenGLCLManager);
            m_UILayerList.removeAt(i);
            changed = true;
        } else if (l->ShouldBeReplaced() && l->GetReplaceLayer() != nullptr) {
            // The replacement takes the old layer's place and id.
            UILayer *replacement = l->GetReplaceLayer();
            replacement->SetID(l->GetID());
            m_UILayerList[i] = replacement;
            l->OnDestroy(m_OpenGLCLManager);
            changed = true;
        }
    }
    for (UILayerEditor *e : m_ReplacedEditors) {
        CloseEditor(e);
        changed = true;
    }
    m_ReplacedEditors.clear();
    if (m_LayerEditor != nullptr && m_LayerEditor->ShouldBeRemoved()) {
        CloseEditor(m_LayerEditor);
        m_LayerEditor = nullptr;
        changed = true;
    }
    if (changed) {
        emit OnMapsChanged();
    }
}

// Passes a projection change to the layers while m_CRSMutex holds the projection steady. A change
// of the view reaches each layer; a change of one layer's own projection reaches that layer and
// the editor working on it.
void WorldWindow::ApplyViewCRS()
{
    QMutexLocker crs(&m_CRSMutex);
    m_CurrentWindowState.projection = m_CurrentProjection;
    bool editorServed = false;
    for (UILayer *l : m_UILayerList) {
        if (!m_CRSChanged && !l->IsCRSChanged()) {
            continue;
        }
        l->OnCRSChanged(m_OpenGLCLManager, m_CurrentWindowState, m_TransformManager);
        if (m_LayerEditor != nullptr && m_LayerEditor->GetLayer() == l) {
            m_LayerEditor->OnCRSChanged(m_OpenGLCLManager, m_CurrentWindowState, m_TransformManager);
            editorServed = true;
        }
    }
    // Serves an editor whose layer was not met in the loop. The flag keeps an editor already
    // served from being called twice.
    if (m_LayerEditor != nullptr && !editorServed && m_CRSChanged) {
        m_LayerEditor->OnCRSChanged(m_OpenGLCLManager, m_CurrentWindowState, m_TransformManager);
    }
    // Cleared only now, because the loop and the editor test above both read it.
    m_CRSChanged = false;
    UpdateTransformers();
}

void WorldWindow::Draw()
{
    // Taken at the very start and stored in m_timeold below, so the next interval spans the whole
    // frame, drawing included.
    const qint64 now = m_time.nsecsElapsed();
    AdvanceFrameClock(now);
    if (draw_first) {
        draw_first = false;
        CreateRenderTargets();
    }
    FollowWindowSize();
    m_timeold = now;

    // World-view lock order: the model's layer lock, then the stack's.
    QMutexLocker modelLock(m_Model != nullptr ? &m_Model->UILayerRemoveMutex : nullptr);
    ServeModelReset();
    QMutexLocker layerLock(&m_UILayerMutex);

    UpdateCamera();
    CarryOutRemovals();
    UpdateCurrentWindowState();
    // The projection is written after UpdateCurrentWindowState and before the transform manager
    // reads the state.
    ApplyViewCRS();
    m_TransformManager->UpdateFromWindowState(m_CurrentWindowState);

    // The draw state is a copy, so the framebuffer chosen here does not alter
    // m_CurrentWindowState. In 3D the frame goes to m_3DRenderTarget, otherwise straight to the
    // window's own buffer.
    m_CurrentDrawWindowState = m_CurrentWindowState;
    OpenGLCLMSAARenderTarget *target = m_Draw3D ? m_3DRenderTarget : m_OpenGLCLManager->GetFrameBuffer();
    m_CurrentDrawWindowState.GL_FrameBuffer = target;
    m_CurrentDrawWindowState.GL_PrimaryFrameBuffer = target;

    {
        // One lock spans both delivery and reset, so input that arrives in between cannot be wiped
        // before the layers have seen it.
        QMutexLocker input(&MouseStateMutex);
        InputToLayers();
        m_MouseState.ResetFrame();
    }

    for (UILayer *l : m_UILayerList) {
        if (l->IsUser() && !l->ShouldBeRemoved() && l->Exists() && l->GetDrawLook().draw) {
            l->OnDraw(m_OpenGLCLManager, m_CurrentWindowState);
        }
    }
    if (m_LayerEditor != nullptr) {
        m_LayerEditor->OnDraw(m_OpenGLCLManager, m_CurrentWindowState);
    }

    if (m_Draw3D) {
        DrawToFrameBuffer3D(m_CurrentDrawWindowState);
    } else {
        DrawToFrameBuffer2D(m_CurrentDrawWindowState, nullptr);
    }
}
