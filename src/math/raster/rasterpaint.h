#pragma once

#include "spatial/geo/raster/ctmap.h"
#include "spatial/geometry/boundingbox.h"

#include <functional>
#include <vector>

// Cells of a map with a weight (0..1) each; the three vectors are parallel.
// A cell may be listed more than once.
class RasterCoordinateList
{
public:
    std::vector<int> m_R;
    std::vector<int> m_C;
    std::vector<float> m_A;

    // In cell-index space: x spans the rows, y the columns; all 0 when empty.
    BoundingBox GetBoundingBox() const;
};

// One paint application, kept for undo.
class RasterChangeList
{
public:
    std::vector<int> m_R;
    std::vector<int> m_C;
    std::vector<float> m_Pre;
    std::vector<float> m_Post;

    // In cell-index space: x spans the rows, y the columns; all 0 when empty.
    BoundingBox GetBoundingBox() const;
};

// A brush's value for cell (r, c): val is the paint value, val2 a strength.
using RasterAlterFunc = std::function<double(cTMap *, int, int, float, float)>;

double AddToRasterCell(cTMap *m, int r, int c, float val, float val2);
double PaintToRasterCell(cTMap *m, int r, int c, float val, float val2);
double ConvergeRasterCell(cTMap *m, int r, int c, float val, float val2);
double MutiplyToRasterCell(cTMap *m, int r, int c, float val, float val2);
// Mean of the valid cells of the 3 x 3 block around (r, c); missing when none.
double BlurRasterCell(cTMap *m, int r, int c, float val, float val2);

// The cells of the sx x sy rectangle centred on (cx, cy), tested at their
// corner points; featherfac > 0 lets the weight fall towards the edges.
RasterCoordinateList RasterizeRectangle(cTMap *m, double cx, double cy, double sx, double sy, double featherfac);

// The cells whose corner points lie closer than size to the poly-line
// through the length points; featherfac > 0 lets the weight fall with the
// distance. A one-point line lists nothing.
RasterCoordinateList RasterizeLines(cTMap *m, float *x, float *y, int length, double size, double featherfac);

// The cells of the triangles formed by consecutive vertex triples (trailing
// vertices ignored), weight 1. A cell shared by two triangles is listed twice.
RasterCoordinateList RasterizeTriangles(cTMap *m, float *x, float *y, int length);

// Every brush value is computed on the unpainted map, then all are written in
// list order. Lists of unequal length, or cells outside the map, raise
// std::out_of_range before anything is written.
RasterChangeList RasterPaint(cTMap *m, RasterCoordinateList l, RasterAlterFunc f, float val, float val2);
// Writes the earlier values back, bit for bit. Checked like RasterPaint.
void RasterUndo(cTMap *m, RasterChangeList rcl);
