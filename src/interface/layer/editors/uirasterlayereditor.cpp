/*
 * Lets the user paint into the cells of a raster layer with the mouse and keyboard. The input
 * handlers mostly record flags, points and the drag origin; OnDraw consumes them once per frame,
 * moves the positions into the layer's projection and calls Apply or UndoLast. Each edit is kept
 * as a change list for undo, and a copy of the map holds the last saved state for OnClose.
 * m_EditMutex guards this shared state: the input, draw and save entry points lock it, and the
 * private helpers rely on their caller holding it.
 */
#include "interface/layer/editors/uirasterlayereditor.h"

#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/editors/editorpreview.h"
#include "interface/layer/geo/rasterdrawing.h"
#include "interface/layer/geo/uirasterlayer.h"
#include "interface/layer/geo/uistreamrasterlayer.h"
#include "io/iomanager.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglprogram.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/polygon.h"

#include <GLFW/glfw3.h>
#include <QMutexLocker>
#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Shared by every editor of the process, as one user works one mouse.
Clock::time_point &LastApplication()
{
    // Set on first use, so the first frame of the first drag finds almost no time elapsed and
    // waits for the interval to pass.
    static Clock::time_point t = Clock::now();
    return t;
}

Clock::time_point &LastRelease()
{
    // Also set on first use, which keeps the very first release from counting as a double click.
    static Clock::time_point t = Clock::now();
    return t;
}

// Converge moves a cell this share of the way to the value.
constexpr float kConvergeShare = 0.95f;

// Maps the Type parameter to a cell function. The value is passed by pointer because one type has
// to change it.
RasterAlterFunc BrushOf(const QString &type, float *value)
{
    if (type == "Add") {
        return AddToRasterCell;
    }
    // Subtracting is adding the negated value: 5 becomes -5 and the adding brush does the rest.
    if (type == "Subtract") {
        *value = -*value;
        return AddToRasterCell;
    }
    if (type == "Multiply") {
        return MutiplyToRasterCell;
    }
    if (type == "Converge") {
        return ConvergeRasterCell;
    }
    if (type == "Blur") {
        return BlurRasterCell;
    }
    // Paint ends up here, and so does any name not matched above.
    return PaintToRasterCell;
}

} // namespace

UIRasterLayerEditor::UIRasterLayerEditor(UILayer *layer) : UILayerEditor(layer)
{
    // Kept under its own name as the source of the projection and style, and to receive the new
    // path in OnSaveAs.
    m_RasterLayer = m_GLayer;
    if (auto *stream = dynamic_cast<UIStreamRasterLayer *>(layer)) {
        RasterDataProvider *rdp = stream->m_RDP;
        // A streamed raster can be painted only if its provider is editable, has one band and no
        // time axis, and already holds a map. Otherwise m_Map stays null and the editor is marked
        // as not existing further down.
        if (rdp != nullptr && rdp->IsEditable() && rdp->GetBandCount() == 1 && !rdp->HasTime() &&
            !rdp->m_MMaps.isEmpty() && !rdp->m_MMaps.first().isEmpty()) {
            m_Map = rdp->m_MMaps.first().first();
        }
        // The lambda keeps the bare layer pointer, so the layer must outlive every call to
        // m_Notify.
        m_Notify = [stream](BoundingBox b) { stream->NotifyDataChange(b); };
    } else if (auto *single = dynamic_cast<UIRasterLayer *>(layer)) {
        m_Map = single->GetMap();
        m_Notify = [single](BoundingBox b) { single->NotifyDataChange(b); };
    }
    if (layer != nullptr) {
        m_FilePath = layer->GetFilePath();
    }
    if (m_Map == nullptr) {
        // Nothing to paint: the layer row refuses an editor that does not exist.
        m_Exists = false;
    } else {
        // The state to go back to: OnClose restores it, and a successful save replaces it.
        m_OriginalMap = m_Map->GetCopy();
    }

    // The brush starts five cells wide, so it suits the resolution of the map: a cell size of 20
    // gives "100".
    const QString size = m_Map == nullptr ? QString("0") : QString::number(5.0 * m_Map->cellSize(), 'g', 6);
    AddParameter(-1, "Draw Tool", "", "", 0.0, 0.0);
    AddParameter(7, "Type", "Paint|Add|Subtract|Multiply|Converge|Blur", "Paint", 0.0, 0.0);
    AddParameter(7, "Shape", "Rectangle|Ellips|Rectangle(drag)|Lines|Polygon", "Rectangle", 0.0, 0.0);
    AddParameter(1, "Shape Size X", "Horizontal extent of the brush shape", size, 0.0, 1000000.0);
    AddParameter(1, "Shape Size Y", "Vertical extent of the brush shape", size, 0.0, 1000000.0);
    AddParameter(1, "Shape Feather", "Softness of the brush edge", "0", 0.0, 1.0);
    AddParameter(1, "Value", "Value to either set or add/subtract/multiply per second", "1", -1e31, 1e31);
}

