/*
 * Gathers what a frame needs to know into m_CurrentWindowState: the 2D view's extent, window size,
 * legend count, interface scale, drawing switches and the ground position under the cursor. It
 * also leaves a small copy of the camera view in m_CursorView for the input handlers.
 * UpdateTransformers matches the transform managers, for the window and for each 2D level of the
 * 3D view, to the projections of the present geo layers.
 */
#include "interface/glplot/worldwindow.h"

#include "interface/glplot/gl2dcamera.h"
#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/uilayer.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "spatial/geo/raster/ctmap.h"

#include <QMutexLocker>

#include <algorithm>

namespace
{

constexpr int MaximumLegends = 4;

// The world position under pixel (x, y) of the 3D view; false when the pixel
// lies outside the screen-position maps or shows no surface.
bool ScreenPosition(const cTMap *mx, const cTMap *my, const cTMap *mz, const GL3DCamera &camera, float x, float y,
                    KRZVector3 *pos)
{
    const int xi = static_cast<int>(x);
    const int yi = static_cast<int>(y);
    const int rows = mx->nrRows();
    if (yi < 0 || yi >= rows || xi < 0 || xi >= mx->nrCols()) {
        return false;
    }
    // Window y runs down and map rows run up: with 600 rows, yi 0 reads row 599.
    const size_t row = static_cast<size_t>(rows - 1 - yi);
    // Pixels without a surface keep the clear value -1e30.
    pos->x = mx->data[row][xi] + camera.m_Position.x;
    pos->y = my->data[row][xi];
    pos->z = mz->data[row][xi] + camera.m_Position.z;
    // A limit far above -1e30 still catches the clear value after the camera's x has been added to
    // it.
    return pos->x > -1e25f;
}

} // namespace

bool WorldWindow::IsLegendReady(const UILayer *l)
{
    if (l->ShouldBeRemoved() || !l->Exists() || !l->HasLegend()) {
        return false;
    }
    const UILayerDrawLook look = l->GetDrawLook();
    return look.draw && !look.isDEM && !look.drawAsHillShade && look.drawLegend;
}

