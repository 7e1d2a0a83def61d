#include "interface/layer/editors/uivectorlayereditor.h"

#include "interface/layer/editors/editorpreview.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "io/gdal/iogdalshape.h"
#include "io/iomanager.h"
#include "io/table/matrixtable.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/painters/openglshapepainter.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geometry/line.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/point.h"
#include "spatial/geometry/polygon.h"

#include <GLFW/glfw3.h>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

namespace {

constexpr int kCircleVertices = 25;
// An "Edit Shape" press grabs the nearest vertex only this close, in pixels.
constexpr float kGrabPixels = 100.0f;

const KRZVector4 kMarker(1.0f, 1.0f, 1.0f, 0.75f);
const KRZVector4 kHovered(1.0f, 1.0f, 1.0f, 0.3f);
const KRZVector4 kHoveredShapes(1.0f, 1.0f, 1.0f, 0.2f);
const KRZVector4 kSelected(1.0f, 0.6f, 0.3f, 0.2f);
const KRZVector4 kSelectedCopy(1.0f, 0.6f, 0.3f, 0.75f);
const KRZVector4 kSelectedFeature(1.0f, 1.0f, 1.0f, 0.4f);
const KRZVector4 kPolygonLine(0.0f, 0.0f, 0.0f, 0.5f);
const KRZVector4 kPreview(1.0f, 1.0f, 1.0f, 0.75f);

bool IsAddTool(const QString &tool) { return tool == "Add/Remove Shape" || tool == "Add/Remove Shape To Feature"; }
bool IsDragTool(const QString &tool) { return tool == "Edit Shape" || tool == "Move Shape"; }
bool IsRectangle(const QString &kind) { return kind == "Rectangle" || kind == "Rectangle (Outline)"; }
bool IsCircle(const QString &kind) { return kind == "Circle" || kind == "Circle (Outline)"; }
bool IsPointList(const QString &kind) { return kind == "Polygon" || kind == "Lines"; }

float Distance(KRZVector2 a, KRZVector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

void Free(KRZShape *s)
{
    if (s != nullptr) {
        s->Destroy();
        delete s;
    }
}

// The first shape of f that holds pt within tol, or null.
KRZShape *FirstContaining(Feature *f, KRZVector2 pt, double tol)
{
    for (KRZShape *s : f->m_ShapeList) {
        if (s->Contains(pt, tol)) {
            return s;
        }
    }
    return nullptr;
}

// What a record names: its features with their shapes, and its shapes.
void AddNamed(const ShapeLayerChange &c, QSet<const void *> *named)
{
    for (Feature *f : {c.feature_old, c.feature_new}) {
        if (f != nullptr) {
            named->insert(f);
            for (KRZShape *s : f->m_ShapeList) {
                named->insert(s);
            }
        }
    }
    for (KRZShape *s : {c.shape_old, c.shape_new}) {
        if (s != nullptr) {
            named->insert(s);
        }
    }
}

} // namespace

UIVectorLayerEditor::UIVectorLayerEditor(UILayer *rl) : UILayerEditor(rl)
{
    x1t = new double *(nullptr);
    y1t = new double *(nullptr);
    m_VectorLayer = dynamic_cast<UIVectorLayer *>(rl);
    if (rl != nullptr) {
        m_FilePath = rl->GetFilePath();
    }
    if (m_VectorLayer != nullptr) {
        m_Shapes = m_VectorLayer->GetShapeFile();
    }
    m_OriginalShapes = new ShapeFile();
    if (m_Shapes != nullptr) {
        m_OriginalShapes->CopyFrom(m_Shapes);
        m_VectorLayer->SetDrawPoints(true);
    } else {
        // Nothing to edit: the layer row refuses an editor that does not exist.
        m_Exists = false;
    }

    AddParameter(-1, "Vector Tool", "", "", 0.0, 0.0);
    AddParameter(7, "Type",
                 "Add/Remove Shape|Edit Shape|Move Shape|Select Feature|Add/Remove Shape To Feature|Edit Attributes",
                 "Move Shape", 0.0, 0.0);
    AddParameter(7, "Shape", "Polygon|Rectangle|Circle|Lines|Rectangle (Outline)|Circle (Outline)|Point",
                 "Rectangle", 0.0, 0.0);
    AddParameter(1, "Value", "Value used as parameter to the chosen function", "1", -1e31, 1e31);
    AddParameter(1, "Circle Points", "Number of points used to build a polygon approximating a circle", "3", 3.0,
                 10000.0);
    AddParameter(3, "Ask For Attributes", "Show dialog to enter attributes when adding a feature", "true", 0.0, 0.0);

    if (ShapeLayer *l = FirstLayer()) {
        std::cout << "edit feature count " << l->GetFeatureCount() << std::endl;
    }
}

UIVectorLayerEditor::~UIVectorLayerEditor()
{
    // Without OnClose the layer keeps the live file, edits and all.
    ReleaseHistory();
    if (m_OriginalShapes != nullptr) {
        m_OriginalShapes->Destroy();
        delete m_OriginalShapes;
    }
    Free(m_SelectedShapeC);
    Preview().Clear();
    delete x1t;
    delete y1t;
}

PointPreview UIVectorLayerEditor::Preview()
{
    return {m_PolygonPoints, Polygonpx, Polygonpy, m_PolygonFill, m_PolygonFillX, m_PolygonFillY};
}

ShapeLayer *UIVectorLayerEditor::FirstLayer() const
{
    if (m_Shapes == nullptr || m_Shapes->GetLayerCount() == 0) {
        return nullptr;
    }
    return m_Shapes->GetLayer(0);
}

KRZVector2 UIVectorLayerEditor::ToLayer(float x, float y) const { return m_Transformer->Transform(KRZVector2(x, y)); }

double UIVectorLayerEditor::PickTolerance(const GeoWindowState &s, KRZVector2 mouse) const
{
    const float tol = 0.02f * std::min(s.width, s.height);
    if (m_Transformer->PassesThrough()) {
        return tol;
    }
    // The view's tolerance measured in the layer's units where the mouse is.
    const KRZVector2 p = ToLayer(mouse.x, mouse.y);
    const float dx = Distance(ToLayer(mouse.x + tol, mouse.y), p);
    const float dy = Distance(ToLayer(mouse.x, mouse.y + tol), p);
    const float t = std::max(dx, dy);
    return std::isfinite(t) ? t : tol;
}

MatrixTable *UIVectorLayerEditor::GetAttributes()
{
    QMutexLocker lock(&m_EditMutex);
    ShapeLayer *l = FirstLayer();
    return l == nullptr ? nullptr : l->GetAttributeTable();
}

void UIVectorLayerEditor::SetAttributes(MatrixTable *)
{
    QMutexLocker lock(&m_EditMutex);
    m_IsChanged = true;
}

void UIVectorLayerEditor::SetSelected(Feature *f, KRZShape *s)
{
    m_SelectedFeature = f;
    m_SelectedShape = s;
    Free(m_SelectedShapeC);
    m_SelectedShapeC = s == nullptr ? nullptr : s->Copy();
}

void UIVectorLayerEditor::Deselect() { SetSelected(nullptr, nullptr); }

void UIVectorLayerEditor::ClearOneShotFlags()
{
    m_HasDoneDelete = false;
    m_HasDoneEnter = false;
    m_HasDoneCtrlZ = false;
    m_HasDoneMouseClick = false;
    m_StartedDragging = false;
    m_StoppedDragging = false;
}

void UIVectorLayerEditor::OnParameterChanged(QString name, QString)
{
    QMutexLocker lock(&m_EditMutex);
    m_Dragging = false;
    // A shape already moved stays moved, and undoable.
    EndDrag();
    if (name == "Shape" || name == "Type") {
        ClearOneShotFlags();
        Deselect();
    }
}

void UIVectorLayerEditor::OnPrepare(OpenGLCLManager *)
{
    QMutexLocker lock(&m_EditMutex);
    m_IsPrepared = true;
}

void UIVectorLayerEditor::OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    QMutexLocker lock(&m_EditMutex);
    UILayerEditor::OnCRSChanged(m, s, tm);
}