UIRasterLayerEditor::~UIRasterLayerEditor()
{
    // Only the copy belongs to the editor; m_Map comes from the layer and is left alone.
    delete m_OriginalMap;
    Preview().Clear();
}

void UIRasterLayerEditor::SetAttributes(MatrixTable *)
{
    QMutexLocker lock(&m_EditMutex);
    m_IsChanged = true;
}

void UIRasterLayerEditor::OnParameterChanged(QString name, QString)
{
    QMutexLocker lock(&m_EditMutex);
    // Any parameter change ends the running stroke, so the brush does not go on with settings
    // changed halfway.
    m_Dragging = false;
    if (name == "Shape") {
        // Enter, undo or a click meant for the old shape must not act on the new one.
        ClearOneShotFlags();
    }
}

void UIRasterLayerEditor::OnPrepare(OpenGLCLManager *)
{
    QMutexLocker lock(&m_EditMutex);
    m_IsPrepared = true;
}

// Records the key only; the work happens in the next OnDraw, which has the projection and the
// mouse position. Releases and repeats are ignored, so holding Ctrl+Z down asks for one undo.
void UIRasterLayerEditor::OnKeyPressed(int key, int action, int modifiers)
{
    if (action != GLFW_PRESS) {
        return;
    }
    QMutexLocker lock(&m_EditMutex);
    if (key == GLFW_KEY_Z && (modifiers & GLFW_MOD_CONTROL) != 0) {
        m_HasDoneCtrlZ = true;
    } else if (key == GLFW_KEY_ESCAPE) {
        m_HasDoneEscape = true;
    } else if (key == GLFW_KEY_ENTER) {
        m_HasDoneEnter = true;
    }
}

// The left button (0) starts a drag on press and counts as a click on release; the right button
// (1) takes back on release. For Lines and Polygon each left release adds a point.
void UIRasterLayerEditor::OnGeoMousePressed(int button, int action, GeoWindowState, KRZVector3 pos)
{
    QMutexLocker lock(&m_EditMutex);
    if (m_Map == nullptr) {
        return;
    }
    const QString shape = GetParameterValue("Shape");
    const bool pointShape = shape == "Polygon" || shape == "Lines";
    if (button == 0 && action == 1) {
        // A second press without a release keeps the first origin.
        if (!m_Dragging) {
            m_Dragging = true;
            if (shape == "Rectangle(drag)") {
                m_HasSquare = true;
            }
            m_DragOrigin = pos;
        }
    } else if (button == 0 && action == 0) {
        m_HasDoneMouseClick = true;
        const Clock::time_point now = Clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - LastRelease()).count();
        LastRelease() = now;
        // Two releases 11 to 199 ms apart make a double click; 10 ms or less is not counted.
        if (ms > 10 && ms < 200) {
            m_HasDoneMouseDoubleClick = true;
        }
        m_Dragging = false;
        if (pointShape) {
            // View coordinates: the horizontal plane is x and z, so z becomes the point's y.
            // Conversion to the layer's projection waits until the shape is applied.
            m_PolygonPoints.append(KRZVector2(pos.x, pos.z));
            // The line and fill lists derive from the points, so they are rebuilt after every
            // change to them.
            Preview().Rebuild();
        }
    } else if (button == 1 && action == 0) {
        if (shape == "Rectangle(drag)") {
            m_HasSquare = false;
        }
        if (pointShape && !m_PolygonPoints.isEmpty()) {
            m_PolygonPoints.removeLast();
            Preview().Rebuild();
        }
    }
}

PointPreview UIRasterLayerEditor::Preview()
{
    // Aggregate of references to the members, in the order PointPreview declares them. Changing
    // the temporary object changes the editor itself.
    return {m_PolygonPoints, Polygonpx, Polygonpy, m_PolygonFill, m_PolygonFillX, m_PolygonFillY};
}

