/*
 * Draws a cube with the sky program, as the sky itself or, through the same SkyBoxParts, as the
 * clouds. Prepare builds the parts, Begin sets up the state and the shared uniforms, and End draws
 * and restores the state. End may only follow a Begin that returned true, since it uses the cube
 * without checking it and undoes what Begin switched off.
 */
#include "interface/layer/3d/uiskyboxlayer.h"

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/3d/scenerydraw.h"
#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglcltexture.h"

void SkyBoxParts::Prepare(OpenGLCLManager *m)
{
    m_TextureH = LoadAssetTexture(m, "abstract.png");
    m_TextureN = LoadAssetTexture(m, "cloudnoise.jpg");
    m_GeometryBox = new GL3DGeometry();
    // 36 corners make 12 triangles, two for each of the six cube faces.
    m_GeometryBox->CreateFrom(vertices_SKYBOX, 36, indices_SKYBOX, 36);
    auto *program = new OpenGLProgram();
    try {
        program->LoadProgram(m->m_KernelDir + "skybox.vert", m->m_KernelDir + "skybox.frag");
    } catch (int) {
        // The program is not yet in the manager's list at this point, so it has to be freed here.
        FreeProgram(&program);
        return;
    }
    // From here on the list holds the program too, which is why Destroy frees the images and the
    // cube but not the program.
    m->m_GLProgramList.append(program);
    m_SkyBoxProgram = program;
}

void SkyBoxParts::Destroy()
{
    FreeTexture(&m_TextureH);
    FreeTexture(&m_TextureN);
    FreeGeometry(&m_GeometryBox);
}

bool SkyBoxParts::Begin(const GeoWindowState &s, int isclouds) const
{
    if (m_SkyBoxProgram == nullptr || m_GeometryBox == nullptr || s.GL_FrameBuffer == nullptr ||
        s.Camera3D == nullptr) {
        return false;
    }
    s.GL_FrameBuffer->SetAsTarget();
    // Without depth writes and depth test the cube covers the whole view yet leaves the depth
    // buffer as it was, so it cannot hide geometry drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    OpenGLCLMSAARenderTarget::SetSurfaceLayersWritable(false);

    glUseProgram(m_SkyBoxProgram->m_program);
    const ProgramUniforms u(m_SkyBoxProgram->m_program);
    u.Mat4("CMatrix", s.Camera3D->m_CLookAtNoTranslationNormalZ);
    u.Float("SResolutionX", s.scr_pixwidth);
    u.Float("SResolutionY", s.scr_pixheight);
    u.Float("iTime", s.m_time);
    u.Int("isclouds", isclouds);
    u.Vec3("iSunDir", s.SunDir);
    const float eyeHeight = s.Camera3D->m_Position.y;
    // Without any 3D window there is no centre to use, so the camera's own x and z stand in; the
    // height is the camera's in both cases.
    u.Vec3("CameraPosition", s.GL_FrameBuffer3DWindow.isEmpty()
                                 ? KRZVector3(s.Camera3D->m_Position.x, eyeHeight, s.Camera3D->m_Position.z)
                                 : WindowCentre(s.GL_FrameBuffer3DWindow.first(), eyeHeight));
    u.Texture("iChannel0", 0, m_TextureH != nullptr ? m_TextureH->m_texgl : 0, false);
    u.Texture("iChannel1", 1, m_TextureN != nullptr ? m_TextureN->m_texgl : 0, false);
    return true;
}

void SkyBoxParts::End() const
{
    DrawIndexed(m_GeometryBox, false);
    // Five units, because the cloud layer adds three textures to the two bound in Begin. Unbinding
    // an unused unit does no harm, and counting down leaves unit 0 active.
    for (int unit = 4; unit >= 0; unit--) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
    OpenGLCLMSAARenderTarget::SetSurfaceLayersWritable(true);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

UISkyBoxLayer::UISkyBoxLayer() : UISceneryLayer("SkyLayer")
{
    m_IsNative = false;
    m_IsUser = true;
    m_IsLayerSaveAble = true;
}

void UISkyBoxLayer::OnPrepare(OpenGLCLManager *m, GeoWindowState)
{
    m_Parts.Prepare(m);
    m_IsPrepared = true;
}

void UISkyBoxLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *)
{
    m_IsCRSChanged = false;
}

void UISkyBoxLayer::OnDestroy(OpenGLCLManager *)
{
    m_Parts.Destroy();
    m_IsPrepared = false;
}

void UISkyBoxLayer::OnPreDraw3D(OpenGLCLManager *, GeoWindowState s, WorldGLTransformManager *)
{
    if (m_Parts.Begin(s, 0)) {
        m_Parts.End();
    }
}

void UISkyBoxLayer::RestoreLayer(QJsonObject *) { m_Exists = false; }
