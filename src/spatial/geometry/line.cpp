#include "spatial/geometry/line.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using KRZShapeMath::Distance;
using KRZShapeMath::ToVector;

void KRZLine::AddVertex(double x, double y)
{
    m_vertices.push_back(x);
    m_vertices.push_back(y);
    const KRZVector2 p = ToVector(x, y);
    if (m_vertices.size() == 2) {
        m_BoundingBox.SetAs(p);
    } else {
        m_BoundingBox.MergeWith(p);
    }
}

void KRZLine::SetAsSquare(KRZVector2 tl, KRZVector2 br)
{
    KRZShapeMath::SquareOutline(tl, br, [this](double x, double y) { AddVertex(x, y); });
}

void KRZLine::SetAsRegularNGon(KRZVector2 center, double radius, int n_points)
{
    KRZShapeMath::RegularNGon(center, radius, n_points, [this](double x, double y) { AddVertex(x, y); });
}

KRZVector2 KRZLine::GetVertex(int i) const
{
    if (i < 0 || i >= GetVertexCount()) {
        throw std::out_of_range("KRZLine::GetVertex: index outside the line");
    }
    return ToVector(m_vertices[size_t(2 * i)], m_vertices[size_t(2 * i + 1)]);
}

double KRZLine::LineDist(double pct1X, double pct1Y, double pct2X, double pct2Y, double pct3X, double pct3Y) const
{
    double qx = 0.0;
    double qy = 0.0;
    GetClosestPointOnLine(pct1X, pct1Y, pct2X, pct2Y, pct3X, pct3Y, &qx, &qy);
    if (std::isnan(qx) || std::isnan(qy)) {
        qx = 1e30;
        qy = 1e30;
    }
    return double(Distance(ToVector(qx, qy), ToVector(pct3X, pct3Y)));
}

double KRZLine::GetDistanceToPoint(KRZVector2 pos) const
{
    double result = 1e31;
    const int n = GetVertexCount();
    for (int k = 0; k + 1 < n; k++) {
        const double *v = &m_vertices[size_t(2 * k)];
        result = std::min(result, LineDist(v[0], v[1], v[2], v[3], pos.x, pos.y));
    }
    return result;
}

KRZShape *KRZLine::Copy() const
{
    KRZLine *l = new KRZLine();
    l->m_vertices = m_vertices;
    l->m_BoundingBox = m_BoundingBox;
    return l;
}

bool KRZLine::Contains(KRZVector2 pos, double tolerence) const
{
    return double(Distance(pos, GetClosestEdgeLocation(pos))) <= tolerence;
}

int KRZLine::ClosestEdgeIndex(KRZVector2 pos, KRZVector2 *location) const
{
    // Only a segment nearer than the line's own sentinel counts.
    float d = 0.0f;
    const int k = KRZShapeMath::ClosestSegmentIndex(m_vertices, pos, location, &d);
    if (k < 0 || !(d < KRZShapeMath::NoEdge)) {
        *location = KRZVector2(KRZShapeMath::NoEdge, KRZShapeMath::NoEdge);
        return -1;
    }
    return k;
}

KRZVector2 KRZLine::GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2)
{
    KRZVector2 location;
    const int k = ClosestEdgeIndex(pos, &location);
    return KRZShapeMath::SegmentP(m_vertices, k, location, x1, y1, x2, y2);
}

KRZVector2 KRZLine::GetClosestVertexP(KRZVector2 pos, double **x1, double **y1)
{
    return KRZShapeMath::ClosestVertexP(m_vertices, pos, x1, y1);
}

KRZVector2 KRZLine::GetClosestEdgeLocation(KRZVector2 pos) const
{
    KRZVector2 location;
    ClosestEdgeIndex(pos, &location);
    return location;
}

KRZVector2 KRZLine::GetClosestVertex(KRZVector2 pos) const
{
    return KRZShapeMath::ClosestVertex(m_vertices, pos);
}

void KRZLine::MoveVertex(double *x, double *y, KRZVector2 d)
{
    m_BoundingBox = BoundingBox();
    const size_t n = m_vertices.size() / 2;
    for (size_t k = 0; k < n; k++) {
        double *v = &m_vertices[2 * k];
        if (x == v) {
            v[0] += double(d.x);
        }
        if (y == v + 1) {
            v[1] += double(d.y);
        }
        if (k == 0) {
            m_BoundingBox.SetAs(ToVector(v[0], v[1]));
        } else {
            m_BoundingBox.MergeWith(ToVector(v[0], v[1]));
        }
    }
}

void KRZLine::Move(KRZVector2 d)
{
    m_BoundingBox.Move(d);
    KRZShapeMath::Translate(m_vertices, d);
}

void KRZLine::Destroy()
{
    std::vector<double>().swap(m_vertices);
}
