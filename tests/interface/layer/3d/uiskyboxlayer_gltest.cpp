/*
 * Checks the sky box and cloud layers by running their passes on a real OpenGL context and reading
 * back what they left there. Both layers keep their textures, box and program in a SkyBoxParts,
 * and the isclouds uniform tells the shader which of the two is drawing. The sky draws in
 * OnPreDraw3D and the clouds in OnPostDraw3D, after OnPrepare has loaded the parts, and OnDestroy
 * releases the textures and the box while the context still exists. A Scenery3D supplies the
 * window state, the camera and a target with one colour layer and several surface layers. The last
 * two tests point the manager at a temporary directory to make loading fail.
 */
#include <gtest/gtest.h>

#include "interface/layer/3d/uicloudlayer.h"
#include "interface/layer/3d/uiskyboxlayer.h"
#include "interface/layer/layerparameters.h"
#include "openglcl/managertest.h"
#include "openglcl/models/gl3dgeometry.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/messagelog.h"
#include "support/scenery3d.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

using krztest::Scenery3D;
using krztest::UniformFloats;
using krztest::UniformInt;

// The two sides differ, so a mix-up of width and height shows in the uniforms and in the pixel
// positions.
constexpr int W = 160;
constexpr int H = 120;

class SkyAndClouds : public krztest::ManagerSuite
{
protected:
    void SetUp() override
    {
        ManagerSuite::SetUp();
        // Drops the messages left from the set-up, since the tests compare the list with exact
        // contents.
        GetMessages();
    }

    // Weighted brightness of one pixel from 0 to 255, with alpha ignored: pure red gives 0.3 * 255
    // = 76.5, and the grey (128, 128, 128) gives 128.
    static float Luminance(const krztest::RGBA8Image &img, int x, int y)
    {
        const uint8_t *p = img.At(x, y);
        return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
    }
};

} // namespace

TEST_F(SkyAndClouds, PrepareLoadsBothImagesTheCubeAndOneProgram)
{
    for (int kind = 0; kind < 2; kind++) {
        SCOPED_TRACE(kind == 0 ? "sky" : "clouds");
        std::unique_ptr<UILayer> layer(kind == 0 ? static_cast<UILayer *>(new UISkyBoxLayer())
                                                 : static_cast<UILayer *>(new UICloudLayer()));
        // A reference into the layer, not a copy, so it shows what OnPrepare and OnDestroy do to
        // the parts. It stays valid after OnDestroy because the layer object lives until the end
        // of the loop's turn.
        SkyBoxParts &parts = kind == 0 ? static_cast<UISkyBoxLayer *>(layer.get())->m_Parts
                                       : static_cast<UICloudLayer *>(layer.get())->m_Parts;
        // Programs stay in the manager's list after a layer is destroyed, so the test compares
        // with the count before this layer instead of a fixed number.
        const int programs = manager->m_GLProgramList.size();
        layer->OnPrepare(manager, GeoWindowState());
        EXPECT_TRUE(layer->IsPrepared());
        ASSERT_NE(parts.m_TextureH, nullptr);
        ASSERT_NE(parts.m_TextureN, nullptr);
        EXPECT_TRUE(glIsTexture(parts.m_TextureH->m_texgl));
        EXPECT_TRUE(glIsTexture(parts.m_TextureN->m_texgl));
        EXPECT_EQ(parts.m_TextureH->m_Image.size(), QSize(256, 256));
        ASSERT_NE(parts.m_GeometryBox, nullptr);
        EXPECT_EQ(parts.m_GeometryBox->m_IndexLength, 36);
        ASSERT_EQ(manager->m_GLProgramList.size(), programs + 1);
        EXPECT_EQ(manager->m_GLProgramList.last(), parts.m_SkyBoxProgram);
        EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList());

        // OnDestroy sets the texture pointers to null, so the names have to be saved for the
        // glIsTexture checks.
        const GLuint h = parts.m_TextureH->m_texgl;
        const GLuint n = parts.m_TextureN->m_texgl;
        layer->OnDestroy(manager);
        EXPECT_FALSE(glIsTexture(h));
        EXPECT_FALSE(glIsTexture(n));
        EXPECT_EQ(parts.m_TextureH, nullptr);
        EXPECT_EQ(parts.m_GeometryBox, nullptr);
        EXPECT_FALSE(layer->IsPrepared());
        EXPECT_TRUE(manager->m_GLProgramList.contains(parts.m_SkyBoxProgram)) << "the manager frees the program";
    }
}

