/*
 * Flattens the features of a shape file into host arrays, reprojects them to the view's CRS on the
 * CPU, uploads them as indexed geometry and draws them with the manager's vector programs. A
 * shared flag drives the work: setting up the layer or notifying a change raises it, and the next
 * OnDraw or OnCRSChanged takes it and rebuilds. A rebuild has a fixed order, from shapes to
 * untransformed lists, to reprojected lists, to GPU buffers. OnDrawGeo then reads the finished
 * buffers together with a copy of the style. Probing and the editor's highlight bypass the buffers
 * and work on the features themselves.
 */
#include "interface/layer/geo/uivectorlayer.h"

#include "interface/layer/editors/uivectorlayereditor.h"
#include "interface/layer/geo/geodrawuniforms.h"
#include "interface/layer/geo/rasterdrawing.h"
#include "io/gdal/iogdalshape.h"
#include "io/serialization/krzserialize.h"
#include "io/table/matrixtable.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglprogram.h"
#include "openglcl/painters/openglshapepainter.h"
#include "spatial/geo/shapes/glgeometrylist.h"
#include "spatial/geo/shapes/shapefile.h"

#include <QJsonObject>
#include <QMutexLocker>

#include <algorithm>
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
    // After OnDestroy these lists are already empty, so nothing is deleted twice. Null entries
    // stand for empty geometry, and deleting null does nothing.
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
    // The box starts out all zero, so the first usable feature has to replace it. Merging into it
    // would pull the origin in: features spanning 500 to 600 would give an extent of 0 to 600.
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
            // One NaN or infinite box would spoil the whole union, so such a feature is left out
            // of the extent. It stays in the layer and is still turned into geometry.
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

// Needs a non-null shape file, because its projection is read at once. No GL call is made here, so
// the layer can be set up away from the render thread.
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
    // The vertices themselves are reprojected in TransformShapeData, so drawing needs no transform
    // textures.
    m_RequiresCRSGLTransform = false;
    m_Editable = true;
    // Makes the first OnDraw or OnCRSChanged build the geometry.
    m_ShapesChanged = true;
    m_IsPrepared = false;
}

void UIVectorLayer::SetDrawPoints(bool x)
{
    QMutexLocker lock(GetStyleMutex());
    m_DrawPoints = x;
}

// Just marks the data as stale. Several calls before the next frame fold into one rebuild, which
// the render thread does because it needs the GL context.
void UIVectorLayer::NotifyDataChange()
{
    QMutexLocker lock(GetStyleMutex());
    m_ShapesChanged = true;
}

// Reading and clearing happen under one lock, and before the rebuild starts. A change notified
// while the rebuild runs therefore raises the flag again and is picked up by the next call.
bool UIVectorLayer::TakeShapesChanged()
{
    QMutexLocker lock(GetStyleMutex());
    const bool changed = m_ShapesChanged;
    m_ShapesChanged = false;
    return changed;
}

void UIVectorLayer::OnPrepare(OpenGLCLManager *, GeoWindowState) { m_IsPrepared = true; }

// Does the first half of an update: afterwards there are no GPU buffers and the reprojected lists
// are plain copies. The caller must still run TransformShapeData and then CreateGLBuffers. The
// bounding box is renewed as well, since Probe rejects locations outside it.
void UIVectorLayer::RebuildFromShapes()
{
    DestroyGLBuffers();
    if (m_Shapes != nullptr) {
        DestroyShapeData();
        GetShapeData();
        m_BoundingBox = ShapesExtent(m_Shapes);
    }
}

// Draws nothing itself. It brings the buffers up to date before OnDrawGeo uses them, and returns
// at once when no change was notified.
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
    // The transformers come first because TransformShapeData below uses the new inverse one.
    ReplaceCoordTransformers(m_Transformer, m_Transformerinv, s.projection, m_Projection);
    m_IsCRSChanged = false;
    // Taking the flag here spares the following OnDraw a second full rebuild of the same data.
    if (TakeShapesChanged()) {
        RebuildFromShapes();
    }
    TransformShapeData(s);
    // CreateGLBuffers appends to the lists, so the buffers of the old CRS must be gone first.
    // After a rebuild the lists are already empty and this does nothing.
    DestroyGLBuffers();
    CreateGLBuffers();
}

// Must run with the GL context current, since the geometries free their buffers here. The shape
// file itself is left alone because the layer does not own it.
void UIVectorLayer::OnDestroy(OpenGLCLManager *)
{
    if (m_Shapes != nullptr) {
        DestroyShapeData();
    }
    DestroyGLBuffers();
    m_IsPrepared = false;
}