// These flags live for one frame at most. m_Dragging and m_HasSquare are left out, as they span
// several frames.
void UIRasterLayerEditor::ClearOneShotFlags()
{
    m_HasDoneEnter = false;
    m_HasDoneCtrlZ = false;
    m_HasDoneMouseClick = false;
    m_HasDoneMouseDoubleClick = false;
    m_HasDoneEscape = false;
}

// The one way a stroke reaches the map: paints, stores what changed for undo, and tells the layer
// which area to refresh.
void UIRasterLayerEditor::Apply(const RasterCoordinateList &footprint, const RasterAlterFunc &brush, float value)
{
    m_Edits.append(RasterPaint(m_Map, footprint, brush, value, kConvergeShare));
    // An empty footprint, as from a brush beside the map, has no bounding box worth reporting.
    if (!footprint.m_R.empty()) {
        m_Notify(footprint.GetBoundingBox());
    }
    m_IsChanged = true;
}

// Takes back strokes newest first. The order matters where strokes overlap, because a later change
// list builds on the cells the earlier stroke left behind.
void UIRasterLayerEditor::UndoLast()
{
    if (m_Edits.isEmpty()) {
        return;
    }
    const RasterChangeList last = m_Edits.takeLast();
    RasterUndo(m_Map, last);
    if (!last.m_R.empty()) {
        m_Notify(last.GetBoundingBox());
    }
    // Stays set even when the last stroke is undone, since a save may have taken place in between.
    m_IsChanged = true;
}

void UIRasterLayerEditor::OnDraw(OpenGLCLManager *m, GeoWindowState s)
{
    QMutexLocker lock(&m_EditMutex);
    if (m_Map == nullptr) {
        ClearOneShotFlags();
        return;
    }
    // A release made after Shift was let go never reaches the editor: the
    // stroke ends with Shift, so the brush does not paint on its own.
    bool shiftLost = false;
    if (m_Dragging && m != nullptr && m->GetKey(GLFW_KEY_LEFT_SHIFT) != GLFW_PRESS) {
        m_Dragging = false;
        shiftLost = true;
    }

    // Converts from the view's projection to the layer's, as mouse and points are in the first and
    // the map in the second. The unique_ptr frees the transformer at the end of the frame.
    std::unique_ptr<GeoCoordTransformer> tr(
        GeoCoordTransformer::GetCoordTransformer(s.projection, m_RasterLayer->GetProjection()));
    const KRZVector2 centre = tr->Transform(KRZVector2(s.MouseGeoPosX, s.MouseGeoPosZ));
    const float sx = float(GetParameterValueDouble("Shape Size X"));
    const float sy = float(GetParameterValueDouble("Shape Size Y"));
    const float feather = float(GetParameterValueDouble("Shape Feather"));
    float value = float(GetParameterValueDouble("Value"));
    const QString shape = GetParameterValue("Shape");
    // Must come after the value is read, because BrushOf may change its sign.
    const RasterAlterFunc brush = BrushOf(GetParameterValue("Type"), &value);

    if (shape == "Rectangle" || shape == "Ellips") {
        const Clock::time_point now = Clock::now();
        // A held button paints at most once every 30 ms: with frames of 16 ms, the frame at 16
        // waits and the one at 32 paints. A finished click paints at once, even if it was too
        // short for the interval. A stroke cut off by Shift paints nothing more.
        const bool due = !shiftLost && ((m_Dragging && now - LastApplication() > std::chrono::milliseconds(30)) ||
                                        m_HasDoneMouseClick);
        if (due) {
            LastApplication() = now;
            if (!m_HasDoneCtrlZ) {
                Apply(RasterizeRectangle(m_Map, centre.x, centre.y, sx, sy, feather), brush, value);
            }
        } else if (m_HasDoneCtrlZ) {
            UndoLast();
        }
    } else if (shape == "Rectangle(drag)") {
        // Releasing the button does not apply the rectangle. It stays open with the mouse as its
        // second corner until Enter applies it or a right click drops it.
        if (m_HasSquare && m_HasDoneEnter) {
            if (!m_HasDoneCtrlZ) {
                // The origin was stored in view coordinates, while centre has already been
                // converted.
                const KRZVector2 a = tr->Transform(KRZVector2(m_DragOrigin.x, m_DragOrigin.z));
                const float x0 = std::min(a.x, centre.x), x1 = std::max(a.x, centre.x);
                const float y0 = std::min(a.y, centre.y), y1 = std::max(a.y, centre.y);
                // RasterizeRectangle takes centre and size, not corners: x from 10 to 30 becomes
                // centre 20 and width 20.
                Apply(RasterizeRectangle(m_Map, 0.5 * (x0 + x1), 0.5 * (y0 + y1), x1 - x0, y1 - y0, feather), brush,
                      value);
                m_HasSquare = false;
            }
        } else if (m_HasDoneCtrlZ) {
            UndoLast();
        }
    } else if (shape == "Lines" || shape == "Polygon") {
        const bool lines = shape == "Lines";
        // The lists themselves tell when a shape is complete enough: a line needs two points, a
        // polygon at least one triangle.
        const bool ready = lines ? !Polygonpx.empty() : !m_PolygonFillX.empty();
        if (ready && m_HasDoneEnter) {
            if (!m_HasDoneCtrlZ) {
                // Copies, because the conversion below overwrites its input and the preview lists
                // have to stay in view coordinates.
                std::vector<float> x = lines ? Polygonpx : m_PolygonFillX;
                std::vector<float> y = lines ? Polygonpy : m_PolygonFillY;
                tr->Transform(int(x.size()), x.data(), y.data());
                // Lines use Shape Size X as their width together with the feather; the triangles
                // of a polygon use neither.
                Apply(lines ? RasterizeLines(m_Map, x.data(), y.data(), int(x.size()), sx, feather)
                            : RasterizeTriangles(m_Map, x.data(), y.data(), int(x.size())),
                      brush, value);
                // The shape is applied once, so its points go and the next click starts a new one.
                Preview().Clear();
            }
        } else if (m_HasDoneCtrlZ) {
            UndoLast();
        }
    }
    // Last step for all shapes, so that a key or click acts in one frame only, whether or not it
    // was used.
    ClearOneShotFlags();
}

