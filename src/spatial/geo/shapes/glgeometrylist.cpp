/*
 * Copies drawable geometry and converts its coordinates in place, between projections or to screen
 * units. Transform has to come before TransformToScreen, which expects coordinates in the system
 * of screen_bb and overwrites them. Both walk the same nine x/y pairs, so a new pair has to be
 * added to each.
 */
#include "spatial/geo/shapes/glgeometrylist.h"

#include "spatial/geo/geoprojection.h"

#include <cmath>

GLGeometryList *GLGeometryList::CopyGeomOnly() const
{
    return new GLGeometryList(*this);
}

void GLGeometryList::CopyGeomOnlyFrom(const GLGeometryList *other)
{
    if (other != this) {
        *this = *other;
    }
}

// One count serves both arrays, so a pair of unequal lengths is left as it is.
static void TransformPair(GeoCoordTransformer *t, std::vector<float> &x, std::vector<float> &y)
{
    if (!x.empty() && x.size() == y.size()) {
        t->Transform(int(x.size()), x.data(), y.data());
    }
}

void GLGeometryList::Transform(GeoCoordTransformer *t)
{
    if (t == nullptr || t->IsGeneric()) {
        return;
    }
    TransformPair(t, PointPoint_x, PointPoint_y);
    TransformPair(t, VertexPoint_x, VertexPoint_y);
    TransformPair(t, Point_Triangles_x, Point_Triangles_y);
    TransformPair(t, Point_Lines_x, Point_Lines_y);
    // Symbol origins go through the same conversion as the symbol vertices, so both stay in one
    // system.
    TransformPair(t, Point_Triangles_rx, Point_Triangles_ry);
    TransformPair(t, Point_Lines_rx, Point_Lines_ry);
    TransformPair(t, Line_Lines_x, Line_Lines_y);
    TransformPair(t, Polygon_Lines_x, Polygon_Lines_y);
    TransformPair(t, Polygon_Triangles_x, Polygon_Triangles_y);
}

static void MapAxis(std::vector<float> &values, double min, double size, double extent)
{
    for (float &v : values) {
        // With min 100, extent 50 and size 800, the value 125 becomes 25 * 800 / 50 = 400. extent
        // must not be 0.
        v = float((double(v) - min) * size / extent);
    }
}

void GLGeometryList::TransformToScreen(BoundingBox screen_bb, float scr_width, float scr_height)
{
    // Each axis gets its own scale, so a box and screen of different proportions stretch the
    // geometry.
    const double ex = std::fabs(screen_bb.m_MaxX - screen_bb.m_MinX);
    const double ey = std::fabs(screen_bb.m_MaxY - screen_bb.m_MinY);
    for (std::vector<float> *x : {&VertexPoint_x, &PointPoint_x, &Point_Triangles_x, &Point_Lines_x,
                                  &Point_Triangles_rx, &Point_Lines_rx, &Line_Lines_x, &Polygon_Lines_x,
                                  &Polygon_Triangles_x}) {
        MapAxis(*x, screen_bb.m_MinX, double(scr_width), ex);
    }
    for (std::vector<float> *y : {&VertexPoint_y, &PointPoint_y, &Point_Triangles_y, &Point_Lines_y,
                                  &Point_Triangles_ry, &Point_Lines_ry, &Line_Lines_y, &Polygon_Lines_y,
                                  &Polygon_Triangles_y}) {
        MapAxis(*y, screen_bb.m_MinY, double(scr_height), ey);
    }
}
