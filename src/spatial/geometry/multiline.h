#pragma once

#include "spatial/geometry/line.h"
#include "spatial/geometry/multishape.h"

// A set of lines answered as one shape; it owns its parts.
class KRZMultiLine : public KRZMultiShapeOf<KRZMultiLine, KRZLine, SHAPE_MULTILINE>
{
public:
    int GetLineCount() const { return int(m_List.size()); }
    KRZLine *GetLine(int i) const { return m_List[size_t(i)]; }
};
