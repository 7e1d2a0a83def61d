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
    AddVertex(tl.x, tl.y);
    AddVertex(tl.x, br.y);
    AddVertex(br.x, br.y);
    AddVertex(br.x, tl.y);
    AddVertex(tl.x, tl.y);
}

void KRZLine::SetAsRegularNGon(KRZVector2 center, double radius, int n_points)
{
    for (int k = 0; k < n_points; k++) {
        const double theta = double(float(k)) * 2.0 * 3.14159 / double(n_points);
        AddVertex(double(center.x) + radius * std::sin(theta), double(center.y) + radius * std::cos(theta));
    }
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

int KRZLine::ClosestVertexIndex(KRZVector2 pos) const
{
    int best = -1;
    float bestDist = 0.0f;
    const int n = GetVertexCount();
    for (int k = 0; k < n; k++) {
        const float d = Distance(ToVector(m_vertices[size_t(2 * k)], m_vertices[size_t(2 * k + 1)]), pos);
        if (best < 0 || d < bestDist) {
            best = k;
            bestDist = d;
        }
    }
    return best;
}

int KRZLine::ClosestEdgeIndex(KRZVector2 pos, KRZVector2 *location) const
{
    int best = -1;
    double minDist = 1e30;
    *location = KRZVector2(KRZShapeMath::NoEdge, KRZShapeMath::NoEdge);
    const int n = GetVertexCount();
    for (int k = 0; k + 1 < n; k++) {
        const double *v = &m_vertices[size_t(2 * k)];
        double cx = 0.0;
        double cy = 0.0;
        GetClosestPointOnLine(v[0], v[1], v[2], v[3], pos.x, pos.y, &cx, &cy);
        const KRZVector2 c = ToVector(cx, cy);
        const float d = Distance(c, pos);
        if (double(d) < minDist) {
            minDist = d;
            best = k;
            *location = c;
        }
    }
    return best;
}

KRZVector2 KRZLine::GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2)
{
    KRZShapeMath::SetIfGiven(x1, nullptr);
    KRZShapeMath::SetIfGiven(y1, nullptr);
    KRZShapeMath::SetIfGiven(x2, nullptr);
    KRZShapeMath::SetIfGiven(y2, nullptr);
    KRZVector2 location;
    const int k = ClosestEdgeIndex(pos, &location);
    if (k >= 0) {
        double *v = &m_vertices[size_t(2 * k)];
        KRZShapeMath::SetIfGiven(x1, v);
        KRZShapeMath::SetIfGiven(y1, v + 1);
        KRZShapeMath::SetIfGiven(x2, v + 2);
        KRZShapeMath::SetIfGiven(y2, v + 3);
    }
    return location;
}

KRZVector2 KRZLine::GetClosestVertexP(KRZVector2 pos, double **x1, double **y1)
{
    KRZShapeMath::SetIfGiven(x1, nullptr);
    KRZShapeMath::SetIfGiven(y1, nullptr);
    const int k = ClosestVertexIndex(pos);
    if (k < 0) {
        return KRZVector2(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    }
    double *v = &m_vertices[size_t(2 * k)];
    KRZShapeMath::SetIfGiven(x1, v);
    KRZShapeMath::SetIfGiven(y1, v + 1);
    return ToVector(v[0], v[1]);
}

KRZVector2 KRZLine::GetClosestEdgeLocation(KRZVector2 pos) const
{
    KRZVector2 location;
    ClosestEdgeIndex(pos, &location);
    return location;
}

KRZVector2 KRZLine::GetClosestVertex(KRZVector2 pos) const
{
    const int k = ClosestVertexIndex(pos);
    if (k < 0) {
        return KRZVector2(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    }
    return ToVector(m_vertices[size_t(2 * k)], m_vertices[size_t(2 * k + 1)]);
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
    for (size_t i = 0; i + 1 < m_vertices.size(); i += 2) {
        m_vertices[i] += double(d.x);
        m_vertices[i + 1] += double(d.y);
    }
}

void KRZLine::Destroy()
{
    std::vector<double>().swap(m_vertices);
}
