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
    KRZVector2 best(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    float bestDist = 0.0f;
    bool taken = false;
    for (Part *p : parts) {
        const KRZVector2 r = query(p);
        const float d = KRZShapeMath::Distance(r, pos);
        if (!taken || d < bestDist) {
            best = r;
            bestDist = d;
            taken = true;
        }
    }
    return best;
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
    KRZVector2 best(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    float bestDist = 0.0f;
    bool taken = false;
    for (Part *p : parts) {
        double *px = nullptr;
        double *py = nullptr;
        const KRZVector2 r = p->GetClosestVertexP(pos, &px, &py);
        const float d = KRZShapeMath::Distance(r, pos);
        if (!taken || d < bestDist) {
            best = r;
            bestDist = d;
            taken = true;
            KRZShapeMath::SetIfGiven(x1, px);
            KRZShapeMath::SetIfGiven(y1, py);
        }
    }
    return best;
}

template <typename Part>
KRZVector2 ClosestEdgeLocationP(const std::vector<Part *> &parts, KRZVector2 pos, double **x1, double **y1, double **x2,
                                double **y2)
{
    KRZShapeMath::SetIfGiven(x1, nullptr);
    KRZShapeMath::SetIfGiven(y1, nullptr);
    KRZShapeMath::SetIfGiven(x2, nullptr);
    KRZShapeMath::SetIfGiven(y2, nullptr);
    KRZVector2 best(KRZShapeMath::NotFound, KRZShapeMath::NotFound);
    float bestDist = 0.0f;
    bool taken = false;
    for (Part *p : parts) {
        double *a[4] = {nullptr, nullptr, nullptr, nullptr};
        const KRZVector2 r = p->GetClosestEdgeLocationP(pos, &a[0], &a[1], &a[2], &a[3]);
        const float d = KRZShapeMath::Distance(r, pos);
        if (!taken || d < bestDist) {
            best = r;
            bestDist = d;
            taken = true;
            KRZShapeMath::SetIfGiven(x1, a[0]);
            KRZShapeMath::SetIfGiven(y1, a[1]);
            KRZShapeMath::SetIfGiven(x2, a[2]);
            KRZShapeMath::SetIfGiven(y2, a[3]);
        }
    }
    return best;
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
