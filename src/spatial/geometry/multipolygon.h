#pragma once

#include "spatial/geometry/polygon.h"
#include "spatial/geometry/multishape.h"

// A set of polygons answered as one shape; it owns its parts.
class KRZMultiPolygon : public KRZMultiShapeOf<KRZMultiPolygon, KRZPolygon, SHAPE_MULTIPOLYGON>
{
public:
    int GetPolygonCount() const { return int(m_List.size()); }
    KRZPolygon *GetPolygon(int i) const { return m_List[size_t(i)]; }
};
