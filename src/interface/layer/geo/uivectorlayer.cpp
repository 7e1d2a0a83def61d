#include "interface/layer/geo/uivectorlayer.h"

#include "io/gdal/iogdalshape.h"
#include "io/serialization/krzserialize.h"
#include "io/table/matrixtable.h"
#include "openglcl/models/openglgeometry.h"
#include "spatial/geo/shapes/glgeometrylist.h"
#include "spatial/geo/shapes/shapefile.h"

#include <QJsonObject>
#include <QMutexLocker>

#include <memory>

UIVectorLayer::UIVectorLayer() { m_IsGeo = true; }

UIVectorLayer::UIVectorLayer(ShapeFile *shapes, QString name, bool file, QString filepath, bool native)
{
    m_IsGeo = true;
    Initialize(shapes, name, file, filepath, native);
}

UIVectorLayer::~UIVectorLayer()
{
    // GL objects are released by OnDestroy on the render thread; the host
    // copies are ours whatever happened.
    DestroyShapeData();
    qDeleteAll(m_GLPointSimpleList);
    qDeleteAll(m_GLPointFillList);
    qDeleteAll(m_GLPointLineList);
    qDeleteAll(m_GLLineLineList);
    qDeleteAll(m_GLPolygonFillList);
    qDeleteAll(m_GLPolygonLineList);
}

BoundingBox UIVectorLayer::ShapesExtent(const ShapeFile *shapes)
{
    BoundingBox box;
    bool first = true;
    if (shapes == nullptr) {
        return box;
    }
    for (const ShapeLayer *layer : shapes->m_Layers) {
        for (const Feature *f : layer->m_FeatureList) {
            if (f->GetShapeCount() == 0) {
                continue;
            }
            const BoundingBox fb = f->GetBoundingBox();
            if (!fb.AllFinite()) {
                continue;
            }
            if (first) {
                box = fb;
                first = false;
            } else {
                box.MergeWith(fb);
            }
        }
    }
    return box;
}

void UIVectorLayer::Initialize(ShapeFile *shapes, QString name, bool file, QString filepath, bool native)
{
    // Shape files never compute their extent, so the layer takes the union of
    // its features: the probe and the view's aim depend on it.
    UIGeoLayer::Initialize(shapes->GetProjection(), ShapesExtent(shapes), name, file, filepath, false);
    m_Style.m_StyleSimpleGradient = false;
    m_Style.m_StyleSimpleRange = false;
    m_IsLayerSaveAble = file;
    m_IsNative = native;
    m_Shapes = shapes;
    m_RequiresCRSGLTransform = false;
    m_Editable = true;
    m_ShapesChanged = true;
    m_IsPrepared = false;
}

void UIVectorLayer::SetDrawPoints(bool x)
{
    QMutexLocker lock(GetStyleMutex());
    m_DrawPoints = x;
}

void UIVectorLayer::NotifyDataChange()
{
    QMutexLocker lock(GetStyleMutex());
    m_ShapesChanged = true;
}

bool UIVectorLayer::TakeShapesChanged()
{
    QMutexLocker lock(GetStyleMutex());
    const bool changed = m_ShapesChanged;
    m_ShapesChanged = false;
    return changed;
}

void UIVectorLayer::OnPrepare(OpenGLCLManager *, GeoWindowState) { m_IsPrepared = true; }

void UIVectorLayer::RebuildFromShapes()
{
    DestroyGLBuffers();
    if (m_Shapes != nullptr) {
        DestroyShapeData();
        GetShapeData();
        m_BoundingBox = ShapesExtent(m_Shapes);
    }
}

void UIVectorLayer::OnDraw(OpenGLCLManager *, GeoWindowState s)
{
    if (!TakeShapesChanged()) {
        return;
    }
    RebuildFromShapes();
    TransformShapeData(s);
    CreateGLBuffers();
}

void UIVectorLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState s, WorldGLTransformManager *)
{
    ReplaceCoordTransformers(m_Transformer, m_Transformerinv, s.projection, m_Projection);
    m_IsCRSChanged = false;
    if (TakeShapesChanged()) {
        RebuildFromShapes();
    }
    TransformShapeData(s);
    DestroyGLBuffers();
    CreateGLBuffers();
}

void UIVectorLayer::OnDestroy(OpenGLCLManager *)
{
    if (m_Shapes != nullptr) {
        DestroyShapeData();
    }
    DestroyGLBuffers();
    m_IsPrepared = false;
}

void UIVectorLayer::GetShapeData()
{
    for (const ShapeLayer *layer : m_Shapes->m_Layers) {
        auto *list = new GLGeometryList();
        for (int j = 0; j < layer->m_FeatureList.size(); j++) {
            layer->m_FeatureList.at(j)->AddToGlGeometryList(list, j);
        }
        m_GLGeometryList.append(list);
        m_GLTRGeometryList.append(list->CopyGeomOnly());
    }
}

void UIVectorLayer::DestroyShapeData()
{
    qDeleteAll(m_GLGeometryList);
    qDeleteAll(m_GLTRGeometryList);
    m_GLGeometryList.clear();
    m_GLTRGeometryList.clear();
}

void UIVectorLayer::TransformShapeData(GeoWindowState)
{
    for (int i = 0; i < m_GLTRGeometryList.size(); i++) {
        GLGeometryList *tr = m_GLTRGeometryList.at(i);
        tr->CopyGeomOnlyFrom(m_GLGeometryList.at(i));
        tr->Transform(m_Transformerinv);
    }
}

namespace {

int Length(const std::vector<float> &x) { return int(x.size()); }

// A geometry from non-empty arrays, or null.
template <typename Build>
OpenGLGeometry *BuildIfAny(const std::vector<float> &x, Build build)
{
    if (x.empty()) {
        return nullptr;
    }
    auto *g = new OpenGLGeometry();
    build(g);
    return g;
}

void DestroyGeometries(QList<OpenGLGeometry *> &list)
{
    for (OpenGLGeometry *g : list) {
        if (g != nullptr) {
            g->Destroy();
            delete g;
        }
    }
    list.clear();
}

} // namespace

void UIVectorLayer::CreateGLBuffers()
{
    for (GLGeometryList *l : m_GLTRGeometryList) {
        m_GLPointSimpleList.append(BuildIfAny(l->VertexPoint_x, [&](OpenGLGeometry *g) {
            g->CreateFromPoints(l->VertexPoint_x.data(), l->VertexPoint_y.data(), Length(l->VertexPoint_x),
                                false, nullptr, nullptr);
        }));
        m_GLPointLineList.append(BuildIfAny(l->Point_Lines_x, [&](OpenGLGeometry *g) {
            g->CreateFromLinesWithOrigin(l->Point_Lines_x.data(), l->Point_Lines_y.data(),
                                         l->Point_Lines_connect.data(), l->Point_Lines_rx.data(),
                                         l->Point_Lines_ry.data(), Length(l->Point_Lines_x), 1, true,
                                         l->Point_Lines_attr.data(), l->Point_Lines_index.data());
        }));
        m_GLPointFillList.append(BuildIfAny(l->Point_Triangles_x, [&](OpenGLGeometry *g) {
            g->CreateFromTrianglesWithOrigin(l->Point_Triangles_x.data(), l->Point_Triangles_y.data(),
                                             l->Point_Triangles_rx.data(), l->Point_Triangles_ry.data(),
                                             Length(l->Point_Triangles_x), true, l->Point_Triangles_attr.data(),
                                             l->Point_Triangles_index.data());
        }));
        m_GLLineLineList.append(BuildIfAny(l->Line_Lines_x, [&](OpenGLGeometry *g) {
            g->CreateFromLines(l->Line_Lines_x.data(), l->Line_Lines_y.data(), l->Line_Lines_connect.data(),
                               Length(l->Line_Lines_x), 1, true, l->Line_Lines_attr.data(),
                               l->Line_Lines_index.data());
        }));
        m_GLPolygonLineList.append(BuildIfAny(l->Polygon_Lines_x, [&](OpenGLGeometry *g) {
            g->CreateFromLines(l->Polygon_Lines_x.data(), l->Polygon_Lines_y.data(),
                               l->Polygon_Lines_connect.data(), Length(l->Polygon_Lines_x), 1, true,
                               l->Polygon_Lines_attr.data(), l->Polygon_Lines_index.data());
        }));
        m_GLPolygonFillList.append(BuildIfAny(l->Polygon_Triangles_x, [&](OpenGLGeometry *g) {
            g->CreateFromTriangles(l->Polygon_Triangles_x.data(), l->Polygon_Triangles_y.data(),
                                   Length(l->Polygon_Triangles_x), true, l->Polygon_Triangles_attr.data(),
                                   l->Polygon_Triangles_index.data());
        }));
    }
    m_createdGeometry = true;
}