void UIVectorLayerEditor::OnKeyPressed(int key, int action, int modifiers)
{
    if (action != GLFW_PRESS) {
        return;
    }
    QMutexLocker lock(&m_EditMutex);
    if (key == GLFW_KEY_Z && (modifiers & GLFW_MOD_CONTROL) != 0) {
        m_HasDoneCtrlZ = true;
    } else if (key == GLFW_KEY_ENTER) {
        m_HasDoneEnter = true;
    } else if (key == GLFW_KEY_DELETE) {
        m_HasDoneDelete = true;
    }
}

void UIVectorLayerEditor::OnGeoMousePressed(int button, int action, GeoWindowState s, KRZVector3 pos)
{
    QMutexLocker lock(&m_EditMutex);
    if (m_Shapes == nullptr) {
        return;
    }
    const QString tool = GetParameterValue("Type");
    const QString kind = GetParameterValue("Shape");
    const bool leftPress = button == 0 && action == 1;
    const bool leftRelease = button == 0 && action == 0;
    const bool rightRelease = button == 1 && action == 0;
    if (tool == "Select Feature" || tool == "Edit Attributes") {
        if (leftPress) {
            const KRZVector2 pt = ToLayer(s.MouseGeoPosX, s.MouseGeoPosZ);
            const double tol = PickTolerance(s, KRZVector2(s.MouseGeoPosX, s.MouseGeoPosZ));
            const QList<Feature *> hovered = m_Shapes->GetFeaturesAt(pt, tol);
            if (hovered.isEmpty()) {
                Deselect();
                return;
            }
            if (tool == "Edit Attributes") {
                m_DoAlterAttributeDialog = true;
                m_DoAlterAttributeFeature = hovered.first();
            }
            if (KRZShape *shape = FirstContaining(hovered.first(), pt, tol)) {
                SetSelected(hovered.first(), shape);
            }
        } else if (rightRelease) {
            Deselect();
        } else if (leftRelease) {
            m_HasDoneMouseClick = true;
        }
    } else if (IsDragTool(tool)) {
        if (leftPress && !m_Dragging) {
            m_StartedDragging = true;
            m_Dragging = true;
            m_DragOrigin = pos;
        } else if (leftRelease) {
            m_HasDoneMouseClick = true;
            if (m_Dragging) {
                m_StoppedDragging = true;
                m_Dragging = false;
                m_DragEnd = pos;
            }
        } else if (rightRelease) {
            Deselect();
        }
    } else if (IsAddTool(tool)) {
        if (leftPress && !m_Dragging) {
            m_StartedDragging = true;
            m_Dragging = true;
            m_HasCircle = m_HasCircle || IsCircle(kind);
            m_HasSquare = m_HasSquare || IsRectangle(kind);
            m_DragOrigin = pos;
        } else if (leftRelease) {
            m_HasDoneMouseClick = true;
            if (m_Dragging) {
                m_Dragging = false;
                m_DragEnd = pos;
            }
            if (IsPointList(kind)) {
                m_PolygonPoints.append(KRZVector2(pos.x, pos.z));
                Preview().Rebuild();
            }
        } else if (rightRelease) {
            if (IsCircle(kind)) {
                m_HasCircle = false;
            } else if (IsRectangle(kind)) {
                m_HasSquare = false;
            } else if (IsPointList(kind) && !m_PolygonPoints.isEmpty()) {
                m_PolygonPoints.removeLast();
                Preview().Rebuild();
            }
        }
    }
}

