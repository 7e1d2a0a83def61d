#include "spatial/geometry/polygon.h"

#include "spatial/geometry/earclipping.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/multishape.h"

#include <algorithm>
#include <array>

KRZPolygon::KRZPolygon(double x1, double y1, double x2, double y2, double x3, double y3) : KRZShape(SHAPE_POLYGON)
{
    Ring *r = new Ring();
    r->AddVertex(x1, y1);
    r->AddVertex(x2, y2);
    r->AddVertex(x3, y3);
    SetExtRing(r);
}

void KRZPolygon::RebuildBoxFromExtRing()
{
    const int n = m_Ext_Ring->GetVertexCount();
    if (n < 1) {
        return;
    }
    m_BoundingBox.SetAs(m_Ext_Ring->GetVertex(0));
    for (int i = 1; i < n; i++) {
        m_BoundingBox.MergeWith(m_Ext_Ring->GetVertex(i));
    }
}

void KRZPolygon::SetExtRing(Ring *r)
{
    m_Ext_Ring = r;
    if (r != nullptr) {
        RebuildBoxFromExtRing();
    }
}

void KRZPolygon::SetAsSquare(KRZVector2 tl, KRZVector2 br)
{
    Ring *r = new Ring();
    KRZShapeMath::SquareOutline(tl, br, [r](double x, double y) { r->AddVertex(x, y); });
    SetExtRing(r);
}

void KRZPolygon::SetAsRegularNGon(KRZVector2 center, double radius, int n_points)
{
    Ring *r = new Ring();
    KRZShapeMath::RegularNGon(center, radius, n_points, [r](double x, double y) { r->AddVertex(x, y); });
    SetExtRing(r);
}

void KRZPolygon::AddIntRing(Ring *r)
{
    m_Int_Ring.push_back(r);
}

float KRZPolygon::direction(KRZVector2 pi, KRZVector2 pj, KRZVector2 pk)
{
    return (pk.x - pi.x) * (pj.y - pi.y) - (pj.x - pi.x) * (pk.y - pi.y);
}

bool KRZPolygon::onSegment(KRZVector2 pi, KRZVector2 pj, KRZVector2 pk)
{
    return std::min(pi.x, pj.x) <= pk.x && pk.x <= std::max(pi.x, pj.x) && std::min(pi.y, pj.y) <= pk.y &&
           pk.y <= std::max(pi.y, pj.y);
}

bool KRZPolygon::segmentIntersect(KRZVector2 p1, KRZVector2 p2, KRZVector2 p3, KRZVector2 p4)
{
    const float d1 = direction(p3, p4, p1);
    const float d2 = direction(p3, p4, p2);
    const float d3 = direction(p1, p2, p3);
    const float d4 = direction(p1, p2, p4);
    if (((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) && ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f))) {
        return true;
    }
    if (d1 == 0.0f && onSegment(p3, p4, p1)) {
        return true;
    }
    if (d2 == 0.0f && onSegment(p3, p4, p2)) {
        return true;
    }
    if (d3 == 0.0f && onSegment(p1, p2, p3)) {
        return true;
    }
    if (d4 == 0.0f && onSegment(p1, p2, p4)) {
        return true;
    }
    return false;
}

// Crossings of the segment point-q with the ring's edges, the closing edge
// included. A ring without vertices adds none.
static int CountCrossings(const Ring *r, KRZVector2 point, KRZVector2 q)
{
    const int n = r->GetVertexCount();
    if (n < 1) {
        return 0;
    }
    int count = 0;
    KRZVector2 prev = r->GetVertex(0);
    for (int i = 1; i < n; i++) {
        const KRZVector2 v = r->GetVertex(i);
        if (KRZPolygon::segmentIntersect(point, q, prev, v)) {
            count++;
        }
        prev = v;
    }
    if (KRZPolygon::segmentIntersect(point, q, prev, r->GetVertex(0))) {
        count++;
    }
    return count;
}

bool KRZPolygon::Contains(KRZVector2 point, double) const
{
    const BoundingBox box = GetBoundingBox();
    // Without an exterior boundary there is no area, whatever the holes say.
    if (m_Ext_Ring == nullptr || m_Ext_Ring->GetVertexCount() == 0) {
        return false;
    }
    const KRZVector2 q(KRZNumberText::ToFloat(box.m_MinX - 1.0), KRZNumberText::ToFloat(box.m_MinY));
    int count = CountCrossings(m_Ext_Ring, point, q);
    for (const Ring *hole : m_Int_Ring) {
        count += CountCrossings(hole, point, q);
    }
    return (count % 2) == 1;
}

