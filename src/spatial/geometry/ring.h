#pragma once

#include "math/krzvector.h"

#include <vector>

// A sequence of vertices inside a polygon. It keeps no box and does not know
// whether it is closed: rings from files, the square and the set algebra repeat
// their first vertex at the end, circles and triangles do not.
class Ring final
{
private:
    // Interleaved x0, y0, x1, y1, ...
    std::vector<double> vertices;

public:
    Ring() = default;

    void AddVertex(double x, double y);
    double *GetVertexData() { return vertices.data(); }
    const double *GetVertexData() const { return vertices.data(); }
    int GetVertexCount() const { return int(vertices.size() / 2); }
    // Throws std::out_of_range for an index outside the ring.
    KRZVector2 GetVertex(int i) const;

    // A ring without vertices answers (1e31, 1e31) and, in the pointer
    // forms, null addresses; so does the edge search of a one-vertex ring.
    KRZVector2 GetClosestVertex(KRZVector2 pos) const;
    KRZVector2 GetClosestVertexP(KRZVector2 pos, double **x1, double **y1);
    KRZVector2 GetClosestEdgeLocation(KRZVector2 pos) const;
    KRZVector2 GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2);

    virtual void MoveVertex(double *x, double *y, KRZVector2 d);
    void Move(KRZVector2 d);
    // A new ring with a copy of the vertices, owned by the caller.
    Ring *Copy() const;
};