void UIVectorLayerEditor::OnDraw(OpenGLCLManager *m, GeoWindowState s)
{
    QMutexLocker lock(&m_EditMutex);
    if (m_Shapes == nullptr) {
        ClearOneShotFlags();
        return;
    }
    // A release made after Shift was let go never reaches the editor: the
    // drag ends with Shift, where the mouse is, as a release there would.
    if (m_Dragging && m != nullptr && m->GetKey(GLFW_KEY_LEFT_SHIFT) != GLFW_PRESS) {
        m_Dragging = false;
        m_StoppedDragging = true;
        m_DragEnd = KRZVector3(s.MouseGeoPosX, s.MouseGeoPosY, s.MouseGeoPosZ);
    }
    if (m_StartedDragging) {
        m_DragPrevious = m_DragOrigin;
    }
    const QString tool = GetParameterValue("Type");
    const QString kind = GetParameterValue("Shape");

    const KRZVector2 mouse(s.MouseGeoPosX, s.MouseGeoPosZ);
    const KRZVector2 pt = ToLayer(mouse.x, mouse.y);
    const double tol = PickTolerance(s, mouse);
    const QList<Feature *> hovered = m_Shapes->GetFeaturesAt(pt, tol);
    Feature *closestFeature = nullptr;
    KRZShape *closestShape = nullptr;
    m_closestVertex = m_Shapes->GetClosestVertex(pt, nullptr, &closestFeature, &closestShape);
    m_closestEdgeLocation = m_Shapes->GetClosestEdgeLocation(pt, nullptr, nullptr, nullptr);
    if (!hovered.isEmpty() && m != nullptr && m->m_ShapePainter != nullptr) {
        m_VectorLayer->DrawFeature(hovered.first(), s, m, kHovered);
    }

    bool mayUndo = true;
    if (IsAddTool(tool)) {
        if (m_HasDoneEnter || (m_HasDoneMouseClick && kind == "Point")) {
            // A finishing frame never undoes, also when it adds nothing.
            mayUndo = false;
            if (!m_HasDoneCtrlZ && FirstLayer() != nullptr) {
                FinishShape(m, kind, s);
            }
        }
    } else if (IsDragTool(tool)) {
        if (m_StartedDragging) {
            StartDrag(tool, s, pt, tol, hovered, closestFeature, closestShape);
        }
        if (m_HasDragChange && (m_Dragging || m_StoppedDragging)) {
            // The copy in the file, also when a right click has deselected it.
            KRZShape *moving = m_DragChange.shape_new;
            const KRZVector2 d = pt - ToLayer(m_DragPrevious.x, m_DragPrevious.z);
            if (tool == "Edit Shape") {
                moving->MoveVertex(*x1t, *y1t, d);
            } else {
                moving->Move(d);
            }
        }
        // Ctrl+Z during a drag would undo under the moving shape; it waits
        // for the drag's end, which undoes the drag itself.
        mayUndo = !m_Dragging && !m_HasDragChange;
        if (m_StoppedDragging && m_HasDragChange) {
            EndDrag();
            if (m_HasDoneCtrlZ) {
                UndoLast();
            }
        }
    } else if (tool == "Select Feature") {
        if (m_HasDoneDelete && m_SelectedFeature != nullptr) {
            const ShapeLayerChange c = ShapeLayerChangeRemoveFeature(m_Shapes, m_SelectedFeature);
            ApplyShapeLayerChange(m_Shapes, c);
            Record(c);
        }
    } else if (tool == "Edit Attributes" && m_DoAlterAttributeDialog) {
        // The values are asked for and, as the tool stands, not written back.
        QList<QString> values;
        AskAttributes(m, &values);
        m_DoAlterAttributeDialog = false;
        m_DoAlterAttributeFeature = nullptr;
    }
    if (mayUndo && m_HasDoneCtrlZ) {
        UndoLast();
    }

    ClearOneShotFlags();
    if (m_Dragging) {
        m_DragPrevious = KRZVector3(s.MouseGeoPosX, s.MouseGeoPosY, s.MouseGeoPosZ);
    }
}

