/*
 * Checks how PointCloud keeps its per-point arrays in step. Position, return and class arrays
 * follow Resize, while colour and time hold storage only while their switch is on, whichever of
 * Resize and the switch comes first. Setters write to one index and do nothing when the index or
 * the channel is not there. The last tests reduce the positions to a box, including the case of no
 * points.
 */
#include <gtest/gtest.h>

#include "spatial/geo/pointcloud/pointcloud.h"

#include <functional>
#include <vector>

namespace {

TEST(PointCloudTest, NewCloud)
{
    PointCloud pc;
    EXPECT_EQ(pc.GetPointCount(), 0);
    EXPECT_FALSE(pc.HasColor());
    EXPECT_FALSE(pc.m_HasTime);
    EXPECT_TRUE(pc.GetProjection().IsValid());
    // Matches a default-made GeoProjection, which is valid but not generic.
    EXPECT_FALSE(pc.GetProjection().IsGeneric());
    EXPECT_EQ(pc.AS_refcount, 1);
}

TEST(PointCloudTest, ResizeWithChannelsOff)
{
    PointCloud pc;
    pc.Resize(3);
    EXPECT_EQ(pc.GetPointCount(), 3);
    EXPECT_TRUE(pc.m_ColorR.empty());
    EXPECT_TRUE(pc.m_ColorG.empty());
    EXPECT_TRUE(pc.m_ColorB.empty());
    EXPECT_TRUE(pc.m_PosT.empty());
    // The number of returns is the one array filled with 1; the others start at 0.
    EXPECT_EQ(pc.m_NReturns, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(pc.m_ReturnNo, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pc.m_Class, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pc.m_PosX, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(pc.m_PosY.size(), 3u);
    EXPECT_EQ(pc.m_PosZ.size(), 3u);
}

TEST(PointCloudTest, ResizeWithChannelsOnGrowsThem)
{
    PointCloud pc;
    pc.SetHasColor(true);
    pc.SetHasTime(true);
    pc.Resize(2);
    EXPECT_EQ(pc.m_ColorR.size(), 2u);
    EXPECT_EQ(pc.m_ColorB.size(), 2u);
    EXPECT_EQ(pc.m_PosT.size(), 2u);
}

// Writing to a channel that is off is dropped, not stored for later. Switching on then creates one
// zero per existing point, so the 0.5 written earlier does not reappear.
TEST(PointCloudTest, ColourChannelOnlyAfterSwitchingOn)
{
    PointCloud pc;
    pc.Resize(3);
    pc.SetPointColor(1, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(pc.m_ColorR.empty());
    pc.SetHasColor(true);
    EXPECT_EQ(pc.m_ColorR, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(pc.m_ColorG, (std::vector<float>{0, 0, 0}));
    pc.SetPointColor(1, 0.25f, 0.5f, 0.75f);
    EXPECT_EQ(pc.m_ColorR[1], 0.25f);
    EXPECT_EQ(pc.m_ColorB[1], 0.75f);
}

// Switching off frees the values, so off and on again is a way to clear a channel.
TEST(PointCloudTest, SwitchingOffAndOnGivesZeros)
{
    PointCloud pc;
    pc.Resize(2);
    pc.SetHasColor(true);
    pc.SetHasTime(true);
    pc.SetPointColor(0, 1, 1, 1);
    pc.SetPointTime(1, 42);
    pc.SetHasColor(false);
    pc.SetHasTime(false);
    EXPECT_TRUE(pc.m_ColorR.empty());
    EXPECT_TRUE(pc.m_PosT.empty());
    pc.SetHasColor(true);
    pc.SetHasTime(true);
    EXPECT_EQ(pc.m_ColorR, (std::vector<float>{0, 0}));
    EXPECT_EQ(pc.m_PosT, (std::vector<double>{0, 0}));
    // Switching on again while on keeps the values.
    pc.SetPointTime(0, 3);
    pc.SetHasTime(true);
    EXPECT_EQ(pc.m_PosT[0], 3);
}

TEST(PointCloudTest, SettersIgnoreIndicesOutsideTheCloud)
{
    // The value 9 differs from the fill values 0 and 1, so a stray write to a checked array would
    // show.
    const std::function<void(PointCloud &, int)> setters[] = {
        [](PointCloud &pc, int i) { pc.SetPointPosition(i, 9, 9, 9); },
        [](PointCloud &pc, int i) { pc.SetPointTime(i, 9); },
        [](PointCloud &pc, int i) { pc.SetPointColor(i, 9, 9, 9); },
        [](PointCloud &pc, int i) { pc.SetPointReturnInfo(i, 9, 9); },
        [](PointCloud &pc, int i) { pc.SetPointClass(i, 9); },
        [](PointCloud &pc, int i) { pc.SetPoint(i, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9); },
        [](PointCloud &pc, int i) {
            PointCloudPoint p;
            p.m_x = 9;
            p.m_class = 9;
            pc.SetPoint(i, p);
        },
    };
    for (size_t k = 0; k < std::size(setters); k++) {
        // One below the range, the first index past the end, and one further out.
        for (int index : {-1, 3, 5}) {
            SCOPED_TRACE(testing::Message() << "setter " << k << " index " << index);
            PointCloud pc;
            // With the channels off, the colour and time setters would do nothing anyway and their
            // index check would go untested.
            pc.SetHasColor(true);
            pc.SetHasTime(true);
            pc.Resize(3);
            setters[k](pc, index);
            EXPECT_EQ(pc.m_PosX, (std::vector<double>{0, 0, 0}));
            EXPECT_EQ(pc.m_PosT, (std::vector<double>{0, 0, 0}));
            EXPECT_EQ(pc.m_ColorR, (std::vector<float>{0, 0, 0}));
            EXPECT_EQ(pc.m_NReturns, (std::vector<int>{1, 1, 1}));
            EXPECT_EQ(pc.m_ReturnNo, (std::vector<int>{0, 0, 0}));
            EXPECT_EQ(pc.m_Class, (std::vector<int>{0, 0, 0}));
        }
    }
}

TEST(PointCloudTest, SetPointStoresEveryChannel)
{
    PointCloud pc;
    pc.Resize(2);
    pc.SetHasColor(true);
    pc.SetHasTime(true);
    // After the index come x, y, z, time, the three colours, class 6, number of returns 3 and
    // return number 2.
    pc.SetPoint(1, 1, 2, 3, 4, 0.1f, 0.2f, 0.3f, 6, 3, 2);
    EXPECT_EQ(pc.m_PosX[1], 1);
    EXPECT_EQ(pc.m_PosY[1], 2);
    EXPECT_EQ(pc.m_PosZ[1], 3);
    EXPECT_EQ(pc.m_PosT[1], 4);
    EXPECT_EQ(pc.m_ColorG[1], 0.2f);
    EXPECT_EQ(pc.m_Class[1], 6);
    EXPECT_EQ(pc.m_NReturns[1], 3);
    EXPECT_EQ(pc.m_ReturnNo[1], 2);
    // The neighbouring point must stay untouched.
    EXPECT_EQ(pc.m_PosX[0], 0);
}

TEST(PointCloudTest, CalculateBoundingBox)
{
    PointCloud pc;
    pc.Resize(2);
    // Neither point holds all the minima: x and z are lowest in the first, y in the second, so
    // each axis has to be reduced on its own.
    pc.SetPointPosition(0, 0, 0, 1);
    pc.SetPointPosition(1, 2, -1, 5);
    pc.CalculateBoundingBox();
    EXPECT_EQ(pc.m_Xmin, 0);
    EXPECT_EQ(pc.m_Xmax, 2);
    EXPECT_EQ(pc.m_Ymin, -1);
    EXPECT_EQ(pc.m_Ymax, 0);
    EXPECT_EQ(pc.m_Zmin, 1);
    EXPECT_EQ(pc.m_Zmax, 5);
    const BoundingBox b = pc.GetBoundingBox();
    EXPECT_EQ(b.GetMinX(), 0);
    EXPECT_EQ(b.GetMaxX(), 2);
    EXPECT_EQ(b.GetMinY(), -1);
    EXPECT_EQ(b.GetMaxY(), 0);
}

// With no points the fields keep their starting values, minimum 1e31 above maximum -1e31. The
// returned box has them in order and so spans -1e31 to 1e31; it looks huge, not empty, and callers
// should check the point count first.
TEST(PointCloudTest, EmptyCloudBox)
{
    PointCloud pc;
    pc.CalculateBoundingBox();
    EXPECT_EQ(pc.m_Xmin, 1e31);
    EXPECT_EQ(pc.m_Zmax, -1e31);
    const BoundingBox b = pc.GetBoundingBox();
    EXPECT_EQ(b.GetMinX(), -1e31);
    EXPECT_EQ(b.GetMaxX(), 1e31);
    EXPECT_EQ(b.GetMinY(), -1e31);
    EXPECT_EQ(b.GetMaxY(), 1e31);
}

} // namespace