void WorldWindow::UpdateCurrentWindowState()
{
    const float W = static_cast<float>(WindowWidth());
    const float H = static_cast<float>(WindowHeight());
    GeoWindowState &s = m_CurrentWindowState;
    const GL2DCamera &c = *m_Camera2D;

    s.FocusLayer = m_UIFocusLayer;
    s.scale = c.sizex;
    s.width = c.sizex;
    // Gives both axes the same ground size per pixel: 1000 wide in an 800 x 600 window makes 1000
    // * 600 / 800 = 750 high.
    s.height = c.sizex * H / W;
    s.translation_x = c.cx;
    s.translation_y = c.cy;
    s.tlx = c.tlx;
    s.tly = c.tly;
    s.brx = c.brx;
    s.bry = c.bry;
    s.scr_ratio = H / W;
    s.scr_pixwidth = W;
    s.scr_width = W;
    s.scr_pixheight = H;
    s.scr_height = H;
    s.Camera3D = m_Camera3D;

    {
        // Released before MouseStateMutex is taken below; OnMouseKey nests the two the other way
        // round, so holding both here could deadlock.
        QMutexLocker focus(&m_FocusMutex);
        s.m_FocusLocations = m_FocusLocations;
        s.m_FocusSquare = m_FocusSquare;
    }

    const int legends = static_cast<int>(std::count_if(m_UILayerList.cbegin(), m_UILayerList.cend(), IsLegendReady));
    s.legendindex = 0;
    s.legendtotal = std::min(legends, MaximumLegends);

    const float m = (W + H) / 2.0f;
    // The factor is 0.5 up to a mean window size of 500 and then grows as mean / 1000, so 1200 x
    // 800 gives 1.0. Both pieces meet at 500, so the interface does not jump in size.
    const float f = (m > 0.0f && 0.05f * m > 25.0f) ? 0.05f * m * 0.5f / 25.0f : 0.5f;
    s.ui_scale = f * static_cast<float>(m_DrawUIScale);
    s.ui_scalem = static_cast<float>(m_DrawUIScale);
    s.ui_scale2d3d = 1.0f;

    s.draw_lines = m_DrawLines;
    s.draw_ui = m_DrawUI;
    s.draw_legends = m_DrawLegends;
    s.is_3d = m_Draw3D;
    s.is_globe = m_Draw3DGlobe;
    s.m_time = m_GLT;

    s.m_2D3DRenderTargetScales = m_2D3DRenderTargetScales;
    s.m_2D3DRenderTargetBoundingBox.clear();
    s.GL_FrameBuffer3DLayerColor = m_3DLayerRenderTargetC;
    s.GL_FrameBuffer3DLayerElevation = m_3DLayerRenderTargetD;

    QMutexLocker input(&MouseStateMutex);
    s.SunDir = m_SunDir;
    const float x = m_MouseState.Pos_x;
    const float y = m_MouseState.Pos_y;
    KRZVector3 geo;
    bool hit = false;
    if (m_3DScreenPosX != nullptr && m_3DScreenPosY != nullptr && m_3DScreenPosZ != nullptr) {
        if (m_Draw3D) {
            hit = ScreenPosition(m_3DScreenPosX, m_3DScreenPosY, m_3DScreenPosZ, *m_Camera3D, x, y, &geo);
        } else {
            hit = true;
            // Linear between the edges: tlx 0, brx 1000 and W 800 put x 400 at 500, while y 0 maps
            // to bry and y H to tly.
            geo = KRZVector3(s.tlx + (s.brx - s.tlx) * x / W, 0.0f, s.bry + (s.tly - s.bry) * y / H);
        }
    }
    // ScreenPosition may have written geo even on a miss, so it is zeroed; MouseHit tells this
    // zero from a real position.
    if (!hit) {
        geo = KRZVector3();
    }
    s.MouseHit = hit;
    s.MouseGeoPosX = geo.x;
    s.MouseGeoPosY = geo.y;
    s.MouseGeoPosZ = geo.z;
    s.MousePosX = x;
    s.MousePosY = (H - 1.0f) - y;
    s.no_async = false;

    // Copied under MouseStateMutex, so the input handlers can work out the cursor ray without
    // touching the camera.
    m_CursorView.LookAtNoTranslation = m_Camera3D->m_CLookAtNoTranslation;
    m_CursorView.Viewport = m_Camera3D->m_viewportSize;
    m_CursorView.MouseGeoPosX = s.MouseGeoPosX;
    m_CursorView.MouseGeoPosZ = s.MouseGeoPosZ;
}

void WorldWindow::UpdateTransformers()
{
    const GeoProjection &view = m_CurrentWindowState.projection;
    QList<UIGeoLayer *> geoLayers;
    for (UILayer *l : m_UILayerList) {
        if (l->IsGeo()) {
            geoLayers.append(static_cast<UIGeoLayer *>(l));
        }
    }
    // Counts start at zero, each geo layer adds its projection for this size, and entries left at
    // zero are dropped. Removing before the layers are added would drop entries still in use.
    const auto count = [&](WorldGLTransformManager *tm, const OpenGLCLMSAARenderTarget *target, int w, int h) {
        tm->ResetRefsZero();
        if (target != nullptr) {
            w = target->m_FrameBufferWidth;
            h = target->m_FrameBufferHeight;
        }
        for (UIGeoLayer *l : geoLayers) {
            tm->Add(w, h, view, l->GetProjection());
        }
        tm->RemoveWithRefsZero();
    };
    count(m_TransformManager, nullptr, WindowWidth(), WindowHeight());
    for (int k = 0; k < m_2D3DTransformManager.size(); k++) {
        count(m_2D3DTransformManager.at(k), k < m_2D3DRenderCTargets.size() ? m_2D3DRenderCTargets.at(k) : nullptr,
              WindowWidth(), WindowHeight());
    }
}
