/*
 * Runs WorldWindow::UpdateCamera once per table row and checks what it did to the 2D and 3D
 * cameras and the terrain. A row sets the mode and the height above ground, may press keys, drag,
 * scroll or resize through its arrange function, and checks the outcome against a copy of the 3D
 * camera taken just before the update. The helpers ahead of the table build those arrange and
 * check functions from a few numbers.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl2dcamera.h"
#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/gl3delevationprovider.h"
#include "interface/glplot/worldwindow.h"
#include "spatial/geo/raster/ctmap.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QMutexLocker>

#include <functional>

namespace {

// Not 0, so that height above the terrain and absolute height differ: a camera 10 above ground has
// y = 30.
constexpr float Ground = 20.0f;

// A window over flat terrain at height Ground (one elevation model over
// -1e4..1e4), the 3D camera at `height` above it, the frame time 0.5 s.
struct CameraCase
{
    const char *what;
    bool draw3d;
    float height;
    // Input, keys (through the manager's key path) and sizes before the update.
    std::function<void(OpenGLCLManager &, WorldWindow &)> arrange;
    // before: the 3D camera as it was before the update.
    std::function<void(WorldWindow &, const GL3DCamera &before)> check;
};

// Sends a press without a release, so the key still counts as held when the camera is updated.
void Press(OpenGLCLManager &m, int key) { m.OnKey(key, 0, GLFW_PRESS, 0); }

void ExpectVector(KRZVector3 v, KRZVector3 e, float tolerance)
{
    EXPECT_NEAR(v.x, e.x, tolerance);
    EXPECT_NEAR(v.y, e.y, tolerance);
    EXPECT_NEAR(v.z, e.z, tolerance);
}

// The tolerance is relative, as the planes range from 0.0001 to 1e9. At 10 above ground they are a
// tenth and a thousand times the height, 1 and 10000. At 2000 the near plane would be 200 but
// stops at 100; at 2e6 the far plane would be 2e9 but stops at 1e9.
std::function<void(WorldWindow &, const GL3DCamera &)> Planes(double znear, double zfar)
{
    return [=](WorldWindow &w, const GL3DCamera &) {
        EXPECT_NEAR(w.m_Camera3D->m_ZNear, znear, znear * 1e-4);
        EXPECT_NEAR(w.m_Camera3D->m_ZFar, zfar, zfar * 1e-4);
    };
}

// Takes an absolute height. A start at y = 15 and one at 20.00005 both have to end at 20.01, so a
// camera barely above the terrain is lifted too.
std::function<void(WorldWindow &, const GL3DCamera &)> LiftedTo(float y)
{
    return [=](WorldWindow &w, const GL3DCamera &) { EXPECT_NEAR(w.m_Camera3D->m_Position.y, y, 1e-5f); };
}

// Uses the view direction from before the update; a negative distance means backwards. Left
// control makes the step ten times as long, 15 instead of 1.5.
std::function<void(WorldWindow &, const GL3DCamera &)> MovedAlongView(float distance)
{
    return [=](WorldWindow &w, const GL3DCamera &before) {
        ExpectVector(w.m_Camera3D->m_Position, before.m_Position + before.m_ViewDir * distance, 1e-4f);
    };
}

// Moves the centre off the origin first, so that Width2D would notice a zoom that shifts it.
std::function<void(OpenGLCLManager &, WorldWindow &)> Scroll(double dy)
{
    return [=](OpenGLCLManager &, WorldWindow &w) {
        w.m_Camera2D->cx = 30;
        w.m_Camera2D->cy = 40;
        w.OnMouseScroll(0, dy);
    };
}

// The width starts at 1 and is multiplied by 0.95 per scroll step. A scroll of -2000 would give
// about 1e44, more than a float can hold, and has to stop at 1e12.
std::function<void(WorldWindow &, const GL3DCamera &)> Width2D(float sizex)
{
    return [=](WorldWindow &w, const GL3DCamera &) {
        EXPECT_NEAR(w.m_Camera2D->sizex, sizex, sizex * 1e-5f);
        EXPECT_EQ(w.m_Camera2D->cx, 30.0f) << "centre kept";
        EXPECT_EQ(w.m_Camera2D->cy, 40.0f);
        EXPECT_NEAR(w.m_Camera2D->brx - w.m_Camera2D->tlx, w.m_Camera2D->sizex, sizex * 1e-5f) << "corners follow";
    };
}

// A view 100 wide on 200 pixels makes one pixel worth 0.5, so dragging 10 pixels shifts the 2D
// centre by 5.
void DragBy10On200Pixels(OpenGLCLManager &m, WorldWindow &w)
{
    m.GL_GLOBAL.Width = 200;
    m.GL_GLOBAL.Height = 100;
    w.m_Camera2D->sizex = 100;
    w.m_MouseState.Drag_x = 10;
}

} // namespace

TEST(WorldWindowCamera, UpdateCamera)
{
    const CameraCase cases[] = {
        {"3D, 0.0005 above ground", true, 0.0005f, nullptr, Planes(0.0001, 100)},
        {"3D, 10 above ground", true, 10, nullptr, Planes(1, 10000)},
        {"3D, 2000 above ground: near plane capped", true, 2000, nullptr, Planes(100, 2e6)},
        {"3D, 2e6 above ground: far plane capped", true, 2e6f, nullptr, Planes(100, 1e9)},
        {"3D, below the terrain", true, -5, nullptr, LiftedTo(Ground + 0.01f)},
        {"3D, 0.00005 above the terrain", true, 0.00005f, nullptr, LiftedTo(Ground + 0.01f)},
        {"3D, W held: 0.3 x 10 x 0.5 s", true, 10, [](OpenGLCLManager &m, WorldWindow &) { Press(m, GLFW_KEY_W); },
         MovedAlongView(1.5f)},
        {"3D, W with left control", true, 10,
         [](OpenGLCLManager &m, WorldWindow &) {
             Press(m, GLFW_KEY_W);
             Press(m, GLFW_KEY_LEFT_CONTROL);
         },
         MovedAlongView(15.0f)},
        {"3D, S backwards", true, 10, [](OpenGLCLManager &m, WorldWindow &) { Press(m, GLFW_KEY_S); },
         MovedAlongView(-1.5f)},
        {"3D, Q upwards", true, 10, [](OpenGLCLManager &m, WorldWindow &) { Press(m, GLFW_KEY_Q); },
         [](WorldWindow &w, const GL3DCamera &before) {
             EXPECT_NEAR(w.m_Camera3D->m_Position.y, before.m_Position.y + 1.5f, 1e-4f);
         }},
        {"scroll +1", false, 10, Scroll(1), Width2D(0.95f)},
        {"scroll -1", false, 10, Scroll(-1), Width2D(1.0f / 0.95f)},
        {"scroll -2000", false, 10, Scroll(-2000), Width2D(1e12f)},
        {"2D, drag 10 on a view 100 wide over 200 pixels", false, 10, DragBy10On200Pixels,
         [](WorldWindow &w, const GL3DCamera &) { EXPECT_FLOAT_EQ(w.m_Camera2D->cx, 5.0f); }},
        {"3D, the same drag turns the camera", true, 10, DragBy10On200Pixels,
         [](WorldWindow &w, const GL3DCamera &before) {
             GL3DCamera expected = before;
             expected.RotateY(-1.0);
             ExpectVector(w.m_Camera3D->m_ViewDir, expected.m_ViewDir, 1e-6f);
             EXPECT_DOUBLE_EQ(w.m_Camera3D->RotatedY, -1.0);
         }},
        {"2D, shift held: scroll and drag leave the view", false, 10,
         [](OpenGLCLManager &m, WorldWindow &w) {
             Press(m, GLFW_KEY_LEFT_SHIFT);
             DragBy10On200Pixels(m, w);
             w.OnMouseScroll(0, 3);
         },
         [](WorldWindow &w, const GL3DCamera &) {
             EXPECT_EQ(w.m_Camera2D->sizex, 100.0f);
             EXPECT_EQ(w.m_Camera2D->cx, 0.0f);
         }},
        {"3D, shift held: no turn, W still flies", true, 10,
         [](OpenGLCLManager &m, WorldWindow &w) {
             Press(m, GLFW_KEY_LEFT_SHIFT);
             Press(m, GLFW_KEY_W);
             DragBy10On200Pixels(m, w);
             w.m_MouseState.Drag_y = 4;
         },
         [](WorldWindow &w, const GL3DCamera &before) {
             ExpectVector(w.m_Camera3D->m_ViewDir, before.m_ViewDir, 0.0f);
             ExpectVector(w.m_Camera3D->m_Position, before.m_Position + before.m_ViewDir * 1.5f, 1e-4f);
         }},
        {"window height 0 counts as 1", false, 10,
         [](OpenGLCLManager &m, WorldWindow &) {
             m.GL_GLOBAL.Width = 100;
             // A height of 0 would divide by zero in the aspect ratio; counted as 1 it gives 100 /
             // 1 = 100.
             m.GL_GLOBAL.Height = 0;
         },
         [](WorldWindow &w, const GL3DCamera &) {
             EXPECT_EQ(w.m_Camera2D->screensizey, 1);
             EXPECT_DOUBLE_EQ(w.m_Camera3D->aspect, 100.0);
             EXPECT_FLOAT_EQ(w.m_Camera2D->sizey, w.m_Camera2D->sizex / 100.0f);
         }},
        {"2D: the 3D camera hangs over the 2D box, the terrain is flattened", false, 10,
         [](OpenGLCLManager &, WorldWindow &w) {
             w.m_Camera2D->cx = 300;
             w.m_Camera2D->cy = -50;
             w.m_Camera2D->sizex = 80;
         },
         [](WorldWindow &w, const GL3DCamera &) {
             // This is (0, -4, 1) scaled to length 1, so the camera looks steeply down. It stands
             // over the centre (300, -50) at a height equal to the box width, 80.
             ExpectVector(w.m_Camera3D->m_ViewDir, KRZVector3(0, -0.970142f, 0.242536f), 1e-5f);
             ExpectVector(w.m_Camera3D->m_Position, KRZVector3(300, 80, -50), 1e-3f);
             EXPECT_EQ(w.m_ElevationProvider->m_ElevationMaps.at(0)->data[1][1], 0.0f);
             EXPECT_EQ(w.m_ElevationProvider->m_MapExtents.at(0).m_MaxX, 1e4) << "extents kept";
         }},
        {"3D: the 2D box follows the camera's ground point", true, 30,
         [](OpenGLCLManager &, WorldWindow &w) {
             w.m_Camera3D->m_Position.x = 100;
             w.m_Camera3D->m_Position.z = 200;
         },
         [](WorldWindow &w, const GL3DCamera &) {
             // The box is as wide as the camera is high above the ground, 30, which puts its left
             // edge at 100 - 15 = 85.
             EXPECT_NEAR(w.m_Camera2D->sizex, 30.0f, 1e-4f);
             EXPECT_EQ(w.m_Camera2D->cx, 100.0f);
             EXPECT_EQ(w.m_Camera2D->cy, 200.0f);
             EXPECT_NEAR(w.m_Camera2D->tlx, 85.0f, 1e-4f);
             EXPECT_EQ(w.m_ElevationProvider->m_ElevationMaps.at(0)->data[1][1], Ground) << "3D keeps the terrain";
         }},
    };
    // Each row gets its own manager and window, since held keys, mouse state and cameras would
    // otherwise carry over.
    for (const CameraCase &c : cases) {
        SCOPED_TRACE(c.what);
        OpenGLCLManager manager;
        WorldWindow w(&manager);
        w.m_ElevationProvider->AddElevationModel(2, 2);
        std::fill(w.m_ElevationProvider->m_ElevationMaps.at(0)->data.data(),
                  w.m_ElevationProvider->m_ElevationMaps.at(0)->data.data() + 4, Ground);
        w.m_ElevationProvider->m_MapExtents[0] = BoundingBox(-1e4, 1e4, -1e4, 1e4);
        w.m_Draw3D = c.draw3d;
        w.m_GLDT = 0.5f;
        w.m_Camera3D->SetPosition(1, Ground + c.height, 2);
        // Rows with nullptr here hold an empty std::function, and calling one throws.
        if (c.arrange) {
            c.arrange(manager, w);
        }
        // Copied after arrange, so that a position set by the row is included but the movement
        // under test is not.
        const GL3DCamera before = *w.m_Camera3D;
        {
            QMutexLocker lock(&w.m_UILayerMutex);
            EXPECT_FALSE(w.UpdateCamera());
        }
        c.check(w, before);
    }
}
