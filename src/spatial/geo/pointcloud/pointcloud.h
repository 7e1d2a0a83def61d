#pragma once

#include "spatial/geo/geoobject.h"

#include <QString>

#include <functional>
#include <vector>

struct PointCloudPoint
{
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
    double m_t = 0.0;
    float m_r = 0.0f;
    float m_g = 0.0f;
    float m_b = 0.0f;
    int m_class = 0;
    int m_nreturns = 0;
    int m_returnn = 0;
};

// Points as parallel arrays, one per channel, so that whole channels can be
// handed to GPU buffers. The colour and time channels cost nothing while off.
class PointCloud : public GeoObject
{
public:
    int m_PointCount = 0;
    bool m_HasColor = false;
    bool m_HasTime = false;
    double m_Xmin = 0.0;
    double m_Xmax = 0.0;
    double m_Ymin = 0.0;
    double m_Ymax = 0.0;
    double m_Zmin = 0.0;
    double m_Zmax = 0.0;
    std::vector<double> m_PosX;
    std::vector<double> m_PosY;
    std::vector<double> m_PosZ;
    std::vector<double> m_PosT;
    std::vector<float> m_ColorR;
    std::vector<float> m_ColorG;
    std::vector<float> m_ColorB;
    std::vector<int> m_Class;
    std::vector<int> m_NReturns;
    std::vector<int> m_ReturnNo;
    std::vector<int> m_ClassTypes;
    std::vector<QString> m_ClassNames;

    QString AS_FileName;
    bool AS_writeonassign = false;
    std::function<void(PointCloud *, QString)> AS_writefunc;
    std::function<PointCloud *(QString)> AS_readfunc;
    bool AS_Created = false;
    int AS_refcount = 1;

    PointCloud() = default;

    int GetPointCount() const { return m_PointCount; }
    bool HasColor() const { return m_HasColor; }

    // New entries are 0, except the number of returns, which is 1.
    void Resize(int n);
    // Switching on sizes the channel to the point count (zeros); off empties it.
    void SetHasTime(bool b);
    void SetHasColor(bool b);

    // Every setter ignores an index outside the cloud.
    void SetPoint(int i, double x, double y, double z, double t, float r, float g, float b, int point_class,
                  int nreturns, int returnn);
    void SetPoint(int i, PointCloudPoint p);
    void SetPointPosition(int i, double x, double y, double z);
    // Only while the channel is on.
    void SetPointTime(int i, double t);
    void SetPointColor(int i, float r, float g, float b);
    void SetPointReturnInfo(int i, int nreturns, int returnno);
    void SetPointClass(int i, int point_class);

    // The extent of the points (1e31 .. -1e31 for none) and the x/y bounding box.
    void CalculateBoundingBox();

private:
    bool HasIndex(int i) const { return i >= 0 && i < m_PointCount; }
};
