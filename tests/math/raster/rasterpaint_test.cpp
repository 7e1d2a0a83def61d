/*
 * Checks painting on a raster map from footprint to undo. Rectangles, lines and triangles are
 * turned into lists of rows, columns and weights; RasterPaint runs a brush over such a list,
 * blends by weight and returns the old and new values, which RasterUndo uses to restore the map. A
 * cell belongs to a footprint by its corner point, and the grids are laid out so that these
 * corners have integer coordinates. Missing values are NaN, so they are compared by bits.
 */
#include <gtest/gtest.h>

#include "math/raster/rasterpaint.h"
#include "support/datamodel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

using krztest::Bits;

// The missing value has all 32 bits set. That is a NaN, so it is built from its bits and cannot be
// found with ==.
const float MV = [] {
    const uint32_t b = 0xFFFFFFFFu;
    float f;
    std::memcpy(&f, &b, sizeof(f));
    return f;
}();

// rows x cols, corner of cell (r, c) at (c, rows - r) with cell size 1.
std::unique_ptr<cTMap> Grid(size_t rows, size_t cols, float value = 0.0f)
{
    // The top edge is at y = rows and the left edge at x = 0, so row 0 has the largest y.
    MaskedRaster<float> g(rows, cols, static_cast<double>(rows), 0.0, 1.0, -1.0);
    std::fill(g._cells.begin(), g._cells.end(), value);
    return std::make_unique<cTMap>(std::move(g), QString(), QStringLiteral("paint"), false);
}

// Cells as (x, y) corner coordinates of a map made by Grid.
std::set<std::pair<int, int>> Corners(const RasterCoordinateList &l, int rows)
{
    // A set drops order and repeats, so tests that care about either look at the list itself.
    std::set<std::pair<int, int>> s;
    for (size_t i = 0; i < l.m_R.size(); i++) {
        // Row 4 of a 10-row map becomes y = 6.
        s.insert({l.m_C[i], rows - l.m_R[i]});
    }
    return s;
}

// --- Brushes ---

struct BrushCase
{
    const char *name;
    RasterAlterFunc f;
    int r, c;
    double expected; // NaN: the missing value is expected
};

TEST(RasterPaintTest, Brushes)
{
    auto m = Grid(3, 3);
    // Cells are stored row by row, so cell (0, 1) holds 2 and the centre holds 5.
    m->data._cells = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto holes = Grid(3, 3);
    holes->data._cells = {MV, 2, 3, 4, 5, 6, 7, 8, MV};
    auto none = Grid(3, 3, MV);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Pairs a brush with its map, since the blur cases need maps with missing cells.
    struct Row
    {
        BrushCase k;
        cTMap *map;
    };
    // With cell value 2, brush value 5 and factor 0.95: add gives 7, multiply gives 10 and
    // converge gives 0.05 * 2 + 0.95 * 5 = 4.85. Blur is the mean of the 3x3 block, leaving out
    // cells that are missing or off the map, so the top left corner gives 12 / 4 = 3.
    const Row rows[] = {
        {{"add", AddToRasterCell, 0, 1, 7}, m.get()},
        {{"paint", PaintToRasterCell, 0, 1, 5}, m.get()},
        {{"converge", ConvergeRasterCell, 0, 1, 4.85}, m.get()},
        {{"multiply", MutiplyToRasterCell, 0, 1, 10}, m.get()},
        {{"blur corner", BlurRasterCell, 0, 0, (1 + 2 + 4 + 5) / 4.0}, m.get()},
        {{"blur far corner", BlurRasterCell, 2, 2, (5 + 6 + 8 + 9) / 4.0}, m.get()},
        {{"blur centre", BlurRasterCell, 1, 1, 5}, m.get()},
        {{"blur next to missing", BlurRasterCell, 1, 1, (2 + 3 + 4 + 5 + 6 + 7 + 8) / 7.0}, holes.get()},
        {{"blur all missing", BlurRasterCell, 1, 1, nan}, none.get()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.k.name);
        const double v = row.k.f(row.map, row.k.r, row.k.c, 5.0f, 0.95f);
        if (std::isnan(row.k.expected)) {
            // Compares the bits, since the result must be the missing value itself and not just
            // any NaN.
            EXPECT_EQ(Bits(static_cast<float>(v)), 0xFFFFFFFFu);
        } else {
            EXPECT_NEAR(v, row.k.expected, 1e-6);
        }
    }
}

