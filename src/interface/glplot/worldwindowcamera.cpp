/*
 * Moves the 2D and 3D cameras once per frame from the keyboard and mouse state, then makes one
 * follow the other so that both show the same place. The height above the terrain drives the
 * clipping planes and the flight speed. In 3D mode the 2D view is derived from the 3D camera; in
 * 2D mode it is the other way round. Draw calls UpdateCamera before it resets the mouse state,
 * since scroll and drag are read here.
 */
#include "interface/glplot/worldwindow.h"

#include "interface/glplot/gl2dcamera.h"
#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/gl3delevationprovider.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace
{

// Keyboard flight: key, direction of the move, one of the camera's moves.
struct FlightKey
{
    int key;
    double sign;
    void (GL3DCamera::*move)(double);
};

// Opposite keys share a move with opposite signs, so holding W and S together cancels out.
const FlightKey FlightKeys[] = {
    {GLFW_KEY_W, -1.0, &GL3DCamera::MoveForward}, {GLFW_KEY_A, 1.0, &GL3DCamera::StrafeRight},
    {GLFW_KEY_S, 1.0, &GL3DCamera::MoveForward},  {GLFW_KEY_D, -1.0, &GL3DCamera::StrafeRight},
    {GLFW_KEY_Q, 1.0, &GL3DCamera::MoveUpward},   {GLFW_KEY_E, -1.0, &GL3DCamera::MoveUpward},
};

} // namespace

bool WorldWindow::UpdateCamera()
{
    const bool shift = ShiftHeld();
    GL2DCamera &c2 = *m_Camera2DController->m_Camera;
    GL3DCamera &c3 = *m_Camera3DController->m_Camera;
    GL3DElevationProvider &terrain = *m_Camera3DController->m_ElevationProvider;

    const int W = WindowWidth();
    const int H = WindowHeight();
    c2.screensizex = W;
    c2.screensizey = H;
    // The height follows from the width, which keeps map units square on screen: a width of 1600
    // units in an 800 by 600 window gives 1200.
    c2.sizey = c2.sizex * static_cast<float>(H) / static_cast<float>(W);
    c2.UpdateCorners();
    c3.ResizeViewPort(W, H);

    // Terrain clearance and clipping planes from the height above ground.
    const float g = terrain.GetElevation(c3.m_Position.x, c3.m_Position.z);
    // A camera below the ground, or less than 0.0001 above it, is lifted to 0.01 above, so the
    // clearance computed next is normally positive.
    if (static_cast<double>(c3.m_Position.y) < static_cast<double>(g) + 0.0001) {
        c3.m_Position.y = g + 0.01f;
    }
    const double clearance = static_cast<double>(c3.m_Position.y) - static_cast<double>(g);
    if (clearance > 0.001) {
        // Both planes scale with the clearance to suit the depth range to the view. At 50 above
        // ground, near is 5 and far 50000; at 0.05, near is 0.005 and far is held at its minimum
        // of 100.
        c3.SetZNear(static_cast<float>(std::clamp(0.1 * clearance, 1e-8, 100.0)));
        c3.SetZFar(static_cast<float>(std::clamp(1000.0 * clearance, 100.0, 1e9)));
    } else {
        c3.SetZNear(0.0001f);
        c3.SetZFar(100.0f);
    }

    // Keyboard flight, in 2D and 3D and with shift held too.
    double speed = std::max(0.3 * clearance, 0.01);
    if (m_OpenGLCLManager->GetKey(GLFW_KEY_LEFT_CONTROL) == GLFW_PRESS) {
        speed *= 10.0;
    }
    // Scaling by the frame time makes flight independent of the frame rate. At clearance 10 the
    // speed is 3 per second, 30 with left control, so a 0.02 s frame moves 0.06 or 0.6.
    const double step = static_cast<double>(m_GLDT) * speed;
    for (const FlightKey &k : FlightKeys) {
        if (m_OpenGLCLManager->GetKey(k.key) == GLFW_PRESS) {
            (c3.*k.move)(k.sign * step);
        }
    }

    // With shift the mouse belongs to the layers and the editor.
    if (!shift) {
        float scrollx;
        float scrolly;
        float dragx;
        float dragy;
        {
            QMutexLocker lock(&MouseStateMutex);
            scrollx = m_MouseState.MoveScroll_X;
            scrolly = m_MouseState.MoveScroll_Y;
            dragx = m_MouseState.Drag_x;
            dragy = m_MouseState.Drag_y;
        }
        if (scrollx != 0.0f || scrolly != 0.0f) {
            // Only vertical scroll changes the factor: one step up gives 0.95, so a width of 100
            // becomes 95, and one step down about 105.3. Purely sideways scroll gives 1.
            const double k = std::clamp(std::pow(0.95, static_cast<double>(scrolly)), 1e-8, 1e12);
            c2.sizex = static_cast<float>(std::clamp(k * static_cast<double>(c2.sizex), 1e-10, 1e12));
            c2.sizey = c2.sizex * static_cast<float>(c2.screensizey) / static_cast<float>(c2.screensizex);
            c2.UpdateCorners();
        }
        if (dragx != 0.0f || dragy != 0.0f) {
            // Turns pixels into map units: a view 2000 units wide on 1000 pixels moves 20 units
            // for a drag of 10. The same drag turns the 3D camera.
            c2.cy += c2.sizey / static_cast<float>(c2.screensizey) * dragy;
            c2.cx += c2.sizex / static_cast<float>(c2.screensizex) * dragx;
            c2.UpdateCorners();
            if (dragx != 0.0f) {
                c3.RotateY(-0.1 * dragx);
            }
            if (dragy != 0.0f) {
                c3.RotateX(-0.1 * dragy);
            }
        }
    }

    // Both cameras show the same place.
    if (m_Draw3D) {
        // Sampled again because flight may have moved the camera since g was read.
        const float ground = terrain.GetElevation(c3.m_Position.x, c3.m_Position.z);
        const float h = (std::max(c3.m_Position.y, ground + 0.01f) - ground) / 2.0f;
        // Halved and doubled again, the 2D width equals the height above ground: a camera at 300
        // over ground at 100 gives a width of 200.
        c2.sizex = 2.0f * h;
        c2.cx = c3.m_Position.x;
        c2.cy = c3.m_Position.z;
        c2.sizey = c2.sizex * static_cast<float>(c2.screensizey) / static_cast<float>(c2.screensizex);
        c2.UpdateCorners();
    } else {
        // The terrain is flattened before the 3D camera is placed to look at the box of the 2D
        // view.
        terrain.SetAllZero();
        c3.PlaceAndLookAtAuto(c2.GetBoundingBox());
    }

    c3.SetCurrentMatrix();
    return false;
}
