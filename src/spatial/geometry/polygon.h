#pragma once

#include "spatial/geometry/ring.h"
#include "spatial/geometry/shape.h"

#include <vector>

class KRZMultiPolygon;

// An area: an exterior ring and any number of holes. The box is that of the
// exterior ring alone.
class KRZPolygon : public KRZShape
{
protected:
    Ring *m_Ext_Ring = nullptr;
    std::vector<Ring *> m_Int_Ring;
    BoundingBox m_BoundingBox;

public:
    KRZPolygon() : KRZShape(SHAPE_POLYGON) {}
    // A triangle: an exterior ring of the three vertices, not closed.
    KRZPolygon(double x1, double y1, double x2, double y2, double x3, double y3);
    // The rings are owned through raw pointers: a copy would free them twice.
    // Copies go through Copy().
    KRZPolygon(const KRZPolygon &) = delete;
    KRZPolygon &operator=(const KRZPolygon &) = delete;

    // Takes ownership of r; a ring held before is not released. Fill the ring
    // first: the box is built here, from its vertices.
    void SetExtRing(Ring *r);
    void SetAsSquare(KRZVector2 tl, KRZVector2 br);
    void SetAsRegularNGon(KRZVector2 center, double radius, int n_points);
    // Takes ownership of r; the box is unchanged.
    void AddIntRing(Ring *r);

    int GetIntRingCount() const { return int(m_Int_Ring.size()); }
    Ring *GetIntRing(int i) const { return m_Int_Ring[size_t(i)]; }
    Ring *GetExtRing() const { return m_Ext_Ring; }

    static float direction(KRZVector2 pi, KRZVector2 pj, KRZVector2 pk);
    static bool onSegment(KRZVector2 pi, KRZVector2 pj, KRZVector2 pk);
    // Whether the segments p1-p2 and p3-p4 meet, touching included.
    static bool segmentIntersect(KRZVector2 p1, KRZVector2 p2, KRZVector2 p3, KRZVector2 p4);

    KRZShape *Copy() const override;
    BoundingBox GetBoundingBox() const override { return m_BoundingBox; }
    // Crossing parity of all rings against a segment to a point left of the
    // box; the tolerance plays no part.
    bool Contains(KRZVector2 point, double tolerence) const override;
    KRZVector2 GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2) override;
    KRZVector2 GetClosestVertexP(KRZVector2 pos, double **x1, double **y1) override;
    KRZVector2 GetClosestEdgeLocation(KRZVector2 pos) const override;
    KRZVector2 GetClosestVertex(KRZVector2 pos) const override;
    void MoveVertex(double *x, double *y, KRZVector2 d) override;
    using KRZShape::MoveVertex;
    void Move(KRZVector2 d) override;
    void Destroy() override;

    // The fill as triangles, owned by the caller; never null.
    KRZMultiPolygon *Triangulate() const;

private:
    void RebuildBoxFromExtRing();
    // The exterior ring, then the holes; none without an exterior ring.
    std::vector<Ring *> Rings() const;
};