// Draws the preview only and leaves the map unchanged: the brush shapes through the map shader,
// the others with the shape painter in screen pixels.
void UIRasterLayerEditor::OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    QMutexLocker lock(&m_EditMutex);
    if (!m_Draw || m_Map == nullptr || m == nullptr || m->m_ShapePainter == nullptr) {
        return;
    }
    const QString shape = GetParameterValue("Shape");
    if (shape == "Rectangle" || shape == "Ellips") {
        DrawBrushPreview(m, s, tm, shape == "Ellips");
        return;
    }
    const KRZVector4 white(1.0f, 1.0f, 1.0f, 0.75f);
    OpenGLShapePainter *painter = m->m_ShapePainter;
    if (shape == "Rectangle(drag)" && m_HasSquare) {
        DrawPreviewRectangle(painter, s, KRZVector2(m_DragOrigin.x, m_DragOrigin.z),
                             KRZVector2(s.MouseGeoPosX, s.MouseGeoPosZ), white);
        return;
    }
    if ((shape == "Lines" || shape == "Polygon") && !Polygonpx.empty()) {
        const bool lines = shape == "Lines";
        // Follows the interface scale but never gets thinner than a pixel: a scale of 2 gives 10,
        // a scale of 0.1 gives 1 instead of 0.5.
        const float width = lines ? std::max(1.0f, 5.0f * s.ui_scale2d3d) : 1.0f;
        DrawPreviewLine(painter, s, Polygonpx, Polygonpy, width, lines ? white : KRZVector4(0.0f, 0.0f, 0.0f, 0.5f));
    }
    if (shape == "Polygon" && !m_PolygonFillX.empty()) {
        DrawPreviewTriangles(painter, s, m_PolygonFillX, m_PolygonFillY, white);
    }
}

// The texture stays the layer's. Null means that the layer has none yet or is of another type, and
// DrawBrushPreview then draws nothing.
OpenGLCLTexture *UIRasterLayerEditor::LayerTexture() const
{
    if (auto *stream = dynamic_cast<UIStreamRasterLayer *>(m_Layer)) {
        return stream->m_Textures.isEmpty() ? nullptr : stream->m_Textures.first();
    }
    if (auto *single = dynamic_cast<UIRasterLayer *>(m_Layer)) {
        return single->GetMainTexture();
    }
    return nullptr;
}

