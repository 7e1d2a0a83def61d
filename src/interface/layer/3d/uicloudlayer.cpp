/*
 * Draws clouds by running the sky program in its cloud mode over the finished 3D scene. Each frame
 * the parameters are refreshed, SkyBoxParts::Begin sets the target and the shared uniforms, this
 * layer adds its cloud uniforms and the screen position textures, and SkyBoxParts::End draws and
 * restores the state. The cloud uniforms must therefore be set between those two calls.
 */
#include "interface/layer/3d/uicloudlayer.h"

#include "interface/layer/3d/scenerydraw.h"
#include "interface/layer/layerparameters.h"
#include "openglcl/openglprogram.h"

#include <iostream>

UICloudLayer::UICloudLayer() : UISceneryLayer("CloudLayer")
{
    m_IsNative = false;
    m_IsUser = true;
    m_IsLayerSaveAble = true;
    LayerParameters *p = m_Parameters;
    p->AddParameter("Cloud Height", m_CloudHeight, 5000.0, false, 0.0, 100.0, false);
    p->AddParameter("Cloud Thickness", m_CloudThickness, 50.0, false, 0.0, 100.0, false);
    p->AddParameter("Cloud Iterations", m_CloudIterations, 30, true, 6, 100, false);
    p->AddParameter("Cloud Size", m_CloudSize, 3.0, false, 0.0, 100.0, false);
    p->AddParameter("Cloud Density", m_CloudRoughness, 0.0, false, 0.0, 100.0, false);
    p->AddParameter("Cloud Opacity", m_CloudOpacity, 0.4, false, 0.0, 100.0, false);
    p->AddParameter("Cloud Cover", m_CloudCover, 0.2, false, 0.0, 100.0, false);
}

void UICloudLayer::OnPrepare(OpenGLCLManager *m, GeoWindowState)
{
    m_Parts.Prepare(m);
    m_IsPrepared = true;
}

void UICloudLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *)
{
    m_IsCRSChanged = false;
}

void UICloudLayer::OnDestroy(OpenGLCLManager *)
{
    m_Parts.Destroy();
    m_IsPrepared = false;
}

void UICloudLayer::OnPostDraw3D(OpenGLCLManager *, GeoWindowState s, WorldGLTransformManager *)
{
    // Runs before the members registered in the constructor are read for the uniforms.
    m_Parameters->UpdateParameters();
    std::cout << "Cloudheight" << m_CloudHeight << std::endl;
    if (!m_Parts.Begin(s, 1)) {
        return;
    }
    const ProgramUniforms u(m_Parts.m_SkyBoxProgram->m_program);
    u.Float("iCloudHeight", static_cast<float>(m_CloudHeight));
    u.Float("iCloudThickness", static_cast<float>(m_CloudThickness));
    u.Int("iCloudIter", m_CloudIterations);
    // The shader gets the share left free, not the cover: a cover of 0.2 is sent as 0.8.
    u.Float("iCloudCover", static_cast<float>(1.0 - m_CloudCover));
    u.Vec2("cloudSize", static_cast<float>(m_CloudSize), static_cast<float>(m_CloudSize));
    u.Float("cloudRoughness", static_cast<float>(m_CloudRoughness));
    u.Float("cloudOpacity", static_cast<float>(m_CloudOpacity));
    // GeoWindowState marks an absent texture with NoTexture, which is no name to bind, so it
    // becomes 0 and the unit is left empty.
    const auto seen = [](unsigned int t) { return t == GeoWindowState::NoTexture ? 0u : t; };
    // Units 0 and 1 already hold the images bound by Begin, so these take 2 to 4; End unbinds
    // units 4 down to 0 and so covers them.
    u.Texture("iPosX", 2, seen(s.ScreenPosXTex), false);
    u.Texture("iPosY", 3, seen(s.ScreenPosYTex), false);
    u.Texture("iPosZ", 4, seen(s.ScreenPosZTex), false);
    m_Parts.End();
}

void UICloudLayer::RestoreLayer(QJsonObject *) { m_Exists = false; }
