#pragma once

#include "spatial/geometry/shape.h"

#include <vector>

// An open poly-line: segments join vertex k to k + 1, with no closing segment.
class KRZLine : public KRZShape
{
protected:
    // Interleaved x0, y0, x1, y1, ...
    std::vector<double> m_vertices;
    // Box of the vertices in single precision; all zero while there are none.
    BoundingBox m_BoundingBox;

public:
    KRZLine() : KRZShape(SHAPE_LINE) {}

    void AddVertex(double x, double y);
    // The rectangle's outline, closed by repeating its first vertex.
    void SetAsSquare(KRZVector2 tl, KRZVector2 br);
    // n_points vertices on a circle, clockwise from straight above the centre;
    // the first is not repeated.
    void SetAsRegularNGon(KRZVector2 center, double radius, int n_points);

    int GetVertexCount() const { return int(m_vertices.size() / 2); }
    double *GetVertexData() { return m_vertices.data(); }
    // Throws std::out_of_range for an index outside the line.
    KRZVector2 GetVertex(int i) const;

    double LineDist(double pct1X, double pct1Y, double pct2X, double pct2Y, double pct3X, double pct3Y) const;
    // 1e31 for a line with fewer than two vertices.
    double GetDistanceToPoint(KRZVector2 pos) const;

    KRZShape *Copy() const override;
    BoundingBox GetBoundingBox() const override { return m_BoundingBox; }
    // Within tolerence (inclusive) of the nearest edge point.
    bool Contains(KRZVector2 pos, double tolerence) const override;
    KRZVector2 GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2) override;
    KRZVector2 GetClosestVertexP(KRZVector2 pos, double **x1, double **y1) override;
    KRZVector2 GetClosestEdgeLocation(KRZVector2 pos) const override;
    KRZVector2 GetClosestVertex(KRZVector2 pos) const override;
    void MoveVertex(double *x, double *y, KRZVector2 d) override;
    using KRZShape::MoveVertex;
    void Move(KRZVector2 d) override;
    void Destroy() override;

private:
    int ClosestEdgeIndex(KRZVector2 pos, KRZVector2 *location) const;
};
