#include "spatial/geometry/multiline.h"

#include "spatial/geometry/multishape.h"

void KRZMultiLine::Add(KRZLine *p)
{
    m_List.push_back(p);
    if (m_List.size() == 1) {
        m_BoundingBox = p->GetBoundingBox();
    } else {
        m_BoundingBox.MergeWith(p->GetBoundingBox());
    }
}

KRZShape *KRZMultiLine::Copy() const
{
    KRZMultiLine *c = new KRZMultiLine();
    for (const KRZLine *p : m_List) {
        c->Add(static_cast<KRZLine *>(p->Copy()));
    }
    return c;
}

bool KRZMultiLine::Contains(KRZVector2 pos, double tolerence) const
{
    return KRZMultiShape::Contains(m_List, pos, tolerence);
}

KRZVector2 KRZMultiLine::GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2)
{
    return KRZMultiShape::ClosestEdgeLocationP(m_List, pos, x1, y1, x2, y2);
}

KRZVector2 KRZMultiLine::GetClosestVertexP(KRZVector2 pos, double **x1, double **y1)
{
    return KRZMultiShape::ClosestVertexP(m_List, pos, x1, y1);
}

KRZVector2 KRZMultiLine::GetClosestEdgeLocation(KRZVector2 pos) const
{
    return KRZMultiShape::ClosestEdgeLocation(m_List, pos);
}

KRZVector2 KRZMultiLine::GetClosestVertex(KRZVector2 pos) const
{
    return KRZMultiShape::ClosestVertex(m_List, pos);
}

void KRZMultiLine::MoveVertex(double *x, double *y, KRZVector2 d)
{
    for (KRZLine *p : m_List) {
        p->MoveVertex(x, y, d);
    }
    m_BoundingBox = KRZMultiShape::UnionOfBoxes(m_List, m_BoundingBox);
}

void KRZMultiLine::Move(KRZVector2 d)
{
    m_BoundingBox.Move(d);
    for (KRZLine *p : m_List) {
        p->Move(d);
    }
}

void KRZMultiLine::Destroy()
{
    KRZMultiShape::DestroyParts(m_List);
}