void UIVectorLayer::DestroyGLBuffers()
{
    DestroyGeometries(m_GLPointSimpleList);
    DestroyGeometries(m_GLPointFillList);
    DestroyGeometries(m_GLPointLineList);
    DestroyGeometries(m_GLLineLineList);
    DestroyGeometries(m_GLPolygonFillList);
    DestroyGeometries(m_GLPolygonLineList);
    m_createdGeometry = false;
}

UILayerEditor *UIVectorLayer::GetEditor()
{
    // The shape and feature editor comes with the layer editors.
    return nullptr;
}

LayerProbeResult UIVectorLayer::Probe(KRZVector2 Pos, GeoProjection, double tolerence)
{
    LayerProbeResult res;
    KRZVector2 p = Pos;
    if (m_Transformer != nullptr && m_Transformer->m_IsValid && !m_Transformer->IsGeneric()) {
        p = m_Transformer->Transform(Pos);
    }
    if (m_Shapes == nullptr || !m_BoundingBox.Contains(p.x, p.y, 0.0)) {
        return res;
    }
    for (const ShapeLayer *layer : m_Shapes->m_Layers) {
        for (Feature *f : layer->m_FeatureList) {
            if (f->GetShapeCount() == 0 || !f->GetBoundingBox().Contains(p.x, p.y, tolerence) ||
                !f->Contains(p, tolerence)) {
                continue;
            }
            std::unique_ptr<MatrixTable> table(m_Shapes->GetFeatureAttributes(f));
            res.hit = true;
            for (int r = 0; r < table->GetNumberOfRows(); r++) {
                res.AttrNames.append(table->GetValueStringQ(r, 0));
                res.AttrValues.append(table->GetValueStringQ(r, 1));
            }
            return res;
        }
    }
    return res;
}

void UIVectorLayer::SaveLayer(QJsonObject *obj)
{
    if (m_IsNative || !m_IsFile) {
        return;
    }
    KRZSerialize::FromString(obj, "FilePath", m_File);
    KRZSerialize::FromString(obj, "Name", m_Name);
    KRZSerialize::FromString(obj, "ShapeFile", m_File);
    QJsonObject style;
    GetStyle().Save(&style);
    obj->insert("Style", style);
    KRZSerialize::FromString(obj, "CRS", m_Projection.GetWKT());
}

void UIVectorLayer::RestoreLayer(QJsonObject *obj)
{
    QString path;
    QString name;
    KRZSerialize::ToString(obj, "ShapeFile", path, QString());
    KRZSerialize::ToString(obj, "Name", name, QString());
    ShapeFile *shapes = nullptr;
    try {
        shapes = LoadVector(path);
    } catch (int) {
        shapes = nullptr;
    }
    if (shapes == nullptr) {
        m_Exists = false;
        return;
    }
    Initialize(shapes, name, true, path, false);
    const QJsonValue style = obj->value("Style");
    if (style.isObject()) {
        QJsonObject so = style.toObject();
        KRZStyle restored;
        restored.Restore(&so);
        SetStyle(restored, false);
    }
    QString crs;
    KRZSerialize::ToString(obj, "CRS", crs, QString());
    SetProjection(GeoProjection::FromString(crs));
}
