/*
 * Draws one frame of the 3D view. The ground around the camera is first rendered as square 2D
 * levels, each into a colour and an elevation target. The base layers are then drawn in 3D and
 * their screen positions read back, and the objects that can use those positions follow. The
 * result is copied into the window's framebuffer, where post-processing and legends go on top. The
 * frame's state is a copy, so changes reach later stages but not the caller.
 */
#include "interface/glplot/worldwindow.h"

#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/gl3delevationprovider.h"
#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/uilayer.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "spatial/geo/raster/ctmap.h"

#include <algorithm>
#include <iostream>

namespace
{

// The least camera height above the terrain a level is sized by.
constexpr float MinimumClearance = 0.01f;

} // namespace

// Runs one drawing step over the list twice, non-user layers first and then user layers, keeping
// list order within each pass. With user A, non-user B and user C the order is B, A, C. Each call
// gets its own copy of s.
void WorldWindow::WalkLayers3D(const GeoWindowState &s,
                               void (UILayer::*op)(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *))
{
    for (bool user : {false, true}) {
        for (UILayer *l : m_UILayerList) {
            if (l->IsUser() != user) {
                continue;
            }
            PrepareIfNeeded(l, s);
            if (!l->ShouldBeRemoved() && l->Exists()) {
                (l->*op)(m_OpenGLCLManager, s, m_TransformManager);
            }
        }
    }
}

void WorldWindow::DrawToFrameBuffer3D(GeoWindowState s)
{
    // The level passes aim GL at their own targets, so they run before the 3D target is cleared
    // and bound.
    DrawColoredTerrain3D(&s);
    s.GL_FrameBuffer = s.GL_PrimaryFrameBuffer;

    m_3DRenderTarget->ClearAll();
    glBindFramebuffer(GL_FRAMEBUFFER, m_3DRenderTarget->fb_MSAAId);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, s.GL_FrameBuffer->fb_MSAAId);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glViewport(0, 0, static_cast<int>(m_CurrentDrawWindowState.scr_pixwidth),
               static_cast<int>(m_CurrentDrawWindowState.scr_pixheight));
    // Now with the grey backdrop in attachment 0.
    s.GL_FrameBuffer->ClearAll();
    s.GL_FrameBuffer->SetAsTarget();

    DrawBaseLayers3D(s);
    std::cout << "done drawing base layers " << std::endl;
    // The textures read below are filled by this blit; without it they would lack the base layers
    // just drawn.
    m_3DRenderTarget->BlitToTexture();

    // The maps are filled when they match the window pixel for pixel. Otherwise the layers get
    // null maps and NoTexture and have to do without positions.
    if (m_3DScreenPosX->nrRows() == WindowHeight() && m_3DScreenPosX->nrCols() == WindowWidth()) {
        cTMap *maps[3] = {m_3DScreenPosX, m_3DScreenPosY, m_3DScreenPosZ};
        for (int i = 0; i < 3; i++) {
            // Texture 0 is the colour, so X comes from texture 1, Y from 2 and Z from 3.
            m_OpenGLCLManager->CopyTextureToMap(m_3DRenderTarget->GetTexture(i + 1), maps[i]);
        }
        s.ScreenPosX = m_3DScreenPosX;
        s.ScreenPosY = m_3DScreenPosY;
        s.ScreenPosZ = m_3DScreenPosZ;
        s.ScreenPosXTex = m_3DRenderTarget->GetTexture(1);
        s.ScreenPosYTex = m_3DRenderTarget->GetTexture(2);
        s.ScreenPosZTex = m_3DRenderTarget->GetTexture(3);
        s.ScreenNormalXTex = m_3DRenderTarget->GetTexture(4);
        s.ScreenNormalYTex = m_3DRenderTarget->GetTexture(5);
        s.ScreenNormalZTex = m_3DRenderTarget->GetTexture(6);
    } else {
        s.ScreenPosX = nullptr;
        s.ScreenPosY = nullptr;
        s.ScreenPosZ = nullptr;
        s.ScreenPosXTex = GeoWindowState::NoTexture;
        s.ScreenPosYTex = GeoWindowState::NoTexture;
        s.ScreenPosZTex = GeoWindowState::NoTexture;
        s.ScreenNormalXTex = GeoWindowState::NoTexture;
        s.ScreenNormalYTex = GeoWindowState::NoTexture;
        s.ScreenNormalZTex = GeoWindowState::NoTexture;
    }

    Draw3DObjects(s);
    m_3DRenderTarget->BlitToTexture();

    OpenGLCLMSAARenderTarget *window = m_OpenGLCLManager->GetFrameBuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, window->fb_MSAAId);
    const GLenum colour = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &colour);
    glViewport(0, 0, WindowWidth(), WindowHeight());
    glDisable(GL_DEPTH_TEST);
    m_OpenGLCLManager->DrawWithCopyProgram(m_3DRenderTarget->GetTexture(0));

    s.GL_FrameBuffer = window;
    Draw3DPost(s);
}

