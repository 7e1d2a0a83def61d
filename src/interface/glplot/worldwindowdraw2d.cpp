/*
 * Draws the layer stack into a 2D target, once as colour and once as terrain height. The colour
 * pass draws the user layers first, then the window's own layers and the legends over them; the
 * elevation pass draws only layers marked as DEM. Each pass points the shared painters at its own
 * target and returns them to the primary one at the end. Callers may pass their own transform
 * manager, as for an offscreen view, or null to use the window's.
 */
#include "interface/glplot/worldwindow.h"

#include "interface/layer/uilayer.h"
#include "interface/layer/uilayereditor.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "openglcl/painters/opengltexturepainter.h"

namespace
{

int PixelWidth(const GeoWindowState &s) { return static_cast<int>(s.scr_pixwidth); }
int PixelHeight(const GeoWindowState &s) { return static_cast<int>(s.scr_pixheight); }

} // namespace

// The three painters are shared by all passes, so they must be aimed before anything draws through
// them. A null target means framebuffer 0, the default one.
void WorldWindow::AimPainters(const OpenGLCLMSAARenderTarget *target, int width, int height)
{
    const GLuint fb = target != nullptr ? target->fb_MSAAId : 0;
    m_OpenGLCLManager->m_ShapePainter->UpdateRenderTargetProperties(fb, width, height);
    m_OpenGLCLManager->m_TextPainter->UpdateRenderTargetProperties(fb, width, height);
    m_OpenGLCLManager->m_TexturePainter->UpdateRenderTargetProperties(fb, width, height);
}

// Can be called in several places per frame: a layer that already reports itself prepared costs
// just the check.
void WorldWindow::PrepareIfNeeded(UILayer *l, const GeoWindowState &s)
{
    if (!l->IsPrepared()) {
        l->OnPrepare(m_OpenGLCLManager, s);
    }
}

// The state comes by value, so the changes made while drawing stay out of the caller's copy.
// GL_FrameBuffer must not be null here, because it is dereferenced for the bind.
void WorldWindow::DrawToFrameBuffer2D(GeoWindowState s, WorldGLTransformManager *glt)
{
    const int w = PixelWidth(s);
    const int h = PixelHeight(s);
    AimPainters(s.GL_FrameBuffer, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, s.GL_FrameBuffer->fb_MSAAId);
    glViewport(0, 0, w, h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With no depth test, whatever is drawn later covers what is there, so the order of the layer
    // list decides what lies on top.
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);

    DrawGeoLayers2DColor(s, glt);
    DrawUILayers(s, glt);

    // The target may differ in size from the window, so the painters get the primary buffer and
    // the window's size back for whoever draws next.
    AimPainters(s.GL_PrimaryFrameBuffer, WindowWidth(), WindowHeight());
}

void WorldWindow::DrawToFrameBuffer2DElevation(GeoWindowState s, WorldGLTransformManager *glt)
{
    const int w = PixelWidth(s);
    const int h = PixelHeight(s);
    AimPainters(s.GL_FrameBuffer, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, s.GL_FrameBuffer->fb_MSAAId);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    // Pixels no layer covers read as no elevation.
    const GLfloat none[4] = {-1e30f, 0.0f, 0.0f, 1.0f};
    // Has to follow glClear, which would overwrite the marker with the ordinary clear colour. In a
    // one-channel float target only the first value, -1e30, is stored.
    glClearBufferfv(GL_COLOR, 0, none);
    glViewport(0, 0, w, h);

    DrawGeoLayers2DElevation(s, glt);

    AimPainters(s.GL_PrimaryFrameBuffer, WindowWidth(), WindowHeight());
}

