#pragma once

#include "interface/layer/uilayer.h"
#include "spatial/geo/geoprojection.h"
#include "spatial/geometry/boundingbox.h"

class OpenGLGeometry;

// Replaces the pair of transformers between a view CRS and a layer CRS:
// deletes both, then forward = view to layer and inverse = layer to view.
// Whatever the factory gives is kept (pass-through or invalid ones included).
void ReplaceCoordTransformers(GeoCoordTransformer *&forward, GeoCoordTransformer *&inverse,
                              const GeoProjection &view, const GeoProjection &layer);

// The base of layers whose data sit in a coordinate reference system: their
// projection, extent and the transformers between the view's CRS and theirs,
// rebuilt on every CRS change (render thread).
class UIGeoLayer : public UILayer
{
public:
    // Owned; null until Initialize or the first OnCRSChanged.
    GeoCoordTransformer *m_Transformer = nullptr;
    GeoCoordTransformer *m_Transformerinv = nullptr;
    GeoProjection m_Projection;
    BoundingBox m_BoundingBox;
    // Outline geometries of derived layers; the base neither creates nor reads them.
    OpenGLGeometry *m_LineGeometry = nullptr;
    OpenGLGeometry *m_PointInnerGeometry = nullptr;
    OpenGLGeometry *m_PointOuterGeometry = nullptr;
    OpenGLGeometry *m_PolygonInnerGeometry = nullptr;
    OpenGLGeometry *m_PolygonOuterGeometry = nullptr;

    UIGeoLayer();
    UIGeoLayer(GeoProjection p, BoundingBox b, QString name, bool file, QString filepath, bool dynamic);
    ~UIGeoLayer() override;

    void Initialize(GeoProjection p, BoundingBox b, QString name, bool file, QString filepath, bool dynamic);

    // The frame driver rebuilds the transformers at its next frame.
    void SetProjection(GeoProjection p)
    {
        m_Projection = p;
        m_IsCRSChanged = true;
    }
    GeoProjection GetProjection() const { return m_Projection; }
    BoundingBox GetBoundingBox() const { return m_BoundingBox; }

    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDraw(OpenGLCLManager *m, GeoWindowState s) override;
    void OnDestroy(OpenGLCLManager *m) override;
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void UpdatePositionInfo(OpenGLCLManager *m) override;
    // "CRS EPSG", "CRS Name" and "CRS WKT", then the base rows.
    LayerInfo GetInfo() override;

protected:
    // The scene entry of a layer read from one file: "FilePath", "Name",
    // fileKey (the path again), "Style" and "CRS", in this order.
    void SaveFileLayerKeys(QJsonObject *obj, const QString &fileKey);
    // A "Style" object, when there is one, taken over with KRZStyle::CopyFrom.
    void RestoreStyleKey(const QJsonObject *obj);
    // The projection from the "CRS" text (empty: generic); raises the CRS change.
    void RestoreCRSKey(const QJsonObject *obj);
};