// --- Rectangle footprints ---

TEST(RasterPaintTest, RectangleWithoutFeather)
{
    auto m = Grid(10, 10);
    // Centre 5 and size 3 span 3.5 to 6.5 on both axes, which holds the corners 4, 5 and 6.
    const RasterCoordinateList l = RasterizeRectangle(m.get(), 5, 5, 3, 3, 0);
    const std::set<std::pair<int, int>> expected = {{4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 5},
                                                    {5, 6}, {6, 4}, {6, 5}, {6, 6}};
    EXPECT_EQ(Corners(l, 10), expected);
    // The set above would hide a cell listed twice; the count does not.
    ASSERT_EQ(l.m_A.size(), 9u);
    for (float w : l.m_A) {
        EXPECT_EQ(w, 1.0f);
    }
    // Rows ascending, columns ascending within a row.
    for (size_t i = 1; i < l.m_R.size(); i++) {
        EXPECT_TRUE(l.m_R[i - 1] < l.m_R[i] || (l.m_R[i - 1] == l.m_R[i] && l.m_C[i - 1] < l.m_C[i]));
    }
}

TEST(RasterPaintTest, RectangleFeatherFallsLinearly)
{
    auto m = Grid(20, 20);
    const RasterCoordinateList l = RasterizeRectangle(m.get(), 10, 10, 8, 8, 1);
    ASSERT_FALSE(l.m_R.empty());
    for (size_t i = 0; i < l.m_R.size(); i++) {
        const double u = std::fabs(l.m_C[i] - 10.0);
        const double v = std::fabs((20 - l.m_R[i]) - 10.0);
        // The weight falls with the larger of the two axis distances, relative to the half size of
        // 4. At x = 13 it is 1 - 2 * 3 / 8 = 0.25.
        EXPECT_NEAR(l.m_A[i], 1.0 - 2.0 * std::max(u, v) / 8.0, 1e-6);
    }
    // Centre, half way and next to the edge.
    const std::set<std::pair<int, int>> s = Corners(l, 20);
    EXPECT_TRUE(s.count({10, 10}));
    EXPECT_TRUE(s.count({13, 10}));
    // x = 14 lies on the edge, where the weight would be 0, and is not listed.
    EXPECT_FALSE(s.count({14, 10}));
}

struct EmptyCase
{
    const char *name;
    size_t rows, cols;
    double cx, cy, sx, sy;
};

TEST(RasterPaintTest, RectanglesThatListNothing)
{
    // The 0.5 square around (5.5, 5.5) spans 5.25 to 5.75 and holds no corner. Coordinates that
    // are NaN or far outside the int range have no valid int conversion, so they must be sorted
    // out before a cell index is formed.
    const EmptyCase cases[] = {
        {"smaller than a cell", 10, 10, 5.5, 5.5, 0.5, 0.5},
        {"wholly outside, east", 10, 10, 100, 5, 3, 3},
        {"wholly outside, west and south", 10, 10, -50, -50, 3, 3},
        {"no cells", 0, 0, 0, 0, 10, 10},
        {"far beyond the int range", 10, 10, 1e300, 1e300, 1e12, 1e12},
        {"not a number", 10, 10, std::nan(""), 5, 3, 3},
    };
    for (const EmptyCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Grid(c.rows, c.cols);
        const RasterCoordinateList l = RasterizeRectangle(m.get(), c.cx, c.cy, c.sx, c.sy, 0);
        EXPECT_TRUE(l.m_R.empty());
        EXPECT_TRUE(l.m_C.empty());
        EXPECT_TRUE(l.m_A.empty());
    }
}

