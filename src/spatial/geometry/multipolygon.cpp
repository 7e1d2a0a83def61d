#include "spatial/geometry/multipolygon.h"

#include "spatial/geometry/multishape.h"

void KRZMultiPolygon::Add(KRZPolygon *p)
{
    m_List.push_back(p);
    if (m_List.size() == 1) {
        m_BoundingBox = p->GetBoundingBox();
    } else {
        m_BoundingBox.MergeWith(p->GetBoundingBox());
    }
}

KRZShape *KRZMultiPolygon::Copy() const
{
    KRZMultiPolygon *c = new KRZMultiPolygon();
    for (const KRZPolygon *p : m_List) {
        c->Add(static_cast<KRZPolygon *>(p->Copy()));
    }
    return c;
}

bool KRZMultiPolygon::Contains(KRZVector2 pos, double tolerence) const
{
    return KRZMultiShape::Contains(m_List, pos, tolerence);
}

KRZVector2 KRZMultiPolygon::GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2)
{
    return KRZMultiShape::ClosestEdgeLocationP(m_List, pos, x1, y1, x2, y2);
}

KRZVector2 KRZMultiPolygon::GetClosestVertexP(KRZVector2 pos, double **x1, double **y1)
{
    return KRZMultiShape::ClosestVertexP(m_List, pos, x1, y1);
}

KRZVector2 KRZMultiPolygon::GetClosestEdgeLocation(KRZVector2 pos) const
{
    return KRZMultiShape::ClosestEdgeLocation(m_List, pos);
}

KRZVector2 KRZMultiPolygon::GetClosestVertex(KRZVector2 pos) const
{
    return KRZMultiShape::ClosestVertex(m_List, pos);
}

void KRZMultiPolygon::MoveVertex(double *x, double *y, KRZVector2 d)
{
    for (KRZPolygon *p : m_List) {
        p->MoveVertex(x, y, d);
    }
    m_BoundingBox = KRZMultiShape::UnionOfBoxes(m_List, m_BoundingBox);
}

void KRZMultiPolygon::Move(KRZVector2 d)
{
    m_BoundingBox.Move(d);
    for (KRZPolygon *p : m_List) {
        p->Move(d);
    }
}

void KRZMultiPolygon::Destroy()
{
    KRZMultiShape::DestroyParts(m_List);
}