TEST_F(SkyAndClouds, TheSkySetsItsUniformsAndKeepsTheSurfaceLayersEmpty)
{
    Scenery3D view(W, H, KRZVector3(0.0f, -0.970f, 0.243f));
    view.s.SunDir = KRZVector3(0.3f, 0.5f, 0.8f);
    view.s.m_time = 12.5f;
    UISkyBoxLayer sky;
    sky.OnPrepare(manager, view.s);
    sky.OnPreDraw3D(manager, view.s, nullptr);
    const GLuint p = sky.m_Parts.m_SkyBoxProgram->m_program;

    const std::vector<float> c = UniformFloats(p, "CMatrix", 16);
    // Reads the matrix as 16 floats in a row. They are compared in memory order, so a transposed
    // upload would fail.
    const float *expected = &view.camera.m_CLookAtNoTranslationNormalZ.data[0][0];
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(c[static_cast<size_t>(i)], expected[i]) << "CMatrix " << i;
    }
    EXPECT_EQ(UniformInt(p, "isclouds"), 0);
    EXPECT_EQ(UniformFloats(p, "CameraPosition", 3), std::vector<float>({10.0f, 100.0f, 20.0f}));
    EXPECT_EQ(UniformFloats(p, "iSunDir", 3), std::vector<float>({0.3f, 0.5f, 0.8f}));
    EXPECT_EQ(UniformFloats(p, "iTime", 1), std::vector<float>({12.5f}));
    EXPECT_EQ(UniformFloats(p, "SResolutionX", 1), std::vector<float>({float(W)}));
    EXPECT_EQ(UniformFloats(p, "SResolutionY", 1), std::vector<float>({float(H)}));
    EXPECT_EQ(UniformInt(p, "iChannel0"), 0);
    EXPECT_EQ(UniformInt(p, "iChannel1"), 1);

    // Colour everywhere, no surface anywhere, depth test back on.
    const krztest::RGBA8Image img = view.Colour();
    EXPECT_FALSE(img.IsColor(W / 2, H / 2, 128, 128, 128, 3)) << "the sky covers the grey";
    // Layers 1 to 6 hold surface data, and -1e30 means that there is no surface. If the sky wrote
    // there, it would look like something the cursor can hit.
    for (int layer = 1; layer <= 6; layer++) {
        for (float v : view.Layer(layer)) {
            ASSERT_FLOAT_EQ(v, -1e30f) << "layer " << layer;
        }
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Starts as false, so a query that fails cannot pass the check. Index 3 asks for the mask of
    // draw buffer 3, one of the surface layers.
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleani_v(GL_COLOR_WRITEMASK, 3, mask);
    EXPECT_TRUE(mask[0]) << "colour writes to the surface layers are on again";
    sky.OnDestroy(manager);
}