TEST(RasterPaintTest, RectangleWiderThanTall)
{
    auto m = Grid(10, 10);
    const RasterCoordinateList l = RasterizeRectangle(m.get(), 5, 5, 6, 2, 0);
    // The spans are 2 to 8 and 4 to 6. Corners exactly on the border are left out, so y = 5 is the
    // only row. Sizes that differ also show whether the axes were swapped.
    const std::set<std::pair<int, int>> expected = {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}};
    EXPECT_EQ(Corners(l, 10), expected);
}

TEST(RasterPaintTest, RectangleAtTheGridEdgeIsClamped)
{
    auto m = Grid(4, 4);
    // The spans are -1.5 to 1.5 and 2.5 to 5.5. Column -1 and y = 5, which would be row -1, are
    // off the map and drop out.
    const RasterCoordinateList l = RasterizeRectangle(m.get(), 0, 4, 3, 3, 0);
    const std::set<std::pair<int, int>> expected = {{0, 4}, {1, 4}, {0, 3}, {1, 3}};
    EXPECT_EQ(Corners(l, 4), expected);
}

// --- Line footprints ---

TEST(RasterPaintTest, HorizontalLinePaintsABandPastBothEnds)
{
    auto m = Grid(20, 20);
    float x[] = {5, 10};
    float y[] = {10, 10};
    // The stroke runs from (5, 10) to (10, 10), and 2 is the number of points. The size of 2.5 is
    // the reach to each side, not the full width.
    const RasterCoordinateList l = RasterizeLines(m.get(), x, y, 2, 2.5, 0);
    const std::set<std::pair<int, int>> s = Corners(l, 20);
    // Above and below the stroke, up to size away.
    EXPECT_TRUE(s.count({7, 12}));
    EXPECT_TRUE(s.count({7, 8}));
    EXPECT_FALSE(s.count({7, 13}));
    EXPECT_FALSE(s.count({7, 7}));
    // Past both ends.
    EXPECT_TRUE(s.count({3, 10}));
    EXPECT_TRUE(s.count({12, 10}));
    // (2, 10) and (13, 10) are both 3 away from the nearest end point, beyond the reach of 2.5.
    EXPECT_FALSE(s.count({2, 10}));
    EXPECT_FALSE(s.count({13, 10}));
    // Rounded caps: (3, 12) lies sqrt(8) from the end point.
    EXPECT_FALSE(s.count({3, 12}));
    // (4, 11) is sqrt(2) from the end point, which is inside the cap.
    EXPECT_TRUE(s.count({4, 11}));
    for (float w : l.m_A) {
        EXPECT_EQ(w, 1.0f);
    }
}

TEST(RasterPaintTest, LineFeatherFallsWithDistance)
{
    auto m = Grid(20, 20);
    float x[] = {5, 10};
    float y[] = {10, 10};
    const RasterCoordinateList l = RasterizeLines(m.get(), x, y, 2, 2.5, 1);
    int checked = 0;
    for (size_t i = 0; i < l.m_R.size(); i++) {
        // Column 7 lies between the two ends, so the nearest point of the stroke is straight above
        // or below and the distance is just the difference in y.
        if (l.m_C[i] == 7) {
            const double d = std::fabs((20 - l.m_R[i]) - 10.0);
            // Two cells away the weight is 1 - 2 / 2.5 = 0.2.
            EXPECT_NEAR(l.m_A[i], 1.0 - d / 2.5, 1e-6);
            checked++;
        }
    }
    // The column across the stroke: corners at y = 8 to 12, closer than 2.5.
    EXPECT_EQ(checked, 5);
}

