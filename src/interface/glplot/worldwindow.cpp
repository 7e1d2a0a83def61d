/*
 * Builds and frees the world view's objects and gives other threads guarded access to its view
 * state. Setters and the public LookAt calls take the layer lock and then write a field or call a
 * LookAtLocked variant. A projection change is only recorded as a request, whereas a look change
 * is written at once to both cameras and the window state. Reads that the GUI thread may make
 * during a frame go through LayerReadLock.
 */
#include "interface/glplot/worldwindow.h"

#include "interface/glplot/gl2dcamera.h"
#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/gl3delevationprovider.h"
#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/3d/uiterrainlayer.h"
#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/ui/uimapedge.h"
#include "interface/layer/uilayer.h"
#include "interface/layer/uilayereditor.h"
#include "interface/layer/uilayertyperegistry.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "spatial/geo/raster/ctmap.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// The layer lock for reads of the view that the GUI thread makes while the
// render thread may hold it in a frame that waits for a table dialog.
class LayerReadLock
{
public:
    // The destructor unlocks unconditionally, so the constructor has to end with the mutex held.
    explicit LayerReadLock(WorldWindow &w) : m_Mutex(w.m_UILayerMutex)
    {
        w.m_OpenGLCLManager->LockServingDialogs(m_Mutex);
    }
    ~LayerReadLock() { m_Mutex.unlock(); }
    LayerReadLock(const LayerReadLock &) = delete;
    LayerReadLock &operator=(const LayerReadLock &) = delete;

private:
    QMutex &m_Mutex;
};

} // namespace

WorldWindow::WorldWindow(OpenGLCLManager *manager) : QObject(nullptr), m_OpenGLCLManager(manager)
{
    m_OpenGLCLManager->AddListener(this);
    m_TransformManager = new WorldGLTransformManager(m_OpenGLCLManager);

    // The map border and the terrain are layers 1 and 2 and stay first in the
    // drawing order for the window's life.
    UILayer *edge = new UIMapEdgeLayer();
    UILayer *terrain = new UITerrainLayer();
    for (UILayer *l : {edge, terrain}) {
        l->m_IsNative = true;
        l->m_IsUser = false;
        AddUILayer(l, true);
    }

    // Forced, so that the change is flagged even when the state's projection already equals the
    // generic one.
    SetCurrentProjection(GeoProjection::GetGeneric(), true);

    // The provider and cameras come before the controllers, which store the pointers they are
    // given.
    m_ElevationProvider = new GL3DElevationProvider();
    m_Camera3D = new GL3DCamera();
    m_Camera3DController = new GL3DCameraController(m_Camera3D, m_ElevationProvider);
    m_Camera2D = new GL2DCamera();
    m_Camera2DController = new GL2DCameraController(m_Camera2D);

    RegisterLayerTypes();

    m_time.start();
    m_timeold = m_time.nsecsElapsed();
    m_GLDT = 0.0f;
}

// Controllers go before the cameras they point to. Render targets and position rasters are made by
// the first frame, so they may still be null here, and deleting null does nothing.
WorldWindow::~WorldWindow()
{
    qDeleteAll(m_UILayerList);
    delete m_LayerEditor;
    qDeleteAll(m_ReplacedEditors);
    delete m_Camera3DController;
    delete m_Camera2DController;
    delete m_Camera3D;
    delete m_Camera2D;
    delete m_ElevationProvider;
    delete m_TransformManager;
    qDeleteAll(m_2D3DTransformManager);
    delete m_3DScreenPosX;
    delete m_3DScreenPosY;
    delete m_3DScreenPosZ;
    qDeleteAll(m_2D3DRenderCTargets);
    qDeleteAll(m_2D3DRenderDTargets);
    delete m_3DLayerRenderTargetC;
    delete m_3DLayerRenderTargetD;
    delete m_3DRenderTarget;
    delete m_TDRenderTarget;
    delete m_LayerRegistry;
}

void WorldWindow::SetModel(KRZModel *model) { m_Model = model; }

void WorldWindow::SignalClose() { m_OpenGLCLManager->SetWindowShouldClose(); }

// A frame holds the same lock from start to end, so this call waits for it and the flag cannot
// change halfway through a drawing.
void WorldWindow::SetDraw3D(bool x) { SetUnderLayerLock(m_Draw3D, x); }

void WorldWindow::SetDraw3DGlobe(bool x) { SetUnderLayerLock(m_Draw3DGlobe, x); }

void WorldWindow::SetUIDraw(bool x) { SetUnderLayerLock(m_DrawUI, x); }

void WorldWindow::SetLinesDraw(bool x) { SetUnderLayerLock(m_DrawLines, x); }

void WorldWindow::SetUIScale(double x) { SetUnderLayerLock(m_DrawUIScale, x); }

void WorldWindow::SetLegendDraw(bool x) { SetUnderLayerLock(m_DrawLegends, x); }

GeoProjection WorldWindow::GetCurrentProjection()
{
    LayerReadLock lock(*this);
    return m_CurrentWindowState.projection;
}