void WorldWindow::DrawColoredTerrain3D(GeoWindowState *s)
{
    // These lists and the member's boxes grow together in the loop, one entry per level, so index
    // k means the same level in each.
    s->GL_FrameBuffer3DWindow.clear();
    s->GL_FrameBuffer3DColor.clear();
    s->GL_FrameBuffer3DElevation.clear();
    m_2D3DRenderTargetBoundingBox.clear();

    // The shortest list sets the number of levels, which keeps the at(k) calls on these lists in
    // range.
    const int levels = std::min({m_2D3DRenderCTargets.size(), m_2D3DRenderDTargets.size(),
                                 m_2D3DRenderTargetScales.size(), m_2D3DTransformManager.size()});
    for (int k = 0; k < levels; k++) {
        const KRZVector3 eye = m_Camera3D->GetPosition();
        const float e = m_ElevationProvider->GetElevation(eye.x, eye.z);
        // A level's side grows with the camera's height above the ground. With scale 4, eye at 10
        // and ground at 2 it is 4 * 8 = 32; at or under the ground the clearance gives 4 * 0.01 =
        // 0.04 instead of zero or less.
        const float side = m_2D3DRenderTargetScales.at(k) * (std::max(eye.y, e + MinimumClearance) - e);
        OpenGLCLMSAARenderTarget *colour = m_2D3DRenderCTargets.at(k);
        OpenGLCLMSAARenderTarget *depth = m_2D3DRenderDTargets.at(k);

        // A fresh copy per level keeps one level's extent and target out of the next level and out
        // of s.
        GeoWindowState L = *s;
        L.scale = side;
        L.width = side;
        L.height = side;
        L.tlx = eye.x - side / 2.0f;
        L.brx = eye.x + side / 2.0f;
        L.tly = eye.z - side / 2.0f;
        L.bry = eye.z + side / 2.0f;
        L.translation_x = eye.x;
        L.translation_y = eye.z;
        L.scr_pixwidth = L.scr_width = static_cast<float>(colour->m_FrameBufferWidth);
        L.scr_pixheight = L.scr_height = static_cast<float>(colour->m_FrameBufferHeight);
        L.draw_ui = false;
        L.draw_legends = false;
        L.GL_FrameBuffer = colour;
        L.ui_scale2d3d = m_2D3DRenderTargetScales.at(0) / m_2D3DRenderTargetScales.at(k);

        WorldGLTransformManager *tm = m_2D3DTransformManager.at(k);
        tm->UpdateFromWindowState(L);
        DrawToFrameBuffer2D(L, tm);
        colour->BlitToTexture();

        L.GL_FrameBuffer = depth;
        L.scr_pixwidth = L.scr_width = static_cast<float>(depth->m_FrameBufferWidth);
        L.scr_pixheight = L.scr_height = static_cast<float>(depth->m_FrameBufferHeight);
        DrawToFrameBuffer2DElevation(L, tm);
        depth->BlitToTexture();

        const BoundingBox box(std::min(L.tlx, L.brx), std::max(L.tlx, L.brx), std::min(L.tly, L.bry),
                              std::max(L.tly, L.bry));
        s->GL_FrameBuffer3DColor.append(colour);
        s->GL_FrameBuffer3DElevation.append(depth);
        s->GL_FrameBuffer3DWindow.append(box);
        m_2D3DRenderTargetBoundingBox.append(box);
        if (k < m_ElevationProvider->m_ElevationMaps.size()) {
            m_ElevationProvider->SetElevationModel(k, m_OpenGLCLManager, depth, box);
        }
    }
    s->m_2D3DRenderTargetBoundingBox = m_2D3DRenderTargetBoundingBox;
}

// Two separate walks, so the layers' OnPreDraw3D calls are done before the first OnDraw3D.
void WorldWindow::DrawBaseLayers3D(GeoWindowState s)
{
    WalkLayers3D(s, &UILayer::OnPreDraw3D);
    WalkLayers3D(s, &UILayer::OnDraw3D);
}

// Each walk finishes before the next begins, so the transparency depth map step is complete before
// the transparent layers draw.
void WorldWindow::Draw3DObjects(GeoWindowState s)
{
    WalkLayers3D(s, &UILayer::OnDraw3DGeo);
    WalkLayers3D(s, &UILayer::OnDraw3DTransparancyDepthMap);
    WalkLayers3D(s, &UILayer::OnDraw3DTransparentLayer);
    WalkLayers3D(s, &UILayer::OnPostDraw3D);
}

void WorldWindow::Draw3DPost(GeoWindowState s)
{
    // The legends come after both walks, so post-processing cannot cover them.
    WalkLayers3D(s, &UILayer::OnDraw3DPostProcess);
    WalkLayers3D(s, &UILayer::OnDraw3DPostPostProcess);
    // The legend count is the frame state's (at most 4).
    DrawLegends(&s, true);
    DrawLegends(&s, false);
}