TEST(RasterPaintTest, ZeroLengthSegmentUsesItsPoint)
{
    auto m = Grid(10, 10);
    float x[] = {5, 5};
    float y[] = {5, 5};
    const RasterCoordinateList l = RasterizeLines(m.get(), x, y, 2, 1.5, 0);
    // Both points are equal, so the segment has no direction to project on and the distance is
    // taken to the point. The diagonal neighbours are sqrt(2) away, less than 1.5, which makes a
    // full 3x3 block.
    EXPECT_EQ(l.m_R.size(), 9u);
    EXPECT_TRUE(Corners(l, 10).count({5, 5}));
    EXPECT_TRUE(Corners(l, 10).count({4, 6}));
}

TEST(RasterPaintTest, LinesThatListNothing)
{
    auto m = Grid(10, 10);
    float x[] = {5, 6};
    float y[] = {5, 6};
    // A line needs two points; one, none or a negative count gives no cells.
    EXPECT_TRUE(RasterizeLines(m.get(), x, y, 1, 3, 0).m_R.empty());
    EXPECT_TRUE(RasterizeLines(m.get(), x, y, 0, 3, 0).m_R.empty());
    EXPECT_TRUE(RasterizeLines(m.get(), x, y, -4, 3, 0).m_R.empty());
    auto empty = Grid(0, 0);
    EXPECT_TRUE(RasterizeLines(empty.get(), x, y, 2, 3, 0).m_R.empty());
}

// --- Triangle footprints ---

std::set<std::pair<int, int>> RightTriangleCells(bool upper)
{
    // Lower: x >= 1, y >= 1, x + y <= 6. Upper: x <= 5, y <= 5, x + y >= 6.
    std::set<std::pair<int, int>> s;
    for (int px = 0; px <= 10; px++) {
        for (int py = 0; py <= 10; py++) {
            // Unlike rectangles, triangles include corners on their border. Each half has 5 + 4 +
            // 3 + 2 + 1 = 15 cells, and the five with x + y = 6 are in both.
            const bool in = upper ? (px <= 5 && py <= 5 && px + py >= 6) : (px >= 1 && py >= 1 && px + py <= 6);
            if (in) {
                s.insert({px, py});
            }
        }
    }
    return s;
}