KRZShape *UIVectorLayerEditor::BuildNewShape(const QString &kind, const GeoWindowState &s, int *which)
{
    const KRZVector3 second = m_Dragging ? KRZVector3(s.MouseGeoPosX, s.MouseGeoPosY, s.MouseGeoPosZ) : m_DragEnd;
    if (kind == "Polygon" && Polygonpx.size() >= 3) {
        auto *ring = new Ring();
        for (size_t i = 0; i < Polygonpx.size(); i++) {
            const KRZVector2 p = ToLayer(Polygonpx[i], Polygonpy[i]);
            ring->AddVertex(p.x, p.y);
        }
        auto *polygon = new KRZPolygon();
        polygon->SetExtRing(ring);
        *which = 1;
        return polygon;
    }
    if (m_HasSquare && IsRectangle(kind)) {
        const KRZVector2 a = ToLayer(m_DragOrigin.x, m_DragOrigin.z);
        const KRZVector2 b = ToLayer(second.x, second.z);
        *which = 2;
        if (kind == "Rectangle") {
            auto *polygon = new KRZPolygon();
            polygon->SetAsSquare(a, b);
            return polygon;
        }
        auto *line = new KRZLine();
        line->SetAsSquare(a, b);
        return line;
    }
    if (m_HasCircle && IsCircle(kind)) {
        const KRZVector2 c = ToLayer(m_DragOrigin.x, m_DragOrigin.z);
        const double r = Distance(c, ToLayer(second.x, second.z));
        *which = 3;
        if (kind == "Circle") {
            auto *polygon = new KRZPolygon();
            polygon->SetAsRegularNGon(c, r, kCircleVertices);
            return polygon;
        }
        auto *line = new KRZLine();
        line->SetAsRegularNGon(c, r, kCircleVertices);
        return line;
    }
    if (kind == "Lines" && Polygonpx.size() >= 2) {
        auto *line = new KRZLine();
        for (size_t i = 0; i < Polygonpx.size(); i++) {
            const KRZVector2 p = ToLayer(Polygonpx[i], Polygonpy[i]);
            line->AddVertex(p.x, p.y);
        }
        *which = 1;
        return line;
    }
    if (kind == "Point") {
        const KRZVector2 p = ToLayer(s.MouseGeoPosX, s.MouseGeoPosZ);
        auto *point = new KRZPoint();
        point->SetPos(p.x, p.y, 0.0);
        *which = 0;
        return point;
    }
    return nullptr;
}

