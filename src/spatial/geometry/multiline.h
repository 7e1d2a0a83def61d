#pragma once

#include "spatial/geometry/line.h"
#include "spatial/geometry/shape.h"

#include <vector>

// A set of lines answered as one shape; it owns its parts.
class KRZMultiLine : public KRZShape
{
protected:
    std::vector<KRZLine *> m_List;
    // Union of the parts' boxes; all zero while the set is empty.
    BoundingBox m_BoundingBox;

public:
    KRZMultiLine() : KRZShape(SHAPE_MULTILINE) {}

    // Takes ownership of the part.
    void Add(KRZLine *p);
    int GetLineCount() const { return int(m_List.size()); }
    KRZLine *GetLine(int i) const { return m_List[size_t(i)]; }

    KRZShape *Copy() const override;
    BoundingBox GetBoundingBox() const override { return m_BoundingBox; }
    // True for the first part whose box holds pos within the tolerance and
    // that contains pos itself.
    bool Contains(KRZVector2 pos, double tolerence) const override;
    KRZVector2 GetClosestEdgeLocationP(KRZVector2 pos, double **x1, double **y1, double **x2, double **y2) override;
    KRZVector2 GetClosestVertexP(KRZVector2 pos, double **x1, double **y1) override;
    KRZVector2 GetClosestEdgeLocation(KRZVector2 pos) const override;
    KRZVector2 GetClosestVertex(KRZVector2 pos) const override;
    void MoveVertex(double *x, double *y, KRZVector2 d) override;
    using KRZShape::MoveVertex;
    void Move(KRZVector2 d) override;
    void Destroy() override;
};
