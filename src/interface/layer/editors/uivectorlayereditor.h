#pragma once

#include "interface/layer/editors/editorpreview.h"
#include "interface/layer/uilayereditor.h"

#include <QList>
#include <QMutex>
#include <vector>

class Feature;
class KRZMultiPolygon;
class KRZShape;
class ShapeFile;
class ShapeLayer;
class UIVectorLayer;

// Draws, moves and deletes the shapes and features of a vector layer's live
// shape file, asking for each new feature's attributes in the manager's table
// dialog; every edit is kept for undo, and closing puts back the file as it
// was created or last saved.
//
// Locks: every render-thread operation and every Qt-thread one holds
// m_EditMutex, the base's parameter lock only ever inside it, the layer's
// style lock (SetDrawPoints, NotifyDataChange) only inside it too. The lock
// stays held while the frame waits for the attribute dialog: the Qt-thread
// operations are user actions, which the modal dialog blocks.
//
// Ownership: the backup until OnClose hands it to the layer, the working
// copy, the polygon fill, the history and the features and shapes that an
// edit or an undo took out of the file while a record still names them;
// those that no file and no record holds are freed as soon as that is so.
class UIVectorLayerEditor : public UILayerEditor
{
public:
    // The edited layer; not owned.
    UIVectorLayer *m_VectorLayer = nullptr;
    // Owned until OnClose: a copy of the file as created or last saved.
    ShapeFile *m_OriginalShapes = nullptr;
    // The layer's live file, edited in place; not owned. Null after OnClose.
    ShapeFile *m_Shapes = nullptr;
    // Not owned.
    Feature *m_SelectedFeature = nullptr;
    KRZShape *m_SelectedShape = nullptr;
    // Owned: the selected shape as it was when selected.
    KRZShape *m_SelectedShapeC = nullptr;
    // Owned cells: during a vertex drag the addresses of the grabbed
    // vertex's coordinates inside the selected shape.
    double **x1t = nullptr;
    double **y1t = nullptr;
    bool m_StartedDragging = false;
    bool m_StoppedDragging = false;
    bool m_Dragging = false;
    KRZVector3 m_DragOrigin;
    KRZVector3 m_DragPrevious;
    KRZVector3 m_DragEnd;
    bool m_HasSquare = false;
    bool m_HasCircle = false;
    // View coordinates.
    QList<KRZVector2> m_PolygonPoints;
    // Owned.
    KRZMultiPolygon *m_PolygonFill = nullptr;
    std::vector<float> Polygonpx;
    std::vector<float> Polygonpy;
    std::vector<float> m_PolygonFillX;
    std::vector<float> m_PolygonFillY;
    // Oldest first (hides the base's list, which stays empty).
    QList<ShapeLayerChange> m_Edits;
    // Layer coordinates, renewed in every frame.
    KRZVector2 m_closestVertex{1e31f, 1e31f};
    KRZVector2 m_closestEdgeLocation{1e31f, 1e31f};
    bool m_HasDoneDelete = false;
    bool m_HasDoneEnter = false;
    bool m_HasDoneCtrlZ = false;
    bool m_HasDoneMouseClick = false;
    bool m_DoAlterAttributeDialog = false;
    // Not owned.
    Feature *m_DoAlterAttributeFeature = nullptr;

    explicit UIVectorLayerEditor(UILayer *rl);
    ~UIVectorLayerEditor() override;

    // The first shape layer's attribute table (owned by the caller), or null.
    MatrixTable *GetAttributes() override;
    void SetAttributes(MatrixTable *) override;
    void OnParameterChanged(QString name, QString value) override;
    void OnPrepare(OpenGLCLManager *) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDraw(OpenGLCLManager *m, GeoWindowState s) override;
    void OnDestroy(OpenGLCLManager *) override {}
    // Markers, highlights and the preview of the shape being drawn.
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnKeyPressed(int key, int action, int modifiers) override;
    void OnGeoMousePressed(int button, int action, GeoWindowState s, KRZVector3 pos) override;
    // Write first: only a file really written renews the backup and, for
    // Save As, becomes the layer's file. A failed write changes nothing.
    bool OnSave() override;
    bool OnSaveAs(QString path) override;
    void OnClose() override;

    void SetSelected(Feature *f, KRZShape *s);
    Feature *GetSelectedFeature() const { return m_SelectedFeature; }
    KRZShape *GetSelectedShape() const { return m_SelectedShape; }
    KRZShape *GetSelectedShapeC() const { return m_SelectedShapeC; }

private:
    QMutex m_EditMutex;
    // The replacement made when a drag began, entered into the history when
    // the drag ends: its old shape keeps the geometry from before the drag.
    bool m_HasDragChange = false;
    ShapeLayerChange m_DragChange;

    PointPreview Preview();
    ShapeLayer *FirstLayer() const;
    // The pick tolerance, a share of the view's extent, in layer units at
    // the mouse position.
    double PickTolerance(const GeoWindowState &s, KRZVector2 mouse) const;
    KRZVector2 ToLayer(float x, float y) const;
    void Deselect();
    void ClearOneShotFlags();
    // The add tools' new shape, or null; *which tells what it was built
    // from: 0 the mouse, 1 the points, 2 the rectangle, 3 the circle.
    KRZShape *BuildNewShape(const QString &kind, const GeoWindowState &s, int *which);
    // Asks for the values and adds the feature; a cancel keeps the input.
    void FinishShape(OpenGLCLManager *m, const QString &kind, const GeoWindowState &s);
    // Asks for the first layer's attribute values; false when cancelled.
    bool AskAttributes(OpenGLCLManager *m, QList<QString> *values);
    void StartDrag(const QString &tool, const GeoWindowState &s, KRZVector2 pt, double tol,
                   const QList<Feature *> &hovered, Feature *closestFeature, KRZShape *closestShape);
    // The pending drag change into the history, when there is one.
    void EndDrag();
    void Record(const ShapeLayerChange &change);
    void UndoLast();
    // Drops the history and frees what it alone held.
    void ReleaseHistory();
    // Frees those of the given features and shapes that neither the live
    // file nor a record (the pending drag change included) holds.
    void ReleaseUnheld(QList<Feature *> features, QList<KRZShape *> shapes);
    bool WriteTo(const QString &path);
};
