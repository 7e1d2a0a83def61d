#pragma once

#include "interface/layer/editors/editorpreview.h"
#include "interface/layer/uilayereditor.h"
#include "math/raster/rasterpaint.h"

#include <QList>
#include <QMutex>
#include <functional>
#include <vector>

class KRZMultiPolygon;
class OpenGLCLTexture;
class UIGeoLayer;
class cTMap;

// Paints the in-memory map of a raster layer: a brush under the mouse, a
// dragged rectangle, a corridor along a clicked line or a clicked polygon.
// Every application is kept for undo; closing restores the last saved map.
//
// The render-thread operations and the Qt-thread ones (parameters, saving)
// all hold m_EditMutex, so that a save never reads a half-painted map; the
// base's parameter lock is only ever taken inside it.
class UIRasterLayerEditor : public UILayerEditor
{
public:
    // The edited layer; not owned.
    UIGeoLayer *m_RasterLayer = nullptr;
    // Owned: the map as created or last saved.
    cTMap *m_OriginalMap = nullptr;
    // The layer's own map, edited in place; not owned. Null when the layer
    // holds no single editable map (then m_Exists is false).
    cTMap *m_Map = nullptr;
    bool m_Dragging = false;
    KRZVector3 m_DragOrigin;
    bool m_HasSquare = false;
    QList<KRZVector2> m_PolygonPoints;
    // Owned.
    KRZMultiPolygon *m_PolygonFill = nullptr;
    std::vector<float> Polygonpx;
    std::vector<float> Polygonpy;
    std::vector<float> m_PolygonFillX;
    std::vector<float> m_PolygonFillY;
    // Oldest first, one per application (hides the base's shape edits).
    QList<RasterChangeList> m_Edits;
    bool m_HasDoneEnter = false;
    bool m_HasDoneCtrlZ = false;
    bool m_HasDoneMouseClick = false;
    bool m_HasDoneMouseDoubleClick = false;
    bool m_HasDoneEscape = false;

    // A streamed layer held in memory (one band, not paired, no time steps)
    // or a single-map layer; any other layer gives an editor that does not
    // exist and touches no map.
    explicit UIRasterLayerEditor(UILayer *layer);
    ~UIRasterLayerEditor() override;

    MatrixTable *GetAttributes() override { return nullptr; }
    void SetAttributes(MatrixTable *) override;
    void OnParameterChanged(QString name, QString value) override;
    void OnPrepare(OpenGLCLManager *) override;
    void OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override {}
    void OnDraw(OpenGLCLManager *m, GeoWindowState s) override;
    void OnDestroy(OpenGLCLManager *) override {}
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnKeyPressed(int key, int action, int modifiers) override;
    void OnGeoMousePressed(int button, int action, GeoWindowState s, KRZVector3 pos) override;
    // Write first: only a file really written becomes the saved state (and,
    // for Save As, the layer's file). A failed write changes nothing.
    bool OnSave() override;
    bool OnSaveAs(QString path) override;
    void OnClose() override;

private:
    QMutex m_EditMutex;
    // The layer's NotifyDataChange.
    std::function<void(BoundingBox)> m_Notify;

    // The layer's first texture; null before the layer made it.
    OpenGLCLTexture *LayerTexture() const;
    // The band once more through the brush program: the footprint under the
    // mouse, lighter where the brush weighs more.
    void DrawBrushPreview(OpenGLCLManager *m, const GeoWindowState &s, WorldGLTransformManager *tm, bool ellipse);
    PointPreview Preview();
    void ClearOneShotFlags();
    void Apply(const RasterCoordinateList &footprint, const RasterAlterFunc &brush, float value);
    void UndoLast();
    // Writes m_Map to path; on success it becomes the saved state.
    bool WriteTo(const QString &path);
};