TEST_F(SkyAndClouds, TheSkyIsLighterAtTheHorizonAndBrightestTowardsTheSun)
{
    // Level view along +z; the sun 20 degrees to the right, 10 up.
    Scenery3D view(W, H, KRZVector3(0.0f, 0.0f, 1.0f));
    // The angles are in radians: 0.35 is about 20 degrees and 0.17 about 10. The three parts
    // together are slightly longer than 1, hence the Normalize.
    const KRZVector3 sun = KRZVector3(std::sin(0.35f), std::sin(0.17f), std::cos(0.35f)).Normalize();
    view.s.SunDir = sun;
    UISkyBoxLayer sky;
    sky.OnPrepare(manager, view.s);
    sky.OnPreDraw3D(manager, view.s, nullptr);
    const krztest::RGBA8Image img = view.Colour();

    // Away from the sun (left edge): horizon row lighter than the top row.
    EXPECT_GT(Luminance(img, 5, H / 2), Luminance(img, 5, H - 1) + 10.0f);
    // The brightest pixels lie around where the sun's direction meets the screen.
    const KRZVector4 clip = view.camera.m_CLookAtNoTranslationNormalZ.MultipliedBy(KRZVector4(sun.x, sun.y, sun.z, 1.0f));
    // Dividing by w gives -1 to 1 across the screen, which is then mapped to pixels: 0 becomes 80
    // and 0.5 becomes 120 of the 160 columns.
    const float sx = (clip.x / clip.w * 0.5f + 0.5f) * W;
    const float sy = (clip.y / clip.w * 0.5f + 0.5f) * H;
    // The maximum must be final before pixels can be compared with it, so the image is walked
    // twice. The second walk averages the positions of all pixels within 1 of the maximum, which
    // gives the middle of the bright spot even when many pixels are equally bright.
    float best = -1.0f;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            best = std::max(best, Luminance(img, x, y));
        }
    }
    float bx = 0.0f;
    float by = 0.0f;
    int n = 0;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            if (Luminance(img, x, y) >= best - 1.0f) {
                // Half a pixel is added to use the pixel's centre, in the same continuous
                // coordinates as sx and sy.
                bx += x + 0.5f;
                by += y + 0.5f;
                n++;
            }
        }
    }
    ASSERT_GT(n, 0);
    bx /= n;
    by /= n;
    EXPECT_NEAR(bx, sx, 2.0f);
    EXPECT_NEAR(by, sy, 2.0f);
    sky.OnDestroy(manager);
}