void UIVectorLayerEditor::FinishShape(OpenGLCLManager *m, const QString &kind, const GeoWindowState &s)
{
    int which = 0;
    KRZShape *shape = BuildNewShape(kind, s, &which);
    if (shape == nullptr) {
        return;
    }
    QList<QString> values;
    if (!AskAttributes(m, &values)) {
        // Cancelled: what was drawn stays for the next finish.
        Free(shape);
        return;
    }
    auto *f = new Feature();
    f->AddShape(shape);
    const ShapeLayerChange c = ShapeLayerChangeAddFeature(m_Shapes, FirstLayer(), f, values);
    ApplyShapeLayerChange(m_Shapes, c);
    Record(c);
    if (c.Type == -1) {
        f->Destroy();
        delete f;
    }
    if (which == 1) {
        Preview().Clear();
    } else if (which == 2) {
        m_HasSquare = false;
    } else if (which == 3) {
        m_HasCircle = false;
    }
}

bool UIVectorLayerEditor::AskAttributes(OpenGLCLManager *m, QList<QString> *values)
{
    ShapeLayer *l = FirstLayer();
    if (l == nullptr || m == nullptr) {
        return false;
    }
    const int n = l->GetNumberOfAttributes();
    MatrixTable table;
    table.SetSize(n + 2, 3);
    for (int j = 0; j < n; j++) {
        const AttributeList *a = l->GetAttributeList(j);
        table.SetValue(j + 2, 0, QString::number(a->m_type));
        table.SetValue(j + 2, 1, a->m_Name);
    }
    // The frame waits here, with its locks, until the Qt thread has answered.
    std::unique_ptr<MatrixTable> result(m->DoTableDialog(&table));
    if (m->GetResultingMatrixTableCode() != 1 || result == nullptr) {
        return false;
    }
    *values = result->GetVerticalStringList(2, 2, n + 1);
    return true;
}

void UIVectorLayerEditor::StartDrag(const QString &tool, const GeoWindowState &s, KRZVector2 pt, double tol,
                                    const QList<Feature *> &hovered, Feature *closestFeature,
                                    KRZShape *closestShape)
{
    *x1t = nullptr;
    *y1t = nullptr;
    if (closestFeature == nullptr || closestShape == nullptr) {
        Deselect();
        return;
    }
    Feature *feature = nullptr;
    KRZShape *shape = nullptr;
    if (tool == "Edit Shape") {
        const KRZVector2 v = m_Transformerinv->Transform(m_closestVertex);
        const KRZVector2 onScreen(PixelX(s, v.x), PixelY(s, v.y));
        if (!(Distance(onScreen, KRZVector2(s.MousePosX, s.MousePosY)) < kGrabPixels)) {
            Deselect();
            return;
        }
        feature = closestFeature;
        shape = closestShape;
    } else {
        if (hovered.isEmpty()) {
            Deselect();
            return;
        }
        feature = hovered.first();
        shape = FirstContaining(feature, pt, tol);
        if (shape == nullptr) {
            feature = m_SelectedFeature;
            shape = m_SelectedShape;
        }
    }
    if (shape == nullptr) {
        return;
    }
    // The drag moves a copy in the shape's place; the shape itself keeps the
    // geometry from before the drag, for the undo.
    KRZShape *moved = shape->Copy();
    const ShapeLayerChange c = ShapeLayerChangeReplaceShape(m_Shapes, shape, moved);
    if (c.Type != 2) {
        Free(moved);
        Deselect();
        return;
    }
    ApplyShapeLayerChange(m_Shapes, c);
    m_DragChange = c;
    m_HasDragChange = true;
    SetSelected(feature, moved);
    if (tool == "Edit Shape") {
        moved->GetClosestVertexP(pt, x1t, y1t);
    }
}

