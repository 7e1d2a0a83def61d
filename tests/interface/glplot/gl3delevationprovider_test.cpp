/*
 * Checks how a position is looked up in a list of elevation grids, each with its own extent. The
 * first extent that yields a cell decides, unusable cell values read as 0, and so does a position
 * that no grid covers. The tests write cells and extents directly into the provider's parallel
 * lists, where index k means the same model in both.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl3delevationprovider.h"
#include "spatial/geo/raster/ctmap.h"

#include <limits>

namespace {

// Two 2 x 2 grids: a coarse one over 0..100 and a finer one over 0..10 that
// lies inside it, listed in the given order.
struct Level
{
    BoundingBox extent;
    float cells[4];
};

// Builds a provider whose models keep the order of the list, which is the order of the lookup. The
// caller deletes it.
GL3DElevationProvider *Provider(std::initializer_list<Level> levels)
{
    auto *p = new GL3DElevationProvider();
    int k = 0;
    for (const Level &l : levels) {
        p->AddElevationModel(2, 2);
        // The copy relies on the grid being 2 x 2, to match the four cells of a level.
        std::copy(l.cells, l.cells + 4, p->m_ElevationMaps.at(k)->data.data());
        p->m_MapExtents[k] = l.extent;
        k++;
    }
    return p;
}

} // namespace

TEST(GL3DElevationProvider, GetElevation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Cells run row by row from the lowest z. At x 7.5 and z 2.5 the column is 1 and the row 0,
    // which gives 2. At (10, 10) both indices would be 2, past the grid, so a coarse level listed
    // next answers with its cell 0, which is 10.
    const Level fine{BoundingBox(0, 10, 0, 10), {1, 2, 3, 4}};
    const Level coarse{BoundingBox(0, 100, 0, 100), {10, 20, 30, 40}};
    const Level holes{BoundingBox(0, 10, 0, 10), {-1e30f, nan, std::numeric_limits<float>::infinity(), 5}};
    const Level point{BoundingBox(5, 5, 5, 5), {7, 7, 7, 7}};
    const struct
    {
        const char *what;
        std::initializer_list<Level> levels;
        float x, z, expected;
    } cases[] = {
        {"row from z, column from x", {fine}, 7.5f, 2.5f, 2},
        {"upper row", {fine}, 2.5f, 7.5f, 3},
        {"minimum corner", {fine}, 0, 0, 1},
        {"the maximum edge falls past the grid, so the next extent decides", {fine, coarse}, 10, 10, 10},
        {"overlapping extents: the first", {fine, coarse}, 7.5f, 7.5f, 4},
        {"overlapping extents, other order", {coarse, fine}, 7.5f, 7.5f, 10},
        {"outside all extents", {fine, coarse}, 150, 5, 0},
        {"below -1e25 counts as 0", {holes}, 2.5f, 2.5f, 0},
        {"NaN counts as 0", {holes}, 7.5f, 2.5f, 0},
        {"infinity counts as 0", {holes}, 2.5f, 7.5f, 0},
        {"a usable cell", {holes}, 7.5f, 7.5f, 5},
        {"a zero-size extent holds nothing", {point, coarse}, 5, 5, 10},
        {"NaN position", {coarse}, nan, 5, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GL3DElevationProvider *p = Provider(c.levels);
        EXPECT_EQ(p->GetElevation(c.x, c.z), c.expected);
        delete p;
    }
}

TEST(GL3DElevationProvider, NewModelsAreZeroWithZeroExtents)
{
    GL3DElevationProvider p;
    EXPECT_EQ(p.GetElevation(0, 0), 0.0f) << "no models";
    // The width comes first, so 1000 is the number of columns.
    p.AddElevationModel(1000, 500);
    ASSERT_EQ(p.m_ElevationMaps.size(), 1);
    EXPECT_EQ(p.m_ElevationMaps.at(0)->nrRows(), 500);
    EXPECT_EQ(p.m_ElevationMaps.at(0)->nrCols(), 1000);
    // The last cell, so the whole grid has been allocated and cleared.
    EXPECT_EQ(p.m_ElevationMaps.at(0)->data[499][999], 0.0f);
    // An all-zero extent contains (0, 0), where the camera starts: no cell is read there.
    EXPECT_EQ(p.GetElevation(0, 0), 0.0f);

    p.m_ElevationMaps.at(0)->data[0][0] = 50.0f;
    p.m_MapExtents[0] = BoundingBox(0, 1000, 0, 500);
    EXPECT_EQ(p.GetElevation(0.5f, 0.5f), 50.0f);
    p.SetAllZero();
    EXPECT_EQ(p.GetElevation(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(p.m_MapExtents.at(0).m_MaxX, 1000.0) << "the extents stay";
}
