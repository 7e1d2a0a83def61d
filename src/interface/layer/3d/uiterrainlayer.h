#pragma once

#include "interface/layer/3d/uiscenerylayer.h"

#include <QList>

class BoundingBox;
class OpenGLProgram;

// What the terrain sets for one 3D window: its index among the windows, its
// size ("TerrainSize"), the size of the next finer window, which covers its
// middle ("TerrainSizeL", (0, 0) for the finest) and its centre at height 0
// ("CameraPosition").
struct TerrainWindowDraw
{
    int index = 0;
    KRZVector2 size;
    KRZVector2 finer;
    KRZVector3 centre;
};

// The windows in drawing order: coarsest (last) first.
QList<TerrainWindowDraw> TerrainWindowsInDrawOrder(const QList<BoundingBox> &windows);

// The terrain of the 3D view ("Terrain"): the 2D colour and elevation of all
// layers, rendered per 3D window, draped over a tessellated grid.
class UITerrainLayer : public UISceneryLayer
{
public:
    // The manager's.
    OpenGLProgram *m_ColoredTerrainProgram = nullptr;

    UITerrainLayer();

    QString layertypeName() override { return "TerrainLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDestroy(OpenGLCLManager *m) override;
    void OnDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
};
