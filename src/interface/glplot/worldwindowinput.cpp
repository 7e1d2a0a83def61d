/*
 * Collects mouse and key events and hands them to the layers and the editor. The event handlers
 * add to m_MouseState under MouseStateMutex, summing movement and queueing buttons and keys, and
 * they handle dragging the sun and picking focus points on the spot. InputToLayers then replays
 * the collected input to each layer and after that to the editor, together with the ground
 * position from the current window state. It reads the collected input without clearing it.
 */
#include "interface/glplot/worldwindow.h"

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/uilayer.h"
#include "interface/layer/uilayereditor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QMutexLocker>

#include <algorithm>
#include <iostream>

namespace
{

// Compared with the angle as KRZVector3::Angle returns it: 0.03 grabs the sun, 0.06 does not.
constexpr double SunGrabAngle = 0.05;

// Frame time, movement, drag, scroll and the shifted button events, the same
// for every layer and then the editor.
template <typename Target>
void DeliverPointerInput(Target *target, const World2DMouseState &ms, const GeoWindowState &state, float dt,
                         GLFWwindow *window, bool shift, bool hit, KRZVector3 geo, KRZVector3 prevGeo)
{
    target->OnFrame(dt, window);
    const KRZVector2 pos(ms.Pos_x, ms.Pos_y);
    if (ms.Move_X != 0.0f || ms.Move_Y != 0.0f) {
        target->OnMouseMove(pos, KRZVector2(ms.Move_X, ms.Move_Y));
        if (hit) {
            target->OnGeoMouseMove(state, geo, geo - prevGeo, ms.dragging);
        }
    }
    const bool dragged = ms.Drag_x != 0.0f || ms.Drag_y != 0.0f;
    const KRZVector2 drag(ms.Drag_x, ms.Drag_y);
    // Scroll and drag need shift held at delivery time; either branch passes a shifted drag on
    // once.
    if (ms.MoveScroll_X != 0.0f || ms.MoveScroll_Y != 0.0f) {
        if (shift) {
            target->OnMouseScroll(KRZVector2(ms.Scroll_x, ms.Scroll_y), KRZVector2(ms.MoveScroll_X, ms.MoveScroll_Y));
            if (dragged) {
                target->OnMouseDrag(pos, drag);
            }
        }
    } else if (dragged && shift) {
        target->OnMouseDrag(pos, drag);
    }
    // Without shift the buttons steer the cameras.
    for (int i = 0; i < ms.MouseButtonEvents.size(); i++) {
        // The shift state stored with the event decides, not the current one, so a press made with
        // shift still counts after the key is let go.
        if (!ms.MouseButtonEventsShift.at(i)) {
            continue;
        }
        const int button = ms.MouseButtonEvents.at(i);
        const int action = ms.MouseButtonKeyAction.at(i);
        target->OnMousePressed(button, action);
        if (hit) {
            target->OnGeoMousePressed(button, action, state, geo);
        }
    }
}

} // namespace

