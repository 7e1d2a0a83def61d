#pragma once

#include "interface/layer/uilayer.h"

// The terrain of the 3D view ("Terrain"). Draws nothing yet: the map layers
// give it its drawing; the constructor stays.
class UITerrainLayer : public UILayer
{
public:
    UITerrainLayer();

    QString layertypeName() override { return "TerrainLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDraw(OpenGLCLManager *, GeoWindowState) override {}
    void OnDestroy(OpenGLCLManager *m) override;
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
    void UpdatePositionInfo(OpenGLCLManager *) override {}
};
