/*
 * Draws the terrain once per 3D window, from the coarsest to the finest, with the same grid and
 * program and with that window's colour and elevation textures. TerrainWindowsInDrawOrder works
 * out the sizes and centres, and OnDraw3D turns each entry into uniforms and one draw. The grid
 * and the program both belong to the manager, so OnDestroy has nothing to free.
 */
#include "interface/layer/3d/uiterrainlayer.h"

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/3d/scenerydraw.h"
#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "spatial/geometry/boundingbox.h"

#include <cmath>

namespace
{

KRZVector2 SizeOf(const BoundingBox &b)
{
    return KRZVector2(static_cast<float>(std::fabs(b.GetMaxX() - b.GetMinX())),
                      static_cast<float>(std::fabs(b.GetMaxY() - b.GetMinY())));
}

} // namespace

QList<TerrainWindowDraw> TerrainWindowsInDrawOrder(const QList<BoundingBox> &windows)
{
    QList<TerrainWindowDraw> order;
    // Walks backwards, as the list runs from fine to coarse. Windows of size 1, 10 and 100 give
    // index 2 (size 100, finer 10), index 1 (size 10, finer 1) and index 0 (size 1, finer 0). An
    // empty list starts at -1 and yields no entries.
    for (int i = windows.size() - 1; i >= 0; i--) {
        TerrainWindowDraw d;
        d.index = i;
        d.size = SizeOf(windows.at(i));
        d.finer = i > 0 ? SizeOf(windows.at(i - 1)) : KRZVector2(0.0f, 0.0f);
        d.centre = WindowCentre(windows.at(i), 0.0f);
        order.append(d);
    }
    return order;
}

UITerrainLayer::UITerrainLayer() : UISceneryLayer("Terrain") {}

void UITerrainLayer::OnPrepare(OpenGLCLManager *m, GeoWindowState)
{
    m_ColoredTerrainProgram = m->m_GLProgram_uiterrain;
    m_IsPrepared = true;
}

void UITerrainLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *)
{
    m_IsCRSChanged = false;
}

void UITerrainLayer::OnDestroy(OpenGLCLManager *) { m_IsPrepared = false; }

void UITerrainLayer::OnDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *)
{
    if (m_ColoredTerrainProgram == nullptr || m_ColoredTerrainProgram->m_program == 0 ||
        m->m_GeometryPlane == nullptr || s.GL_FrameBuffer == nullptr || s.Camera3D == nullptr) {
        return;
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    s.GL_FrameBuffer->SetAsTarget();
    OpenGLCLMSAARenderTarget::SetSurfaceLayersBlended(false);
    const GLuint p = m_ColoredTerrainProgram->m_program;
    const ProgramUniforms u(p);
    for (const TerrainWindowDraw &d : TerrainWindowsInDrawOrder(s.GL_FrameBuffer3DWindow)) {
        // The window, colour and elevation lists are separate, so a window that lacks either
        // texture is skipped instead of reading past the end of a list.
        if (d.index >= s.GL_FrameBuffer3DColor.size() || d.index >= s.GL_FrameBuffer3DElevation.size()) {
            continue;
        }
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(p);
        u.Mat4("CMatrix", s.Camera3D->m_CLookAtNoTranslationXZ);
        u.Vec2("viewportSize", s.scr_pixwidth, s.scr_pixheight);
        // The centre has height 0 here, unlike in the sky and ocean layers, which pass the
        // camera's height.
        u.Vec3("CameraPosition", d.centre);
        u.Vec2("TerrainSize", d.size.x, d.size.y);
        u.Vec2("TerrainSizeL", d.finer.x, d.finer.y);
        u.Float("ZScale", 1.0f);
        // Bind leaves the wrap and filter settings of these textures as they are, whereas Texture
        // would overwrite them.
        u.Bind("TextureC", 0, s.GL_FrameBuffer3DColor.at(d.index)->GetTexture(0));
        u.Bind("TextureD", 1, s.GL_FrameBuffer3DElevation.at(d.index)->GetTexture(0));
        DrawIndexed(m->m_GeometryPlane, true);
        // Unit 1 is cleared first so that unit 0 stays active for the next window and for later
        // drawing.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
    OpenGLCLMSAARenderTarget::SetSurfaceLayersBlended(true);
}