void UIVectorLayerEditor::EndDrag()
{
    if (!m_HasDragChange) {
        return;
    }
    m_HasDragChange = false;
    *x1t = nullptr;
    *y1t = nullptr;
    Record(m_DragChange);
    // The working copy follows the moved geometry.
    SetSelected(m_SelectedFeature, m_SelectedShape);
}

void UIVectorLayerEditor::Record(const ShapeLayerChange &change)
{
    m_Edits.append(change);
    m_VectorLayer->NotifyDataChange();
    m_IsChanged = true;
}

void UIVectorLayerEditor::UndoLast()
{
    if (m_Edits.isEmpty()) {
        return;
    }
    const ShapeLayerChange c = m_Edits.takeLast();
    UndoShapeLayerChange(m_Shapes, c);
    // The selection follows the shape back into the file.
    if (c.Type == 2 && c.shape_new != nullptr && c.shape_new == m_SelectedShape) {
        SetSelected(m_SelectedFeature, c.shape_old);
    }
    ReleaseUnheld({c.feature_old, c.feature_new}, {c.shape_old, c.shape_new});
    m_VectorLayer->NotifyDataChange();
    m_IsChanged = true;
}

void UIVectorLayerEditor::ReleaseHistory()
{
    QList<Feature *> features;
    QList<KRZShape *> shapes;
    if (m_HasDragChange) {
        m_Edits.append(m_DragChange);
        m_HasDragChange = false;
    }
    for (const ShapeLayerChange &c : m_Edits) {
        features << c.feature_old << c.feature_new;
        shapes << c.shape_old << c.shape_new;
    }
    m_Edits.clear();
    ReleaseUnheld(features, shapes);
}

void UIVectorLayerEditor::ReleaseUnheld(QList<Feature *> features, QList<KRZShape *> shapes)
{
    QSet<const void *> held;
    if (m_Shapes != nullptr) {
        for (const ShapeLayer *l : m_Shapes->m_Layers) {
            for (Feature *f : l->m_FeatureList) {
                held.insert(f);
                for (KRZShape *s : f->m_ShapeList) {
                    held.insert(s);
                }
            }
        }
    }
    for (const ShapeLayerChange &c : m_Edits) {
        AddNamed(c, &held);
    }
    if (m_HasDragChange) {
        AddNamed(m_DragChange, &held);
    }
    QSet<const void *> freed;
    for (Feature *f : features) {
        if (f == nullptr || held.contains(f) || freed.contains(f)) {
            continue;
        }
        freed.insert(f);
        for (KRZShape *s : f->m_ShapeList) {
            freed.insert(s);
        }
        f->Destroy();
        delete f;
    }
    for (KRZShape *s : shapes) {
        if (s == nullptr || held.contains(s) || freed.contains(s)) {
            continue;
        }
        freed.insert(s);
        Free(s);
    }
    if (freed.contains(m_SelectedFeature) || freed.contains(m_SelectedShape)) {
        Deselect();
    }
    if (freed.contains(m_DoAlterAttributeFeature)) {
        m_DoAlterAttributeDialog = false;
        m_DoAlterAttributeFeature = nullptr;
    }
}

