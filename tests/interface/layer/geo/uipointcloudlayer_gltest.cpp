/*
 * Restores a four-point LAS file into a UIPointCloudLayer, prepares it and checks the host copies,
 * the geometry and the pixels it draws. OnPrepare has to come before a draw and OnDestroy takes
 * the geometry away again, both with the manager. The 2D pass is OnDrawGeo, which stays empty for
 * a 3D view; the 3D pass is OnDraw3D, which takes its matrix from the camera in the window state.
 * The points form a square at 10 and 30 in x and y, so they land on columns and rows 16 and 48 in
 * both passes.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/geo/drawtarget.h"
#include "interface/layer/geo/pointcloudfixture.h"
#include "interface/layer/geo/uipointcloudlayer.h"
#include "openglcl/managertest.h"
#include "openglcl/models/openglgeometry.h"
#include "spatial/geo/pointcloud/pointcloud.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

using PointCloudDraw = krztest::ManagerSuite;

// A restored layer over the four points of the fixture, in 32631.
struct RestoredCloud
{
    // Takes the same way in as a saved scene: the file is written first, then an entry naming it
    // is restored. Point format 2 stores a colour per point, format 0 stores none.
    explicit RestoredCloud(int format = 2)
    {
        QJsonObject e;
        e.insert("PointCloudFile", pointcloudtest::WriteLas(dir, "four.las", pointcloudtest::FourPoints(format)));
        e.insert("Name", "four");
        e.insert("CRS", GeoProjection::GetFromEPSG(32631).GetWKT());
        layer.RestoreLayer(&e);
    }
    // The layer does not free its cloud, so the fixture does. This body runs before the members
    // are destroyed, and the layer goes before the directory because members are destroyed in
    // reverse order.
    ~RestoredCloud() { delete layer.m_PointCloud; }
    QTemporaryDir dir;
    UIPointCloudLayer layer;
};

// 0 .. 40 in x and y on 64 x 64 pixels: map point (10, 10) at pixel (16, 16).
GeoWindowState View(int epsg)
{
    // 40 map units on 64 pixels make 1.6 pixels per unit: 10 * 1.6 = 16 and 30 * 1.6 = 48. An epsg
    // of 0 selects the generic projection.
    GeoWindowState s;
    s.width = s.height = s.scale = 40.0f;
    s.translation_x = s.translation_y = 20.0f;
    s.tlx = s.tly = 0.0f;
    s.brx = s.bry = 40.0f;
    s.scr_pixwidth = s.scr_pixheight = s.scr_width = s.scr_height = 64.0f;
    s.scr_ratio = 1.0f;
    s.projection = epsg > 0 ? GeoProjection::GetFromEPSG(epsg) : GeoProjection::GetGeneric();
    return s;
}

} // namespace

TEST_F(PointCloudDraw, PrepareCopiesPositionsAndColoursAsStored)
{
    struct Case
    {
        int format;
        bool colours;
    };
    for (const Case c : {Case{2, true}, Case{0, false}}) {
        SCOPED_TRACE(c.format);
        RestoredCloud cloud(c.format);
        UIPointCloudLayer &l = cloud.layer;
        ASSERT_TRUE(l.Exists());
        l.OnPrepare(manager, View(0));
        EXPECT_TRUE(l.IsPrepared());
        ASSERT_NE(l.m_Geometry, nullptr);
        EXPECT_EQ(l.m_Geometry->m_indexlength, 4);
        ASSERT_EQ(l.m_PosX.size(), 4u);
        EXPECT_EQ(l.m_PosX[1], 30.0f);
        EXPECT_EQ(l.m_PosY[2], 30.0f);
        EXPECT_EQ(l.m_PosZ[3], 4.0f);
        for (size_t i = 0; i < 4; i++) {
            // Without stored colours the layer's arrays are still filled, with zeros, so they can
            // be indexed like the positions.
            const float want = c.colours ? l.m_PointCloud->m_ColorR[i] : 0.0f;
            EXPECT_EQ(l.m_ColorR[i], want);
        }
        if (c.colours) {
            EXPECT_GT(l.m_ColorR[0], 0.99f);
            EXPECT_EQ(l.m_ColorG[0], 0.0f);
            EXPECT_GT(l.m_ColorB[2], 0.99f);
        } else {
            EXPECT_EQ(l.m_ColorG[3], 0.0f);
        }
        l.OnDestroy(manager);
        // Destroying drops only the geometry; the arrays copied from the cloud remain.
        EXPECT_EQ(l.m_Geometry, nullptr);
        EXPECT_FALSE(l.IsPrepared());
        EXPECT_EQ(l.m_PosX.size(), 4u) << "the host copies stay";
    }
}

TEST_F(PointCloudDraw, PointsLandOnTheirPixelsInTheirColoursInAnyViewCRS)
{
    RestoredCloud cloud;
    UIPointCloudLayer &l = cloud.layer;
    l.OnPrepare(manager, View(0));
    // No transform manager is passed and the extent stays 0 .. 40, so the points must stay on the
    // same pixels whatever CRS the view names: their coordinates are used as stored.
    for (int epsg : {0, 4326, 32631}) {
        SCOPED_TRACE(epsg);
        layertest::DrawTarget target(64, 64);
        l.OnDrawGeo(manager, target.In(View(epsg)), nullptr);
        const krztest::RGBA8Image image = target.Pixels();
        EXPECT_TRUE(image.IsColor(16, 16, 255, 0, 0));
        EXPECT_TRUE(image.IsColor(48, 16, 0, 255, 0));
        EXPECT_TRUE(image.IsColor(16, 48, 0, 0, 255));
        EXPECT_TRUE(image.IsColor(48, 48, 255, 255, 255));
        EXPECT_TRUE(image.IsBlack(32, 32));
        EXPECT_TRUE(image.IsBlack(16, 20)) << "3 pixels wide";
    }
    // Uses a fresh target, as the earlier ones already hold points at (16, 16) and could not show
    // that this draw adds nothing.
    layertest::DrawTarget target(64, 64);
    GeoWindowState s = target.In(View(0));
    s.is_3d = true;
    l.OnDrawGeo(manager, s, nullptr);
    EXPECT_TRUE(target.Pixels().IsBlack(16, 16)) << "a 3D view draws only in the 3D pass";
    l.OnDestroy(manager);
}

TEST_F(PointCloudDraw, In3DAPointColoursItsPixelWritesDepthAndLeavesTheDataAttachments)
{
    RestoredCloud cloud;
    UIPointCloudLayer &l = cloud.layer;
    l.OnPrepare(manager, View(0));
    // World (x, height, map y): x and map y 0 .. 40 across the target, height 0 .. 10 into depth.
    GL3DCamera camera;
    KRZMatrix4x4 &m = camera.m_CameraMatrix;
    // The last row holds the offsets, and w stays 1, so there is no perspective. A point (x,
    // height, y) goes to (x / 20 - 1, y / 20 - 1, height / 10 - 0.5): x = 10 gives -0.5, which is
    // column (-0.5 + 1) / 2 * 64 = 16. The two diagonal ones left by SetIdentity are cleared
    // because height and map y swap places.
    m.SetIdentity();
    m.data[0][0] = 1.0f / 20.0f;
    m.data[1][0] = 0.0f;
    m.data[1][1] = 0.0f;
    m.data[1][2] = 1.0f / 10.0f;
    m.data[2][1] = 1.0f / 20.0f;
    m.data[2][2] = 0.0f;
    m.data[3][0] = -1.0f;
    m.data[3][1] = -1.0f;
    m.data[3][2] = -0.5f;

    layertest::DrawTarget target(64, 64, false, 6);
    target.Target()->SetAsTarget();
    GeoWindowState s = target.In(View(0));
    s.is_3d = true;
    s.Camera3D = &camera;
    l.OnDraw3D(manager, s, nullptr);
    // Leaves the depth test off for whatever draws next in this context, whichever state the 3D
    // pass ended in.
    glDisable(GL_DEPTH_TEST);
    const krztest::RGBA8Image image = target.Pixels();
    EXPECT_TRUE(image.IsColor(16, 16, 255, 0, 0));
    EXPECT_TRUE(image.IsColor(48, 48, 255, 255, 255));
    // Height 1 at NDC z (0.1 - 0.5), depth (z + 1) / 2 = 0.3.
    EXPECT_NEAR(target.Depth(16, 16), 0.3f, 1e-3f);
    // No point covers the centre, so its depth is still the far value 1.
    EXPECT_FLOAT_EQ(target.Depth(32, 32), 1.0f);
    for (int a = 1; a <= 6; a++) {
        const std::vector<float> data = target.Red(a);
        // Rows of 64 values follow each other, so this is pixel (16, 16), where the red point was
        // drawn. The marker must survive there: the point may write colour and depth but none of
        // the six data attachments.
        EXPECT_EQ(data[16 * 64 + 16], layertest::DrawTarget::DataMarker) << "attachment " << a;
    }
    l.OnDestroy(manager);
}

// Destroying a layer that was never prepared must be harmless, and so must preparing and drawing a
// cloud without points. The empty cloud stays the test's own and is deleted after the layer has
// released its geometry.
TEST_F(PointCloudDraw, UnpreparedOrEmptyLayersDrawNothing)
{
    {
        RestoredCloud cloud;
        cloud.layer.OnDestroy(manager);
        EXPECT_EQ(cloud.layer.m_Geometry, nullptr);
    }
    auto *empty = new PointCloud();
    UIPointCloudLayer layer(empty, "empty", false, "", false);
    layer.OnPrepare(manager, View(0));
    layertest::DrawTarget target(64, 64);
    layer.OnDrawGeo(manager, target.In(View(0)), nullptr);
    EXPECT_TRUE(target.Pixels().IsBlack(16, 16));
    layer.OnDestroy(manager);
    delete empty;
}
