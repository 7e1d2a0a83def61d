/*
 * Checks the ocean layer in three steps: the size of its terrain as a plain calculation, the layer
 * drawn by hand, and the layer inside a whole world window. The drawing test prepares one layer,
 * draws it into a new off-screen scene for each projection, then reads back the uniforms of its
 * program and the surface values it wrote. The window test adds the layer to a real window and
 * runs frames, so the cursor's hit comes out of the normal frame path. The tests with a window
 * empty the message list first, so that a later look at it shows what the layer itself reported.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/3d/uioceanlayer.h"
#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"
#include "spatial/geometry/boundingbox.h"
#include "support/messagelog.h"
#include "support/scenery3d.h"
#include "support/worldframe.h"

#include <cmath>

namespace {

using krztest::Scenery3D;
using krztest::UniformFloats;

class OceanDraw : public krztest::WorldFrameTest
{
protected:
    void SetUp() override
    {
        WorldFrameTest::SetUp();
        GetMessages();
    }
};

} // namespace

// Each side is 50 times the box's side, but at least 10 in x and 1 in y. The first box gives 0.1 *
// 50 = 5 and 0.01 * 50 = 0.5, so both floors apply. The last gives 50 in x, while 0.001 * 50 =
// 0.05 is raised to 1, which shows that the sides are limited separately.
TEST(OceanSize, FiftyTimesTheFirstWindowWithAFloor)
{
    struct Case
    {
        const char *name;
        BoundingBox box;
        float x, y;
    };
    const Case cases[] = {
        {"small window: the floor (10, 1)", BoundingBox(0, 0.1, 0, 0.01), 10, 1},
        {"4 x 2: fifty times", BoundingBox(-2, 2, 5, 7), 200, 100},
        {"wide and flat", BoundingBox(0, 1, 0, 0.001), 50, 1},
    };
    for (const Case &c : cases) {
        const KRZVector2 s = OceanTerrainSize(c.box);
        EXPECT_FLOAT_EQ(s.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(s.y, c.y) << c.name;
    }
}

TEST_F(OceanDraw, PreparesItsImagesAndGridAndSetsItsUniforms)
{
    UIOceanLayer ocean;
    ocean.OnPrepare(m, GeoWindowState());
    ASSERT_TRUE(ocean.IsPrepared());
    EXPECT_TRUE(GetMessages().isEmpty());
    ASSERT_NE(ocean.m_GeometryPlane, nullptr);
    EXPECT_EQ(ocean.m_GeometryPlane->m_IndexLength, 15000);
    EXPECT_EQ(ocean.m_ColoredTerrainProgram, m->m_GLProgram_uiocean);
    EXPECT_EQ(ocean.m_TextureH->m_Image.size(), QSize(512, 512));

    struct Case
    {
        const char *name;
        GeoProjection projection;
        float zscale;
    };
    const Case cases[] = {
        {"generic", GeoProjection::GetGeneric(), 1.0f},
        {"metre-based projected", GeoProjection::GetFromEPSG(32631), 1.0f},
        {"degrees", GeoProjection::GetFromEPSG(4326), 8.993e-6f},
    };
    // The layer is prepared once and drawn in every case, so a change of projection has to reach
    // the uniforms through the window state alone.
    for (const Case &c : cases) {
        Scenery3D view(160, 120, KRZVector3(0.0f, -0.6f, 1.0f));
        view.s.projection = c.projection;
        view.s.m_time = 100.0f;
        ocean.OnDraw3D(m, view.s, nullptr);
        const GLuint p = ocean.m_ColoredTerrainProgram->m_program;
        EXPECT_NEAR(UniformFloats(p, "ZScale", 1)[0], c.zscale, c.zscale * 1e-3) << c.name;
        // The texture scale is 100 times ZScale. The tolerance of 0.1 * zscale is therefore one
        // part in a thousand, the same as for ZScale above.
        EXPECT_NEAR(UniformFloats(p, "iTextureScale", 1)[0], c.zscale * 100.0f, c.zscale * 0.1) << c.name;
        EXPECT_EQ(UniformFloats(p, "TerrainSize", 2), std::vector<float>({10000.0f, 5000.0f})) << c.name;
        EXPECT_EQ(UniformFloats(p, "CameraPosition", 3), std::vector<float>({10.0f, 100.0f, 20.0f})) << c.name;
        // The shader's time runs at a fiftieth of the window's: 100 / 50 = 2.
        EXPECT_EQ(UniformFloats(p, "iTime", 1), std::vector<float>({2.0f})) << c.name;
        EXPECT_EQ(UniformFloats(p, "viewportSize", 2), std::vector<float>({160.0f, 120.0f})) << c.name;
        EXPECT_EQ(krztest::UniformInt(p, "TextureH"), 0);
        EXPECT_EQ(krztest::UniformInt(p, "TextureN"), 1);
        EXPECT_EQ(krztest::UniformInt(p, "iChannel0"), 2);
        EXPECT_EQ(krztest::UniformInt(p, "iChannel1"), 3);
        // The sea covers the lower half with positions and normals.
        const std::vector<float> y = view.Layer(2);
        // Rows count from the bottom, so row 10 lies in the sea and row 119 is the top one. A
        // value of -1e30 marks a pixel where no surface was written.
        EXPECT_NEAR(y[10 * 160 + 80], 0.0f, 0.5f) << c.name;
        EXPECT_GT(view.Layer(5)[10 * 160 + 80], 0.5f) << "normals point up";
        EXPECT_FLOAT_EQ(y[119 * 160 + 80], -1e30f) << "no sea in the sky";
    }
    for (OpenGLCLTexture *t : {ocean.m_TextureH, ocean.m_TextureN, ocean.m_TextureI1, ocean.m_TextureI2}) {
        glBindTexture(GL_TEXTURE_2D, t->m_texgl);
        GLint v[4] = {0, 0, 0, 0};
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v[0]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v[1]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v[2]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v[3]);
        EXPECT_EQ(v[0], GL_REPEAT);
        EXPECT_EQ(v[1], GL_REPEAT);
        EXPECT_EQ(v[2], GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(v[3], GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    // The texture's name is read before OnDestroy, because the check afterwards needs it when the
    // layer has let go of the texture.
    const GLuint h = ocean.m_TextureH->m_texgl;
    ocean.OnDestroy(m);
    EXPECT_FALSE(glIsTexture(h));
    EXPECT_EQ(ocean.m_GeometryPlane, nullptr) << "the grid goes with the layer";
    EXPECT_FALSE(ocean.IsPrepared());
}

TEST_F(OceanDraw, TheCursorOverTheSeaHitsNearSeaLevel)
{
    // The sea alone.
    for (UILayer *l : w->m_UILayerList) {
        // This runs before AddOceanLayer, so the ocean itself keeps its m_Exists.
        l->m_Exists = false;
    }
    w->AddOceanLayer();
    w->SetDraw3D(true);
    w->m_Camera3D->SetPosition(0.0, 20.0, 0.0);
    w->m_Camera3D->m_ViewDir = KRZVector3(0.0f, -0.970f, 0.243f).Normalize();
    Frame();
    {
        // The inner block releases the mutex before Frame() runs. The cursor is in the middle of
        // the 200 x 100 window.
        QMutexLocker input(&w->MouseStateMutex);
        w->m_MouseState.Pos_x = 100;
        w->m_MouseState.Pos_y = 50;
    }
    Frame();
    QMutexLocker lock(&w->m_UILayerMutex);
    EXPECT_TRUE(w->m_CurrentWindowState.MouseHit);
    EXPECT_NEAR(w->m_CurrentWindowState.MouseGeoPosY, 0.0f, 0.5f) << "within the swell";
}
