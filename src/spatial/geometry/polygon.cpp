#include "spatial/geometry/polygon.h"

#include "spatial/geometry/earclipping.h"
#include "spatial/geometry/multipolygon.h"

#include <algorithm>
#include <array>
#include <cmath>

using KRZShapeMath::Distance;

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
    r->AddVertex(tl.x, tl.y);
    r->AddVertex(tl.x, br.y);
    r->AddVertex(br.x, br.y);
    r->AddVertex(br.x, tl.y);
    r->AddVertex(tl.x, tl.y);
    SetExtRing(r);
}

void KRZPolygon::SetAsRegularNGon(KRZVector2 center, double radius, int n_points)
{
    Ring *r = new Ring();
    for (int k = 0; k < n_points; k++) {
        const double theta = double(float(k)) * 2.0 * 3.14159 / double(n_points);
        r->AddVertex(double(center.x) + radius * std::sin(theta), double(center.y) + radius * std::cos(theta));
    }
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
    const KRZVector2 q(KRZShapeMath::ToFloat(box.m_MinX - 1.0), KRZShapeMath::ToFloat(box.m_MinY));
    int count = CountCrossings(m_Ext_Ring, point, q);
    for (const Ring *hole : m_Int_Ring) {
        count += CountCrossings(hole, point, q);
    }
    return (count % 2) == 1;
}

KRZVector2 KRZPolygon::GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2)
{
    KRZShapeMath::SetIfGiven(x1, nullptr);
    KRZShapeMath::SetIfGiven(y1, nullptr);
    KRZShapeMath::SetIfGiven(x2, nullptr);
    KRZShapeMath::SetIfGiven(y2, nullptr);
    if (m_Ext_Ring == nullptr) {
        return KRZVector2(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    }
    double *a[4] = {nullptr, nullptr, nullptr, nullptr};
    KRZVector2 best = m_Ext_Ring->GetClosestEdgeLocationP(pos, &a[0], &a[1], &a[2], &a[3]);
    float bestDist = Distance(best, pos);
    for (Ring *hole : m_Int_Ring) {
        double *h[4] = {nullptr, nullptr, nullptr, nullptr};
        const KRZVector2 r = hole->GetClosestEdgeLocationP(pos, &h[0], &h[1], &h[2], &h[3]);
        const float d = Distance(r, pos);
        if (d < bestDist) {
            best = r;
            bestDist = d;
            std::copy(h, h + 4, a);
        }
    }
    KRZShapeMath::SetIfGiven(x1, a[0]);
    KRZShapeMath::SetIfGiven(y1, a[1]);
    KRZShapeMath::SetIfGiven(x2, a[2]);
    KRZShapeMath::SetIfGiven(y2, a[3]);
    return best;
}

KRZVector2 KRZPolygon::GetClosestVertexP(KRZVector2 pos, double **x1, double **y1)
{
    KRZShapeMath::SetIfGiven(x1, nullptr);
    KRZShapeMath::SetIfGiven(y1, nullptr);
    if (m_Ext_Ring == nullptr) {
        return KRZVector2(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    }
    double *ax = nullptr;
    double *ay = nullptr;
    KRZVector2 best = m_Ext_Ring->GetClosestVertexP(pos, &ax, &ay);
    float bestDist = Distance(best, pos);
    for (Ring *hole : m_Int_Ring) {
        double *hx = nullptr;
        double *hy = nullptr;
        const KRZVector2 r = hole->GetClosestVertexP(pos, &hx, &hy);
        const float d = Distance(r, pos);
        if (d < bestDist) {
            best = r;
            bestDist = d;
            ax = hx;
            ay = hy;
        }
    }
    KRZShapeMath::SetIfGiven(x1, ax);
    KRZShapeMath::SetIfGiven(y1, ay);
    return best;
}

KRZVector2 KRZPolygon::GetClosestEdgeLocation(KRZVector2 pos) const
{
    if (m_Ext_Ring == nullptr) {
        return KRZVector2(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    }
    KRZVector2 best = m_Ext_Ring->GetClosestEdgeLocation(pos);
    float bestDist = Distance(best, pos);
    for (const Ring *hole : m_Int_Ring) {
        const KRZVector2 r = hole->GetClosestEdgeLocation(pos);
        const float d = Distance(r, pos);
        if (d < bestDist) {
            best = r;
            bestDist = d;
        }
    }
    return best;
}

KRZVector2 KRZPolygon::GetClosestVertex(KRZVector2 pos) const
{
    if (m_Ext_Ring == nullptr) {
        return KRZVector2(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    }
    KRZVector2 best = m_Ext_Ring->GetClosestVertex(pos);
    float bestDist = Distance(best, pos);
    for (const Ring *hole : m_Int_Ring) {
        const KRZVector2 r = hole->GetClosestVertex(pos);
        const float d = Distance(r, pos);
        if (d < bestDist) {
            best = r;
            bestDist = d;
        }
    }
    return best;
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

    std::vector<const Ring *> rings;
    rings.push_back(m_Ext_Ring);
    rings.insert(rings.end(), m_Int_Ring.begin(), m_Int_Ring.end());

    // The flat numbering the indices refer to: exterior ring first, then the
    // holes, every stored vertex counted.
    std::vector<std::vector<std::array<double, 2>>> input;
    std::vector<std::array<double, 2>> flat;
    input.reserve(rings.size());
    for (const Ring *r : rings) {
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
