/*
 * Draws the sea as one tessellated grid centred on the first 3D window. OnPrepare loads four
 * images, builds the grid and borrows the manager's ocean program; OnDraw3D sets the uniforms from
 * the window, camera, sun and time, draws the grid as patches and then puts the GL state back.
 * OnDestroy frees the images and the grid but leaves the borrowed program alone.
 */
#include "interface/layer/3d/uioceanlayer.h"

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/3d/scenerydraw.h"
#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geometry/boundingbox.h"

#include <cmath>

namespace
{

constexpr int OceanCells = 50;

// An image that was never created counts as texture 0, so drawing needs no null checks of its own.
GLuint NameOf(const OpenGLCLTexture *t) { return t != nullptr ? t->m_texgl : 0; }

} // namespace

KRZVector2 OceanTerrainSize(const BoundingBox &window)
{
    // Taken as an absolute value, so swapped bounds still give a positive size. A window 2 wide
    // and 0.01 high gives 100 and 0.5, and the lower limits turn that into (100, 1).
    const float x = static_cast<float>(std::fabs(window.GetMaxX() - window.GetMinX()) * 50.0);
    const float y = static_cast<float>(std::fabs(window.GetMaxY() - window.GetMinY()) * 50.0);
    return KRZVector2(x > 10.0f ? x : 10.0f, y > 1.0f ? y : 1.0f);
}

UIOceanLayer::UIOceanLayer() : UISceneryLayer("Ocean")
{
    m_IsNative = false;
    m_IsUser = true;
    m_IsLayerSaveAble = true;
}

void UIOceanLayer::OnPrepare(OpenGLCLManager *m, GeoWindowState)
{
    m_TextureI1 = LoadAssetTexture(m, "abstract.jpg");
    m_TextureI2 = LoadAssetTexture(m, "cloudnoise.jpg");
    m_TextureH = LoadAssetTexture(m, "ocean_waveheight.jpg");
    m_TextureN = LoadAssetTexture(m, "ocean_normal.png");
    m_GeometryPlane = new GL3DGeometry();
    m_GeometryPlane->CreateFromInfiniteCenteredGrid(OceanCells);
    m_ColoredTerrainProgram = m->m_GLProgram_uiocean;
    m_IsPrepared = true;
}

void UIOceanLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *)
{
    m_IsCRSChanged = false;
}

void UIOceanLayer::OnDestroy(OpenGLCLManager *)
{
    FreeTexture(&m_TextureH);
    FreeTexture(&m_TextureN);
    FreeTexture(&m_TextureI1);
    FreeTexture(&m_TextureI2);
    FreeGeometry(&m_GeometryPlane);
    m_IsPrepared = false;
}

void UIOceanLayer::OnDraw3D(OpenGLCLManager *, GeoWindowState s, WorldGLTransformManager *)
{
    // All checks come before the first GL call, so a skipped frame leaves no state changed. The
    // window list is tested here because first() below needs at least one entry.
    if (m_ColoredTerrainProgram == nullptr || m_ColoredTerrainProgram->m_program == 0 ||
        m_GeometryPlane == nullptr || s.GL_FrameBuffer == nullptr || s.Camera3D == nullptr ||
        s.GL_FrameBuffer3DWindow.isEmpty()) {
        return;
    }
    s.GL_FrameBuffer->SetAsTarget();
    const float zscale = static_cast<float>(s.projection.GetUnitZMultiplier());
    const BoundingBox &window = s.GL_FrameBuffer3DWindow.first();
    const KRZVector2 size = OceanTerrainSize(window);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Blending of the surface layers is switched off for this draw only; the last line of the
    // method turns it on again for what follows.
    OpenGLCLMSAARenderTarget::SetSurfaceLayersBlended(false);
    glUseProgram(m_ColoredTerrainProgram->m_program);
    const ProgramUniforms u(m_ColoredTerrainProgram->m_program);
    u.Mat4("CMatrix", s.Camera3D->m_CLookAtNoTranslationXZ);
    u.Vec2("viewportSize", s.scr_pixwidth, s.scr_pixheight);
    // Combines two sources: x and z come from the centre of the window, the height from the
    // camera.
    u.Vec3("CameraPosition", WindowCentre(window, s.Camera3D->m_Position.y));
    u.Vec2("TerrainSize", size.x, size.y);
    u.Float("ZScale", zscale);
    u.Float("iTextureScale", zscale * 100.0f);
    u.Vec3("iSunDir", s.SunDir);
    // Slows the animation down: a time of 100 reaches the shader as 2.
    u.Float("iTime", s.m_time / 50.0f);
    u.Float("SResolutionX", s.scr_pixwidth);
    u.Float("SResolutionY", s.scr_pixheight);
    u.Texture("TextureH", 0, NameOf(m_TextureH), true);
    u.Texture("TextureN", 1, NameOf(m_TextureN), true);
    u.Texture("iChannel0", 2, NameOf(m_TextureI1), true);
    u.Texture("iChannel1", 3, NameOf(m_TextureI2), true);
    DrawIndexed(m_GeometryPlane, true);
    // Counts down so that unit 0 is the active one afterwards.
    for (int unit = 3; unit >= 0; unit--) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
    OpenGLCLMSAARenderTarget::SetSurfaceLayersBlended(true);
}

void UIOceanLayer::RestoreLayer(QJsonObject *) { m_Exists = false; }
