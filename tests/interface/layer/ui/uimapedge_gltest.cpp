#include <gtest/gtest.h>

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/ui/uimapedge.h"
#include "openglcl/managertest.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QImage>

#include <cmath>
#include <memory>

namespace {

constexpr int W = 400;
constexpr int H = 300;
// Cleared to blue, which the border never draws.
const QColor Backdrop(0, 0, 255);

class MapEdgeDrawing : public krztest::ManagerSuite
{
protected:
    void SetUp() override
    {
        krztest::ManagerSuite::SetUp();
        target.CreateRGBA8(W, H, 0, 0);
    }
    void TearDown() override
    {
        target.Destroy();
        krztest::ManagerSuite::TearDown();
    }

    // 900 x 675 map units from (0, 0), at ui scale 2 so that lines are wide.
    static GeoWindowState View()
    {
        GeoWindowState s;
        s.tlx = 0;
        s.brx = 900;
        s.tly = 0;
        s.bry = 675;
        s.width = 900;
        s.height = 675;
        s.scr_pixwidth = s.scr_width = W;
        s.scr_pixheight = s.scr_height = H;
        s.ui_scalem = 2;
        s.projection = GeoProjection::GetGeneric();
        // The cursor at pixel (150, 150), off every tick and the focus lines.
        s.MouseGeoPosX = 150.0f * 900.0f / W;
        s.MouseGeoPosZ = 150.0f * 675.0f / H;
        return s;
    }

    // Draws with op into the cleared target and reads it back (bottom row last).
    template <typename Op>
    QImage Draw(Op op)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fb_MSAAId);
        glViewport(0, 0, W, H);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager->m_ShapePainter->UpdateRenderTargetProperties(target.fb_MSAAId, W, H);
        manager->m_TextPainter->UpdateRenderTargetProperties(target.fb_MSAAId, W, H);
        op();
        target.BlitToTexture();
        std::unique_ptr<QImage> image(target.ToQImage());
        return image != nullptr ? *image : QImage();
    }

    // The pixel at painter coordinates (x, y): origin bottom left.
    static QColor At(const QImage &img, int x, int y) { return img.pixelColor(x, H - 1 - y); }
    static bool Near(const QColor &c, int v) { return std::abs(c.red() - v) <= 8 && std::abs(c.green() - v) <= 8 && std::abs(c.blue() - v) <= 8; }

    OpenGLCLMSAARenderTarget target;
    UIMapEdgeLayer edge;
};

} // namespace

TEST_F(MapEdgeDrawing, FrameTicksAndOutline)
{
    const GeoWindowState s = View();
    const QImage img = Draw([&] { edge.DrawMapEdge(manager, s, nullptr, true); });
    ASSERT_FALSE(img.isNull());
    const MapEdgeSizes z = MapEdgeSizesFor(W, H, 2);
    const int F = static_cast<int>(z.framewidth);

    // The four strips (away from ticks and labels), and the map inside.
    EXPECT_TRUE(Near(At(img, 200, H - 5), 255)) << "top strip";
    EXPECT_TRUE(Near(At(img, 10, 150), 255)) << "left strip";
    EXPECT_TRUE(Near(At(img, W - 3, H - F - 3), 255)) << "right strip";
    EXPECT_EQ(At(img, 100, 100), Backdrop) << "map area";
    // The grey outline of the inner rectangle at x = F.
    EXPECT_TRUE(Near(At(img, F, 100), 102)) << At(img, F, 100).name().toStdString();

    // Every major tick of the bottom axis in TickColor at its column, just below the frame edge.
    const int tickrow = static_cast<int>(z.framewidth - z.tickdist - z.ticklength / 2);
    int majors = 0;
    for (const MapEdgeMark &k : MapEdgeMarksFor(s, z, true)) {
        if (k.major) {
            majors++;
            EXPECT_TRUE(Near(At(img, static_cast<int>(k.pix), tickrow), 51)) << "tick " << k.value;
        }
    }
    EXPECT_GT(majors, 2);
    // A tick value whose column lies in the left strip is not drawn: step 100, tick 0 at x = 0,
    // tick -100 left of the target; the column of the would-be tick at 0 stays white.
    EXPECT_TRUE(Near(At(img, 1, tickrow), 255));
}

