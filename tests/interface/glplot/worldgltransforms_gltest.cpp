/*
 * Checks the textures that hold, for a coarse grid over the view, each point's coordinates in a
 * layer's projection. The transform manager creates one transform per pair of projections with
 * Add, fills its textures from the view with UpdateFromWindowState, and drops transforms that went
 * uncounted between ResetRefsZero and RemoveWithRefsZero. The tests read texels back from OpenGL,
 * compare them with an independent transformer, and cover a missing OpenCL context, a
 * transformation that throws and the release of texture names. Many checks read the shared message
 * log, and reading it also empties it.
 */
#include "support/gltestcontext.h"

#include "interface/glplot/worldgltransforms.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/cltest.h"
#include "support/messagelog.h"

#include <memory>
#include <stdexcept>

namespace {

// A geographic view over 2..4 E and 49..51 N onto a layer in UTM zone 31 N.
GeoProjection View() { return GeoProjection::GetFromEPSG(4326); }
GeoProjection Layer() { return GeoProjection::GetFromEPSG(32631); }

// The smaller latitude goes into tly, so row 0 of the grid is the southernmost one, in step with
// CentreY.
GeoWindowState ViewState()
{
    GeoWindowState s;
    s.projection = View();
    s.tlx = 2;
    s.brx = 4;
    s.tly = 49;
    s.bry = 51;
    return s;
}

// 300 x 250 pixels give a grid of 12 x 10 points.
constexpr int Columns = 12;
// One point for every 25 pixels each way: 300 / 25 = 12 and 250 / 25 = 10.
constexpr int Rows = 10;

// Cells are 2 / 12 of a degree wide and 2 / 10 high, so the first centre is at about 2.083 E and
// 49.1 N.
double CentreX(int i) { return 2.0 + (i + 0.5) * (2.0 / Columns); }
double CentreY(int j) { return 49.0 + (j + 0.5) * (2.0 / Rows); }

// A coordinate transformation that fails the way a PROJ error surfaces: by throwing.
class ThrowingTransformation : public OGRCoordinateTransformation
{
public:
    OGRSpatialReference *GetSourceCS() override { return nullptr; }
    OGRSpatialReference *GetTargetCS() override { return nullptr; }
    int Transform(int, double *, double *, double *, double *, int *) override
    {
        throw std::runtime_error("transformation failed");
    }
    OGRCoordinateTransformation *Clone() const override { return new ThrowingTransformation(); }
    OGRCoordinateTransformation *GetInverse() const override { return nullptr; }
};

class WorldGLTransformTest : public krztest::GLTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, as it provides the OpenGL context the tests work in.
        krztest::GLTest::SetUp();
        krztest::EnsureLog();
        // Discards messages left by earlier tests, so that each test counts only its own.
        GetMessages();
    }
};

} // namespace

TEST_F(WorldGLTransformTest, TexelsHoldTheTransformedCellCentres)
{
    krztest::CLTestDevice device = krztest::MakeCLTestDevice();
    OpenGLCLManager m;
    // Only the context is handed over; the manager declared after the device is destroyed before
    // it.
    m.context = device.context;
    WorldGLTransformManager tm(&m);
    tm.Add(300, 250, View(), Layer());
    WorldGLTransform *t = tm.Get(View(), Layer());
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->IsGeneric());
    ASSERT_NE(t->GetTextureX(), nullptr);
    EXPECT_NE(t->GetTextureX()->CLMemory()(), nullptr) << "the OpenCL side exists where it can be made";
    EXPECT_TRUE(t->GetTextureX()->m_IsFrambuffer);
    EXPECT_TRUE(m.m_GLCLTextureList.isEmpty()) << "the manager does not keep them";

    tm.UpdateFromWindowState(ViewState());
    const std::vector<float> xs = krztest::ReadTextureRed32F(t->GetTextureX()->m_texgl, Columns, Rows);
    const std::vector<float> ys = krztest::ReadTextureRed32F(t->GetTextureY()->m_texgl, Columns, Rows);
    // A separate transformer for the same pair, so the expected values don't come from the object
    // under test.
    std::unique_ptr<GeoCoordTransformer> reference(GeoCoordTransformer::GetCoordTransformer(View(), Layer()));
    // The limits start far outside any coordinate, so the first texel replaces all four.
    float minx = 1e31f, maxx = -1e31f, miny = 1e31f, maxy = -1e31f;
    for (int j = 0; j < Rows; j++) {
        for (int i = 0; i < Columns; i++) {
            double x = CentreX(i);
            double y = CentreY(j);
            reference->Transform(1, &x, &y);
            const size_t k = static_cast<size_t>(j * Columns + i);
            // Single-precision values near 5.5 million are 0.5 apart, so for the northings this
            // tolerance amounts to demanding the same float.
            EXPECT_NEAR(xs[k], static_cast<float>(x), 1e-3) << i << ", " << j;
            EXPECT_NEAR(ys[k], static_cast<float>(y), 1e-3) << i << ", " << j;
            minx = std::min(minx, xs[k]);
            maxx = std::max(maxx, xs[k]);
            miny = std::min(miny, ys[k]);
            maxy = std::max(maxy, ys[k]);
        }
    }
    EXPECT_GT(minx, 300000.0f) << "metres, not degrees";
    const BoundingBox b = t->GetBoundingBox();
    // The box must equal the extremes of the texels exactly, so it spans the transformed cell
    // centres and not the view's outer edges.
    EXPECT_EQ(b.m_MinX, minx);
    EXPECT_EQ(b.m_MaxX, maxx);
    EXPECT_EQ(b.m_MinY, miny);
    EXPECT_EQ(b.m_MaxY, maxy);
    EXPECT_TRUE(GetMessages().isEmpty());
}

