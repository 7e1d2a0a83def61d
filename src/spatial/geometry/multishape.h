#pragma once

#include "spatial/geometry/shape.h"

#include <vector>

// The reductions that the three multi-shapes share: each part answers with
// its own operation, the first answer is kept and a later one replaces it only
// when strictly nearer.
namespace KRZMultiShape
{

template <typename Part> BoundingBox UnionOfBoxes(const std::vector<Part *> &parts, BoundingBox current)
{
    if (parts.empty()) {
        return current;
    }
    BoundingBox box = parts.front()->GetBoundingBox();
    for (size_t i = 1; i < parts.size(); i++) {
        box.MergeWith(parts[i]->GetBoundingBox());
    }
    return box;
}

template <typename Part> bool Contains(const std::vector<Part *> &parts, KRZVector2 pos, double tolerence)
{
    for (const Part *p : parts) {
        if (p->GetBoundingBox().Contains(double(pos.x), double(pos.y), tolerence) && p->Contains(pos, tolerence)) {
            return true;
        }
    }
    return false;
}

template <typename Part, typename Query> KRZVector2 Nearest(const std::vector<Part *> &parts, KRZVector2 pos, Query query)
{
    KRZShapeMath::NearestAnswer nearest(pos);
    for (Part *p : parts) {
        nearest.Offer(query(p));
    }
    return nearest.Best();
}

template <typename Part> KRZVector2 ClosestVertex(const std::vector<Part *> &parts, KRZVector2 pos)
{
    return Nearest(parts, pos, [pos](const Part *p) { return p->GetClosestVertex(pos); });
}

template <typename Part> KRZVector2 ClosestEdgeLocation(const std::vector<Part *> &parts, KRZVector2 pos)
{
    return Nearest(parts, pos, [pos](const Part *p) { return p->GetClosestEdgeLocation(pos); });
}

template <typename Part>
KRZVector2 ClosestVertexP(const std::vector<Part *> &parts, KRZVector2 pos, double **x1, double **y1)
{
    KRZShapeMath::SetIfGiven(x1, nullptr);
    KRZShapeMath::SetIfGiven(y1, nullptr);
    KRZShapeMath::NearestAnswer nearest(pos);
    for (Part *p : parts) {
        double *px = nullptr;
        double *py = nullptr;
        if (nearest.Offer(p->GetClosestVertexP(pos, &px, &py))) {
            KRZShapeMath::SetIfGiven(x1, px);
            KRZShapeMath::SetIfGiven(y1, py);
        }
    }
    return nearest.Best();
}

template <typename Part>
KRZVector2 ClosestEdgeLocationP(const std::vector<Part *> &parts, KRZVector2 pos, double **x1, double **y1, double **x2,
                                double **y2)
{
    KRZShapeMath::SetIfGiven(x1, nullptr);
    KRZShapeMath::SetIfGiven(y1, nullptr);
    KRZShapeMath::SetIfGiven(x2, nullptr);
    KRZShapeMath::SetIfGiven(y2, nullptr);
    KRZShapeMath::NearestAnswer nearest(pos);
    for (Part *p : parts) {
        double *a[4] = {nullptr, nullptr, nullptr, nullptr};
        if (nearest.Offer(p->GetClosestEdgeLocationP(pos, &a[0], &a[1], &a[2], &a[3]))) {
            KRZShapeMath::SetIfGiven(x1, a[0]);
            KRZShapeMath::SetIfGiven(y1, a[1]);
            KRZShapeMath::SetIfGiven(x2, a[2]);
            KRZShapeMath::SetIfGiven(y2, a[3]);
        }
    }
    return nearest.Best();
}

// Releases every part with its own Destroy() and deletes it.
template <typename Part> void DestroyParts(std::vector<Part *> &parts)
{
    for (Part *p : parts) {
        p->Destroy();
        delete p;
    }
    parts.clear();
}

} // namespace KRZMultiShape

// The body of the three multi-shapes: a set of parts answered as one shape,
// owning its parts. Derived is the set class itself, so that Copy gives a set
// of its own kind; Type is its shape type code.
template <typename Derived, typename Part, int Type> class KRZMultiShapeOf : public KRZShape
{
protected:
    std::vector<Part *> m_List;
    // Union of the parts' boxes; all zero while the set is empty.
    BoundingBox m_BoundingBox;

public:
    KRZMultiShapeOf() : KRZShape(Type) {}
    // The parts are owned through raw pointers: a copy would free them twice.
    // Copies go through Copy().
    KRZMultiShapeOf(const KRZMultiShapeOf &) = delete;
    KRZMultiShapeOf &operator=(const KRZMultiShapeOf &) = delete;

    // Takes ownership of the part.
    void Add(Part *p)
    {
        m_List.push_back(p);
        if (m_List.size() == 1) {
            m_BoundingBox = p->GetBoundingBox();
        } else {
            m_BoundingBox.MergeWith(p->GetBoundingBox());
        }
    }

    KRZShape *Copy() const override
    {
        Derived *c = new Derived();
        for (const Part *p : m_List) {
            c->Add(static_cast<Part *>(p->Copy()));
        }
        return c;
    }

    BoundingBox GetBoundingBox() const override { return m_BoundingBox; }

    // True for the first part whose box holds pos within the tolerance and
    // that contains pos itself.
    bool Contains(KRZVector2 pos, double tolerence) const override
    {
        return KRZMultiShape::Contains(m_List, pos, tolerence);
    }

    KRZVector2 GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2) override
    {
        return KRZMultiShape::ClosestEdgeLocationP(m_List, pos, x1, y1, x2, y2);
    }

    KRZVector2 GetClosestVertexP(KRZVector2 pos, double **x1, double **y1) override
    {
        return KRZMultiShape::ClosestVertexP(m_List, pos, x1, y1);
    }

    KRZVector2 GetClosestEdgeLocation(KRZVector2 pos) const override
    {
        return KRZMultiShape::ClosestEdgeLocation(m_List, pos);
    }

    KRZVector2 GetClosestVertex(KRZVector2 pos) const override { return KRZMultiShape::ClosestVertex(m_List, pos); }

    void MoveVertex(double *x, double *y, KRZVector2 d) override
    {
        for (Part *p : m_List) {
            p->MoveVertex(x, y, d);
        }
        m_BoundingBox = KRZMultiShape::UnionOfBoxes(m_List, m_BoundingBox);
    }
    using KRZShape::MoveVertex;

    void Move(KRZVector2 d) override
    {
        m_BoundingBox.Move(d);
        for (Part *p : m_List) {
            p->Move(d);
        }
    }

    void Destroy() override { KRZMultiShape::DestroyParts(m_List); }
};
