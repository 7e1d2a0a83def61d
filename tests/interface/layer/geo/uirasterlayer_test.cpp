/*
 * Exercises a raster layer wrapped around small in-memory maps: the valid range and mean, the
 * flags that decide editing, the value found at a point and the info rows. Each test builds its
 * map first and hands the layer a raw pointer, so the smart pointer keeps ownership and outlives
 * the layer. Expected values are worked out by hand from the map's corner, cell size and row
 * order.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/uirasterlayer.h"
#include "support/datamodel.h"
#include "support/qtprint.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// With all bits set this float is a NaN, which compares unequal even to itself, so a missing cell
// can't be found with ==.
const float MV = krztest::FromBits(0xffffffffu);

using krztest::MapOf;

// Three columns, two rows, north up: 1 2 3 over 4 5 missing, x 0..3, y 0..2.
std::unique_ptr<cTMap> NorthUp() { return MapOf(2, 3, {1, 2, 3, 4, 5, MV}, 2.0, 1.0, -1.0); }

struct RangeCase
{
    const char *what;
    std::vector<float> cells;
    // A NaN mean stands for a map without a valid cell.
    float min, max, mean;
};

struct ProbeCase
{
    const char *what;
    bool northUp;
    KRZVector2 at;
    bool hit;
    QString value;
};

} // namespace

TEST(UIRasterLayer, RangeOfTheValidCells)
{
    const float inf = INFINITY;
    // The first mean is (1 + 2 + 5) / 3: the missing cell is left out of the count as well as the
    // sum. Without a valid cell the minimum ends above the maximum.
    const RangeCase cases[] = {
        {"mixed with a missing cell", {1, 2, 5, MV}, 1, 5, 8.0f / 3.0f},
        {"infinities and NaN are not valid", {inf, 2, NAN, -inf}, 2, 2, 2},
        {"no valid cell", {MV, MV, MV, MV}, 1e31f, -1e31f, NAN},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto map = MapOf(2, 2, c.cells, 2.0, 1.0, -1.0);
        UIRasterLayer layer(map.get(), "m", false, "", false);
        EXPECT_FLOAT_EQ(layer.GetMinimumValue(0), c.min);
        EXPECT_FLOAT_EQ(layer.GetMaximumValue(0), c.max);
        // NaN equals nothing, so the float comparison below would fail even on the right result.
        if (std::isnan(c.mean)) {
            EXPECT_TRUE(std::isnan(layer.GetAverageValue(0)));
        } else {
            EXPECT_FLOAT_EQ(layer.GetAverageValue(0), c.mean);
        }
    }
}

TEST(UIRasterLayer, MeanOfTenMillionCellsStaysExact)
{
    // A running sum kept in float would drift: near one million neighbouring floats lie 0.0625
    // apart, so adding 0.1 really adds 0.125.
    std::unique_ptr<cTMap> map(krztest::FilledMap(1000, 10000, 0.1f));
    UIRasterLayer layer(map.get(), "big", false, "", false);
    EXPECT_NEAR(layer.GetAverageValue(0), 0.1, 1e-6);
}

TEST(UIRasterLayer, ScriptMapsAreEditableNativeOnesNot)
{
    auto map = NorthUp();
    UIRasterLayer script(map.get(), "s", false, "", false);
    UIRasterLayer native(map.get(), "n", false, "", true);
    EXPECT_TRUE(script.IsEditAble());
    EXPECT_FALSE(native.IsEditAble());
    EXPECT_TRUE(native.IsNative());
    EXPECT_EQ(script.GetMapCount(), 1);
    EXPECT_EQ(script.GetMaps(), QList<cTMap *>({map.get()}));
    EXPECT_EQ(script.GetMap(), map.get());
    EXPECT_FALSE(script.IsDynamic());
    EXPECT_TRUE(script.IsLayerSaveAble());
    EXPECT_TRUE(script.HasLegend());
    EXPECT_TRUE(script.CouldBeDEM());
    EXPECT_EQ(script.layertypeName(), "RasterLayer");
}

TEST(UIRasterLayer, ProbeFindsTheCellDrawnThere)
{
    // For the north-up map the row is 2 - y, so y 1.5 falls in row 0. On the far edges x 3 and y 0
    // give column 3 and row 2, one past the end, and must fall back to the last ones.
    const ProbeCase cases[] = {
        {"first cell", true, {0.5f, 1.5f}, true, "1"},
        {"max x is the last column", true, {3.0f, 1.5f}, true, "3"},
        {"min y is the last row", true, {0.5f, 0.0f}, true, "4"},
        {"max y is the first row", true, {1.5f, 2.0f}, true, "2"},
        {"missing cell", true, {2.5f, 0.5f}, true, "Missing Value"},
        {"east of the map", true, {3.01f, 1.0f}, false, ""},
        {"south of the map", true, {1.0f, -0.01f}, false, ""},
        // A positive cell height puts row 0 at the south edge.
        {"south-up first row", false, {0.5f, 0.5f}, true, "1"},
        {"south-up second row", false, {0.5f, 1.5f}, true, "4"},
        {"south-up max y is the last row", false, {1.5f, 2.0f}, true, "5"},
    };
    for (const ProbeCase &c : cases) {
        SCOPED_TRACE(c.what);
        // South-up, the corner is y 0 and the row is y itself: 1.5 lies in row 1, whose first
        // value is 4.
        auto map = c.northUp ? NorthUp() : MapOf(2, 3, {1, 2, 3, 4, 5, MV}, 0.0, 1.0, 1.0);
        UIRasterLayer layer(map.get(), "m", false, "", false);
        const LayerProbeResult r = layer.Probe(c.at, GeoProjection::GetGeneric(), 0.0);
        EXPECT_EQ(r.hit, c.hit);
        if (c.hit) {
            EXPECT_EQ(r.AttrNames, QList<QString>({"Raster Value"}));
            EXPECT_EQ(r.AttrValues, QList<QString>({c.value}));
        } else {
            EXPECT_TRUE(r.AttrNames.isEmpty());
            EXPECT_TRUE(r.AttrValues.isEmpty());
        }
    }
}

TEST(UIRasterLayer, ProbeTransformsAPointGivenInAnotherCRS)
{
    const GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    const GeoProjection wgs = GeoProjection::GetFromEPSG(4326);
    auto map = MapOf(2, 3, {1, 2, 3, 4, 5, MV}, 5000000.0, 1000.0, -1000.0, utm.GetWKT());
    map->data.data()[0] = 1.25f;
    UIRasterLayer layer(map.get(), "utm", false, "", false);
    std::unique_ptr<GeoCoordTransformer> toWgs(GeoCoordTransformer::GetCoordTransformer(utm, wgs));
    // This is the centre of the first cell. Float degrees near 45 are about 0.4 m apart, far less
    // than the 500 m to the cell's edge.
    const KRZVector2 lonlat = toWgs->Transform(KRZVector2(500.0f, 4999500.0f));
    const LayerProbeResult r = layer.Probe(lonlat, wgs, 0.0);
    ASSERT_TRUE(r.hit) << lonlat.x << " " << lonlat.y;
    EXPECT_EQ(r.AttrValues, QList<QString>({"1.25"}));
    EXPECT_FALSE(layer.Probe(KRZVector2(500.0f, 4999500.0f), wgs, 0.0).hit)
        << "metres taken for degrees lie far outside";
}

TEST(UIRasterLayer, InfoRowsInOrder)
{
    auto map = MapOf(2, 3, {1, 2, 3, 4, 5, 6}, 2.0, 0.1234567, -2.5);
    UIRasterLayer layer(map.get(), "heights", true, "/data/h.map", false);
    const LayerInfo info = layer.GetInfo();
    // Names and values are paired by position, so both lists must keep the same order.
    EXPECT_EQ(info.m_Names, QList<QString>({"Type", "FileName", "Name", "CRS EPSG", "CRS Name", "CRS WKT",
                                            "Nr of Rows", "Nr of Cols", "CellSize x", "CellSize y"}));
    EXPECT_EQ(info.m_Value, QList<QString>({"Multi-Band Raster Layer", "/data/h.map", "heights", "-1",
                                            "KRZ_GENERIC", "KRZ_GENERIC", "2", "3", "0.123457", "-2.5"}));
}
