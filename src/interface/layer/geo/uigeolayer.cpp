/*
 * Gives layers a projection, an extent and a pair of coordinate transformers, with drawing hooks
 * that do nothing until a derived layer overrides them. Initialize installs default transformers,
 * and OnCRSChanged replaces them with ones built for the view's projection. Setting or restoring a
 * projection only raises m_IsCRSChanged, so the transformers stay those of the old projection
 * until OnCRSChanged runs.
 */
#include "interface/layer/geo/uigeolayer.h"

#include "io/serialization/krzserialize.h"

#include <QJsonObject>

// The parameters are references to the caller's pointers, so its members change in place. Both
// must be null or owned by the caller, and a copy of an old pointer dangles after the call.
void ReplaceCoordTransformers(GeoCoordTransformer *&forward, GeoCoordTransformer *&inverse,
                              const GeoProjection &view, const GeoProjection &layer)
{
    delete forward;
    delete inverse;
    forward = GeoCoordTransformer::GetCoordTransformer(view, layer);
    inverse = GeoCoordTransformer::GetCoordTransformer(layer, view);
}

UIGeoLayer::UIGeoLayer() { m_IsGeo = true; }

UIGeoLayer::UIGeoLayer(GeoProjection p, BoundingBox b, QString name, bool file, QString filepath, bool dynamic)
    : UILayer(name, file, filepath, dynamic)
{
    m_IsGeo = true;
    Initialize(p, b, name, file, filepath, dynamic);
}

UIGeoLayer::~UIGeoLayer()
{
    delete m_Transformer;
    delete m_Transformerinv;
}

void UIGeoLayer::Initialize(GeoProjection p, BoundingBox b, QString name, bool file, QString filepath,
                            bool dynamic)
{
    UILayer::Initialize(name, file, filepath, dynamic);
    m_Projection = p;
    m_BoundingBox = b;
    // Initialize may run again on the same layer, so the earlier pair is freed first; deleting
    // null does nothing.
    delete m_Transformer;
    delete m_Transformerinv;
    m_Transformer = new GeoCoordTransformer();
    m_Transformerinv = new GeoCoordTransformer();
}

void UIGeoLayer::OnPrepare(OpenGLCLManager *, GeoWindowState) { m_IsPrepared = true; }

void UIGeoLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState s, WorldGLTransformManager *)
{
    ReplaceCoordTransformers(m_Transformer, m_Transformerinv, s.projection, m_Projection);
    // Cleared after the rebuild, so the change raised by SetProjection is answered once.
    m_IsCRSChanged = false;
}

void UIGeoLayer::OnDraw(OpenGLCLManager *, GeoWindowState) {}

// The transformers survive this call and are freed in the destructor.
void UIGeoLayer::OnDestroy(OpenGLCLManager *) { m_IsPrepared = false; }

void UIGeoLayer::OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}

void UIGeoLayer::UpdatePositionInfo(OpenGLCLManager *) {}

LayerInfo UIGeoLayer::GetInfo()
{
    LayerInfo info;
    info.Add("CRS EPSG", QString::number(m_Projection.GetEPSG()), false);
    info.Add("CRS Name", m_Projection.GetName(), false);
    info.Add("CRS WKT", m_Projection.GetWKT(), false);
    info.Add(UILayer::GetInfo());
    return info;
}

void UIGeoLayer::SaveFileLayerKeys(QJsonObject *obj, const QString &fileKey)
{
    KRZSerialize::FromString(obj, "FilePath", m_File);
    KRZSerialize::FromString(obj, "Name", m_Name);
    KRZSerialize::FromString(obj, fileKey, m_File);
    QJsonObject style;
    GetStyle().Save(&style);
    obj->insert("Style", style);
    KRZSerialize::FromString(obj, "CRS", m_Projection.GetWKT());
}

void UIGeoLayer::RestoreStyleKey(const QJsonObject *obj)
{
    // A missing key or a value that is not an object leaves the current style as it is. The object
    // is copied below because Restore takes a non-const pointer.
    const QJsonValue style = obj->value("Style");
    if (style.isObject()) {
        QJsonObject so = style.toObject();
        KRZStyle restored;
        restored.Restore(&so);
        SetStyle(restored, false);
    }
}

void UIGeoLayer::RestoreCRSKey(const QJsonObject *obj)
{
    QString crs;
    KRZSerialize::ToString(obj, "CRS", crs, QString());
    SetProjection(GeoProjection::FromString(crs));
}
