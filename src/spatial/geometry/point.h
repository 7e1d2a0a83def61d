#pragma once

#include "spatial/geometry/shape.h"

class KRZPoint : public KRZShape
{
protected:
    double m_x = 0.0;
    double m_y = 0.0;
    // Height, carried along for the file formats; no geometric operation uses it.
    double m_z = 0.0;
    // Widens the box; nothing sets it, so a point's box has zero size.
    double m_radius = 0.0;

public:
    KRZPoint() : KRZShape(SHAPE_POINT) {}
    KRZPoint(double x, double y) : KRZShape(SHAPE_POINT), m_x(x), m_y(y) {}

    void SetPos(double x, double y, double z);
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }

    KRZShape *Copy() const override;
    BoundingBox GetBoundingBox() const override;
    // Within tolerence (inclusive) of the point; the radius plays no part.
    bool Contains(KRZVector2 pos, double tolerence) const override;
    KRZVector2 GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2) override;
    KRZVector2 GetClosestVertexP(KRZVector2 pos, double **x1, double **y1) override;
    KRZVector2 GetClosestEdgeLocation(KRZVector2 pos) const override;
    KRZVector2 GetClosestVertex(KRZVector2 pos) const override;
    void MoveVertex(double *x, double *y, KRZVector2 d) override;
    using KRZShape::MoveVertex;
    void Move(KRZVector2 d) override;
};