void WorldWindow::SetCurrentProjection(GeoProjection p, bool forceupdate)
{
    QMutexLocker lock(&m_UILayerMutex);
    // Compares with the projection last drawn, not with the requested one. The three locks below
    // nest in the order the class prescribes; taking them in another order could deadlock with the
    // frame.
    if (p.IsEqualTo(m_CurrentWindowState.projection) && !forceupdate) {
        return;
    }
    QMutexLocker crs(&m_CRSMutex);
    m_CRSChanged = true;
    m_CurrentProjection = p;
    QMutexLocker focus(&m_FocusMutex);
    m_FocusSquare.clear();
    m_FocusLocations.clear();
}

// The floor of 1 keeps the aspect ratio in LookAtLocked from dividing by zero when the window has
// no area.
int WorldWindow::WindowWidth() const { return std::max(m_OpenGLCLManager->GL_GLOBAL.Width, 1); }

int WorldWindow::WindowHeight() const { return std::max(m_OpenGLCLManager->GL_GLOBAL.Height, 1); }

BoundingBox WorldWindow::GetLook()
{
    LayerReadLock lock(*this);
    const GeoWindowState &s = m_CurrentWindowState;
    return BoundingBox(s.tlx, s.brx, s.tly, s.bry);
}

// The mutex is not recursive, so code that already holds the layer lock must call LookAtLocked
// instead.
void WorldWindow::LookAt(BoundingBox b)
{
    QMutexLocker lock(&m_UILayerMutex);
    LookAtLocked(b);
}

void WorldWindow::LookAt(UIGeoLayer *l)
{
    QMutexLocker lock(&m_UILayerMutex);
    LookAtLocked(l);
}

void WorldWindow::LookAtLocked(BoundingBox b)
{
    // The absolute value accepts swapped x bounds. The check is made after narrowing to float, so
    // a width that is positive as a double but rounds to 0 or overflows to infinity is rejected as
    // well.
    const float sizex = static_cast<float>(std::fabs(b.m_MaxX - b.m_MinX));
    // A point (an empty file) or a broken extent would collapse or poison both cameras.
    if (!b.AllFinite() || !std::isfinite(sizex) || !(sizex > 0.0f)) {
        return;
    }
    GL2DCamera &c = *m_Camera2D;
    c.cy = static_cast<float>((b.m_MinY + b.m_MaxY) * 0.5);
    c.cx = static_cast<float>((b.m_MinX + b.m_MaxX) * 0.5);
    c.sizex = sizex;
    // Only the width of the box sets the zoom: a width of 200 on an 800 by 400 screen gives a
    // height of 100. The box's own height affects just the centre, so a tall box extends past the
    // view.
    c.sizey = c.screensizex > 1 ? c.sizex * c.screensizey / c.screensizex : c.sizex * c.screensizey;
    c.UpdateCorners();

    // The 3D camera is placed from the fitted 2D rectangle, not from b.
    m_Camera3D->PlaceAndLookAtAuto(c.GetBoundingBox());

    // Written here as well as by the frame, so that GetLook returns the new view before the next
    // frame runs.
    GeoWindowState &s = m_CurrentWindowState;
    s.scale = c.sizex;
    s.width = c.sizex;
    s.translation_x = c.cx;
    s.translation_y = c.cy;
    s.tlx = c.tlx;
    s.brx = c.brx;
    // With width 200, a window of 800 by 600 and centre y 50, the height is 150 and y runs from
    // -25 to 125.
    s.height = c.sizex * static_cast<float>(WindowHeight()) / static_cast<float>(WindowWidth());
    s.tly = c.cy - s.height / 2.0f;
    s.bry = c.cy + s.height / 2.0f;
}

void WorldWindow::LookAtLocked(UIGeoLayer *l)
{
    const BoundingBox extent = l->GetBoundingBox();
    KRZVector2 lo(static_cast<float>(extent.m_MinX), static_cast<float>(extent.m_MinY));
    KRZVector2 hi(static_cast<float>(extent.m_MaxX), static_cast<float>(extent.m_MaxY));
    // The caller owns the returned transformer, hence the unique_ptr. The target is the projection
    // last drawn, since the cameras still work in it while a change is pending.
    std::unique_ptr<GeoCoordTransformer> t(
        GeoCoordTransformer::GetCoordTransformer(l->GetProjection(), m_CurrentWindowState.projection));
    // Transform passes the corners through for a missing, invalid or generic transformation.
    lo = t->Transform(lo);
    hi = t->Transform(hi);
    // Only two opposite corners are converted, so the box approximates a curved outline. Corners
    // that come out non-finite leave the view unchanged.
    LookAtLocked(BoundingBox(lo.x, hi.x, lo.y, hi.y));
}

WorldGeoProbeResult WorldWindow::ProbeAll() { return WorldGeoProbeResult(); }

WorldGeoProbeResult WorldWindow::ProbeLayer(UILayer *) { return WorldGeoProbeResult(); }