// Appends one pair of lists per shape layer, so DestroyShapeData has to run before it. Both lists
// grow together, and TransformShapeData relies on equal indices belonging to the same shape layer.
void UIVectorLayer::GetShapeData()
{
    for (const ShapeLayer *layer : m_Shapes->m_Layers) {
        auto *list = new GLGeometryList();
        // The index passed along is the feature's position within its own shape layer, so it
        // starts again at 0 for each layer.
        for (int j = 0; j < layer->m_FeatureList.size(); j++) {
            layer->m_FeatureList.at(j)->AddToGlGeometryList(list, j);
        }
        m_GLGeometryList.append(list);
        m_GLTRGeometryList.append(list->CopyGeomOnly());
    }
}

// The lists are cleared after deletion, so a second call, such as the destructor's after
// OnDestroy, finds nothing to delete.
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
        // The coordinates are reset from the source before the transform works on them in place.
        // Without this, a second CRS change would project coordinates that were already projected.
        tr->CopyGeomOnlyFrom(m_GLGeometryList.at(i));
        // The inverse transformer leads from the layer's CRS to the view's. Probe uses the forward
        // one for the opposite way.
        tr->Transform(m_Transformerinv);
    }
}

namespace {

int Length(const std::vector<float> &x) { return int(x.size()); }

// A geometry from non-empty arrays, or null.
template <typename Build>
OpenGLGeometry *BuildIfAny(const std::vector<float> &x, Build build)
{
    // A null entry still gets appended by the caller, which keeps each geometry list in step with
    // the shape layers. OnDrawGeo looks entries up by that index.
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

// Appends one entry per shape layer to each of the six lists, so they must be empty on entry. A
// layer with lines alone gets one geometry and five nulls.
void UIVectorLayer::CreateGLBuffers()
{
    for (GLGeometryList *l : m_GLTRGeometryList) {
        m_GLPointSimpleList.append(BuildIfAny(l->VertexPoint_x, [&](OpenGLGeometry *g) {
            g->CreateFromPoints(l->VertexPoint_x.data(), l->VertexPoint_y.data(), Length(l->VertexPoint_x),
                                false, nullptr, nullptr);
        }));
        // Point symbols carry a second coordinate pair per vertex. Outline and fill are drawn with
        // is_relative set and the point size as a uniform, so changing the size needs no rebuild.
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

namespace {

// The uniforms every vector part binds: view, identity matrix, opacity.
void SetCommonUniforms(GLuint p, const GeoWindowState &s, float alpha)
{
    // The program p must already be in use: glUniform writes to the current program, whatever
    // program the location was looked up in.
    GeoDrawUniforms::SetWindow(p, s, s.translation_x, s.translation_y);
    // The vertices are already in the view's CRS, so no further model transform is wanted.
    GeoDrawUniforms::SetIdentity(p, "matrix");
    glUniform1f(glGetUniformLocation(p, "alpha"), alpha);
    glUniform1f(glGetUniformLocation(p, "h_max"), 1.0f);
    glUniform1f(glGetUniformLocation(p, "h_min"), 0.0f);
}

// A colour that is switched off keeps its red, green and blue and gets alpha 0.
void SetColor(GLuint p, const char *name, const ColorF &c, bool on)
{
    glUniform4f(glGetUniformLocation(p, name), c.r, c.g, c.b, on ? c.a : 0.0f);
}

void SetLineStyle(GLuint p, const KRZLineStyle &l, const GeoWindowState &s)
{
    SetColor(p, "Color1", l.m_Color1, l.m_HasBackGroundColor);
    SetColor(p, "Color2", l.m_Color2, true);
    float total = 0.0f;
    const LinePatternTable table = EncodeLinePattern(l.pattern, &total);
    // The 16 pattern entries travel as one 4x4 matrix without transposing, so entry k lands in
    // column k / 4, row k % 4. Entry 6, for example, is column 1, row 2.
    glUniformMatrix4fv(glGetUniformLocation(p, "pattern"), 1, GL_FALSE, table.data());
    glUniform1f(glGetUniformLocation(p, "patterntotal"), total);
    glUniform1f(glGetUniformLocation(p, "linewidth"), l.m_LineWMax * s.ui_scale2d3d);
}

void SetFillStyle(GLuint p, const KRZFillStyle &f, const GeoWindowState &s)
{
    SetColor(p, "Color1", f.m_Color1, f.m_HasBackGroundColor);
    // A plain fill has no second colour, so Color2 is made fully transparent for it.
    SetColor(p, "Color2", f.m_Color2, f.m_IsLines || f.m_IsShapes);
    glUniform1f(glGetUniformLocation(p, "linewidth"), f.m_LineSize * s.ui_scale2d3d);
    // The angle is one on the screen whatever the detail level's scale.
    glUniform1f(glGetUniformLocation(p, "lineangle"), f.m_LineAngle);
    glUniform1f(glGetUniformLocation(p, "lineseperation"), f.m_LineSeperation * s.ui_scale2d3d);
    glUniform1i(glGetUniformLocation(p, "type"), f.m_IsLines ? 1 : 0);
}

// Lines and outlines come through here too: they are drawn as triangles like the fills, so their
// width does not depend on glLineWidth.
void DrawTriangles(const OpenGLGeometry *g)
{
    glBindVertexArray(g->m_vao);
    glDrawElements(GL_TRIANGLES, g->m_indexlength, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

} // namespace

// The pattern 5, 3, 0, 2 gives the table 5, 8, 0, 10 and a total of 10. Zero, negative and NaN
// entries add nothing and leave a 0 in their place. An empty pattern gives an all-zero table and a
// total of 0. The total pointer must not be null.
LinePatternTable EncodeLinePattern(const QList<float> &pattern, float *total)
{
    LinePatternTable table{};
    float sum = 0.0f;
    for (int k = 0; k < std::min<int>(pattern.size(), int(table.size())); k++) {
        if (pattern.at(k) > 0.0f) {
            sum += pattern.at(k);
            table[size_t(k)] = sum;
        }
    }
    *total = sum;
    return table;
}

void UIVectorLayer::OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *)
{
    KRZStyle style;
    bool drawPoints = false;
    {
        // The lock covers the copying alone, so the GUI thread is not held up while the GL calls
        // run.
        QMutexLocker lock(GetStyleMutex());
        style = m_Style;
        drawPoints = m_DrawPoints;
    }
    // Without the depth test the drawing order decides what is on top, so the order of the parts
    // table matters.
    glDisable(GL_DEPTH_TEST);
    const float alpha = 1.0f - style.m_Transparancy;
    struct Part
    {
        // Just one of fill and line is set in each part, and it selects the uniforms to bind. The
        // list is a reference, so the table must not outlive this call.
        const QList<OpenGLGeometry *> &list;
        OpenGLProgram *program;
        const KRZFillStyle *fill;
        const KRZLineStyle *line;
        bool symbol;
    };
    const Part parts[] = {
        {m_GLPolygonFillList, m->m_GLProgram_uivectorp, &style.m_PolygonFillStyle, nullptr, false},
        {m_GLPolygonLineList, m->m_GLProgram_uivectorl, nullptr, &style.m_PolygonLineStyle, false},
        {m_GLLineLineList, m->m_GLProgram_uivectorl, nullptr, &style.m_LineLineStyle, false},
        {m_GLPointLineList, m->m_GLProgram_uivectorl, nullptr, &style.m_PointLineStyle, true},
        {m_GLPointFillList, m->m_GLProgram_uivectorp, &style.m_PointFillStyle, nullptr, true},
    };
    // The shape layer is the outer loop, so a later shape layer covers all parts of an earlier
    // one, its outlines included.
    for (int i = 0; i < m_GLTRGeometryList.size(); i++) {
        for (const Part &part : parts) {
            // The buffer lists can be shorter than the geometry lists, for instance when the
            // buffers have been destroyed, hence the check of the index.
            const OpenGLGeometry *g = i < part.list.size() ? part.list.at(i) : nullptr;
            if (g == nullptr) {
                continue;
            }
            const GLuint p = part.program->m_program;
            glUseProgram(p);
            SetCommonUniforms(p, s, alpha);
            if (part.line != nullptr) {
                SetLineStyle(p, *part.line, s);
            } else {
                SetFillStyle(p, *part.fill, s);
            }
            glUniform1i(glGetUniformLocation(p, "is_relative"), part.symbol ? 1 : 0);
            if (part.symbol) {
                glUniform1f(glGetUniformLocation(p, "relative_size"), style.m_PointSize);
            }
            BindRasterColorStops(p, style.m_ColorGradientb1, "colorstop_");
            DrawTriangles(g);
        }
    }
    // The markers come after all shape layers, so no fill hides the vertices being edited.
    if (drawPoints) {
        const GLuint p = m->m_GLProgram_uipointsimple->m_program;
        glUseProgram(p);
        SetCommonUniforms(p, s, alpha);
        const ColorF red(1.0f, 0.0f, 0.0f, 1.0f);
        SetColor(p, "Color1", red, true);
        SetColor(p, "Color2", red, true);
        for (const char *name : {"linewidth", "lineangle", "lineseperation"}) {
            glUniform1f(glGetUniformLocation(p, name), s.ui_scale2d3d);
        }
        glUniform1i(glGetUniformLocation(p, "type"), 0);
        glUniform1i(glGetUniformLocation(p, "is_relative"), 0);
        glPointSize(5.0f);
        for (const OpenGLGeometry *g : m_GLPointSimpleList) {
            if (g != nullptr) {
                glBindVertexArray(g->m_vao);
                glDrawElements(GL_POINTS, g->m_indexlength, GL_UNSIGNED_INT, nullptr);
                glBindVertexArray(0);
            }
        }
    }
    glUseProgram(0);
}

void UIVectorLayer::DrawShape(KRZShape *s, GeoWindowState state, OpenGLCLManager *m, KRZVector4 color)
{
    if (s == nullptr) {
        return;
    }
    // The geometry is built anew on each call and dropped at the end, so a highlight needs no
    // buffers of its own and follows an edit at once.
    GLGeometryList list;
    Feature::AddShapeToGlGeometryList(&list, 0, s);
    // The order matters: first from the layer's CRS to the view's, then to pixels, because the
    // screen step measures against the view's corners.
    list.Transform(m_Transformerinv);
    list.TransformToScreen(BoundingBox(state.tlx, state.brx, state.tly, state.bry), state.scr_pixwidth,
                           state.scr_pixheight);
    OpenGLShapePainter *painter = m->m_ShapePainter;
    painter->DrawPolygon(list.Polygon_Triangles_x.data(), list.Polygon_Triangles_y.data(),
                         int(list.Polygon_Triangles_x.size()), color);
    painter->DrawLines(list.Polygon_Lines_x.data(), list.Polygon_Lines_y.data(), 5.0f,
                       int(list.Polygon_Lines_x.size()), color);
    painter->DrawLines(list.Line_Lines_x.data(), list.Line_Lines_y.data(), 5.0f, int(list.Line_Lines_x.size()),
                       color);
    for (size_t i = 0; i < list.PointPoint_x.size(); i++) {
        // Half the side is taken off to centre the square: a point at pixel (100, 50) gets a
        // square from (95, 45) to (105, 55).
        painter->DrawSquare(list.PointPoint_x[i] - 5.0f, list.PointPoint_y[i] - 5.0f, 10.0f, 10.0f, color);
    }
}

void UIVectorLayer::DrawFeature(Feature *f, GeoWindowState state, OpenGLCLManager *m, KRZVector4 color)
{
    if (f == nullptr) {
        return;
    }
    for (KRZShape *s : f->m_ShapeList) {
        DrawShape(s, state, m, color);
    }
}

UILayerEditor *UIVectorLayer::GetEditor() { return new UIVectorLayerEditor(this); }

// Reports the first feature hit in file order with its attributes. Further features at the same
// place are not looked at.
LayerProbeResult UIVectorLayer::Probe(KRZVector2 Pos, GeoProjection, double tolerence)
{
    LayerProbeResult res;
    KRZVector2 p = Pos;
    // Without a valid, non-generic transformer the location is taken to be in the layer's CRS
    // already.
    if (m_Transformer != nullptr && m_Transformer->m_IsValid && !m_Transformer->IsGeneric()) {
        p = m_Transformer->Transform(Pos);
    }
    if (m_Shapes == nullptr || !m_BoundingBox.Contains(p.x, p.y, 0.0)) {
        return res;
    }
    for (const ShapeLayer *layer : m_Shapes->m_Layers) {
        for (Feature *f : layer->m_FeatureList) {
            // The cheap tests come first, and the exact test on the shapes runs just for features
            // whose box is hit.
            if (f->GetShapeCount() == 0 || !f->GetBoundingBox().Contains(p.x, p.y, tolerence) ||
                !f->Contains(p, tolerence)) {
                continue;
            }
            // The table is ours to delete. Each row is one attribute, with the name in column 0
            // and the value in column 1.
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

// A native layer, or one without a file, writes no keys at all, since there would be no path to
// load it from again.
void UIVectorLayer::SaveLayer(QJsonObject *obj)
{
    if (m_IsNative || !m_IsFile) {
        return;
    }
    SaveFileLayerKeys(obj, "ShapeFile");
}

void UIVectorLayer::RestoreLayer(QJsonObject *obj)
{
    QString path;
    QString name;
    KRZSerialize::ToString(obj, "ShapeFile", path, QString());
    KRZSerialize::ToString(obj, "Name", name, QString());
    ShapeFile *shapes = nullptr;
    // An int thrown by the loader is treated like a null result. Other exception types pass
    // through to the caller.
    try {
        shapes = LoadVector(path);
    } catch (int) {
        shapes = nullptr;
    }
    if (shapes == nullptr) {
        m_Exists = false;
        return;
    }
    // Style and CRS are restored after Initialize, which sets both from the shape file and would
    // overwrite the saved values. The file and native arguments match the layers that SaveLayer
    // writes.
    Initialize(shapes, name, true, path, false);
    RestoreStyleKey(obj);
    RestoreCRSKey(obj);
}
