#include "spatial/geometry/point.h"

#include <cmath>

void KRZPoint::SetPos(double x, double y, double z)
{
    m_x = x;
    m_y = y;
    m_z = z;
}

KRZShape *KRZPoint::Copy() const
{
    KRZPoint *p = new KRZPoint(m_x, m_y);
    p->m_z = m_z;
    return p;
}

BoundingBox KRZPoint::GetBoundingBox() const
{
    return BoundingBox(m_x - m_radius, m_x + m_radius, m_y - m_radius, m_y + m_radius);
}

bool KRZPoint::Contains(KRZVector2 pos, double tolerence) const
{
    const float dx = KRZNumberText::ToFloat(double(pos.x) - m_x);
    const float dy = KRZNumberText::ToFloat(double(pos.y) - m_y);
    const float dist = std::sqrt(dx * dx + dy * dy);
    return tolerence >= double(dist);
}

KRZVector2 KRZPoint::GetClosestEdgeLocationP(KRZVector2, double **x1, double **y1, double **x2, double **y2)
{
    KRZShapeMath::SetIfGiven(x1, &m_x);
    KRZShapeMath::SetIfGiven(y1, &m_y);
    KRZShapeMath::SetIfGiven(x2, &m_x);
    KRZShapeMath::SetIfGiven(y2, &m_y);
    return KRZShapeMath::ToVector(m_x, m_y);
}

KRZVector2 KRZPoint::GetClosestVertexP(KRZVector2, double **x1, double **y1)
{
    KRZShapeMath::SetIfGiven(x1, &m_x);
    KRZShapeMath::SetIfGiven(y1, &m_y);
    return KRZShapeMath::ToVector(m_x, m_y);
}

KRZVector2 KRZPoint::GetClosestEdgeLocation(KRZVector2) const
{
    return KRZShapeMath::ToVector(m_x, m_y);
}

KRZVector2 KRZPoint::GetClosestVertex(KRZVector2) const
{
    return KRZShapeMath::ToVector(m_x, m_y);
}

void KRZPoint::MoveVertex(double *x, double *y, KRZVector2 d)
{
    if (x == &m_x) {
        m_x += double(d.x);
    }
    if (y == &m_y) {
        m_y += double(d.y);
    }
}

void KRZPoint::Move(KRZVector2 d)
{
    m_x += double(d.x);
    m_y += double(d.y);
}
