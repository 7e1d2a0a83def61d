#include "spatial/geometry/multipoint.h"

#include "spatial/geometry/multishape.h"

void KRZMultiPoint::Add(KRZPoint *p)
{
    m_List.push_back(p);
    if (m_List.size() == 1) {
        m_BoundingBox = p->GetBoundingBox();
    } else {
        m_BoundingBox.MergeWith(p->GetBoundingBox());
    }
}

KRZShape *KRZMultiPoint::Copy() const
{
    KRZMultiPoint *c = new KRZMultiPoint();
    for (const KRZPoint *p : m_List) {
        c->Add(static_cast<KRZPoint *>(p->Copy()));
    }
    return c;
}

bool KRZMultiPoint::Contains(KRZVector2 pos, double tolerence) const
{
    return KRZMultiShape::Contains(m_List, pos, tolerence);
}

KRZVector2 KRZMultiPoint::GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2)
{
    return KRZMultiShape::ClosestEdgeLocationP(m_List, pos, x1, y1, x2, y2);
}

KRZVector2 KRZMultiPoint::GetClosestVertexP(KRZVector2 pos, double **x1, double **y1)
{
    return KRZMultiShape::ClosestVertexP(m_List, pos, x1, y1);
}

KRZVector2 KRZMultiPoint::GetClosestEdgeLocation(KRZVector2 pos) const
{
    return KRZMultiShape::ClosestEdgeLocation(m_List, pos);
}

KRZVector2 KRZMultiPoint::GetClosestVertex(KRZVector2 pos) const
{
    return KRZMultiShape::ClosestVertex(m_List, pos);
}

void KRZMultiPoint::MoveVertex(double *x, double *y, KRZVector2 d)
{
    for (KRZPoint *p : m_List) {
        p->MoveVertex(x, y, d);
    }
    m_BoundingBox = KRZMultiShape::UnionOfBoxes(m_List, m_BoundingBox);
}

void KRZMultiPoint::Move(KRZVector2 d)
{
    m_BoundingBox.Move(d);
    for (KRZPoint *p : m_List) {
        p->Move(d);
    }
}

void KRZMultiPoint::Destroy()
{
    KRZMultiShape::DestroyParts(m_List);
}
