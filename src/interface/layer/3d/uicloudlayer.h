#pragma once

#include "interface/layer/3d/uiskyboxlayer.h"

// The cloud cover of the 3D view ("CloudLayer"), drawn after the 3D objects
// with the sky program; its seven parameters are tuned in the GUI.
class UICloudLayer : public UISceneryLayer
{
public:
    SkyBoxParts m_Parts;
    double m_CloudHeight = 5000.0;
    int m_CloudIterations = 30;
    double m_CloudThickness = 500.0;
    double m_CloudSize = 3.0;
    double m_CloudRoughness = 0.0;
    double m_CloudOpacity = 0.4;
    double m_CloudCover = 0.2;

    UICloudLayer();

    QString layertypeName() override { return "CloudLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDestroy(OpenGLCLManager *m) override;
    void OnPostDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void RestoreLayer(QJsonObject *) override;
};
