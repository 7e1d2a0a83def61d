#pragma once

#include "interface/layer/uilayer.h"

#include <utility>

// A layer that only the 3D view draws (named, not from a file, not dynamic):
// nothing in the 2D passes and no position information.
class UISceneryLayer : public UILayer
{
public:
    explicit UISceneryLayer(QString name) : UILayer(std::move(name), false, "", false) {}

    void OnDraw(OpenGLCLManager *, GeoWindowState) override {}
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
    void UpdatePositionInfo(OpenGLCLManager *) override {}
};