std::vector<Ring *> KRZPolygon::Rings() const
{
    std::vector<Ring *> rings;
    if (m_Ext_Ring != nullptr) {
        rings.push_back(m_Ext_Ring);
        rings.insert(rings.end(), m_Int_Ring.begin(), m_Int_Ring.end());
    }
    return rings;
}

KRZVector2 KRZPolygon::GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2)
{
    return KRZMultiShape::ClosestEdgeLocationP(Rings(), pos, x1, y1, x2, y2);
}

KRZVector2 KRZPolygon::GetClosestVertexP(KRZVector2 pos, double **x1, double **y1)
{
    return KRZMultiShape::ClosestVertexP(Rings(), pos, x1, y1);
}

KRZVector2 KRZPolygon::GetClosestEdgeLocation(KRZVector2 pos) const
{
    return KRZMultiShape::ClosestEdgeLocation(Rings(), pos);
}

KRZVector2 KRZPolygon::GetClosestVertex(KRZVector2 pos) const
{
    return KRZMultiShape::ClosestVertex(Rings(), pos);
}

void KRZPolygon::MoveVertex(double *x, double *y, KRZVector2 d)
{
    if (m_Ext_Ring == nullptr) {
        return;
    }
    m_Ext_Ring->MoveVertex(x, y, d);
    for (Ring *hole : m_Int_Ring) {
        hole->MoveVertex(x, y, d);
    }
    RebuildBoxFromExtRing();
}

void KRZPolygon::Move(KRZVector2 d)
{
    m_BoundingBox.Move(d);
    if (m_Ext_Ring == nullptr) {
        return;
    }
    m_Ext_Ring->Move(d);
    for (Ring *hole : m_Int_Ring) {
        hole->Move(d);
    }
}

KRZShape *KRZPolygon::Copy() const
{
    KRZPolygon *p = new KRZPolygon();
    if (m_Ext_Ring != nullptr) {
        p->SetExtRing(m_Ext_Ring->Copy());
    }
    for (const Ring *hole : m_Int_Ring) {
        p->AddIntRing(hole->Copy());
    }
    return p;
}

void KRZPolygon::Destroy()
{
    delete m_Ext_Ring;
    m_Ext_Ring = nullptr;
    for (Ring *hole : m_Int_Ring) {
        delete hole;
    }
    m_Int_Ring.clear();
}

KRZMultiPolygon *KRZPolygon::Triangulate() const
{
    KRZMultiPolygon *result = new KRZMultiPolygon();
    if (m_Ext_Ring == nullptr) {
        return result;
    }

    // The flat numbering the indices refer to: exterior ring first, then the
    // holes, every stored vertex counted.
    std::vector<std::vector<std::array<double, 2>>> input;
    std::vector<std::array<double, 2>> flat;
    input.reserve(m_Int_Ring.size() + 1);
    for (const Ring *r : Rings()) {
        const int n = r->GetVertexCount();
        const double *v = r->GetVertexData();
        std::vector<std::array<double, 2>> ring(size_t(std::max(n, 0)));
        for (int i = 0; i < n; i++) {
            ring[size_t(i)] = {v[2 * i], v[2 * i + 1]};
        }
        flat.insert(flat.end(), ring.begin(), ring.end());
        input.push_back(std::move(ring));
    }

    const std::vector<uint32_t> indices = EarClipping::TriangulateRings(input);
    const size_t triangles = indices.size() / 3;
    for (size_t k = 0; k < triangles; k++) {
        const uint32_t i1 = indices[3 * k];
        const uint32_t i2 = indices[3 * k + 1];
        const uint32_t i3 = indices[3 * k + 2];
        if (i1 >= flat.size() || i2 >= flat.size() || i3 >= flat.size()) {
            continue;
        }
        result->Add(new KRZPolygon(flat[i1][0], flat[i1][1], flat[i2][0], flat[i2][1], flat[i3][0], flat[i3][1]));
    }
    return result;
}
