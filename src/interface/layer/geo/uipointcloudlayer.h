#pragma once

#include "interface/layer/geo/uigeolayer.h"

#include <vector>

class OpenGLGeometry;
class PointCloud;

// A LAS point cloud ("PointCloudLayer") drawn as coloured points in its own
// coordinates, whatever the view's CRS, in the 2D and the 3D view. The points
// never change after loading, so the geometry is built once.
class UIPointCloudLayer : public UIGeoLayer
{
public:
    bool m_Created = false;
    // Not owned; never freed by the layer.
    PointCloud *m_PointCloud = nullptr;
    // Owned; built by OnPrepare, freed by OnDestroy.
    OpenGLGeometry *m_Geometry = nullptr;
    std::vector<float> m_PosX;
    std::vector<float> m_PosY;
    std::vector<float> m_PosZ;
    std::vector<float> m_ColorR;
    std::vector<float> m_ColorG;
    std::vector<float> m_ColorB;

    // For the scene registry: no cloud until RestoreLayer.
    UIPointCloudLayer();
    UIPointCloudLayer(PointCloud *p, QString name, bool file, QString filepath, bool native);
    ~UIPointCloudLayer() override;

    void Initialize(PointCloud *p, QString name, bool file, QString filepath, bool native);
    // The cloud's positions and colours into the six float vectors (host side of OnPrepare).
    void CopyPoints();

    QString layertypeName() override { return "PointCloudLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
    void OnDraw(OpenGLCLManager *, GeoWindowState) override {}
    void OnDestroy(OpenGLCLManager *m) override;
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDrawLegend(OpenGLCLManager *, GeoWindowState) override {}
    void SaveLayer(QJsonObject *obj) override;
    void RestoreLayer(QJsonObject *obj) override;
    LayerProbeResult Probe(KRZVector2, GeoProjection, double) override { return LayerProbeResult(); }
    LayerInfo GetInfo() override { return LayerInfo(); }

private:
    void DrawPoints(unsigned int program, const KRZStyle &style);
};
