#pragma once

#include "spatial/geometry/shape.h"

// A single-precision triangle, used as a brush footprint. Its nearest
// searches and moves keep the base behaviour.
class KRZTriangle : public KRZShape
{
protected:
    KRZVector2 m_P1;
    KRZVector2 m_P2;
    KRZVector2 m_P3;
    BoundingBox m_BoundingBox;

public:
    KRZTriangle() : KRZShape(SHAPE_TRIANGLE) {}
    KRZTriangle(float x1, float y1, float x2, float y2, float x3, float y3);

    void Set(KRZVector2 p1, KRZVector2 p2, KRZVector2 p3);
    void Set(float x1, float y1, float x2, float y2, float x3, float y3);

    static float sign(KRZVector2 p1, KRZVector2 p2, KRZVector2 p3);
    // Inside or on an edge, for either winding of the corners.
    static bool PointInTriangle(KRZVector2 pt, KRZVector2 v1, KRZVector2 v2, KRZVector2 v3);

    KRZShape *Copy() const override;
    BoundingBox GetBoundingBox() const override { return m_BoundingBox; }
    // The tolerance plays no part.
    bool Contains(KRZVector2 pos, double tolerence) const override;
};
