#include "spatial/geometry/krztriangle.h"

KRZTriangle::KRZTriangle(float x1, float y1, float x2, float y2, float x3, float y3) : KRZShape(SHAPE_TRIANGLE)
{
    Set(x1, y1, x2, y2, x3, y3);
}

void KRZTriangle::Set(KRZVector2 p1, KRZVector2 p2, KRZVector2 p3)
{
    m_P1 = p1;
    m_P2 = p2;
    m_P3 = p3;
    m_BoundingBox.SetAs(m_P1);
    m_BoundingBox.MergeWith(m_P2);
    m_BoundingBox.MergeWith(m_P3);
}

void KRZTriangle::Set(float x1, float y1, float x2, float y2, float x3, float y3)
{
    Set(KRZVector2(x1, y1), KRZVector2(x2, y2), KRZVector2(x3, y3));
}

float KRZTriangle::sign(KRZVector2 p1, KRZVector2 p2, KRZVector2 p3)
{
    return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
}

bool KRZTriangle::PointInTriangle(KRZVector2 pt, KRZVector2 v1, KRZVector2 v2, KRZVector2 v3)
{
    const float d1 = sign(pt, v1, v2);
    const float d2 = sign(pt, v2, v3);
    const float d3 = sign(pt, v3, v1);
    const bool has_neg = (d1 < 0.0f) || (d2 < 0.0f) || (d3 < 0.0f);
    const bool has_pos = (d1 > 0.0f) || (d2 > 0.0f) || (d3 > 0.0f);
    return !(has_neg && has_pos);
}

KRZShape *KRZTriangle::Copy() const
{
    KRZTriangle *t = new KRZTriangle();
    t->Set(m_P1, m_P2, m_P3);
    return t;
}

bool KRZTriangle::Contains(KRZVector2 pos, double) const
{
    return PointInTriangle(pos, m_P1, m_P2, m_P3);
}
