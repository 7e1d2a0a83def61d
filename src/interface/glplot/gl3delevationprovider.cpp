/*
 * Keeps the terrain heights of the 3D view in host memory and answers point queries from them.
 * Grids and extents sit in two parallel lists that AddElevationModel extends together, so one
 * index serves both. A grid answers nothing until SetElevationModel gives it an extent of usable
 * size. GetElevation searches from the front, so the order of adding decides which grid wins where
 * extents overlap.
 */
#include "interface/glplot/gl3delevationprovider.h"

#include "openglcl/openglclmanager.h"
#include "spatial/geo/raster/ctmap.h"

#include <algorithm>
#include <cmath>

namespace
{

bool UsableSpan(double span) { return std::isfinite(span) && span > 0.0; }

} // namespace

GL3DElevationProvider::~GL3DElevationProvider() { qDeleteAll(m_ElevationMaps); }

void GL3DElevationProvider::AddElevationModel(int x, int y)
{
    const size_t rows = static_cast<size_t>(std::max(y, 0));
    const size_t cols = static_cast<size_t>(std::max(x, 0));
    m_ElevationMaps.append(new cTMap(MaskedRaster<float>(rows, cols, 0.0, 0.0, 1.0), QString(), QString(), false));
    m_MapExtents.append(BoundingBox());
}

void GL3DElevationProvider::SetElevationModel(int l, OpenGLCLManager *m, OpenGLCLMSAARenderTarget *t, BoundingBox b)
{
    if (l < 0 || l >= m_ElevationMaps.size()) {
        return;
    }
    // A null t moves the extent alone and keeps the old heights.
    if (t != nullptr) {
        m->CopyTextureToMap(t, m_ElevationMaps.at(l));
    }
    m_MapExtents[l] = b;
}

void GL3DElevationProvider::SetAllZero()
{
    for (cTMap *map : m_ElevationMaps) {
        std::fill(map->data.data(), map->data.data() + map->data.nr_cells(), 0.0f);
    }
}

float GL3DElevationProvider::GetElevation(float x, float z) const
{
    for (int k = 0; k < m_ElevationMaps.size(); k++) {
        const BoundingBox &e = m_MapExtents.at(k);
        const double spanx = std::fabs(e.m_MaxX - e.m_MinX);
        const double spany = std::fabs(e.m_MaxY - e.m_MinY);
        if (!UsableSpan(spanx) || !UsableSpan(spany)) {
            continue;
        }
        // Negated as a whole so that a NaN coordinate, for which each comparison is false, is
        // skipped too.
        if (!(x >= e.m_MinX && x <= e.m_MaxX && z >= e.m_MinY && z <= e.m_MaxY)) {
            continue;
        }
        const cTMap *map = m_ElevationMaps.at(k);
        const int rows = map->nrRows();
        const int cols = map->nrCols();
        // With minimum y 0, span 100 and 50 rows, z = 25 gives 12.5 and so row 12. A point exactly
        // on the maximum edge gives row 50, fails the range check below and is left to the next
        // map.
        const int row = static_cast<int>(static_cast<float>((z - e.m_MinY) / spany) * static_cast<float>(rows));
        const int col = static_cast<int>(static_cast<float>((x - e.m_MinX) / spanx) * static_cast<float>(cols));
        if (row < 0 || row >= rows || col < 0 || col >= cols) {
            continue;
        }
        const float v = map->data[static_cast<size_t>(row)][col];
        return (!std::isfinite(v) || v < -1e25f) ? 0.0f : v;
    }
    return 0.0f;
}
