#pragma once

#include "interface/layer/geowindowstate.h"
#include "math/krzvector.h"

#include <QList>
#include <vector>

class KRZMultiPolygon;
class OpenGLShapePainter;

// What both layer editors keep and draw of a polyline or polygon being
// clicked in: the points in view coordinates, the preview vertex lists
// (filled from two points on), and from three points on the triangles of the
// polygon they enclose.
struct PointPreview
{
    QList<KRZVector2> &points;
    std::vector<float> &px;
    std::vector<float> &py;
    KRZMultiPolygon *&fill;
    std::vector<float> &fillX;
    std::vector<float> &fillY;

    // The lists and the triangles anew from the points.
    void Rebuild();
    // Points, lists and triangles gone.
    void Clear();
};

// The screen pixel of a point in the view's coordinates.
float PixelX(const GeoWindowState &s, float x);
float PixelY(const GeoWindowState &s, float y);

// A polyline through the view points and on to the mouse.
void DrawPreviewLine(OpenGLShapePainter *painter, const GeoWindowState &s, const std::vector<float> &px,
                     const std::vector<float> &py, float width, KRZVector4 colour);
// Triangles given by their view corners, three per triangle.
void DrawPreviewTriangles(OpenGLShapePainter *painter, const GeoWindowState &s, const std::vector<float> &x,
                          const std::vector<float> &y, KRZVector4 colour);
// The filled rectangle between two view points, from its smaller corner.
void DrawPreviewRectangle(OpenGLShapePainter *painter, const GeoWindowState &s, KRZVector2 a, KRZVector2 b,
                          KRZVector4 colour);
