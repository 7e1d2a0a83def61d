#pragma once

#include "math/krzvector.h"
#include "math/numbertext.h"
#include "spatial/geometry/boundingbox.h"

#include <cmath>
#include <vector>

// Shape type codes, the value of KRZShape::GetType().
constexpr int SHAPE_NONE = 0;
constexpr int SHAPE_POINT = 1;
constexpr int SHAPE_LINE = 2;
constexpr int SHAPE_TRIANGLE = 3;
constexpr int SHAPE_POLYGON = 4;
constexpr int SHAPE_MULTIPOINT = 5;
constexpr int SHAPE_MULTILINE = 6;
constexpr int SHAPE_MULTIPOLYGON = 7;

// Base of the vector geometry. Vertices are stored as doubles in map units;
// queries take and give single-precision positions. An owner releases a shape
// with Destroy() and then deletes it.
class KRZShape
{
protected:
    int m_Type = SHAPE_NONE;

public:
    explicit KRZShape(int type) : m_Type(type) {}
    // Owners delete through KRZShape*; Destroy() remains the place where a
    // shape frees what it owns.
    virtual ~KRZShape() = default;

    int GetType() const { return m_Type; }

    // A new deep copy of the same class, owned by the caller.
    virtual KRZShape *Copy() const = 0;
    virtual BoundingBox GetBoundingBox() const = 0;
    virtual bool Contains(KRZVector2 pos, double tolerence) const = 0;

    // The pointer forms hand out the addresses of the coordinates inside the
    // shape's own storage, valid until the storage changes size, so that the
    // caller can later move exactly that vertex with MoveVertex. A null
    // out-parameter is neither cleared nor written.
    virtual KRZVector2 GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2);
    virtual KRZVector2 GetClosestVertexP(KRZVector2 pos, double **x1, double **y1);
    virtual KRZVector2 GetClosestEdgeLocation(KRZVector2 pos) const;
    virtual KRZVector2 GetClosestVertex(KRZVector2 pos) const;
    // Adds d.x to the coordinate stored at x and d.y to the one at y, when
    // those addresses belong to this shape; any other address moves nothing.
    virtual void MoveVertex(double *x, double *y, KRZVector2 d);
    virtual void MoveVertex(KRZVector2 d);
    virtual void Move(KRZVector2 d);
    virtual KRZShape *Buffer(double distance);
    virtual void Destroy();
};

// Writes into xret, yret the point of the segment A-B nearest to P; the
// midpoint for a segment of zero length.
void GetClosestPointOnLine(double Ax, double Ay, double Bx, double By, double Px, double Py, double *xret,
                           double *yret);

// Helpers shared by the shape family: single-precision distances, the
// "nothing found" sentinels and safe narrowing of coordinates.
namespace KRZShapeMath
{

constexpr float NotFound = 1e31f;
constexpr float NoEdge = 1e30f;

inline KRZVector2 ToVector(double x, double y)
{
    return KRZVector2(KRZNumberText::ToFloat(x), KRZNumberText::ToFloat(y));
}

// Length of a - b in single precision; 0 when the squared length is not
// positive.
inline float Distance(KRZVector2 a, KRZVector2 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float sq = dx * dx + dy * dy;
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

inline void SetIfGiven(double **out, double *value)
{
    if (out != nullptr) {
        *out = value;
    }
}

// A search for the answer nearest to pos: the first answer offered is taken
// and a later one replaces it only when strictly nearer.
class NearestAnswer
{
public:
    explicit NearestAnswer(KRZVector2 pos) : m_Pos(pos) {}

    // True when r is taken as the answer so far.
    bool Offer(KRZVector2 r)
    {
        const float d = Distance(r, m_Pos);
        if (m_Taken && !(d < m_Dist)) {
            return false;
        }
        m_Best = r;
        m_Dist = d;
        m_Taken = true;
        return true;
    }

    // (NotFound, NotFound) while nothing was taken.
    KRZVector2 Best() const { return m_Best; }

private:
    KRZVector2 m_Pos;
    KRZVector2 m_Best{NotFound, NotFound};
    float m_Dist = 0.0f;
    bool m_Taken = false;
};

// Searches over interleaved vertices x0, y0, x1, y1, ..., the first
// candidate taken and a later one only when strictly nearer.

// Index of the vertex nearest to pos; -1 without vertices.
int ClosestVertexIndex(const std::vector<double> &xy, KRZVector2 pos);
// Index of the segment (vertex k to k + 1) nearest to pos; -1 with fewer than
// two vertices. *location gets that segment's point nearest to pos, else
// (NotFound, NotFound), and *distance its distance.
int ClosestSegmentIndex(const std::vector<double> &xy, KRZVector2 pos, KRZVector2 *location, float *distance);
// The nearest vertex, (NotFound, NotFound) without vertices; the pointer form
// hands out the addresses of its coordinates, null without vertices.
KRZVector2 ClosestVertex(const std::vector<double> &xy, KRZVector2 pos);
KRZVector2 ClosestVertexP(std::vector<double> &xy, KRZVector2 pos, double **x1, double **y1);
// Hands out the addresses of segment k's two vertices, null for k < 0, and
// gives back location.
KRZVector2 SegmentP(std::vector<double> &xy, int k, KRZVector2 location, double **x1, double **y1, double **x2,
                    double **y2);
// Adds d to every vertex.
void Translate(std::vector<double> &xy, KRZVector2 d);

// The outlines the line and the polygon can be set to, each vertex handed to
// add(x, y) in order. The rectangle is closed by repeating its first vertex;
// the n-gon has n_points vertices clockwise from straight above the centre,
// the first not repeated.
template <typename Add> void SquareOutline(KRZVector2 tl, KRZVector2 br, Add add)
{
    add(tl.x, tl.y);
    add(tl.x, br.y);
    add(br.x, br.y);
    add(br.x, tl.y);
    add(tl.x, tl.y);
}

template <typename Add> void RegularNGon(KRZVector2 center, double radius, int n_points, Add add)
{
    for (int k = 0; k < n_points; k++) {
        const double theta = double(float(k)) * 2.0 * 3.14159 / double(n_points);
        add(double(center.x) + radius * std::sin(theta), double(center.y) + radius * std::cos(theta));
    }
}

} // namespace KRZShapeMath
