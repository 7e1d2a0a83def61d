/*
 * Hands three terrain windows, finest first, to TerrainWindowsInDrawOrder and checks that they
 * come back largest first, each with its index, size, centre and the size of the next finer one;
 * an empty list must give an empty order.
 */
#include <gtest/gtest.h>

#include "interface/layer/3d/uiterrainlayer.h"
#include "spatial/geometry/boundingbox.h"

TEST(TerrainWindows, ComeCoarsestFirstEachWithTheNextFinerSize)
{
    const QList<BoundingBox> windows = {BoundingBox(-1, 1, -2, 2), BoundingBox(-4, 4, -6, 10), BoundingBox(0, 30, 5, 25)};
    const QList<TerrainWindowDraw> order = TerrainWindowsInDrawOrder(windows);
    ASSERT_EQ(order.size(), 3);
    struct Expected
    {
        int index;
        float sx, sy, lx, ly, cx, cz;
    };
    // Window 2 spans 0..30 by 5..25: size 30 x 20, centre (15, 15), and finer size 8 x 16 taken
    // from window 1.
    const Expected expected[] = {
        {2, 30, 20, 8, 16, 15, 15},
        {1, 8, 16, 2, 4, 0, 2},
        {0, 2, 4, 0, 0, 0, 0},
    };
    for (int i = 0; i < 3; i++) {
        const TerrainWindowDraw &d = order.at(i);
        const Expected &e = expected[i];
        EXPECT_EQ(d.index, e.index) << i;
        EXPECT_FLOAT_EQ(d.size.x, e.sx) << i;
        EXPECT_FLOAT_EQ(d.size.y, e.sy) << i;
        EXPECT_FLOAT_EQ(d.finer.x, e.lx) << i;
        EXPECT_FLOAT_EQ(d.finer.y, e.ly) << i;
        EXPECT_FLOAT_EQ(d.centre.x, e.cx) << i;
        EXPECT_FLOAT_EQ(d.centre.y, 0.0f) << i;
        EXPECT_FLOAT_EQ(d.centre.z, e.cz) << i;
    }
    EXPECT_TRUE(TerrainWindowsInDrawOrder({}).isEmpty());
}
