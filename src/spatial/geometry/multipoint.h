#pragma once

#include "spatial/geometry/point.h"
#include "spatial/geometry/multishape.h"

// A set of points answered as one shape; it owns its parts.
class KRZMultiPoint : public KRZMultiShapeOf<KRZMultiPoint, KRZPoint, SHAPE_MULTIPOINT>
{
public:
    int GetPointCount() const { return int(m_List.size()); }
    KRZPoint *GetPoint(int i) const { return m_List[size_t(i)]; }
};
