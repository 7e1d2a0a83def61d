/*
 * Checks cTMap and the MaskedRaster it holds: construction from a moved grid, the bounding box,
 * copying, masks, cell arithmetic, raster properties and band statistics. A map combines its grid
 * with a projection, a box and script-related fields, and the tests separate what a copy carries
 * over from what it resets. Missing cells are marked by one particular NaN pattern, so many checks
 * compare bits instead of values.
 */
#include <gtest/gtest.h>

#include "spatial/geo/raster/ctmap.h"
#include "support/datamodel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using krztest::Bits;
using krztest::FromBits;

// All bits set is a NaN, so == never finds a missing cell; use is_mv or compare bits.
const float MV = FromBits(0xFFFFFFFFu);

// The grid is moved into the map, which is named "m" and is not flagged as an LDD. Without
// projection text the map becomes generic.
std::unique_ptr<cTMap> MakeMap(size_t rows, size_t cols, double north, double west, double csx, double csy,
                               const QString &projection = QString())
{
    MaskedRaster<float> grid(rows, cols, north, west, csx, csy);
    return std::make_unique<cTMap>(std::move(grid), projection, QStringLiteral("m"), false);
}

// A map whose extent can be set apart from its grid, to tell a copied box
// from one derived again from the grid.
class BoxedMap : public cTMap
{
public:
    using cTMap::cTMap;
    void SetBox(const BoundingBox &b) { m_BoundingBox = b; }
};

std::unique_ptr<BoxedMap> MakeBoxedMap(size_t rows, size_t cols, double north, double west, double csx, double csy)
{
    MaskedRaster<float> grid(rows, cols, north, west, csx, csy);
    return std::make_unique<BoxedMap>(std::move(grid), QString(), QStringLiteral("m"), false);
}

struct BoxCase
{
    double csx, csy;
    double xmin, xmax, ymin, ymax;
};

TEST(CTMapTest, BoundingBoxFromGrid)
{
    // Two columns of 5 span 10 and three rows of 5 span 15. From north 100, a cell height of -5
    // reaches down to 85 and +5 reaches up to 115; from west 10, a width of -5 reaches back to 0.
    // The box must be ordered whatever the signs.
    const BoxCase cases[] = {
        {5, -5, 10, 20, 85, 100},
        {5, 5, 10, 20, 100, 115},
        {-5, -5, 0, 10, 85, 100},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "cell sizes " << c.csx << " " << c.csy);
        // 3 rows, 2 columns.
        auto m = MakeMap(3, 2, 100, 10, c.csx, c.csy);
        const BoundingBox b = m->GetBoundingBox();
        EXPECT_DOUBLE_EQ(b.GetMinX(), c.xmin);
        EXPECT_DOUBLE_EQ(b.GetMaxX(), c.xmax);
        EXPECT_DOUBLE_EQ(b.GetMinY(), c.ymin);
        EXPECT_DOUBLE_EQ(b.GetMaxY(), c.ymax);
    }
}

TEST(CTMapTest, ConstructorTakesTheGridOver)
{
    MaskedRaster<float> grid(2, 3, 0, 0, 1, -1);
    grid.cell(1, 2) = 4.0f;
    cTMap m(std::move(grid), QString(), QStringLiteral("name"), true);
    EXPECT_EQ(m.nrRows(), 2);
    EXPECT_EQ(m.nrCols(), 3);
    EXPECT_EQ(m.data.cell(1, 2), 4.0f);
    // Reading the moved-from grid is intended: its counts must drop to 0 along with its cells, or
    // it would claim cells it no longer has.
    EXPECT_EQ(grid.nr_cells(), 0u);
    EXPECT_EQ(grid.nr_rows(), 0u);
    EXPECT_TRUE(m.AS_IsLDD);
    EXPECT_EQ(m.mapName(), QStringLiteral("name"));
    EXPECT_EQ(m.AS_refcount, 1);
    EXPECT_FALSE(m.AS_writeonassign);
    EXPECT_FALSE(static_cast<bool>(m.AS_writefunc));
}

