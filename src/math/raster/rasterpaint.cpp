/*
 * Turns shapes given in map units into lists of weighted cells, and blends brush values into those
 * cells in a way that can be undone. Each Rasterize function narrows the grid to the shape's box
 * through CellRange, then tests the corner point of every cell in that range. RasterPaint takes
 * such a list with a brush function, for instance one of the *RasterCell functions, and returns
 * the old and new values it recorded. RasterUndo needs that record to put the old values back.
 * Nothing is kept here between calls, so the caller holds the lists.
 */
#include "math/raster/rasterpaint.h"

#include "math/numbertext.h"
#include "spatial/geometry/krztriangle.h"
#include "spatial/geometry/line.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{

// Smallest and largest of the values (as floats widened to double), 0 for none.
void IndexExtent(const std::vector<int> &v, double &lo, double &hi)
{
    // minmax_element returns the end iterator for an empty vector, and dereferencing it would be
    // undefined.
    if (v.empty()) {
        lo = 0.0;
        hi = 0.0;
        return;
    }
    const auto mm = std::minmax_element(v.begin(), v.end());
    // Floats hold integers exactly only up to 16777216, so a larger index may be rounded: 16777217
    // becomes 16777216.
    lo = static_cast<float>(*mm.first);
    hi = static_cast<float>(*mm.second);
}

// x spans the rows, y the columns.
BoundingBox IndexBox(const std::vector<int> &rows, const std::vector<int> &cols)
{
    double rmin, rmax, cmin, cmax;
    IndexExtent(rows, rmin, rmax);
    IndexExtent(cols, cmin, cmax);
    return BoundingBox(rmin, rmax, cmin, cmax);
}

// Truncated towards zero, ordered and clamped to 0..n-1.
bool IndexRange(double a, double b, int n, int &lo, int &hi)
{
    // NaN has to be refused first: it would pass through the comparisons below and reach the
    // conversion to int, which is undefined for it.
    if (n <= 0 || std::isnan(a) || std::isnan(b)) {
        return false;
    }
    // With n = 10, the ends -0.4 and 3.7 give 0..3, while 12 and 15 are clamped to 12 and 9 and so
    // count as empty.
    a = std::trunc(a);
    b = std::trunc(b);
    // A negative cell size makes the quotients in CellRange arrive in descending order.
    if (a > b) {
        std::swap(a, b);
    }
    a = std::max(a, 0.0);
    b = std::min(b, static_cast<double>(n - 1));
    if (a > b) {
        return false;
    }
    // lo and hi are set only on success; after a false return the caller must not read them.
    lo = static_cast<int>(a);
    hi = static_cast<int>(b);
    return true;
}

bool InGrid(const cTMap *m, int r, int c)
{
    return r >= 0 && c >= 0 && r < m->nrRows() && c < m->nrCols();
}

// The corner point of cell (r, c) at which the footprints test it.
KRZVector2 CellCorner(const cTMap *m, int r, int c)
{
    return KRZVector2(KRZNumberText::ToFloat(m->west() + c * m->cellSizeX()),
                      KRZNumberText::ToFloat(m->north() + r * m->cellSizeY()));
}

// The clamped cell-index range that covers [x0, x1] x [y0, y1] in map units;
// false when it is empty or cannot be formed.
bool CellRange(const cTMap *m, double x0, double x1, double y0, double y1, int &rmin, int &rmax, int &cmin,
               int &cmax)
{
    using KRZNumberText::ToFloat;
    // Inverts the mapping of CellCorner: with west 100 and cell size 10, x = 134 gives 3.4, hence
    // column 3. The map coordinate goes through ToFloat here as the corner does there.
    const double c0 = (ToFloat(x0) - m->west()) / m->cellSizeX();
    const double c1 = (ToFloat(x1) - m->west()) / m->cellSizeX();
    const double r0 = (ToFloat(y0) - m->north()) / m->cellSizeY();
    const double r1 = (ToFloat(y1) - m->north()) / m->cellSizeY();
    // Rows are not computed when the columns are already empty, so rmin and rmax may stay unset.
    return IndexRange(c0, c1, m->nrCols(), cmin, cmax) && IndexRange(r0, r1, m->nrRows(), rmin, rmax);
}

// The weight of a cell at relative distance a from the centre (1 at 0).
float FeatherWeight(float a, double featherfac)
{
    if (featherfac <= 0.0) {
        return 1.0f;
    }
    // With a = 0.5 and featherfac 2 the weight is 0.5 * 0.5 = 0.25; a larger exponent makes it
    // fall faster. A NaN power fails both tests below and ends as weight 0.
    const double p = std::pow(static_cast<double>(1.0f - a), featherfac);
    if (p > 0.0 && p < 1.0) {
        return static_cast<float>(p);
    }
    if (p >= 1.0) {
        return 1.0f;
    }
    return 0.0f;
}

} // namespace

