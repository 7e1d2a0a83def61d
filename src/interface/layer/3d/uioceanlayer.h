#pragma once

#include "interface/layer/3d/uiscenerylayer.h"

class BoundingBox;
class GL3DGeometry;
class OpenGLCLTexture;
class OpenGLProgram;

// The sea's "TerrainSize" for the first 3D window: 50 times its sides, at
// least (10, 1).
KRZVector2 OceanTerrainSize(const BoundingBox &window);

// A large animated water plane at sea level ("Ocean"), tessellated around
// the camera, in the base pass of the 3D view.
class UIOceanLayer : public UISceneryLayer
{
public:
    GL3DGeometry *m_GeometryPlane = nullptr;
    // The manager's.
    OpenGLProgram *m_ColoredTerrainProgram = nullptr;
    OpenGLCLTexture *m_TextureH = nullptr;
    OpenGLCLTexture *m_TextureN = nullptr;
    OpenGLCLTexture *m_TextureI1 = nullptr;
    OpenGLCLTexture *m_TextureI2 = nullptr;

    UIOceanLayer();

    QString layertypeName() override { return "OceanLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    // Also frees the grid it built.
    void OnDestroy(OpenGLCLManager *m) override;
    void OnDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void RestoreLayer(QJsonObject *) override;
};