TEST_F(WorldGLTransformTest, WithoutAnOpenCLSideTheTexturesAreGLOnly)
{
    OpenGLCLManager m; // never initialised: no OpenCL context
    WorldGLTransformManager tm(&m);
    // Failing to share the textures with OpenCL must not stop the transform from being made.
    ASSERT_NO_THROW(tm.Add(300, 250, View(), Layer()));
    WorldGLTransform *t = tm.Get(View(), Layer());
    ASSERT_NE(t, nullptr);
    const QStringList failures = krztest::MessageTexts(GetMessages(), 0);
    // Two textures are made, but the log gets a single message for the pair.
    ASSERT_EQ(failures.size(), 1) << "logged once for the transform";
    EXPECT_TRUE(failures.at(0).startsWith("Coordinate transform textures made without an OpenCL side"));
    for (OpenGLCLTexture *texture : {t->GetTextureX(), t->GetTextureY()}) {
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(glIsTexture(texture->m_texgl));
        EXPECT_EQ(texture->CLMemory()(), nullptr);
        EXPECT_TRUE(texture->m_IsFrambuffer);
        int w = 0, h = 0;
        krztest::TextureSize(texture->m_texgl, &w, &h);
        EXPECT_EQ(w, Columns);
        EXPECT_EQ(h, Rows);
    }
    ASSERT_NO_THROW(tm.UpdateFromWindowState(ViewState()));
    EXPECT_GT(krztest::ReadTextureRed32F(t->GetTextureX()->m_texgl, Columns, Rows).at(0), 300000.0f)
        << "layers reproject as usual";
    // The pair already exists, so no textures are made and the message isn't repeated.
    tm.Add(300, 250, View(), Layer());
    EXPECT_TRUE(GetMessages().isEmpty()) << "an existing transform is only counted";
}

TEST_F(WorldGLTransformTest, ATransformationThatThrowsLeavesTheViewCoordinates)
{
    OpenGLCLManager m;
    WorldGLTransformManager tm(&m);
    tm.Add(300, 250, View(), Layer());
    // Drops the message about the missing OpenCL side, which would otherwise be counted with the
    // one expected below.
    GetMessages();
    WorldGLTransform *t = tm.Get(View(), Layer());
    ASSERT_NE(t, nullptr);
    // The real transformation is freed with GDAL's own function before its pointer is overwritten,
    // or it would leak.
    OGRCoordinateTransformation::DestroyCT(t->transformer->m_Transform);
    t->transformer->m_Transform = new ThrowingTransformation();

    ASSERT_NO_THROW(tm.UpdateFromWindowState(ViewState()));
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList({"Error when transforming raster coordinates"}));
    const std::vector<float> xs = krztest::ReadTextureRed32F(t->GetTextureX()->m_texgl, Columns, Rows);
    const std::vector<float> ys = krztest::ReadTextureRed32F(t->GetTextureY()->m_texgl, Columns, Rows);
    // Index 15 is column 3 of row 1, so the untransformed centre is about 2.583 E and 49.3 N.
    // Off-diagonal indices would reveal swapped axes or rows.
    EXPECT_FLOAT_EQ(xs.at(Columns + 3), static_cast<float>(CentreX(3)));
    EXPECT_FLOAT_EQ(ys.at(Columns + 3), static_cast<float>(CentreY(1)));
    // The box is also built from the untransformed centres, so it stays consistent with the
    // textures.
    EXPECT_FLOAT_EQ(static_cast<float>(t->GetBoundingBox().m_MinX), static_cast<float>(CentreX(0)));
}

TEST_F(WorldGLTransformTest, DroppedTransformsLeaveNoTextureBehind)
{
    OpenGLCLManager m;
    WorldGLTransformManager tm(&m);
    tm.Add(300, 250, View(), Layer());
    tm.Add(300, 250, View(), GeoProjection::GetFromEPSG(32632));
    // Source and target are the same, so this transform is generic and needs no textures.
    tm.Add(300, 250, View(), View());
    // The names are copied out because the objects holding them are gone by the time they are
    // checked. Indices 0 and 1 belong to the first pair, 2 and 3 to the second.
    QList<GLuint> textures;
    QList<GLuint> framebuffers;
    for (WorldGLTransform *t : tm.m_TransformList) {
        for (OpenGLCLTexture *texture : {t->GetTextureX(), t->GetTextureY()}) {
            if (texture != nullptr) {
                textures << texture->m_texgl;
                framebuffers << texture->m_FramebufferName;
            }
        }
    }
    ASSERT_EQ(textures.size(), 4) << "the generic transform has none";

    // Plays one frame: counts go to zero, the pairs still in use are added again, and the rest are
    // removed.
    tm.ResetRefsZero();
    tm.Add(300, 250, View(), Layer());
    tm.RemoveWithRefsZero();
    ASSERT_EQ(tm.m_TransformList.size(), 1) << "the one counted in this frame stays";
    EXPECT_TRUE(glIsTexture(textures.at(0)));
    EXPECT_FALSE(glIsTexture(textures.at(2)));
    EXPECT_FALSE(glIsFramebuffer(framebuffers.at(3)));

    // A frame in which nothing is added, so the last transform goes as well.
    tm.ResetRefsZero();
    tm.RemoveWithRefsZero();
    EXPECT_TRUE(tm.m_TransformList.isEmpty());
    for (GLuint name : textures) {
        EXPECT_FALSE(glIsTexture(name)) << name;
    }
    for (GLuint name : framebuffers) {
        EXPECT_FALSE(glIsFramebuffer(name)) << name;
    }
}