TEST(RasterPaintTest, Triangles)
{
    auto m = Grid(10, 10);
    float x[] = {1, 5, 1, 5, 5, 1, 8, 9};
    float y[] = {1, 1, 5, 1, 5, 5, 8, 9};
    struct Case
    {
        const char *name;
        int length;
        // Counts list entries, repeats included: two triangles give 30 entries for only 25
        // different cells.
        size_t entries;
    };
    std::set<std::pair<int, int>> both = RightTriangleCells(false);
    const std::set<std::pair<int, int>> upper = RightTriangleCells(true);
    both.insert(upper.begin(), upper.end());
    // Vertices are used in threes, so the one or two left over from 7 or 8 add nothing.
    const Case cases[] = {{"one triangle", 3, 15}, {"two triangles", 6, 30}, {"7 vertices", 7, 30},
                          {"8 vertices", 8, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RasterCoordinateList l = RasterizeTriangles(m.get(), x, y, c.length);
        EXPECT_EQ(l.m_R.size(), c.entries);
        EXPECT_EQ(Corners(l, 10), c.length == 3 ? RightTriangleCells(false) : both);
        for (float w : l.m_A) {
            EXPECT_EQ(w, 1.0f);
        }
    }
    // Two vertices do not make a triangle.
    EXPECT_TRUE(RasterizeTriangles(m.get(), x, y, 2).m_R.empty());
}

TEST(RasterPaintTest, SharedEdgeIsPaintedOnce)
{
    auto m = Grid(10, 10, 1.0f);
    float x[] = {1, 5, 1, 5, 5, 1};
    float y[] = {1, 1, 5, 1, 5, 5};
    // The cells on the diagonal are listed by both triangles. Each entry is worked out from the
    // map before painting, so they end at 1 + 2 = 3 like the rest, and not at 5.
    RasterPaint(m.get(), RasterizeTriangles(m.get(), x, y, 6), AddToRasterCell, 2.0f, 0.95f);
    for (int px = 1; px <= 5; px++) {
        for (int py = 1; py <= 5; py++) {
            EXPECT_EQ(m->data.cell(static_cast<size_t>(10 - py), static_cast<size_t>(px)), 3.0f)
                << px << "," << py;
        }
    }
    // (6, 6) is just outside the square and keeps its starting value.
    EXPECT_EQ(m->data.cell(10 - 6, 6), 1.0f);
}

// --- Paint and undo ---

RasterCoordinateList List(std::vector<int> r, std::vector<int> c, std::vector<float> a)
{
    // The lengths are not checked here, because the tests for bad lists need unequal ones.
    RasterCoordinateList l;
    l.m_R = std::move(r);
    l.m_C = std::move(c);
    l.m_A = std::move(a);
    return l;
}

TEST(RasterPaintTest, BlurReadsTheUnpaintedMap)
{
    auto m = Grid(1, 3);
    m->data._cells = {0, 0, 9};
    // Cell 2 becomes (0 + 9) / 2 = 4.5. Had it read the new value 3 of cell 1, it would become (3
    // + 9) / 2 = 6.
    RasterPaint(m.get(), List({0, 0, 0}, {0, 1, 2}, {1, 1, 1}), BlurRasterCell, 0, 0.95f);
    EXPECT_FLOAT_EQ(m->data._cells[0], 0.0f);
    EXPECT_FLOAT_EQ(m->data._cells[1], 3.0f);
    EXPECT_FLOAT_EQ(m->data._cells[2], 4.5f);
}

TEST(RasterPaintTest, CellListedTwiceKeepsItsLastEntry)
{
    auto m = Grid(1, 2, 10.0f);
    const RasterChangeList rcl =
        RasterPaint(m.get(), List({0, 0}, {1, 1}, {1.0f, 0.5f}), PaintToRasterCell, 20.0f, 0.95f);
    // The second entry blends the original 10 half and half with 20, giving 15. The first entry's
    // 20 is overwritten, not built upon.
    EXPECT_EQ(m->data._cells[1], 15.0f);
    ASSERT_EQ(rcl.m_Pre.size(), 2u);
    // Both entries record the value from before the whole stroke, so undoing them in either order
    // ends at 10.
    EXPECT_EQ(rcl.m_Pre[0], 10.0f);
    EXPECT_EQ(rcl.m_Pre[1], 10.0f);
    EXPECT_EQ(rcl.m_Post[0], 20.0f);
    EXPECT_EQ(rcl.m_Post[1], 15.0f);
}

TEST(RasterPaintTest, BlendAndMissingCells)
{
    auto m = Grid(1, 4);
    m->data._cells = {2.0f, MV, 2.0f, 4.0f};
    const RasterChangeList rcl = RasterPaint(m.get(), List({0, 0, 0, 0}, {0, 1, 2, 3}, {0.25f, 1.0f, 0.0f, 1.0f}),
                                             PaintToRasterCell, 6.0f, 0.95f);
    EXPECT_EQ(m->data._cells[0], 3.0f); // 2 x 0.75 + 0.25 x 6
    // A missing cell stays missing even at full weight.
    EXPECT_EQ(Bits(m->data._cells[1]), 0xFFFFFFFFu);
    EXPECT_EQ(m->data._cells[2], 2.0f);
    EXPECT_EQ(m->data._cells[3], 6.0f);
    // The list still has an entry for the missing cell, with the missing value as its old value,
    // so the lists stay the same length.
    EXPECT_EQ(Bits(rcl.m_Pre[1]), 0xFFFFFFFFu);
}

TEST(RasterPaintTest, BadListsRaiseBeforeWriting)
{
    struct Case
    {
        const char *name;
        RasterCoordinateList l;
    };
    // In each case the first entry is usable and the mistake comes later. Checking entry by entry
    // while painting would already have changed cell (0, 0), which the loop below would notice.
    const Case cases[] = {
        {"weights short", List({0, 0}, {0, 1}, {1})},
        {"columns short", List({0, 0}, {0}, {1, 1})},
        {"weights long", List({0}, {0}, {1, 1})},
        {"row outside", List({0, 5}, {0, 0}, {1, 1})},
        {"negative column", List({0, 0}, {0, -1}, {1, 1})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Grid(2, 2, 1.0f);
        EXPECT_THROW(RasterPaint(m.get(), c.l, PaintToRasterCell, 7.0f, 0.95f), std::out_of_range);
        for (float v : m->data._cells) {
            EXPECT_EQ(v, 1.0f);
        }
    }
}

TEST(RasterPaintTest, UndoRestoresTheExactBits)
{
    auto m = Grid(1, 4);
    // A NaN with bits other than those of the missing value, to see that undo returns this very
    // pattern.
    const float odd = [] {
        const uint32_t b = 0x7FC00042u;
        float f;
        std::memcpy(&f, &b, sizeof(f));
        return f;
    }();
    // Values that == cannot vouch for: -0.0 equals 0.0, a NaN equals nothing, and 1e-40 is a
    // denormal that could be flushed to zero.
    m->data._cells = {-0.0f, MV, odd, 1e-40f};
    std::vector<uint32_t> before;
    for (float v : m->data._cells) {
        before.push_back(Bits(v));
    }
    const RasterChangeList rcl =
        RasterPaint(m.get(), List({0, 0, 0, 0}, {0, 1, 2, 3}, {1, 1, 1, 1}), PaintToRasterCell, 3.0f, 0.95f);
    // Shows that the stroke did change the map, so the undo has something to restore.
    EXPECT_EQ(m->data._cells[0], 3.0f);
    RasterUndo(m.get(), rcl);
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(Bits(m->data._cells[i]), before[i]) << i;
    }

    // With one old value too few, the list no longer matches its cells and undo has to refuse it.
    RasterChangeList bad = rcl;
    bad.m_Pre.pop_back();
    EXPECT_THROW(RasterUndo(m.get(), bad), std::out_of_range);
}

TEST(RasterPaintTest, BoundingBoxes)
{
    // X of the box comes from the rows and Y from the columns: rows 3 to 7, columns 10 to 12. The
    // smallest and largest are not at the ends of the lists, so the lists have to be searched.
    const RasterCoordinateList l = List({5, 3, 7, 4}, {11, 10, 12, 12}, {1, 1, 1, 1});
    const BoundingBox b = l.GetBoundingBox();
    EXPECT_EQ(b.GetMinX(), 3);
    EXPECT_EQ(b.GetMaxX(), 7);
    EXPECT_EQ(b.GetMinY(), 10);
    EXPECT_EQ(b.GetMaxY(), 12);

    RasterChangeList rcl;
    // Only the rows and columns are filled in; the box does not need the old and new values.
    rcl.m_R = {3, 7};
    rcl.m_C = {12, 10};
    const BoundingBox c = rcl.GetBoundingBox();
    EXPECT_EQ(c.GetMinX(), 3);
    EXPECT_EQ(c.GetMaxX(), 7);
    EXPECT_EQ(c.GetMinY(), 10);
    EXPECT_EQ(c.GetMaxY(), 12);

    // Without cells there is no smallest or largest value, and the box is expected to be all
    // zeros.
    const BoundingBox e = RasterCoordinateList().GetBoundingBox();
    EXPECT_EQ(e.GetMinX(), 0);
    EXPECT_EQ(e.GetMaxX(), 0);
    EXPECT_EQ(e.GetMinY(), 0);
    EXPECT_EQ(e.GetMaxY(), 0);
    EXPECT_EQ(RasterChangeList().GetBoundingBox().GetMaxY(), 0);
}

} // namespace
