#pragma once

#include "interface/layer/geo/uigeolayer.h"

#include "math/krzvector.h"

#include <QList>
#include <QString>

#include <array>

class Feature;
class GLGeometryList;
class KRZShape;
class OpenGLGeometry;
class OpenGLProgram;

// A line pattern (dash and gap lengths) as the line program reads it: entry k
// the running total up to pattern entry k when that entry is positive, else
// 0; the first 16 entries only. *total gets the final running total.
using LinePatternTable = std::array<float, 16>;
LinePatternTable EncodeLinePattern(const QList<float> &pattern, float *total);

// A shape file shown as GPU geometry, one set per shape layer: vertex
// markers, point-symbol fills and outlines, lines, polygon outlines and
// fills. The geometry is rebuilt in full when the shapes change and
// reprojected from the untransformed copy whenever the view's CRS changes,
// so repeated changes never accumulate error.
//
// Threads: geometry and drawing on the render thread. The vector editor also
// raises the two flags below from the GUI thread; both are guarded by the
// style lock (SetDrawPoints and NotifyDataChange take it themselves).
class UIVectorLayer : public UIGeoLayer
{
public:
    // Not owned: the creator, or the editor that swaps it, disposes of it.
    ShapeFile *m_Shapes = nullptr;
    // Per shape layer, in the file's layer order; owned. The TR lists hold
    // the view-CRS copies that the GPU geometry is built from.
    QList<GLGeometryList *> m_GLGeometryList;
    QList<GLGeometryList *> m_GLTRGeometryList;
    // Per shape layer; an entry is null when it would hold nothing. Owned.
    QList<OpenGLGeometry *> m_GLPointSimpleList;
    QList<OpenGLGeometry *> m_GLPointFillList;
    QList<OpenGLGeometry *> m_GLPointLineList;
    QList<OpenGLGeometry *> m_GLLineLineList;
    QList<OpenGLGeometry *> m_GLPolygonFillList;
    QList<OpenGLGeometry *> m_GLPolygonLineList;
    bool m_createdGeometry = false;
    bool m_DrawPoints = false;
    bool m_ShapesChanged = false;
    // Unused: drawing uses the manager's vector programs.
    OpenGLProgram *m_Program = nullptr;

    // For the scene registry: no shapes until RestoreLayer.
    UIVectorLayer();
    UIVectorLayer(ShapeFile *shapes, QString name, bool file, QString filepath, bool native);
    ~UIVectorLayer() override;

    void Initialize(ShapeFile *shapes, QString name, bool file, QString filepath, bool native);

    ShapeFile *GetShapeFile() const { return m_Shapes; }
    QList<ShapeFile *> GetShapeFiles() override { return {m_Shapes}; }
    void SetDrawPoints(bool x);
    void NotifyDataChange();

    QString layertypeName() override { return "VectorLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDraw(OpenGLCLManager *m, GeoWindowState s) override;
    void OnDestroy(OpenGLCLManager *m) override;
    // The 2D colour pass: for each shape layer polygon fill, polygon outline,
    // lines, point-symbol outline and fill, then the markers while the editor
    // is open; from a copy of the style taken under the style lock.
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void UpdatePositionInfo(OpenGLCLManager *) override {}
    UILayerEditor *GetEditor() override;
    void SaveLayer(QJsonObject *obj) override;
    void RestoreLayer(QJsonObject *obj) override;
    // The view CRS is taken for the location's; proj is not read.
    LayerProbeResult Probe(KRZVector2 Pos, GeoProjection proj, double tolerence) override;

    // The vector editor's highlight, at once, in screen pixels with the
    // manager's shape painter: fills, 5-px outlines and lines, 10-px squares
    // round points. Nothing for null.
    void DrawShape(KRZShape *s, GeoWindowState state, OpenGLCLManager *m, KRZVector4 color);
    void DrawFeature(Feature *f, GeoWindowState state, OpenGLCLManager *m, KRZVector4 color);

    // The union of the features' boxes (shape files carry no extent of their
    // own); all zero without shapes.
    static BoundingBox ShapesExtent(const ShapeFile *shapes);

private:
    // Reads and clears the shapes-changed flag under the style lock.
    bool TakeShapesChanged();
    // The full rebuild from the shape file.
    void RebuildFromShapes();
    void GetShapeData();
    void DestroyShapeData();
    void TransformShapeData(GeoWindowState s);
    void CreateGLBuffers();
    void DestroyGLBuffers();
};
