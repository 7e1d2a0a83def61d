#pragma once

#include "spatial/geometry/boundingbox.h"

#include <vector>

class GeoCoordTransformer;

// Features as flat arrays of drawable primitives, every vertex tagged with the
// index of its feature. x and y live in separate contiguous arrays so that a
// coordinate transformation runs over a whole pair at once and the geometry
// buffers read them by pointer and count.
//
// Groups: vertex markers; point positions; point symbol fill and outline
// (with the symbol's centre as origin of every vertex); lines; polygon fill
// and outline. A connect flag per segment is 0 where an outline starts and 1
// where it continues from the previous segment.
class GLGeometryList
{
public:
    std::vector<float> VertexPoint_x;
    std::vector<float> VertexPoint_y;
    std::vector<float> PointPoint_x;
    std::vector<float> PointPoint_y;
    std::vector<float> Point_Triangles_x;
    std::vector<float> Point_Lines_x;
    std::vector<float> Point_Triangles_rx;
    std::vector<float> Point_Lines_rx;
    std::vector<float> Line_Lines_x;
    std::vector<float> Polygon_Triangles_x;
    std::vector<float> Polygon_Lines_x;
    std::vector<float> Point_Triangles_y;
    std::vector<float> Point_Lines_y;
    std::vector<float> Point_Triangles_ry;
    std::vector<float> Point_Lines_ry;
    std::vector<float> Line_Lines_y;
    std::vector<float> Polygon_Triangles_y;
    std::vector<float> Polygon_Lines_y;

    std::vector<int> Point_Lines_connect;
    std::vector<int> Line_Lines_connect;
    std::vector<int> Polygon_Lines_connect;

    std::vector<int> Point_Triangles_index;
    std::vector<int> Point_Lines_index;
    std::vector<int> Line_Lines_index;
    std::vector<int> Polygon_Triangles_index;
    std::vector<int> Polygon_Lines_index;
    std::vector<int> Vertex_Point_index;

    std::vector<float> Point_Triangles_attr;
    std::vector<float> Point_Lines_attr;
    std::vector<float> Line_Lines_attr;
    std::vector<float> Polygon_Triangles_attr;
    std::vector<float> Polygon_Lines_attr;
    std::vector<float> Vertex_Point_attr;

    GLGeometryList() = default;

    void AddVertexPoint(int index, float x, float y)
    {
        Vertex_Point_index.push_back(index);
        Vertex_Point_attr.push_back(float(index));
        VertexPoint_x.push_back(x);
        VertexPoint_y.push_back(y);
    }

    void AddPoint_Point(float x1, float y1)
    {
        PointPoint_x.push_back(x1);
        PointPoint_y.push_back(y1);
    }

    void AddPoint_Line(int index, float x1, float y1, float x2, float y2, float xr, float yr, bool connect_to_previous)
    {
        Point_Lines_x.push_back(x1);
        Point_Lines_y.push_back(y1);
        Point_Lines_x.push_back(x2);
        Point_Lines_y.push_back(y2);
        for (int i = 0; i < 2; i++) {
            Point_Lines_rx.push_back(xr);
            Point_Lines_ry.push_back(yr);
            Point_Lines_index.push_back(index);
            Point_Lines_attr.push_back(float(index));
        }
        Point_Lines_connect.push_back(connect_to_previous ? 1 : 0);
    }

    void AddPoint_Triangle(int index, float x1, float y1, float x2, float y2, float x3, float y3, float xr, float yr)
    {
        Point_Triangles_x.push_back(x1);
        Point_Triangles_y.push_back(y1);
        Point_Triangles_x.push_back(x2);
        Point_Triangles_y.push_back(y2);
        Point_Triangles_x.push_back(x3);
        Point_Triangles_y.push_back(y3);
        for (int i = 0; i < 3; i++) {
            Point_Triangles_rx.push_back(xr);
            Point_Triangles_ry.push_back(yr);
            Point_Triangles_index.push_back(index);
            Point_Triangles_attr.push_back(float(index));
        }
    }

    void AddLine_Line(int index, float x1, float y1, float x2, float y2, bool connect_to_previous)
    {
        Line_Lines_x.push_back(x1);
        Line_Lines_y.push_back(y1);
        Line_Lines_x.push_back(x2);
        Line_Lines_y.push_back(y2);
        for (int i = 0; i < 2; i++) {
            Line_Lines_index.push_back(index);
            Line_Lines_attr.push_back(float(index));
        }
        Line_Lines_connect.push_back(connect_to_previous ? 1 : 0);
    }

    void AddPolygon_Line(int index, float x1, float y1, float x2, float y2, bool connect_to_previous)
    {
        Polygon_Lines_x.push_back(x1);
        Polygon_Lines_y.push_back(y1);
        Polygon_Lines_x.push_back(x2);
        Polygon_Lines_y.push_back(y2);
        for (int i = 0; i < 2; i++) {
            Polygon_Lines_index.push_back(index);
            Polygon_Lines_attr.push_back(float(index));
        }
        Polygon_Lines_connect.push_back(connect_to_previous ? 1 : 0);
    }

    void AddPolygon_Triangle(int index, float x1, float y1, float x2, float y2, float x3, float y3)
    {
        Polygon_Triangles_x.push_back(x1);
        Polygon_Triangles_y.push_back(y1);
        Polygon_Triangles_x.push_back(x2);
        Polygon_Triangles_y.push_back(y2);
        Polygon_Triangles_x.push_back(x3);
        Polygon_Triangles_y.push_back(y3);
        for (int i = 0; i < 3; i++) {
            Polygon_Triangles_index.push_back(index);
            Polygon_Triangles_attr.push_back(float(index));
        }
    }

    // A new list with copies of all arrays, owned by the caller.
    GLGeometryList *CopyGeomOnly() const;
    void CopyGeomOnlyFrom(const GLGeometryList *other);

    // Transforms every coordinate and origin in place; a generic (or null)
    // transformer changes nothing. Index, attr and connect never change.
    void Transform(GeoCoordTransformer *t);
    // Maps screen_bb onto 0..scr_width x 0..scr_height; y is not flipped.
    void TransformToScreen(BoundingBox screen_bb, float scr_width, float scr_height);
};
