/*
 * Gives KRZShape its neutral defaults and implements the searches over interleaved coordinates.
 * Both searches return an index, which the pointer forms turn into addresses inside the caller's
 * vector. Distances are compared in single precision, while the stored coordinates stay double.
 */
#include "spatial/geometry/shape.h"


#include <cmath>

KRZVector2 KRZShape::GetClosestEdgeLocationP(KRZVector2, double **, double **, double **, double **)
{
    // The out-parameters are left as the caller set them, not cleared to null.
    return KRZVector2(0.0f, 0.0f);
}

KRZVector2 KRZShape::GetClosestVertexP(KRZVector2, double **, double **)
{
    return KRZVector2(0.0f, 0.0f);
}

KRZVector2 KRZShape::GetClosestEdgeLocation(KRZVector2) const
{
    return KRZVector2(0.0f, 0.0f);
}

KRZVector2 KRZShape::GetClosestVertex(KRZVector2) const
{
    return KRZVector2(0.0f, 0.0f);
}

void KRZShape::MoveVertex(double *, double *, KRZVector2) {}

void KRZShape::MoveVertex(KRZVector2) {}

void KRZShape::Move(KRZVector2) {}

KRZShape *KRZShape::Buffer(double)
{
    return nullptr;
}

void KRZShape::Destroy() {}

void GetClosestPointOnLine(double Ax, double Ay, double Bx, double By, double Px, double Py, double *xret,
                           double *yret)
{
    const double ABx = Bx - Ax;
    const double ABy = By - Ay;
    // Position of P's projection along A-B, as a fraction of its length: A (0, 0), B (10, 0), P
    // (3, 4) give 30 / 100 = 0.3, so the point (3, 0).
    const double t = ((Px - Ax) * ABx + (Py - Ay) * ABy) / (ABx * ABx + ABy * ABy);
    // Equal end points make t 0 / 0, a NaN, which fails both range tests and so reaches the
    // midpoint branch.
    if (t < 0.0) {
        *xret = Ax;
        *yret = Ay;
    } else if (t > 1.0) {
        *xret = Bx;
        *yret = By;
    } else if (!std::isnan(t)) {
        *xret = Ax + t * ABx;
        *yret = Ay + t * ABy;
    } else {
        *xret = 0.5 * (Ax + Bx);
        *yret = 0.5 * (Ay + By);
    }
}

int KRZShapeMath::ClosestVertexIndex(const std::vector<double> &xy, KRZVector2 pos)
{
    int best = -1;
    float bestDist = 0.0f;
    const int n = int(xy.size() / 2);
    for (int k = 0; k < n; k++) {
        const float d = Distance(ToVector(xy[size_t(2 * k)], xy[size_t(2 * k + 1)]), pos);
        // On a tie the lower index stays, so a repeated first vertex is reported as index 0, not
        // as the last.
        if (best < 0 || d < bestDist) {
            best = k;
            bestDist = d;
        }
    }
    return best;
}

int KRZShapeMath::ClosestSegmentIndex(const std::vector<double> &xy, KRZVector2 pos, KRZVector2 *location,
                                      float *distance)
{
    int best = -1;
    float bestDist = 0.0f;
    *location = KRZVector2(NotFound, NotFound);
    const int n = int(xy.size() / 2);
    // n vertices make n - 1 segments; an edge back to the start is searched only if the first
    // vertex is repeated at the end.
    for (int k = 0; k + 1 < n; k++) {
        const double *v = &xy[size_t(2 * k)];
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
    *distance = bestDist;
    return best;
}

KRZVector2 KRZShapeMath::ClosestVertex(const std::vector<double> &xy, KRZVector2 pos)
{
    const int k = ClosestVertexIndex(xy, pos);
    if (k < 0) {
        return KRZVector2(NotFound, NotFound);
    }
    return ToVector(xy[size_t(2 * k)], xy[size_t(2 * k + 1)]);
}

KRZVector2 KRZShapeMath::ClosestVertexP(std::vector<double> &xy, KRZVector2 pos, double **x1, double **y1)
{
    // Cleared before the search, so the early return for an empty list leaves null behind.
    SetIfGiven(x1, nullptr);
    SetIfGiven(y1, nullptr);
    const int k = ClosestVertexIndex(xy, pos);
    if (k < 0) {
        return KRZVector2(NotFound, NotFound);
    }
    double *v = &xy[size_t(2 * k)];
    SetIfGiven(x1, v);
    SetIfGiven(y1, v + 1);
    return ToVector(v[0], v[1]);
}

KRZVector2 KRZShapeMath::SegmentP(std::vector<double> &xy, int k, KRZVector2 location, double **x1, double **y1,
                                  double **x2, double **y2)
{
    SetIfGiven(x1, nullptr);
    SetIfGiven(y1, nullptr);
    SetIfGiven(x2, nullptr);
    SetIfGiven(y2, nullptr);
    if (k >= 0) {
        // Reads up to v + 3, so k must come from a segment search on this same vector, which
        // yields at most vertex count - 2.
        double *v = &xy[size_t(2 * k)];
        SetIfGiven(x1, v);
        SetIfGiven(y1, v + 1);
        SetIfGiven(x2, v + 2);
        SetIfGiven(y2, v + 3);
    }
    return location;
}

void KRZShapeMath::Translate(std::vector<double> &xy, KRZVector2 d)
{
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty vector.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        xy[i] += double(d.x);
        xy[i + 1] += double(d.y);
    }
}