void UIVectorLayerEditor::OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *)
{
    QMutexLocker lock(&m_EditMutex);
    if (m_Shapes == nullptr || m == nullptr || m->m_ShapePainter == nullptr) {
        return;
    }
    OpenGLShapePainter *painter = m->m_ShapePainter;
    const KRZVector2 mouse(s.MouseGeoPosX, s.MouseGeoPosZ);
    const KRZVector2 pt = ToLayer(mouse.x, mouse.y);
    const QList<Feature *> hovered = m_Shapes->GetFeaturesAt(pt, PickTolerance(s, mouse));

    for (const KRZVector2 &marker : {m_closestVertex, m_closestEdgeLocation}) {
        const KRZVector2 v = m_Transformerinv->Transform(marker);
        const float x = PixelX(s, v.x), y = PixelY(s, v.y);
        if (std::isfinite(x) && std::isfinite(y)) {
            painter->DrawSquare(x - 5.0f, y - 5.0f, 10.0f, 10.0f, kMarker);
        }
    }
    Feature *first = hovered.isEmpty() ? nullptr : hovered.first();
    if (first != nullptr) {
        for (KRZShape *shape : first->m_ShapeList) {
            m_VectorLayer->DrawShape(shape, s, m, kHoveredShapes);
        }
    }
    if (m_SelectedShape != nullptr) {
        m_VectorLayer->DrawShape(m_SelectedShape, s, m, kSelected);
        m_VectorLayer->DrawShape(m_SelectedShapeC, s, m, kSelectedCopy);
    }
    if (m_SelectedFeature != nullptr && m_SelectedFeature != first) {
        for (KRZShape *shape : m_SelectedFeature->m_ShapeList) {
            m_VectorLayer->DrawShape(shape, s, m, kSelectedFeature);
        }
    }

    if (!m_Draw || !IsAddTool(GetParameterValue("Type"))) {
        return;
    }
    const QString kind = GetParameterValue("Shape");
    const float width = std::max(1.0f, 5.0f * s.ui_scale2d3d);
    const KRZVector2 origin(m_DragOrigin.x, m_DragOrigin.z);
    const KRZVector2 second = m_Dragging ? mouse : KRZVector2(m_DragEnd.x, m_DragEnd.z);
    if (kind == "Polygon" && !Polygonpx.empty()) {
        DrawPreviewLine(painter, s, Polygonpx, Polygonpy, width, kPolygonLine);
        if (!m_PolygonFillX.empty()) {
            DrawPreviewTriangles(painter, s, m_PolygonFillX, m_PolygonFillY, kPreview);
        }
    } else if (kind == "Lines" && !Polygonpx.empty()) {
        DrawPreviewLine(painter, s, Polygonpx, Polygonpy, width, kPreview);
    } else if (IsRectangle(kind) && m_HasSquare) {
        DrawPreviewRectangle(painter, s, origin, second, kPreview);
    } else if (IsCircle(kind) && m_HasCircle) {
        const KRZVector2 c(PixelX(s, origin.x), PixelY(s, origin.y));
        const float r = Distance(c, KRZVector2(PixelX(s, second.x), PixelY(s, second.y)));
        painter->DrawRegularNGon(c.x, c.y, r, kCircleVertices, kPreview);
    }
}

bool UIVectorLayerEditor::WriteTo(const QString &path)
{
    if (m_Shapes == nullptr) {
        return false;
    }
    if (!SaveVector(m_Shapes, path, VectorDriverFor(path))) {
        // The writer has logged why; the backup and the flag stay as they were.
        return false;
    }
    auto *backup = new ShapeFile();
    backup->CopyFrom(m_Shapes);
    m_OriginalShapes->Destroy();
    delete m_OriginalShapes;
    m_OriginalShapes = backup;
    m_IsChanged = false;
    return true;
}

bool UIVectorLayerEditor::OnSave()
{
    QMutexLocker lock(&m_EditMutex);
    if (!WriteTo(GetCurrentFilePath())) {
        return false;
    }
    m_VectorLayer->NotifyDataChange();
    return true;
}

bool UIVectorLayerEditor::OnSaveAs(QString path)
{
    QMutexLocker lock(&m_EditMutex);
    if (!WriteTo(path)) {
        return false;
    }
    m_VectorLayer->SetFilePath(path);
    m_FilePath = m_VectorLayer->GetFilePath();
    m_VectorLayer->NotifyDataChange();
    return true;
}

void UIVectorLayerEditor::OnClose()
{
    QMutexLocker lock(&m_EditMutex);
    if (m_Shapes == nullptr) {
        return;
    }
    Deselect();
    m_DoAlterAttributeDialog = false;
    m_DoAlterAttributeFeature = nullptr;
    ReleaseHistory();
    m_Shapes->Destroy();
    delete m_Shapes;
    m_Shapes = nullptr;
    m_VectorLayer->m_Shapes = m_OriginalShapes;
    m_OriginalShapes = nullptr;
    m_VectorLayer->SetDrawPoints(false);
    m_VectorLayer->NotifyDataChange();
    m_IsPrepared = false;
}