TEST_F(SkyAndClouds, CloudParametersReachTheShaderAtTheNextCloudPass)
{
    Scenery3D view(W, H, KRZVector3(0.0f, 0.3f, 1.0f));
    UICloudLayer clouds;
    EXPECT_TRUE(clouds.GetParameters()->GetParameterValues().contains("500")) << "Cloud Thickness shows 500";
    clouds.OnPrepare(manager, view.s);

    // The cloud pass prints to stdout. One capture spans both passes, and its text is checked at
    // the end.
    testing::internal::CaptureStdout();
    clouds.OnPostDraw3D(manager, view.s, nullptr);
    const GLuint p = clouds.m_Parts.m_SkyBoxProgram->m_program;
    EXPECT_EQ(UniformInt(p, "isclouds"), 1);
    // The shader gets 1 - m_CloudCover: the starting value 0.2 arrives as 0.8, and the 0.3 set
    // below arrives as 0.7.
    EXPECT_EQ(UniformFloats(p, "iCloudCover", 1), std::vector<float>({0.8f}));
    EXPECT_EQ(UniformFloats(p, "iCloudHeight", 1), std::vector<float>({5000.0f}));
    EXPECT_EQ(UniformFloats(p, "iCloudThickness", 1), std::vector<float>({500.0f}));
    EXPECT_EQ(UniformInt(p, "iCloudIter"), 30);
    EXPECT_EQ(UniformFloats(p, "cloudSize", 2), std::vector<float>({3.0f, 3.0f}));
    EXPECT_EQ(UniformFloats(p, "cloudOpacity", 1), std::vector<float>({0.4f}));
    EXPECT_EQ(UniformInt(p, "iPosX"), 2);
    EXPECT_EQ(UniformInt(p, "iPosY"), 3);
    EXPECT_EQ(UniformInt(p, "iPosZ"), 4);

    ASSERT_TRUE(clouds.GetParameters()->SetParameter("Cloud Cover", "0.3"));
    EXPECT_DOUBLE_EQ(clouds.m_CloudCover, 0.2) << "queued until the render thread applies it";
    // Setting the parameter leaves the uniform alone as well; both change with the next pass.
    EXPECT_EQ(UniformFloats(p, "iCloudCover", 1), std::vector<float>({0.8f}));
    clouds.OnPostDraw3D(manager, view.s, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(UniformFloats(p, "iCloudCover", 1), std::vector<float>({0.7f}));
    EXPECT_NE(out.find("Cloudheight5000"), std::string::npos);
    clouds.OnDestroy(manager);
}

TEST_F(SkyAndClouds, CloudsKeepTheSurfacePositionsBeneathThem)
{
    Scenery3D view(W, H, KRZVector3(0.0f, 0.5f, 1.0f));
    // A surface at y = 7 everywhere.
    glBindFramebuffer(GL_FRAMEBUFFER, view.target.fb_MSAAId);
    view.target.SetAsTarget();
    const GLfloat seven[4] = {7.0f, 0.0f, 0.0f, 1.0f};
    // Clears draw buffer 2 alone, the one holding the surface's y. Buffer 1 keeps its -1e30, so
    // the loops at the end can tell a kept value from one the clouds wrote.
    glClearBufferfv(GL_COLOR, 2, seven);
    UICloudLayer clouds;
    // Written straight to the field, so it holds from the first pass without going through the
    // parameter queue.
    clouds.m_CloudCover = 1.0;
    clouds.OnPrepare(manager, view.s);
    testing::internal::CaptureStdout();
    clouds.OnPostDraw3D(manager, view.s, nullptr);
    testing::internal::GetCapturedStdout();
    for (float v : view.Layer(2)) {
        ASSERT_FLOAT_EQ(v, 7.0f);
    }
    for (float v : view.Layer(1)) {
        ASSERT_FLOAT_EQ(v, -1e30f);
    }
    clouds.OnDestroy(manager);
}

TEST_F(SkyAndClouds, ABrokenSkyShaderIsReportedOnceAndTheLayerDrawsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kernels = dir.path() + "/kernels/";
    QDir().mkpath(kernels);
    // Both shader files are copied, so the vertex shader still compiles and the fragment shader,
    // overwritten below, is the one fault reported.
    for (const char *name : {"skybox.vert", "skybox.frag"}) {
        ASSERT_TRUE(QFile::copy(manager->m_KernelDir + name, kernels + name));
    }
    QFile frag(kernels + "skybox.frag");
    ASSERT_TRUE(frag.open(QIODevice::WriteOnly | QIODevice::Truncate));
    frag.write("#version 400\nvoid main() { this is not glsl; }\n");
    // Closing flushes the text to disk before OnPrepare reads the file.
    frag.close();

    const QString kept = manager->m_KernelDir;
    manager->m_KernelDir = kernels;
    const int programs = manager->m_GLProgramList.size();
    UISkyBoxLayer sky;
    testing::internal::CaptureStdout();
    sky.OnPrepare(manager, GeoWindowState());
    testing::internal::GetCapturedStdout();
    // Restored right after OnPrepare, so later loads through this manager find the real shaders.
    manager->m_KernelDir = kept;
    EXPECT_TRUE(sky.IsPrepared()) << "not prepared again every frame";
    EXPECT_EQ(sky.m_Parts.m_SkyBoxProgram, nullptr);
    EXPECT_EQ(manager->m_GLProgramList.size(), programs);
    EXPECT_NE(sky.m_Parts.m_GeometryBox, nullptr);
    EXPECT_NE(sky.m_Parts.m_TextureH, nullptr);
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList({"Fragment shader not compiled."}));

    Scenery3D view(W, H, KRZVector3(0.0f, 0.0f, 1.0f));
    // Drawing with a null program must leave the grey background as it is and, as the check below
    // shows, add no second message.
    sky.OnPreDraw3D(manager, view.s, nullptr);
    EXPECT_TRUE(view.Colour().IsColor(W / 2, H / 2, 128, 128, 128, 3)) << "nothing drawn";
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList());
    sky.OnDestroy(manager);
}

TEST_F(SkyAndClouds, AMissingCloudImageIsReportedAndTheCloudsStillDraw)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString assets = dir.path() + "/";
    // Copies one of the two images, so cloudnoise.jpg is the one that cannot be found.
    ASSERT_TRUE(QFile::copy(manager->m_AssetDir + "abstract.png", assets + "abstract.png"));
    const QString kept = manager->m_AssetDir;
    manager->m_AssetDir = assets;
    UICloudLayer clouds;
    clouds.OnPrepare(manager, GeoWindowState());
    manager->m_AssetDir = kept;
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0),
              QStringList({"Could not load texture " + assets + "cloudnoise.jpg"}));

    Scenery3D view(W, H, KRZVector3(0.0f, 0.3f, 1.0f));
    testing::internal::CaptureStdout();
    // The pass has to get through with one image missing; the capture just keeps its printed text
    // out of the test's output.
    clouds.OnPostDraw3D(manager, view.s, nullptr);
    testing::internal::GetCapturedStdout();
    clouds.OnDestroy(manager);
}
