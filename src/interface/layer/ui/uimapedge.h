#pragma once

#include "interface/layer/uilayer.h"

// The map border overlay ("map edge"). Draws nothing yet: the map layers
// give it its drawing; the constructor stays.
class UIMapEdgeLayer : public UILayer
{
public:
    UIMapEdgeLayer();

    QString layertypeName() override { return "MapBorderLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDraw(OpenGLCLManager *, GeoWindowState) override {}
    void OnDestroy(OpenGLCLManager *m) override;
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
    void UpdatePositionInfo(OpenGLCLManager *) override {}
};
