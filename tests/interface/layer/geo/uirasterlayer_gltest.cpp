#include <gtest/gtest.h>

#include "interface/layer/geo/uirasterlayer.h"
#include "openglcl/managertest.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/datamodel.h"
#include "support/gltestcontext.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <memory>
#include <vector>

namespace {

using RasterTexture = krztest::ManagerSuite;

struct EditCase
{
    const char *what;
    BoundingBox box; // rows in x, columns in y, inclusive
    std::vector<float> expected;
};

} // namespace

TEST_F(RasterTexture, ChangedBoxesReachTheTexture)
{
    // Two rows of three columns, all 1; the map is then set to 10 * row + col
    // and only the announced box may show it.
    const EditCase cases[] = {
        {"one cell", BoundingBox(1, 1, 2, 2), {1, 1, 1, 1, 1, 12}},
        {"the whole grid, last row and column included", BoundingBox(0, 1, 0, 2), {0, 1, 2, 10, 11, 12}},
        {"a box reaching past the grid is clamped", BoundingBox(1, 5, 1, 9), {1, 1, 1, 1, 11, 12}},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<cTMap> map(krztest::FilledMap(2, 3, 1.0f));
        UIRasterLayer layer(map.get(), "m", false, "", false);
        layer.OnPrepare(manager, GeoWindowState());
        ASSERT_NE(layer.GetMainTexture(), nullptr);
        for (int r = 0; r < 2; r++) {
            for (int col = 0; col < 3; col++) {
                map->data[r][col] = float(10 * r + col);
            }
        }
        layer.NotifyDataChange(c.box);
        layer.UpdateGLData();
        EXPECT_TRUE(layer.m_DataEdits.isEmpty());
        EXPECT_EQ(krztest::ReadTextureRed32F(layer.GetMainTexture()->m_texgl, 3, 2), c.expected);
        layer.OnDestroy(manager);
    }
}

TEST_F(RasterTexture, DestroyReleasesTheTextureAndLeavesTheMap)
{
    std::unique_ptr<cTMap> map(krztest::FilledMap(2, 3, 4.0f));
    const int before = manager->m_GLCLTextureList.size();
    {
        UIRasterLayer layer(map.get(), "m", false, "", false);
        layer.OnPrepare(manager, GeoWindowState());
        layer.OnPrepare(manager, GeoWindowState());
        EXPECT_EQ(manager->m_GLCLTextureList.size(), before + 1) << "one texture, made once";
        EXPECT_TRUE(manager->m_GLCLTextureList.contains(layer.GetMainTexture()));
        EXPECT_TRUE(layer.IsPrepared());
        layer.OnDestroy(manager);
        EXPECT_EQ(manager->m_GLCLTextureList.size(), before);
        EXPECT_EQ(layer.GetMainTexture(), nullptr);
        EXPECT_FALSE(layer.IsPrepared());
    }
    EXPECT_EQ(map->data[1][2], 4.0f) << "the map stays its owner's";
    // A script replacing its layer every frame leaves no texture behind.
    for (int frame = 0; frame < 20; frame++) {
        UIRasterLayer layer(map.get(), "m", false, "", false);
        layer.OnPrepare(manager, GeoWindowState());
        layer.OnDestroy(manager);
    }
    EXPECT_EQ(manager->m_GLCLTextureList.size(), before);
}
