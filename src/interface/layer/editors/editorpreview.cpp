/*
 * Keeps the preview of a clicked line or polygon up to date and draws it in screen pixels.
 * PointPreview holds references, so Rebuild and Clear change the lists and the triangles of the
 * editor that made it. The draw functions convert view coordinates with PixelX and PixelY just
 * before painting, so the stored lists stay valid when the view moves.
 */
#include "interface/layer/editors/editorpreview.h"

#include "openglcl/painters/openglshapepainter.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/polygon.h"

#include <algorithm>
#include <cmath>

void PointPreview::Rebuild()
{
    px.clear();
    py.clear();
    // A single point makes no line, so the lists stay empty and callers can take a filled list to
    // mean at least two points.
    if (points.size() >= 2) {
        for (const KRZVector2 &p : points) {
            px.push_back(p.x);
            py.push_back(p.y);
        }
    }
    fillX.clear();
    fillY.clear();
    // Two points enclose no area; the fill lists are already empty here, so no old triangles get
    // drawn.
    if (points.size() <= 2) {
        return;
    }
    KRZPolygon polygon;
    auto *ring = new Ring();
    for (const KRZVector2 &p : points) {
        ring->AddVertex(p.x, p.y);
    }
    polygon.SetExtRing(ring);
    KRZMultiPolygon *triangles = polygon.Triangulate();
    polygon.Destroy();
    // The previous triangles are released before the pointer is replaced, as nothing else here
    // would free them.
    if (fill != nullptr) {
        fill->Destroy();
        delete fill;
    }
    fill = triangles;
    for (int i = 0; i < triangles->GetPolygonCount(); ++i) {
        const Ring *t = triangles->GetPolygon(i)->GetExtRing();
        if (t == nullptr || t->GetVertexCount() < 3) {
            continue;
        }
        // Takes just the first three vertices, so that the fill lists hold exactly three entries
        // per triangle.
        for (int j = 0; j < 3; ++j) {
            fillX.push_back(float(t->GetVertex(j).x));
            fillY.push_back(float(t->GetVertex(j).y));
        }
    }
}

void PointPreview::Clear()
{
    points.clear();
    px.clear();
    py.clear();
    fillX.clear();
    fillY.clear();
    if (fill != nullptr) {
        fill->Destroy();
        delete fill;
        fill = nullptr;
    }
}

// Offset from the view's corner, scaled from view units to pixels: with tlx 100, width 50 and
// scr_width 1000, x = 110 lands on pixel 200.
float PixelX(const GeoWindowState &s, float x) { return (x - s.tlx) * s.scr_width / s.width; }
float PixelY(const GeoWindowState &s, float y) { return (y - s.tly) * s.scr_height / s.height; }

void DrawPreviewLine(OpenGLShapePainter *painter, const GeoWindowState &s, const std::vector<float> &px,
                     const std::vector<float> &py, float width, KRZVector4 colour)
{
    std::vector<float> x, y;
    for (size_t i = 0; i < px.size(); ++i) {
        x.push_back(PixelX(s, px[i]));
        y.push_back(PixelY(s, py[i]));
    }
    // The mouse position is added to the local copy only, so the line follows the mouse without
    // gaining a stored point.
    x.push_back(PixelX(s, s.MouseGeoPosX));
    y.push_back(PixelY(s, s.MouseGeoPosZ));
    painter->DrawLines(x.data(), y.data(), width, int(x.size()), colour);
}

void DrawPreviewTriangles(OpenGLShapePainter *painter, const GeoWindowState &s, const std::vector<float> &x,
                          const std::vector<float> &y, KRZVector4 colour)
{
    std::vector<float> sx, sy;
    for (size_t i = 0; i < x.size(); ++i) {
        sx.push_back(PixelX(s, x[i]));
        sy.push_back(PixelY(s, y[i]));
    }
    painter->DrawPolygon(sx.data(), sy.data(), int(sx.size()), colour);
}

void DrawPreviewRectangle(OpenGLShapePainter *painter, const GeoWindowState &s, KRZVector2 a, KRZVector2 b,
                          KRZVector4 colour)
{
    const float x0 = PixelX(s, a.x), x1 = PixelX(s, b.x);
    const float y0 = PixelY(s, a.y), y1 = PixelY(s, b.y);
    // The corners can come in any order: pixels 300 and 100 give a start of 100 and a width of
    // 200.
    painter->DrawSquare(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0), colour);
}
