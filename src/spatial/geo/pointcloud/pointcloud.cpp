/*
 * Sizes, fills and measures a cloud held as parallel arrays, in which index i is the same point in
 * every array. Resize sets the point count that the setters check their index against, so it has
 * to run before points are written. Time and colour arrays are filled only while their flag is on,
 * and the two switches keep flag and array in step. No setter touches the extent, so
 * CalculateBoundingBox has to run again after positions change.
 */
#include "spatial/geo/pointcloud/pointcloud.h"

#include <algorithm>

// Existing points keep their values: going from 3 to 5 points fills only entries 3 and 4 with
// defaults.
void PointCloud::Resize(int n)
{
    // A negative count would turn into a huge size_t in the cast below.
    n = std::max(n, 0);
    const auto size = static_cast<size_t>(n);
    m_PosX.resize(size, 0.0);
    m_PosY.resize(size, 0.0);
    m_PosZ.resize(size, 0.0);
    if (m_HasTime) {
        m_PosT.resize(size, 0.0);
    }
    if (m_HasColor) {
        m_ColorR.resize(size, 0.0f);
        m_ColorG.resize(size, 0.0f);
        m_ColorB.resize(size, 0.0f);
    }
    m_Class.resize(size, 0);
    m_ReturnNo.resize(size, 0);
    m_NReturns.resize(size, 1);
    m_PointCount = n;
}

void PointCloud::SetHasTime(bool b)
{
    // Switching on a channel that is already on keeps its times.
    if (b && !m_HasTime) {
        m_PosT.assign(static_cast<size_t>(m_PointCount), 0.0);
    } else if (!b) {
        m_PosT.clear();
        m_PosT.shrink_to_fit();
    }
    m_HasTime = b;
}

void PointCloud::SetHasColor(bool b)
{
    if (b && !m_HasColor) {
        const auto size = static_cast<size_t>(m_PointCount);
        m_ColorR.assign(size, 0.0f);
        m_ColorG.assign(size, 0.0f);
        m_ColorB.assign(size, 0.0f);
    } else if (!b) {
        m_ColorR.clear();
        m_ColorG.clear();
        m_ColorB.clear();
        m_ColorR.shrink_to_fit();
        m_ColorG.shrink_to_fit();
        m_ColorB.shrink_to_fit();
    }
    m_HasColor = b;
}

void PointCloud::SetPoint(int i, double x, double y, double z, double t, float r, float g, float b,
                          int point_class, int nreturns, int returnn)
{
    // With time or colour off, those values are dropped and the rest of the point is still stored.
    SetPointPosition(i, x, y, z);
    SetPointTime(i, t);
    SetPointColor(i, r, g, b);
    SetPointReturnInfo(i, nreturns, returnn);
    SetPointClass(i, point_class);
}

void PointCloud::SetPoint(int i, PointCloudPoint p)
{
    SetPoint(i, p.m_x, p.m_y, p.m_z, p.m_t, p.m_r, p.m_g, p.m_b, p.m_class, p.m_nreturns, p.m_returnn);
}

void PointCloud::SetPointPosition(int i, double x, double y, double z)
{
    if (!HasIndex(i)) {
        return;
    }
    const auto k = static_cast<size_t>(i);
    m_PosX[k] = x;
    m_PosY[k] = y;
    m_PosZ[k] = z;
}

void PointCloud::SetPointTime(int i, double t)
{
    if (!m_HasTime || !HasIndex(i)) {
        return;
    }
    m_PosT[static_cast<size_t>(i)] = t;
}

void PointCloud::SetPointColor(int i, float r, float g, float b)
{
    if (!m_HasColor || !HasIndex(i)) {
        return;
    }
    const auto k = static_cast<size_t>(i);
    m_ColorR[k] = r;
    m_ColorG[k] = g;
    m_ColorB[k] = b;
}

void PointCloud::SetPointReturnInfo(int i, int nreturns, int returnno)
{
    if (!HasIndex(i)) {
        return;
    }
    const auto k = static_cast<size_t>(i);
    m_NReturns[k] = nreturns;
    m_ReturnNo[k] = returnno;
}

void PointCloud::SetPointClass(int i, int point_class)
{
    if (!HasIndex(i)) {
        return;
    }
    m_Class[static_cast<size_t>(i)] = point_class;
}

void PointCloud::CalculateBoundingBox()
{
    // The start values are inverted so that the first point replaces both ends.
    m_Xmin = 1e31;
    m_Ymin = 1e31;
    m_Zmin = 1e31;
    m_Xmax = -1e31;
    m_Ymax = -1e31;
    m_Zmax = -1e31;
    for (size_t k = 0; k < static_cast<size_t>(m_PointCount); k++) {
        // The running value stands first in min and max, so a NaN coordinate compares false and is
        // skipped.
        m_Xmin = std::min(m_Xmin, m_PosX[k]);
        m_Xmax = std::max(m_Xmax, m_PosX[k]);
        m_Ymin = std::min(m_Ymin, m_PosY[k]);
        m_Ymax = std::max(m_Ymax, m_PosY[k]);
        m_Zmin = std::min(m_Zmin, m_PosZ[k]);
        m_Zmax = std::max(m_Zmax, m_PosZ[k]);
    }
    m_BoundingBox.Set(m_Xmin, m_Xmax, m_Ymin, m_Ymax);
}