// Redraws the raster with the brush outline and value passed as uniforms, so that the shader can
// show the effect under the mouse before any cell changes.
void UIRasterLayerEditor::DrawBrushPreview(OpenGLCLManager *m, const GeoWindowState &s, WorldGLTransformManager *tm,
                                           bool ellipse)
{
    OpenGLCLTexture *texture = LayerTexture();
    if (texture == nullptr || m->m_GLProgram_uimapshape == nullptr) {
        return;
    }
    const GeoProjection layerCRS = m_RasterLayer->GetProjection();
    std::unique_ptr<GeoCoordTransformer> tr(GeoCoordTransformer::GetCoordTransformer(s.projection, layerCRS));
    const KRZVector2 centre = tr->Transform(KRZVector2(s.MouseGeoPosX, s.MouseGeoPosZ));
    const KRZStyle style = m_RasterLayer->GetStyle();
    const WorldGLTransform *t = tm == nullptr ? nullptr : tm->Get(s.projection, layerCRS);
    // A generic transform counts as none here, so the shader is told to place the map without one.
    const bool transformed = t != nullptr && !t->IsGeneric();
    float lo = style.m_Intervalb1.m_min;
    float hi = style.m_Intervalb1.m_max;
    // An interval of 0 to 0, or one whose end is not above its start, sets no usable limits, so
    // the range is opened to -1e31 to 1e31.
    if ((lo == 0.0f && hi == 0.0f) || !(hi > lo)) {
        lo = -1e31f;
        hi = 1e31f;
    }

    const GLuint p = m->m_GLProgram_uimapshape->m_program;
    glUseProgram(p);
    const auto f = [p](const char *name, float v) { glUniform1f(glGetUniformLocation(p, name), v); };
    const auto i = [p](const char *name, int v) { glUniform1i(glGetUniformLocation(p, name), v); };
    // The style stores transparency and the shader wants opacity: 0.3 is passed as 0.7.
    BindRasterPlacement(p, PlaceRasterMap(m_Map), s, 1.0f - style.m_Transparancy, transformed);
    BindRasterColorStops(p, style.m_ColorGradientb1, "colorstop_");
    f("h_max", hi);
    f("h_min", lo);
    i("is_raw", 0);
    i("is_ldd", m_Map->AS_IsLDD ? 1 : 0);
    i("edit_shapetype", ellipse ? 1 : 0);
    f("edit_cx", centre.x);
    f("edit_cy", centre.y);
    f("edit_sx", float(GetParameterValueDouble("Shape Size X")));
    f("edit_sy", float(GetParameterValueDouble("Shape Size Y")));
    f("edit_ff", float(GetParameterValueDouble("Shape Feather")));
    f("edit_value", float(GetParameterValueDouble("Value")));
    i("tex", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->m_texgl);
    if (transformed) {
        BindRasterTransform(p, t, 1);
        // Makes unit 0 active again after the transform textures have been bound from unit 1 on.
        glActiveTexture(GL_TEXTURE0);
    }
    glBindVertexArray(m->m_Quad->m_vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // With a transform, units 1 and 2 are cleared as well. Counting down ends with unit 0 active.
    for (int unit = transformed ? 2 : 0; unit >= 0; unit--) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}

// Shared by OnSave and OnSaveAs, which both hold m_EditMutex already. On failure the changed flag
// and the reference state stay as they were, so the edits still count as unsaved.
bool UIRasterLayerEditor::WriteTo(const QString &path)
{
    if (m_Map == nullptr) {
        return false;
    }
    try {
        AS_SaveMapToFileAbsolute(m_Map, path);
    } catch (int) {
        // The writer has logged why.
        return false;
    }
    // From now on closing goes back to this saved state and not to the one from when the editor
    // was opened.
    m_OriginalMap->data = m_Map->data;
    m_IsChanged = false;
    return true;
}

bool UIRasterLayerEditor::OnSave()
{
    QMutexLocker lock(&m_EditMutex);
    return WriteTo(GetCurrentFilePath());
}

bool UIRasterLayerEditor::OnSaveAs(QString path)
{
    QMutexLocker lock(&m_EditMutex);
    // The layer and the editor take over the new path only once the file has been written, so a
    // failed save keeps the old one.
    if (!WriteTo(path)) {
        return false;
    }
    m_FilePath = path;
    m_RasterLayer->SetFilePath(path);
    return true;
}

// Discards what was painted since the last save, or since the editor was opened if nothing was
// saved.
void UIRasterLayerEditor::OnClose()
{
    QMutexLocker lock(&m_EditMutex);
    if (m_Map == nullptr) {
        return;
    }
    m_Map->data = m_OriginalMap->data;
    // Covers the whole map, as the strokes may lie anywhere; indices count from 0, so 100 rows run
    // from 0 to 99.
    m_Notify(BoundingBox(0.0, m_Map->nrRows() - 1, 0.0, m_Map->nrCols() - 1));
}
