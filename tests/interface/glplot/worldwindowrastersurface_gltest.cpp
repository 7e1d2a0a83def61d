/*
 * Checks the two situations in which a streamed surface raster must leave the 3D view untouched: a
 * window state without level windows, and a layer that is switched off. The fixture builds a
 * window with a flat terrain and a raster file; the test then looks for level lines on stdout, for
 * buffers held by the layer and for a hit in the height map.
 */
#include "interface/layer/geo/uistreamrasterlayer.h"

#include "interface/glplot/gl3dcamera.h"
#include "interface/styles/krzstyle.h"
#include "io/gdal/gdaltestsupport.h"
#include "support/fakelayer.h"
#include "support/gltestcontext.h"
#include "support/worldframe.h"

#include <QTemporaryDir>

#include <string>

namespace {

// The terrain of every level: the elevation pass gives `height` everywhere.
class LevelTerrain : public krztest::FakeLayer
{
public:
    explicit LevelTerrain(float height) : FakeLayer("terrain", false, "", false), m_Height(height)
    {
        SetDrawAsDEM(true);
    }
    void OnDrawGeoElevation(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        // All four floats are read by the clear; the height is the red one.
        const GLfloat h[4] = {m_Height, 0, 0, 1};
        glClearBufferfv(GL_COLOR, 0, h);
    }
    float m_Height;
};

// A streamed surface layer of 50 x 100 cells valued 5 over x 0 .. 50 and
// y -50 .. 50, under a camera 30 above the origin that looks down steeply;
// the terrain lies at 2.
class SurfaceLayer3D : public krztest::WorldFrameTest
{
protected:
    void SetUp() override
    {
        krztest::WorldFrameTest::SetUp();
        gdaltest::SetUpGDALOnce();
        ASSERT_TRUE(dir.isValid());
        gdaltest::Fixture f = gdaltest::SingleBand(std::vector<float>(50 * 100, 5.0f), 50, 100);
        f.gt[0] = 0.0;
        f.gt[1] = 1.0;
        // The top edge is y = 50, and 100 rows of -1 reach down to y = -50.
        f.gt[3] = 50.0;
        f.gt[5] = -1.0;
        const QString path = dir.path() + "/surface.tif";
        gdaltest::WriteFixture(path, "GTiff", f);
        DropBuiltInLayers();
        w->AddUILayer(new LevelTerrain(2.0f), false);
        layer = new UIStreamRasterLayer(new RasterDataProvider({path}, false), "surface", true, path, false);
        KRZStyle s = GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI);
        s.m_IsSurface = true;
        layer->SetStyle(s, true);
        w->AddUILayer(layer, false);
        GL3DCamera &c = *w->m_Camera3D;
        c.m_Position = KRZVector3(0.0f, 30.0f, 0.0f);
        c.m_ViewDir = KRZVector3(0.0f, -1.0f, 0.2f).Normalize();
    }

    QTemporaryDir dir;
    UIStreamRasterLayer *layer = nullptr;
};

} // namespace

TEST_F(SurfaceLayer3D, NothingWithoutWindowsOrWhileHidden)
{
    GeoWindowState none;
    // Camera and targets are filled in, so the missing level windows are what is left to stop the
    // draw.
    none.Camera3D = w->m_Camera3D;
    none.GL_FrameBuffer3DLayerColor = w->m_3DLayerRenderTargetC;
    none.GL_FrameBuffer3DLayerElevation = w->m_3DLayerRenderTargetD;
    testing::internal::CaptureStdout();
    layer->OnDraw3D(m, none, w->m_TransformManager);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("draw lod level"), std::string::npos) << "no windows";

    // From here on the window drives the layer, through whole frames instead of a direct call.
    layer->SetDraw(false);
    w->SetDraw3D(true);
    testing::internal::CaptureStdout();
    Frame();
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("draw lod level"), std::string::npos) << "hidden";
    EXPECT_TRUE(layer->m_Buffersr.isEmpty()) << "a hidden layer makes no buffers that nothing ages";
    // The centre of the 100 x 200 map stays at the empty value; the terrain at 2 does not show up
    // in it.
    EXPECT_FLOAT_EQ(w->m_3DScreenPosY->data[50][100], -1e30f);
    KRZ_EXPECT_NO_GL_ERROR();
}
