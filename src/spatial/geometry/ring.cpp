/*
 * Keeps a ring as one flat coordinate array and leaves searching and translating to the
 * KRZShapeMath helpers. The pointer forms hand out addresses inside that array, and MoveVertex
 * later finds the vertex by those addresses, so no vertex may be added in between.
 */
#include "spatial/geometry/ring.h"

#include "spatial/geometry/shape.h"

using KRZShapeMath::ToVector;

void Ring::AddVertex(double x, double y)
{
    vertices.push_back(x);
    vertices.push_back(y);
}

KRZVector2 Ring::GetVertex(int i) const
{
    // A negative i becomes a huge size_t, so at() throws for it as it does past the end.
    return ToVector(vertices.at(size_t(2 * i)), vertices.at(size_t(2 * i + 1)));
}

KRZVector2 Ring::GetClosestVertex(KRZVector2 pos) const
{
    return KRZShapeMath::ClosestVertex(vertices, pos);
}

KRZVector2 Ring::GetClosestVertexP(KRZVector2 pos, double **x1, double **y1)
{
    return KRZShapeMath::ClosestVertexP(vertices, pos, x1, y1);
}

KRZVector2 Ring::GetClosestEdgeLocation(KRZVector2 pos) const
{
    KRZVector2 location;
    float d = 0.0f;
    KRZShapeMath::ClosestSegmentIndex(vertices, pos, &location, &d);
    return location;
}

KRZVector2 Ring::GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2)
{
    KRZVector2 location;
    float d = 0.0f;
    const int k = KRZShapeMath::ClosestSegmentIndex(vertices, pos, &location, &d);
    return KRZShapeMath::SegmentP(vertices, k, location, x1, y1, x2, y2);
}

void Ring::MoveVertex(double *x, double *y, KRZVector2 d)
{
    // Compares addresses, not values: where the first vertex is repeated at the end, only the copy
    // pointed to moves.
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
    KRZShapeMath::Translate(vertices, d);
}

Ring *Ring::Copy() const
{
    Ring *r = new Ring();
    r->vertices = vertices;
    return r;
}