BoundingBox RasterCoordinateList::GetBoundingBox() const
{
    return IndexBox(m_R, m_C);
}

BoundingBox RasterChangeList::GetBoundingBox() const
{
    return IndexBox(m_R, m_C);
}

double AddToRasterCell(cTMap *m, int r, int c, float val, float)
{
    // No check for a missing cell or a bad index is needed when called through RasterPaint: it
    // tests the index before the call and the old value after it.
    return val + m->data.cell(static_cast<size_t>(r), static_cast<size_t>(c));
}

double PaintToRasterCell(cTMap *, int, int, float val, float)
{
    // The old value is not mixed in here; RasterPaint does that by the cell's weight, so only
    // weight 1 replaces the cell entirely.
    return val;
}

double ConvergeRasterCell(cTMap *m, int r, int c, float val, float val2)
{
    const float cell = m->data.cell(static_cast<size_t>(r), static_cast<size_t>(c));
    // Moves the cell by the fraction val2 of its distance to val: cell 10, val 20 and val2 0.25
    // give 12.5. A cell weight of 0.5 then halves the step again, to 11.25.
    return cell + (val - cell) * val2;
}

double MutiplyToRasterCell(cTMap *m, int r, int c, float val, float)
{
    // The factor acts fully only at weight 1: cell 4 with val 3 gives 12, which weight 0.5 blends
    // to 8.
    return val * m->data.cell(static_cast<size_t>(r), static_cast<size_t>(c));
}

double BlurRasterCell(cTMap *m, int r, int c, float, float)
{
    // The block includes the cell itself. Only cells that are counted enter the sum, so in a grid
    // corner the mean is taken over at most four values.
    double sum = 0.0;
    int count = 0;
    for (int rr = r - 1; rr <= r + 1; rr++) {
        for (int cc = c - 1; cc <= c + 1; cc++) {
            if (!InGrid(m, rr, cc)) {
                continue;
            }
            const size_t k = m->data.index(static_cast<size_t>(rr), static_cast<size_t>(cc));
            if (m->data.is_mv(k)) {
                continue;
            }
            sum += m->data._cells[k];
            count++;
        }
    }
    // Without a valid neighbour: all bits set, which narrows to the missing float.
    return count > 0 ? sum / count : KRZMissingValue<double>();
}

RasterCoordinateList RasterizeRectangle(cTMap *m, double cx, double cy, double sx, double sy, double featherfac)
{
    RasterCoordinateList l;
    // Half the longer side is used in both directions, so the range is a square that may be too
    // large; the test in the loop cuts it to the rectangle.
    const double h = 0.5 * std::max(sx, sy);
    int rmin, rmax, cmin, cmax;
    if (!CellRange(m, cx - h, cx + h, cy - h, cy + h, rmin, rmax, cmin, cmax)) {
        return l;
    }
    for (int r = rmin; r <= rmax; r++) {
        for (int c = cmin; c <= cmax; c++) {
            const KRZVector2 p = CellCorner(m, r, c);
            const double u = std::fabs(p.x - cx);
            const double v = std::fabs(p.y - cy);
            // Strict and negated, so corners exactly on the edge and NaN are left out. A side of 0
            // lists nothing, which also keeps the divisions below from dividing by zero.
            if (!(u < 0.5 * sx && v < 0.5 * sy)) {
                continue;
            }
            // Both ratios are below 0.5, and doubling the larger brings it to 0 at the centre and
            // 1 at the edge. For sx = 4, sy = 2, u = 1 and v = 0.25 they are 0.25 and 0.125, so a
            // = 0.5.
            const float a = 2.0f * std::max(static_cast<float>(v / sy), static_cast<float>(u / sx));
            l.m_R.push_back(r);
            l.m_C.push_back(c);
            l.m_A.push_back(FeatherWeight(a, featherfac));
        }
    }
    return l;
}

RasterCoordinateList RasterizeLines(cTMap *m, float *x, float *y, int length, double size, double featherfac)
{
    RasterCoordinateList l;
    if (x == nullptr || y == nullptr || length <= 0) {
        return l;
    }
    KRZLine line;
    for (int i = 0; i < length; i++) {
        line.AddVertex(x[i], y[i]);
    }
    // Widened by the reach, or a stroke would paint only the cells under its
    // own box: one row for a horizontal line, with its ends cut off.
    const BoundingBox b = line.GetBoundingBox();
    int rmin, rmax, cmin, cmax;
    if (!CellRange(m, b.GetMinX() - size, b.GetMaxX() + size, b.GetMinY() - size, b.GetMaxY() + size, rmin, rmax,
                   cmin, cmax)) {
        return l;
    }
    for (int r = rmin; r <= rmax; r++) {
        for (int c = cmin; c <= cmax; c++) {
            const double d = line.GetDistanceToPoint(CellCorner(m, r, c));
            // A corner at exactly the distance size is left out, and so is one whose distance is
            // NaN.
            if (!(d < size)) {
                continue;
            }
            l.m_R.push_back(r);
            l.m_C.push_back(c);
            // A corner 1 away with size 4 has relative distance 0.25; featherfac 1 turns that into
            // weight 0.75.
            l.m_A.push_back(FeatherWeight(static_cast<float>(d / size), featherfac));
        }
    }
    return l;
}