TEST_F(MapEdgeDrawing, FocusCrosshairsAndMouseCross)
{
    GeoWindowState s = View();
    // Focus at the centre of pixel (250, 100).
    s.m_FocusLocations = {KRZVector2(250.5f * 900.0f / W, 100.5f * 675.0f / H)};
    const QImage img = Draw([&] { edge.DrawMapEdge(manager, s, nullptr, true); });
    EXPECT_TRUE(Near(At(img, 200, 100), 0)) << "horizontal focus line";
    EXPECT_TRUE(Near(At(img, 250, 200), 0)) << "vertical focus line";
    // The frame covers the lines' outer parts (below the unit name).
    EXPECT_TRUE(Near(At(img, 250, H - 28), 255));

    // The cross at (150, 150): grey in the middle, white at its edge.
    EXPECT_TRUE(Near(At(img, 155, 150), 128)) << At(img, 155, 150).name().toStdString();
    EXPECT_TRUE(Near(At(img, 155, 149), 128));
    EXPECT_TRUE(Near(At(img, 155, 148), 255)) << At(img, 155, 148).name().toStdString();
    EXPECT_TRUE(Near(At(img, 155, 151), 255)) << At(img, 155, 151).name().toStdString();
    EXPECT_EQ(At(img, 155, 153), Backdrop);
    EXPECT_EQ(At(img, 170, 150), Backdrop) << "the cross is 10 px long";
}

TEST_F(MapEdgeDrawing, ReadoutOnlyWithLeftShiftAndAMouseHit)
{
    const MapEdgeSizes z = MapEdgeSizesFor(W, H, 2);
    // The band of the readout text: from the left, above y = 5, below the ticks.
    const auto bandDiffers = [&](const QImage &a, const QImage &b) {
        int n = 0;
        for (int y = 0; y < static_cast<int>(z.framewidth); y++) {
            for (int x = 0; x < W; x++) {
                n += At(a, x, y) != At(b, x, y) ? 1 : 0;
            }
        }
        return n;
    };
    GeoWindowState s = View();
    const QImage plain = Draw([&] { edge.DrawMapEdge(manager, s, nullptr, true); });
    s.MouseHit = true;
    const QImage hitOnly = Draw([&] { edge.DrawMapEdge(manager, s, nullptr, true); });
    edge.OnKeyPressed(340, 1, 0);
    const QImage both = Draw([&] { edge.DrawMapEdge(manager, s, nullptr, true); });
    s.MouseHit = false;
    const QImage shiftOnly = Draw([&] { edge.DrawMapEdge(manager, s, nullptr, true); });
    edge.OnKeyPressed(340, 0, 0);

    EXPECT_EQ(bandDiffers(plain, hitOnly), 0);
    EXPECT_EQ(bandDiffers(plain, shiftOnly), 0);
    EXPECT_GT(bandDiffers(plain, both), 20);
}

TEST_F(MapEdgeDrawing, WithoutInterfaceOnlyCrosshairsAndCrossRemain)
{
    GeoWindowState s = View();
    s.draw_ui = false;
    s.m_FocusLocations = {KRZVector2(250.5f * 900.0f / W, 100.5f * 675.0f / H)};
    const QImage img = Draw([&] { edge.DrawMapEdge(manager, s, nullptr, true); });
    EXPECT_EQ(At(img, 200, H - 5), Backdrop) << "no top strip";
    EXPECT_EQ(At(img, 10, 150), Backdrop) << "no left strip";
    EXPECT_TRUE(Near(At(img, 200, 100), 0)) << "focus line";
    EXPECT_TRUE(Near(At(img, 155, 150), 128)) << "cursor";
}

TEST_F(MapEdgeDrawing, ThreeDDrawsTheFrameWithoutCrossOrCrosshairs)
{
    GL3DCamera camera;
    GeoWindowState s = View();
    s.is_3d = true;
    s.Camera3D = &camera;
    s.m_FocusLocations = {KRZVector2(250.0f * 900.0f / W, 100.0f * 675.0f / H)};
    const QImage img = Draw([&] { edge.OnPostDraw3D(manager, s, nullptr); });
    EXPECT_TRUE(Near(At(img, 200, H - 5), 255)) << "top strip";
    EXPECT_EQ(At(img, 155, 150), Backdrop) << "no cursor";
    EXPECT_EQ(At(img, 200, 100), Backdrop) << "no focus line";
    // The 2D pass of a 3D frame draws nothing.
    const QImage none = Draw([&] { edge.OnDrawGeo(manager, s, nullptr); });
    EXPECT_EQ(At(none, 200, H - 5), Backdrop);
}
