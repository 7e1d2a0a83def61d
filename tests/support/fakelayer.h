#pragma once

#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/uilayer.h"

#include <QString>

namespace krztest {

// A layer whose required operations do nothing, for tests of what the bases
// and the world window do with any layer.
class FakeLayer : public UILayer
{
public:
    using UILayer::UILayer;
    QString layertypeName() override { return "FakeLayer"; }
    void OnPrepare(OpenGLCLManager *, GeoWindowState) override {}
    void OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
    void OnDraw(OpenGLCLManager *, GeoWindowState) override {}
    void OnDestroy(OpenGLCLManager *) override {}
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
    void UpdatePositionInfo(OpenGLCLManager *) override {}
};

// A geo layer with the geo base's operations.
class FakeGeoLayer : public UIGeoLayer
{
public:
    using UIGeoLayer::UIGeoLayer;
    QString layertypeName() override { return "FakeGeoLayer"; }
};

} // namespace krztest