// The left shift key alone counts.
bool WorldWindow::ShiftHeld() { return m_OpenGLCLManager->GetKey(GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS; }

// Scroll_x and Scroll_y keep the last event while the MoveScroll fields add up: events of 1 and 2
// leave Scroll_y at 2 and add 3 to MoveScroll_Y.
void WorldWindow::OnMouseScroll(double scrollx, double scrolly)
{
    QMutexLocker lock(&MouseStateMutex);
    World2DMouseState &ms = m_MouseState;
    const float sx = static_cast<float>(scrollx);
    const float sy = static_cast<float>(scrolly);
    if (ms.movescroll_first) {
        ms.movescroll_first = false;
        ms.ScrollOld_x = sx;
        ms.ScrollOld_y = sy;
    }
    ms.Scroll_x = sx;
    ms.Scroll_y = sy;
    ms.scroll += sy;
    ms.MoveScroll_X += sx;
    ms.MoveScroll_Y += sy;
}

void WorldWindow::OnMouseMove(double posx, double posy)
{
    QMutexLocker lock(&MouseStateMutex);
    World2DMouseState &ms = m_MouseState;
    const float px = static_cast<float>(posx);
    const float py = static_cast<float>(posy);
    // The first event becomes its own predecessor, so it yields no movement instead of a jump from
    // a meaningless old position.
    if (ms.move_first) {
        ms.move_first = false;
        ms.PosDO_x = px;
        ms.PosDO_y = py;
    }
    ms.Pos_x = px;
    ms.Pos_y = py;
    const float dx = px - ms.PosDO_x;
    const float dy = py - ms.PosDO_y;
    // X is summed negated, Y as it comes: going from (100, 50) to (110, 45) changes Move_X by -10
    // and Move_Y by -5.
    ms.Move_X -= dx;
    ms.Move_Y += dy;
    if (ms.dragging) {
        ms.Drag_x -= dx;
        ms.Drag_y += dy;
    }
    ms.PosDO_x = px;
    ms.PosDO_y = py;

    KRZVector3 r;
    if (m_SunDrag && CursorRay(m_CursorView.LookAtNoTranslation, m_CursorView.Viewport, KRZVector2(px, py), &r)) {
        // The sun follows the cursor but never goes below the horizon.
        const KRZVector3 v(r.x, std::max(r.y, 0.0f), r.z);
        // A ray straight down clamps to zero length; the old direction then stays, which avoids a
        // division by zero. A ray (0.6, -0.8, 0) becomes (0.6, 0, 0) and then (1, 0, 0).
        if (v.length() > 0.0f) {
            m_SunDir = v / v.length();
        }
    }
}

void WorldWindow::OnMouseInOut(bool entered)
{
    QMutexLocker lock(&MouseStateMutex);
    m_MouseState.in = entered;
}

void WorldWindow::OnMouseKey(int button, int action, int)
{
    bool focusChanged = false;
    {
        QMutexLocker lock(&MouseStateMutex);
        World2DMouseState &ms = m_MouseState;
        const bool shift = ShiftHeld();
        // The three lists are read back with one shared index, so they must grow together.
        ms.MouseButtonEventsShift.append(shift);
        ms.MouseButtonEvents.append(button);
        ms.MouseButtonKeyAction.append(action);

        if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS) {
            ms.dragging = true;
            if (shift) {
                // Without a ray (no frame yet) r stays zero: the angle is 0, a grab.
                KRZVector3 r;
                CursorRay(m_CursorView.LookAtNoTranslation, m_CursorView.Viewport, KRZVector2(ms.Pos_x, ms.Pos_y), &r);
                const float a = r.Angle(m_SunDir);
                std::cout << "angle with sun: " << a << std::endl;
                if (a < SunGrabAngle) {
                    m_SunDrag = true;
                }
            }
        } else if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_RELEASE) {
            ms.dragging = false;
            m_SunDrag = false;
            if (shift) {
                // m_FocusMutex is taken inside MouseStateMutex here; code that nests them the
                // other way round could deadlock.
                QMutexLocker focus(&m_FocusMutex);
                m_FocusLocations.append(KRZVector2(m_CursorView.MouseGeoPosX, m_CursorView.MouseGeoPosZ));
                focusChanged = true;
            }
        } else if (button == GLFW_MOUSE_BUTTON_RIGHT && action == GLFW_RELEASE && shift) {
            QMutexLocker focus(&m_FocusMutex);
            m_FocusSquare.clear();
            m_FocusLocations.clear();
            focusChanged = true;
        }
    }
    // Emitted after both locks are released, since a directly connected slot may call
    // GetFocusLocations, which locks m_FocusMutex.
    if (focusChanged) {
        emit OnFocusLocationChanged();
    }
}

void WorldWindow::OnFrameBufferSize(int, int) { QMutexLocker lock(&MouseStateMutex); }

void WorldWindow::OnKey(int key, int action, int mods)
{
    QMutexLocker lock(&MouseStateMutex);
    World2DMouseState &ms = m_MouseState;
    // Shift is stored per key because the editor gets shifted keys alone.
    ms.KeyEventShift.append(ShiftHeld());
    ms.KeyEvents.append(key);
    ms.KeyAction.append(action);
    ms.KeyMods.append(mods);
}

void WorldWindow::InputToLayers()
{
    const bool shift = ShiftHeld();
    const GeoWindowState &state = m_CurrentWindowState;
    const KRZVector3 geo(state.MouseGeoPosX, state.MouseGeoPosY, state.MouseGeoPosZ);
    const bool hit = state.MouseHit;
    const World2DMouseState &ms = m_MouseState;
    GLFWwindow *window = m_OpenGLCLManager->window;

    for (UILayer *l : m_UILayerList) {
        DeliverPointerInput(l, ms, state, m_GLDT, window, shift, hit, geo, m_Prev_GeoLoc);
        for (int i = 0; i < ms.KeyEvents.size(); i++) {
            l->OnKeyPressed(ms.KeyEvents.at(i), ms.KeyAction.at(i), ms.KeyMods.at(i));
        }
    }
    if (m_LayerEditor != nullptr) {
        DeliverPointerInput(m_LayerEditor, ms, state, m_GLDT, window, shift, hit, geo, m_Prev_GeoLoc);
        // Unshifted keys belong to the layers alone.
        for (int i = 0; i < ms.KeyEvents.size(); i++) {
            if (ms.KeyEventShift.at(i)) {
                m_LayerEditor->OnKeyPressed(ms.KeyEvents.at(i), ms.KeyAction.at(i), ms.KeyMods.at(i));
            }
        }
    }
    // Updated after the last receiver, so the layers and the editor see the same ground movement.
    m_Prev_GeoLoc = geo;
}
