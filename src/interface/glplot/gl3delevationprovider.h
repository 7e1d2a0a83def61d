#pragma once

#include "spatial/geometry/boundingbox.h"

#include <QList>

class OpenGLCLManager;
class OpenGLCLMSAARenderTarget;
class cTMap;

// Terrain heights of the 3D view: one grid per detail level with its extent,
// read back from the level's elevation target. Render thread only.
class GL3DElevationProvider
{
public:
    // Owned; map k covers extent k (row i at fraction i / rows from the minimum y).
    QList<cTMap *> m_ElevationMaps;
    QList<BoundingBox> m_MapExtents;

    GL3DElevationProvider() = default;
    ~GL3DElevationProvider();
    GL3DElevationProvider(const GL3DElevationProvider &) = delete;
    GL3DElevationProvider &operator=(const GL3DElevationProvider &) = delete;

    // A grid of y rows and x columns, all 0, with an all-zero extent.
    void AddElevationModel(int x, int y);
    // GL context current: the first texture of t into map l (same size), then extent l = b.
    void SetElevationModel(int l, OpenGLCLManager *m, OpenGLCLMSAARenderTarget *t, BoundingBox b);
    // Every cell of every map 0; the extents stay.
    void SetAllZero();
    // The first extent holding a cell at (x, z) gives it; cells below -1e25 and
    // non-finite ones count as 0, as does a point no extent holds. An extent of
    // zero or non-finite width or height holds no point.
    float GetElevation(float x, float z) const;
};