TEST(CTMapTest, EmptyProjectionTextIsGeneric)
{
    auto m = MakeMap(1, 1, 0, 0, 1, -1);
    EXPECT_TRUE(m->GetProjection().IsGeneric());
    EXPECT_TRUE(m->GetProjection().IsValid());
}

// A copy takes over cells, geometry, file name, flags, projection and box, but not the write and
// read functions, the write and created flags or the reference count. It starts its own life with
// one reference and no link to a file write.
TEST(CTMapTest, GetCopyKeepsCellsBitForBit)
{
    auto m = MakeBoxedMap(2, 3, 50, 7, 2, -3);
    // Values that a float comparison would miss or mix up: signed zero, two different NaNs,
    // infinity and a denormal.
    const uint32_t patterns[] = {0x3F800000u, 0x80000000u /* -0 */, 0x7FC00001u /* a NaN, not missing */,
                                 0xFFFFFFFFu /* missing */, 0x7F800000u /* +inf */, 0x00000001u /* denormal */};
    for (size_t i = 0; i < 6; i++) {
        m->data._cells[i] = FromBits(patterns[i]);
    }
    // Fields are moved away from their defaults so that both a carried value and a reset one
    // become visible.
    m->AS_FileName = QStringLiteral("/tmp/x.map");
    m->AS_IsLDD = true;
    m->AS_IsSingleValue = true;
    m->AS_writeonassign = true;
    m->AS_writefunc = [](cTMap *, QString) {};
    m->AS_readfunc = [](QString) -> cTMap * { return nullptr; };
    m->AS_Created = true;
    m->AS_refcount = 5;
    m->SetProjection(GeoProjection::GetFromEPSG(32631));
    // The grid itself would give x 7 to 13 and y 44 to 50, so this box can only arrive by being
    // copied.
    m->SetBox(BoundingBox(1, 2, 3, 4));

    std::unique_ptr<cTMap> c(m->GetCopy());
    ASSERT_EQ(c->nrRows(), 2);
    ASSERT_EQ(c->nrCols(), 3);
    for (size_t i = 0; i < 6; i++) {
        EXPECT_EQ(Bits(c->data._cells[i]), patterns[i]) << "cell " << i;
    }
    EXPECT_TRUE(c->data.is_mv(3));
    EXPECT_EQ(c->north(), 50);
    EXPECT_EQ(c->west(), 7);
    EXPECT_EQ(c->cellSizeX(), 2);
    EXPECT_EQ(c->cellSizeY(), -3);
    // The single cell size is the x size, not the y size of -3.
    EXPECT_EQ(c->cellSize(), 2);
    EXPECT_EQ(c->AS_FileName, m->AS_FileName);
    EXPECT_TRUE(c->AS_IsLDD);
    EXPECT_TRUE(c->AS_IsSingleValue);
    EXPECT_FALSE(c->AS_writeonassign);
    EXPECT_FALSE(static_cast<bool>(c->AS_writefunc));
    EXPECT_FALSE(static_cast<bool>(c->AS_readfunc));
    EXPECT_FALSE(c->AS_Created);
    EXPECT_EQ(c->AS_refcount, 1);
    // The source's projection object, not one parsed from its (empty) text.
    EXPECT_FALSE(c->GetProjection().IsGeneric());
    EXPECT_TRUE(c->GetProjection().IsEqualTo(m->GetProjection()));
    EXPECT_EQ(c->GetBoundingBox().toString(), QStringLiteral("1;2;3;4"));

    // Independent storage.
    c->data._cells[0] = 9.0f;
    EXPECT_EQ(m->data._cells[0], 1.0f);
}