void WorldWindow::DrawGeoLayers2DColor(GeoWindowState s, WorldGLTransformManager *glt)
{
    WorldGLTransformManager *tm = glt != nullptr ? glt : m_TransformManager;
    for (UILayer *l : m_UILayerList) {
        if (!l->IsUser()) {
            continue;
        }
        if (!l->IsPrepared()) {
            // A new layer builds its transformers before its first colour draw.
            l->OnPrepare(m_OpenGLCLManager, s);
            l->OnCRSChanged(m_OpenGLCLManager, s, tm);
        }
        const UILayerDrawLook look = l->GetDrawLook();
        // A DEM appears in the colour pass only when it is drawn as hillshade; its heights go
        // through DrawGeoLayers2DElevation.
        if (!l->ShouldBeRemoved() && l->Exists() && look.draw && (!look.isDEM || look.drawAsHillShade)) {
            l->OnDrawGeo(m_OpenGLCLManager, s, tm);
        }
    }
    if (m_LayerEditor == nullptr) {
        return;
    }
    if (!m_LayerEditor->IsPrepared()) {
        m_LayerEditor->OnPrepare(m_OpenGLCLManager);
        m_LayerEditor->OnCRSChanged(m_OpenGLCLManager, s, tm);
    }
    if (!m_LayerEditor->ShouldBeRemoved() && m_LayerEditor->Exists() && m_LayerEditor->IsDraw()) {
        m_LayerEditor->OnDrawGeo(m_OpenGLCLManager, s, tm);
    }
}

// Draws the legends of either the user layers or the others. Layers are prepared even when legends
// are switched off, and legendindex advances only for a legend really drawn, so skipped layers
// leave no gap.
void WorldWindow::DrawLegends(GeoWindowState *s, bool user)
{
    const bool legends = s->draw_legends && s->draw_ui;
    for (UILayer *l : m_UILayerList) {
        if (l->IsUser() != user) {
            continue;
        }
        PrepareIfNeeded(l, *s);
        if (!legends) {
            continue;
        }
        // Non-user layers decide their drawn state and style themselves.
        const bool ready = user ? IsLegendReady(l)
                                : !l->ShouldBeRemoved() && l->Exists() && l->HasLegend() && l->GetDrawLook().drawLegend;
        if (ready) {
            l->OnDrawLegend(m_OpenGLCLManager, *s);
            s->legendindex++;
        }
    }
}

// Draws the non-user layers and then all legends, so no layer of this pass covers a legend.
void WorldWindow::DrawUILayers(GeoWindowState s, WorldGLTransformManager *glt)
{
    WorldGLTransformManager *tm = glt != nullptr ? glt : m_TransformManager;
    const bool legends = s.draw_legends && s.draw_ui;
    s.legendindex = 0;
    s.legendtotal = 0;
    // The total is counted in a pass of its own, so that the first legend drawn already knows how
    // many are expected.
    for (UILayer *l : m_UILayerList) {
        PrepareIfNeeded(l, s);
        if (legends && IsLegendReady(l)) {
            s.legendtotal++;
        }
    }
    for (UILayer *l : m_UILayerList) {
        if (l->IsUser()) {
            continue;
        }
        PrepareIfNeeded(l, s);
        if (!l->ShouldBeRemoved() && l->Exists()) {
            l->OnDrawGeo(m_OpenGLCLManager, s, tm);
        }
    }
    // Both calls share one state through the pointer, so numbering continues: three user legends
    // take 0, 1 and 2, and the first non-user legend takes 3.
    DrawLegends(&s, true);
    DrawLegends(&s, false);
}

void WorldWindow::DrawGeoLayers2DElevation(GeoWindowState s, WorldGLTransformManager *glt)
{
    WorldGLTransformManager *tm = glt != nullptr ? glt : m_TransformManager;
    for (UILayer *l : m_UILayerList) {
        if (!l->IsUser()) {
            continue;
        }
        PrepareIfNeeded(l, s);
        const UILayerDrawLook look = l->GetDrawLook();
        // Hillshade plays no part here: a drawn DEM gives its heights either way, and with
        // hillshade on it shows in the colour pass as well.
        if (!l->ShouldBeRemoved() && l->Exists() && look.draw && look.isDEM) {
            l->OnDrawGeoElevation(m_OpenGLCLManager, s, tm);
        }
    }
}