RasterCoordinateList RasterizeTriangles(cTMap *m, float *x, float *y, int length)
{
    RasterCoordinateList l;
    if (x == nullptr || y == nullptr || length < 3) {
        return l;
    }
    // Every whole triangle, a single one included.
    const int n = (length / 3) * 3;
    for (int k = 0; k < n; k += 3) {
        const KRZTriangle t(x[k], y[k], x[k + 1], y[k + 1], x[k + 2], y[k + 2]);
        const BoundingBox b = t.GetBoundingBox();
        int rmin, rmax, cmin, cmax;
        if (!CellRange(m, b.GetMinX(), b.GetMaxX(), b.GetMinY(), b.GetMaxY(), rmin, rmax, cmin, cmax)) {
            // Only this triangle is skipped; later ones may still touch the map.
            continue;
        }
        for (int r = rmin; r <= rmax; r++) {
            for (int c = cmin; c <= cmax; c++) {
                if (t.Contains(CellCorner(m, r, c), m->cellSize())) {
                    l.m_R.push_back(r);
                    l.m_C.push_back(c);
                    l.m_A.push_back(1.0f);
                }
            }
        }
    }
    return l;
}

RasterChangeList RasterPaint(cTMap *m, RasterCoordinateList l, RasterAlterFunc f, float val, float val2)
{
    RasterChangeList rcl;
    // Taking the longest list makes at() throw for any shorter one, instead of silently ignoring
    // the surplus entries.
    const size_t n = std::max({l.m_R.size(), l.m_C.size(), l.m_A.size()});
    rcl.m_R.reserve(n);
    rcl.m_C.reserve(n);
    rcl.m_Pre.reserve(n);
    rcl.m_Post.reserve(n);
    for (size_t i = 0; i < n; i++) {
        const int r = l.m_R.at(i);
        const int c = l.m_C.at(i);
        const float w = l.m_A.at(i);
        // Must precede the call of f, since brushes read the cell without checking its index.
        if (!InGrid(m, r, c)) {
            throw std::out_of_range("RasterPaint: cell outside the map");
        }
        // The map is still unchanged here, so a blur sees none of the values painted in this call.
        const float b = KRZNumberText::ToFloat(f(m, r, c, val, val2));
        const float old = m->data.cell(static_cast<size_t>(r), static_cast<size_t>(c));
        float post;
        // A missing cell stays missing, and a brush without a value (a blur
        // among missing cells) paints missing, whatever the hardware does
        // with NaN payloads.
        if (KRZIsMissingValue(old) || KRZIsMissingValue(b)) {
            post = KRZMissingValue<float>();
        } else {
            const float wb = w * b;
            // Old 10, brush 20 and weight 0.25 give 7.5 + 5 = 12.5.
            post = KRZNumberText::ToFloat(static_cast<double>(old) * (1.0 - static_cast<double>(w)) + wb);
        }
        rcl.m_R.push_back(r);
        rcl.m_C.push_back(c);
        rcl.m_Pre.push_back(old);
        rcl.m_Post.push_back(post);
    }
    for (size_t i = 0; i < n; i++) {
        // Entries for the same cell do not add up: old 10 and brush 20 with weights 0.2 and 0.5
        // give 12 and 15, and the last one written, 15, stays.
        m->data.cell(static_cast<size_t>(rcl.m_R[i]), static_cast<size_t>(rcl.m_C[i])) = rcl.m_Post[i];
    }
    return rcl;
}

void RasterUndo(cTMap *m, RasterChangeList rcl)
{
    const size_t n = rcl.m_R.size();
    // m_Post is not compared because undoing never reads it.
    if (rcl.m_C.size() != n || rcl.m_Pre.size() != n) {
        throw std::out_of_range("RasterUndo: lists of unequal length");
    }
    // All cells are checked before the first write, so a bad entry cannot leave the map half
    // restored.
    for (size_t i = 0; i < n; i++) {
        if (!InGrid(m, rcl.m_R[i], rcl.m_C[i])) {
            throw std::out_of_range("RasterUndo: cell outside the map");
        }
    }
    for (size_t i = 0; i < n; i++) {
        // The order does not matter for a cell listed twice by RasterPaint: both entries hold the
        // same value from before the painting.
        m->data.cell(static_cast<size_t>(rcl.m_R[i]), static_cast<size_t>(rcl.m_C[i])) = rcl.m_Pre[i];
    }
}
