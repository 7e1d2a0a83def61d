/*
 * Checks the 3D terrain through whole frames of a world window: layers supply heights and colours,
 * the terrain is drawn from both, and the tests read the shown picture and the screen's height
 * values. Simple layers that fill their target with one value make the expected result the same at
 * every pixel of the ground. The fixture removes the map border, switches to 3D and aims the
 * camera down. What the helpers read belongs to the last Frame(), so a change to camera, cursor or
 * layers shows after another one. Sky and clouds are added in two tests to see that they leave the
 * terrain alone, even with a broken shader.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/3d/uiterrainlayer.h"
#include "spatial/geo/raster/ctmap.h"
#include "support/fakelayer.h"
#include "support/gltestcontext.h"
#include "support/messagelog.h"
#include "support/worldframe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A user layer whose elevation pass writes one height over its whole target
// (drawn as an elevation model) or whose colour pass writes one colour.
class FillLayer : public krztest::FakeLayer
{
public:
    // The elevation flag decides which role the layer plays; the value serves the elevation pass
    // alone and the colour the colour pass alone, so callers pass a dummy for the other.
    FillLayer(bool elevation, float value, KRZVector4 colour)
        : FakeLayer("fill", false, "", false), m_Value(value), m_Colour(colour)
    {
        SetDrawAsDEM(elevation);
    }
    void OnDrawGeoElevation(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        const GLfloat h[4] = {m_Value, 0.0f, 0.0f, 1.0f};
        // A clear fills the target without any geometry or shader. The height travels in the first
        // component.
        glClearBufferfv(GL_COLOR, 0, h);
    }
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        const GLfloat c[4] = {m_Colour.x, m_Colour.y, m_Colour.z, m_Colour.w};
        glClearBufferfv(GL_COLOR, 0, c);
    }

private:
    float m_Value;
    KRZVector4 m_Colour;
};

class TerrainFrame : public krztest::WorldFrameTest
{
protected:
    void SetUp() override
    {
        WorldFrameTest::SetUp();
        GetMessages();
        // Only the terrain of the built-in layers: the border would cover the frame's edges.
        for (UILayer *l : w->m_UILayerList) {
            // Found by its type name, since the list holds plain UILayer pointers.
            if (l->layertypeName() == "MapBorderLayer") {
                l->m_Exists = false;
            }
        }
        w->SetDraw3D(true);
        LookDown(1.0f);
    }
    // The camera at height h over the origin, looking down steeply towards +z
    // (its start direction), so the ground fills the screen.
    void LookDown(float h)
    {
        w->m_Camera3D->SetPosition(0.0, h, 0.0);
        // Points about 76 degrees below the horizontal.
        w->m_Camera3D->m_ViewDir = KRZVector3(0.0f, -0.970f, 0.243f).Normalize();
    }
    // The cursor at (x, y) pixels from the top left for the next frame.
    void PointAt(float x, float y)
    {
        QMutexLocker input(&w->MouseStateMutex);
        w->m_MouseState.Pos_x = x;
        w->m_MouseState.Pos_y = y;
    }
    // Reads a fixed 200 x 100 pixels, so a test that resizes the window must go back to that size
    // before calling it.
    krztest::RGBA8Image Shown() { return krztest::ReadTextureRGBA8(m->GetFrameBuffer()->GetTexture(), 200, 100); }
    // Rows come first in the data, so y is the outer index.
    float HeightSeen(int x, int y) { return w->m_3DScreenPosY->data[y][x]; }
};

} // namespace

TEST_F(TerrainFrame, DrapesTheLayersColourOverTheirElevation)
{
    w->AddUILayer(new FillLayer(true, 5.0f, {}), false);
    w->AddUILayer(new FillLayer(false, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}), false);
    // The terrain lies at 5, above the fixture's camera height of 1, so the camera has to rise
    // above it.
    LookDown(6.0f);
    Frame();
    EXPECT_TRUE(Shown().IsColor(100, 50, 255, 0, 0)) << "the terrain in the layer's colour";
    EXPECT_FLOAT_EQ(HeightSeen(100, 50), 5.0f);
    EXPECT_FLOAT_EQ(HeightSeen(30, 20), 5.0f);

    PointAt(100, 50);
    // The cursor counts from the next frame on, so the hit needs this second one.
    Frame();
    // Held to the end of the test, while the window state is read.
    QMutexLocker lock(&w->m_UILayerMutex);
    EXPECT_TRUE(w->m_CurrentWindowState.MouseHit);
    EXPECT_NEAR(w->m_CurrentWindowState.MouseGeoPosY, 5.0f, 1e-3);
}

TEST_F(TerrainFrame, WithoutElevationTheGroundLiesAtZero)
{
    Frame();
    EXPECT_FLOAT_EQ(HeightSeen(100, 50), 0.0f) << "no layers: bare ground at 0";

    w->AddUILayer(new FillLayer(false, 0.0f, {0.0f, 0.0f, 1.0f, 1.0f}), false);
    Frame();
    EXPECT_TRUE(Shown().IsColor(100, 50, 0, 0, 255)) << "colours draped at height 0";
    EXPECT_FLOAT_EQ(HeightSeen(100, 50), 0.0f);
    // Normals point up on flat ground.
    m->m_MSAATarget->BlitToTexture();
    // Texture 5 holds the y part of the normals. Index 50 * 200 + 100 is the pixel in the middle
    // of the window.
    const std::vector<float> ny = krztest::ReadTextureRed32F(w->m_3DRenderTarget->GetTexture(5), 200, 100);
    EXPECT_NEAR(ny[50 * 200 + 100], 1.0f, 1e-4);
}

TEST_F(TerrainFrame, TheSkyStaysBehindTheTerrainAndAResizeDrawsWithoutError)
{
    w->AddUILayer(new FillLayer(false, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}), false);
    w->AddSkyBoxLayer();
    w->AddCloudLayer();
    testing::internal::CaptureStdout();
    Frame();
    // The tolerance of 40 leaves room for the clouds, which are drawn over the terrain and may
    // tint it.
    EXPECT_TRUE(Shown().IsColor(100, 50, 255, 0, 0, 40)) << "the terrain in front of the sky";
    EXPECT_FLOAT_EQ(HeightSeen(100, 50), 0.0f) << "the clouds keep the terrain's positions";

    // Frames run at a smaller size and again at the old one, so the targets must follow in both
    // directions without a message.
    krztest::SetWindowSize(*m, 160, 90);
    Frame();
    krztest::SetWindowSize(*m, 200, 100);
    Frame();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Shown().IsColor(100, 50, 255, 0, 0, 40));
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList());
}

TEST_F(TerrainFrame, ABrokenSkyShaderLeavesTheFramesToTheTerrain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kernels = dir.path() + "/";
    ASSERT_TRUE(QFile::copy(m->m_KernelDir + "skybox.vert", kernels + "skybox.vert"));
    QFile frag(kernels + "skybox.frag");
    ASSERT_TRUE(frag.open(QIODevice::WriteOnly));
    frag.write("#version 400\nbroken\n");
    frag.close();

    w->AddUILayer(new FillLayer(false, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}), false);
    w->AddSkyBoxLayer();
    const QString kept = m->m_KernelDir;
    // The broken shader is in place for the first frame, in which the new sky layer is prepared.
    // The two frames after it must add no further message.
    m->m_KernelDir = kernels;
    testing::internal::CaptureStdout();
    Frame();
    m->m_KernelDir = kept;
    Frame();
    Frame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList({"Fragment shader not compiled."}));
    // No wide tolerance here: without a program the sky adds nothing to the picture.
    EXPECT_TRUE(Shown().IsColor(100, 50, 255, 0, 0)) << "the terrain still drawn";
}