// The new map copies geometry, projection and box from the base and writes the value wherever the
// base has a cell. Only the missing pattern counts as a hole; -0 is an ordinary value and receives
// 7.5.
TEST(CTMapTest, MakeMapFollowsTheMask)
{
    auto base = MakeBoxedMap(2, 2, 10, 20, 1, -1);
    base->data._cells = {1.0f, MV, 3.0f, -0.0f};
    base->SetProjection(GeoProjection::GetFromEPSG(4326));
    base->SetBox(BoundingBox(5, 6, 7, 8));
    cTMap m;
    m.MakeMap(base.get(), 7.5f);
    ASSERT_EQ(m.nrRows(), 2);
    ASSERT_EQ(m.nrCols(), 2);
    EXPECT_EQ(m.data._cells[0], 7.5f);
    EXPECT_TRUE(m.data.is_mv(1));
    EXPECT_EQ(m.data._cells[2], 7.5f);
    EXPECT_EQ(m.data._cells[3], 7.5f);
    EXPECT_EQ(m.north(), 10);
    EXPECT_EQ(m.west(), 20);
    EXPECT_EQ(m.cellSizeY(), -1);
    EXPECT_EQ(m.GetProjection().GetEPSG(), 4326);
    EXPECT_EQ(m.GetBoundingBox().toString(), QStringLiteral("5;6;7;8"));
}

TEST(CTMapTest, ReplaceWithMissingAlsoHitsNegativeZero)
{
    MaskedRaster<float> g(1, 4, 0, 0, 1);
    g._cells = {0.0f, -0.0f, 1.0f, MV};
    // The search compares values, and -0 equals 0, so both zeros go missing. The last cell was
    // missing before and stays so.
    g.replace_with_mv(0.0f);
    EXPECT_TRUE(g.is_mv(0));
    EXPECT_TRUE(g.is_mv(1));
    EXPECT_FALSE(g.is_mv(2));
    EXPECT_TRUE(g.is_mv(0, 3));
}

TEST(CTMapTest, OffsetScaleLeavesMissingCellsMissing)
{
    MaskedRaster<float> g(1, 3, 0, 0, 1);
    g._cells = {1.0f, MV, -2.0f};
    // Multiplies first, then adds: 1 * 2 + 0.5 = 2.5 and -2 * 2 + 0.5 = -3.5.
    g.offsetscale(2.0f, 0.5f);
    EXPECT_EQ(g._cells[0], 2.5f);
    // Checked by bits, because any other NaN would no longer count as missing.
    EXPECT_EQ(Bits(g._cells[1]), 0xFFFFFFFFu);
    EXPECT_EQ(g._cells[2], -3.5f);
}

TEST(CTMapTest, SetAllMissing)
{
    MaskedRaster<float> g(2, 2, 0, 0, 1);
    // Row 0, column 1 is flat index 1, as cells are stored row by row.
    g.set_mv(0, 1);
    EXPECT_TRUE(g.is_mv(1));
    EXPECT_FALSE(g.is_mv(0));
    g.set_all_mv();
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(Bits(g._cells[i]), 0xFFFFFFFFu);
    }
}

TEST(CTMapTest, RasterPropsAndEquals)
{
    auto m = MakeMap(3, 4, 100, 10, 5, -5, QString());
    m->AS_FileName = QStringLiteral("a.map");
    m->AS_IsLDD = true;
    const cTMapProps p = m->GetRasterProps();
    EXPECT_TRUE(p.can_be_read);
    EXPECT_EQ(p.file_path, QStringLiteral("a.map"));
    // The x size counts columns and the y size counts rows, the reverse of the constructor's
    // order.
    EXPECT_EQ(p.sizex, 4);
    EXPECT_EQ(p.sizey, 3);
    EXPECT_EQ(p.bands, 1);
    EXPECT_EQ(p.band, 0);
    EXPECT_TRUE(p.is_ldd);
    EXPECT_EQ(p.cellsizex, 5);
    EXPECT_EQ(p.cellsizey, -5);
    EXPECT_EQ(p.uly, 100);
    EXPECT_EQ(p.ulx, 10);
    // Without a file name there is nothing to read from.
    EXPECT_FALSE(MakeMap(1, 1, 0, 0, 1, -1)->GetRasterProps().can_be_read);

    EXPECT_TRUE(p.equals(p));
    struct Change
    {
        const char *name;
        void (*apply)(cTMapProps &);
        bool equal;
    };
    // Each row changes one property of a fresh copy. File path, band and band count do not take
    // part in equals, so maps from different files can match; size, cell size, origin, projection,
    // the LDD flag and readability do. For the cell height only the sign changes, from -5 to 5.
    const Change changes[] = {
        {"file_path", [](cTMapProps &q) { q.file_path = "other"; }, true},
        {"bands", [](cTMapProps &q) { q.bands = 7; }, true},
        {"band", [](cTMapProps &q) { q.band = 3; }, true},
        {"can_be_read", [](cTMapProps &q) { q.can_be_read = false; }, false},
        {"sizex", [](cTMapProps &q) { q.sizex++; }, false},
        {"sizey", [](cTMapProps &q) { q.sizey++; }, false},
        {"is_ldd", [](cTMapProps &q) { q.is_ldd = false; }, false},
        {"cellsizex", [](cTMapProps &q) { q.cellsizex = 6; }, false},
        {"cellsizey", [](cTMapProps &q) { q.cellsizey = 5; }, false},
        {"projection", [](cTMapProps &q) { q.projection = "x"; }, false},
        {"uly", [](cTMapProps &q) { q.uly = 1; }, false},
        {"ulx", [](cTMapProps &q) { q.ulx = 1; }, false},
    };
    for (const Change &c : changes) {
        cTMapProps q = p;
        c.apply(q);
        EXPECT_EQ(p.equals(q), c.equal) << c.name;
    }
}

