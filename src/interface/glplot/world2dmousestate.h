#pragma once

#include <QList>

// The world view's input since the last frame, gathered by the listener
// operations on the GUI thread under the world window's MouseStateMutex and
// consumed by the frame on the render thread.
class World2DMouseState
{
public:
    float scrollold = 0.0f;
    // Running sum of all vertical scroll offsets.
    float scroll = 0.0f;
    // The left button is held.
    bool dragging = false;
    bool in = true;
    // Since the last frame: sums of -dx and +dy of the moves made while dragging.
    float Drag_x = 0.0f;
    float Drag_y = 0.0f;
    float PosOld_x = 0.0f;
    float PosOld_y = 0.0f;
    // The cursor at the previous move.
    float PosDO_x = 0.0f;
    float PosDO_y = 0.0f;
    // Window pixels, y downwards.
    float Pos_x = 0.0f;
    float Pos_y = 0.0f;
    bool move_first = true;
    // Since the last frame: sums of -dx and +dy.
    float Move_X = 0.0f;
    float Move_Y = 0.0f;
    // The last scroll event's offsets.
    float Scroll_x = 0.0f;
    float Scroll_y = 0.0f;
    // The first scroll event's offsets.
    float ScrollOld_x = 0.0f;
    float ScrollOld_y = 0.0f;
    bool movescroll_first = true;
    // Since the last frame: sums of the scroll offsets.
    float MoveScroll_X = 0.0f;
    float MoveScroll_Y = 0.0f;
    // One entry per queued key event: left shift held, GLFW key, action, modifiers.
    QList<bool> KeyEventShift;
    QList<int> KeyEvents;
    QList<int> KeyAction;
    QList<int> KeyMods;
    // One entry per queued button event: left shift held, GLFW button, action.
    QList<bool> MouseButtonEventsShift;
    QList<int> MouseButtonEvents;
    QList<int> MouseButtonKeyAction;

    // After the frame has handed the input on: every event is delivered in
    // exactly one frame, movement, drag and scroll as sums per frame.
    void ResetFrame()
    {
        PosOld_x = Pos_x;
        PosOld_y = Pos_y;
        scrollold = scroll;
        Drag_x = 0.0f;
        Drag_y = 0.0f;
        Move_X = 0.0f;
        Move_Y = 0.0f;
        MoveScroll_X = 0.0f;
        MoveScroll_Y = 0.0f;
        KeyEventShift.clear();
        KeyEvents.clear();
        KeyAction.clear();
        KeyMods.clear();
        MouseButtonEventsShift.clear();
        MouseButtonEvents.clear();
        MouseButtonKeyAction.clear();
    }
};
