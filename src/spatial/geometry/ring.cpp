#include "spatial/geometry/ring.h"

#include "spatial/geometry/shape.h"

using KRZShapeMath::Distance;
using KRZShapeMath::ToVector;

void Ring::AddVertex(double x, double y)
{
    vertices.push_back(x);
    vertices.push_back(y);
}

KRZVector2 Ring::GetVertex(int i) const
{
    return ToVector(vertices.at(size_t(2 * i)), vertices.at(size_t(2 * i + 1)));
}

int Ring::ClosestVertexIndex(KRZVector2 pos) const
{
    int best = -1;
    float bestDist = 0.0f;
    const int n = GetVertexCount();
    for (int k = 0; k < n; k++) {
        const float d = Distance(ToVector(vertices[size_t(2 * k)], vertices[size_t(2 * k + 1)]), pos);
        if (best < 0 || d < bestDist) {
            best = k;
            bestDist = d;
        }
    }
    return best;
}

int Ring::ClosestEdgeIndex(KRZVector2 pos, KRZVector2 *location) const
{
    int best = -1;
    float bestDist = 0.0f;
    *location = KRZVector2(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    const int n = GetVertexCount();
    for (int k = 0; k + 1 < n; k++) {
        const double *v = &vertices[size_t(2 * k)];
        double cx = 0.0;
        double cy = 0.0;
        GetClosestPointOnLine(v[0], v[1], v[2], v[3], pos.x, pos.y, &cx, &cy);
        const KRZVector2 c = ToVector(cx, cy);
        const float d = Distance(c, pos);
        if (best < 0 || d < bestDist) {
            best = k;
            bestDist = d;
            *location = c;
        }
    }
    return best;
}

KRZVector2 Ring::GetClosestVertex(KRZVector2 pos) const
{
    const int k = ClosestVertexIndex(pos);
    if (k < 0) {
        return KRZVector2(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    }
    return ToVector(vertices[size_t(2 * k)], vertices[size_t(2 * k + 1)]);
}

KRZVector2 Ring::GetClosestVertexP(KRZVector2 pos, double **x1, double **y1)
{
    KRZShapeMath::SetIfGiven(x1, nullptr);
    KRZShapeMath::SetIfGiven(y1, nullptr);
    const int k = ClosestVertexIndex(pos);
    if (k < 0) {
        return KRZVector2(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    }
    double *v = &vertices[size_t(2 * k)];
    KRZShapeMath::SetIfGiven(x1, v);
    KRZShapeMath::SetIfGiven(y1, v + 1);
    return ToVector(v[0], v[1]);
}

KRZVector2 Ring::GetClosestEdgeLocation(KRZVector2 pos) const
{
    KRZVector2 location;
    ClosestEdgeIndex(pos, &location);
    return location;
}

KRZVector2 Ring::GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2)
{
    KRZShapeMath::SetIfGiven(x1, nullptr);
    KRZShapeMath::SetIfGiven(y1, nullptr);
    KRZShapeMath::SetIfGiven(x2, nullptr);
    KRZShapeMath::SetIfGiven(y2, nullptr);
    KRZVector2 location;
    const int k = ClosestEdgeIndex(pos, &location);
    if (k >= 0) {
        double *v = &vertices[size_t(2 * k)];
        KRZShapeMath::SetIfGiven(x1, v);
        KRZShapeMath::SetIfGiven(y1, v + 1);
        KRZShapeMath::SetIfGiven(x2, v + 2);
        KRZShapeMath::SetIfGiven(y2, v + 3);
    }
    return location;
}

void Ring::MoveVertex(double *x, double *y, KRZVector2 d)
{
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        if (x == &vertices[i]) {
            vertices[i] += double(d.x);
        }
        if (y == &vertices[i + 1]) {
            vertices[i + 1] += double(d.y);
        }
    }
}

void Ring::Move(KRZVector2 d)
{
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        vertices[i] += double(d.x);
        vertices[i + 1] += double(d.y);
    }
}

Ring *Ring::Copy() const
{
    Ring *r = new Ring();
    r->vertices = vertices;
    return r;
}