struct StatsCase
{
    const char *name;
    std::vector<float> cells;
    double min, max, mean, stdev; // a NaN stdev is expected as NaN
};

TEST(CTMapTest, BandStatistics)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Missing, NaN and infinite cells are left out of both sum and count, so the first mean is 8 /
    // 3, not 8 / 4. With no usable cell the minimum and maximum keep their inverted starting
    // values, the mean is 0 and the spread is NaN.
    const StatsCase cases[] = {
        {"1 2 5 missing", {1, 2, 5, MV}, 1, 5, 8.0 / 3.0, std::sqrt(1.4f)},
        {"all invalid", {MV, nan, inf, -inf}, 1e31f, -1e31f, 0, nan},
        {"single 7", {7}, 7, 7, 7, 0},
        {"no rows", {}, 1e31f, -1e31f, 0, nan},
    };
    for (const StatsCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = MakeMap(c.cells.empty() ? 0 : 1, c.cells.size(), 0, 0, 1, -1);
        // The vector is replaced whole, so its length has to match the rows and columns given
        // above.
        m->data._cells = c.cells;
        const RasterBandStats s = m->GetRasterBandStats(true);
        EXPECT_EQ(s.min, c.min);
        EXPECT_EQ(s.max, c.max);
        EXPECT_NEAR(s.mean, c.mean, 1e-6);
        // NaN fails every comparison, EXPECT_NEAR included, so it needs its own check.
        if (std::isnan(c.stdev)) {
            EXPECT_TRUE(std::isnan(s.stdev));
        } else {
            EXPECT_NEAR(s.stdev, c.stdev, 1e-6);
        }
        EXPECT_EQ(s.band, 0);
    }
}

// Passing false skips the spread, which then reads 0 even though the cells differ; a 0 here does
// not mean a flat map.
TEST(CTMapTest, BandStatisticsWithoutSpread)
{
    auto m = MakeMap(1, 3, 0, 0, 1, -1);
    m->data._cells = {1, 2, 6};
    const RasterBandStats s = m->GetRasterBandStats(false);
    EXPECT_EQ(s.min, 1);
    EXPECT_EQ(s.max, 6);
    EXPECT_DOUBLE_EQ(s.mean, 3);
    EXPECT_EQ(s.stdev, 0);
}

TEST(CTMapTest, BandStatisticsMeanOfALargeMap)
{
    // A single-precision sum drifts to about 0.109 here, and a float count
    // stops at 2^24.
    auto m = MakeMap(1000, 10000, 0, 0, 1, -1);
    std::fill(m->data._cells.begin(), m->data._cells.end(), 0.1f);
    const RasterBandStats s = m->GetRasterBandStats(true);
    // The allowed error is 1e-7. Storing 0.1 as a float is off by only about 1.5e-9, so what is
    // really tested is the summing of ten million cells.
    EXPECT_NEAR(s.mean, 0.1, 0.1 * 1e-6);
    EXPECT_EQ(s.min, 0.1f);
    EXPECT_EQ(s.max, 0.1f);
}

} // namespace
