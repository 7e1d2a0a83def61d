#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Triangulation of a polygon with holes by ear clipping.
namespace EarClipping
{

// rings: the exterior ring first, then the holes, each a list of (x, y). A ring
// may repeat its first vertex at the end, hold consecutive duplicates and
// collinear runs, and wind either way; rings may touch themselves and each
// other at vertices (holes on the shore or on each other). The result holds
// three indices per triangle into the flat numbering of all input vertices
// (exterior first, then the holes, every stored vertex counted); the
// triangles cover the polygon once, without its holes. Degenerate input (no
// exterior ring, fewer than three distinct points, zero area) gives no
// triangles. Any input ends, with every index in range; for self-intersecting
// rings or non-finite coordinates the triangles are unspecified.
std::vector<uint32_t> TriangulateRings(const std::vector<std::vector<std::array<double, 2>>> &rings);

} // namespace EarClipping
