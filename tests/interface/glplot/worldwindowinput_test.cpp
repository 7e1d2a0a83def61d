/*
 * Feeds key, button, move and scroll events into the manager, runs world frames by hand and
 * compares the calls that two layers and an editor wrote to one shared log. A case sends its
 * events, calls Frame to have them delivered and then has the log checked; Flush runs a frame
 * whose deliveries only belong to the setup. Focus locations and the sun drag change as soon as
 * the event arrives, without a frame. Held keys and the last cursor position outlive a frame, so
 * each case starts with a world of its own.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl2dcamera.h"
#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/worldwindow.h"
#include "spatial/geo/raster/ctmap.h"
#include "support/datamodel.h"
#include "support/fakelayer.h"
#include "support/worldframe.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <functional>

namespace {

using krztest::RecordingEditor;
using krztest::RecordingLayer;

// A window with two recording layers "a" and "b" (after the map border and
// the terrain) and a recording editor on "a". Events go through the manager's
// relays, so its key table and the window see the same events.
struct InputWorld
{
    // The order of the members matters: the window takes the manager's address and the layers take
    // the log's, so both must be constructed first. Destruction runs in reverse, so the window
    // goes before the manager.
    OpenGLCLManager manager;
    WorldWindow w{&manager};
    QStringList log;
    RecordingLayer *a = new RecordingLayer(&log, "a", "a", false, "", false);
    RecordingLayer *b = new RecordingLayer(&log, "b", "b", false, "", false);
    int focusChanged = 0;

    InputWorld()
    {
        // The order of these calls sets the expected delivery order: a, then b, then the editor.
        w.AddUILayer(a, false);
        w.AddUILayer(b, false);
        w.SetEditor(new RecordingEditor(&log, "editor", a));
        QObject::connect(&w, &WorldWindow::OnFocusLocationChanged, [this] { focusChanged++; });
    }

    // The modifier argument stays 0, so shift counts as held only after a press of
    // GLFW_KEY_LEFT_SHIFT has gone through here. The shift cases therefore begin with that press.
    void Key(int key, int action) { manager.OnKey(key, 0, action, 0); }
    void Button(int button, int action) { manager.OnMouseKey(button, action, 0); }
    void Move(double x, double y) { manager.OnMouseMove(x, y); }
    void Scroll(double y) { manager.OnMouseScroll(0, y); }
    // Screen-position maps, so that the cursor hits in 2D.
    void WithScreenMaps(float value)
    {
        // One value fills the maps, so the result does not depend on the pixel under the cursor.
        // The cases use 0 for a hit and -1e30 for no surface.
        w.m_3DScreenPosX = krztest::FilledMap(10, 10, value);
        w.m_3DScreenPosY = krztest::FilledMap(10, 10, value);
        w.m_3DScreenPosZ = krztest::FilledMap(10, 10, value);
    }
    void Frame() { krztest::RunWorldFrameSteps(w); }
    // A frame whose deliveries are not looked at.
    void Flush()
    {
        // The log is emptied but the input state is kept: a held shift, a pressed button and the
        // last cursor position still apply to the events that follow.
        Frame();
        log.clear();
    }
    QStringList Delivered(bool withFrames) const
    {
        QStringList lines;
        // Frame calls would add a line per receiver to each case, so they are dropped unless asked
        // for. The leading space in the suffix makes it match the whole call name only.
        for (const QString &line : log) {
            if (withFrames || !line.endsWith(" OnFrame")) {
                lines << line;
            }
        }
        return lines;
    }
};

// One row of the routing table: act gets a fresh world, delivered must then match the log exactly,
// order included, and check may be empty. The defaults let a row leave out the last fields.
struct InputCase
{
    const char *what;
    std::function<void(InputWorld &)> act;
    QStringList delivered;
    // Further checks on the world after the last frame.
    std::function<void(InputWorld &)> check;
    bool withFrames = false;
};

// Builds the lines for one call that goes to everyone, in delivery order. With editorToo false the
// editor's line is missing, as for a key pressed without shift.
QStringList ToAll(const QString &call, bool editorToo = true)
{
    QStringList lines = {"a " + call, "b " + call};
    if (editorToo) {
        lines << "editor " + call;
    }
    return lines;
}

} // namespace

TEST(WorldWindowInput, Routing)
{
    const InputCase cases[] = {
        {"two scrolls with shift arrive as one, with their sum",
         [](InputWorld &i) {
             i.Key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
             // Delivers the shift press now, so that its own OnKeyPressed line does not show up
             // among the expected ones.
             i.Flush();
             i.Scroll(1);
             // Both scrolls fall into one frame, so one call carries 1 + 2 = 3 as its last number.
             i.Scroll(2);
             i.Frame();
         },
         ToAll("OnMouseScroll 0 2 0 3")},
        {"a shift click reaches every layer, then the editor, in event order, and marks one focus location",
         [](InputWorld &i) {
             i.Key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
             i.Flush();
             // Press and release wait for the same frame. A layer receives both before the next
             // layer gets its first, so the log is grouped by receiver and not by event.
             i.Button(0, GLFW_PRESS);
             i.Button(0, GLFW_RELEASE);
             i.Frame();
         },
         {"a OnMousePressed 0 1", "a OnMousePressed 0 0", "b OnMousePressed 0 1", "b OnMousePressed 0 0",
          "editor OnMousePressed 0 1", "editor OnMousePressed 0 0"},
         [](InputWorld &i) {
             EXPECT_EQ(i.focusChanged, 1);
             EXPECT_EQ(i.w.GetFocusLocations().size(), 1);
         }},
        {"a shift click over the map also reaches the geo handlers, with the position under the cursor",
         [](InputWorld &i) {
             i.WithScreenMaps(0);
             i.Key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
             // Pixel (0, 0) is the top left corner of the default view, which spans x -0.5..0.5
             // and y -0.25..0.25. This gives the -0.5 and 0.25 of the expected geo lines.
             i.Move(0, 0);
             i.Flush();
             i.Button(0, GLFW_PRESS);
             i.Frame();
         },
         {"a OnMousePressed 0 1", "a OnGeoMousePressed 0 1 -0.5 0 0.25", "b OnMousePressed 0 1",
          "b OnGeoMousePressed 0 1 -0.5 0 0.25", "editor OnMousePressed 0 1", "editor OnGeoMousePressed 0 1 -0.5 0 0.25"}},
        {"press, move and release without shift: only the move, and the 2D camera pans",
         [](InputWorld &i) {
             // Sets the position that the next move is measured from. In x the movement is old
             // minus new, 100 - 110 = -10, and the camera centre shifts by the same sign.
             i.Move(100, 100);
             i.Flush();
             i.Button(0, GLFW_PRESS);
             i.Move(110, 100);
             i.Button(0, GLFW_RELEASE);
             i.Frame();
         },
         ToAll("OnMouseMove 110 100 -10 0"),
         [](InputWorld &i) {
             // A view 1 wide over 1600 pixels, dragged 10 pixels to the right.
             EXPECT_FLOAT_EQ(i.w.m_Camera2D->cx, -10.0f / 1600.0f);
             EXPECT_EQ(i.focusChanged, 0);
             EXPECT_TRUE(i.w.GetFocusLocations().isEmpty());
         }},
        {"a shift drag reaches everyone as a drag",
         [](InputWorld &i) {
             i.Move(100, 100);
             i.Key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
             i.Flush();
             i.Button(0, GLFW_PRESS);
             // Puts the press into an earlier frame, so only the move and the drag are left. In y
             // the movement is new minus old: 104 - 100 = 4.
             i.Flush();
             i.Move(100, 104);
             i.Frame();
         },
         {"a OnMouseMove 100 104 0 4", "a OnMouseDrag 100 104 0 4", "b OnMouseMove 100 104 0 4",
          "b OnMouseDrag 100 104 0 4", "editor OnMouseMove 100 104 0 4", "editor OnMouseDrag 100 104 0 4"},
         [](InputWorld &i) { EXPECT_EQ(i.w.m_Camera2D->cy, 0.0f) << "the camera stays"; }},
        {"a key without shift reaches every layer but not the editor",
         [](InputWorld &i) {
             i.Key(GLFW_KEY_R, GLFW_PRESS);
             i.Frame();
         },
         ToAll("OnKeyPressed 82 1 0", false)},
        {"a key with shift reaches the editor too",
         [](InputWorld &i) {
             // There is no flush after this press, so shift's own key event (340) is expected
             // ahead of R (82), and it reaches the editor as well.
             i.Key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
             i.Key(GLFW_KEY_R, GLFW_PRESS);
             i.Frame();
         },
         {"a OnKeyPressed 340 1 0", "a OnKeyPressed 82 1 0", "b OnKeyPressed 340 1 0", "b OnKeyPressed 82 1 0",
          "editor OnKeyPressed 340 1 0", "editor OnKeyPressed 82 1 0"}},
        {"the first mouse move gives no movement",
         [](InputWorld &i) {
             // No earlier position exists to subtract from, so not even an OnMouseMove is
             // expected.
             i.Move(50, 60);
             i.Frame();
         },
         {}},
        {"a move over the map carries the world movement since the previous frame",
         [](InputWorld &i) {
             i.WithScreenMaps(0);
             i.Move(0, 0);
             i.Flush();
             // The default view: x -0.5..0.5, y -0.25..0.25 over 1600 x 800 pixels.
             i.Move(800, 400);
             i.Frame();
         },
         {"a OnMouseMove 800 400 -800 400", "a OnGeoMouseMove 0 0 0 0.5 0 -0.25 0", "b OnMouseMove 800 400 -800 400",
          "b OnGeoMouseMove 0 0 0 0.5 0 -0.25 0", "editor OnMouseMove 800 400 -800 400",
          "editor OnGeoMouseMove 0 0 0 0.5 0 -0.25 0"}},
        {"a move with no surface under the cursor gives no geo move",
         [](InputWorld &i) {
             i.WithScreenMaps(-1e30f);
             // In 3D the hit comes from the position maps, so the -1e30 fill leaves the cursor
             // without a world position and only the plain move is delivered.
             i.w.m_Draw3D = true;
             i.Move(2, 2);
             i.Flush();
             i.Move(5, 5);
             i.Frame();
         },
         ToAll("OnMouseMove 5 5 -3 3")},
        {"every layer gets its frame, whatever its flags",
         [](InputWorld &i) {
             // Hidden, non-user, missing and to-be-removed layers are all expected to get OnFrame,
             // so these flags must not filter the frame call.
             i.a->m_Draw = false;
             i.a->m_IsUser = false;
             i.b->m_Exists = false;
             i.b->m_DoRemove = true;
             i.Frame();
         },
         ToAll("OnFrame"), nullptr, true},
        {"shift and a right release without locations still signals once",
         [](InputWorld &i) {
             i.Key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
             i.Flush();
             i.Button(1, GLFW_PRESS);
             i.Button(1, GLFW_RELEASE);
             i.Frame();
         },
         {"a OnMousePressed 1 1", "a OnMousePressed 1 0", "b OnMousePressed 1 1", "b OnMousePressed 1 0",
          "editor OnMousePressed 1 1", "editor OnMousePressed 1 0"},
         [](InputWorld &i) { EXPECT_EQ(i.focusChanged, 1); }},
        {"shift and a right release empty the focus locations",
         [](InputWorld &i) {
             i.Key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
             for (int k = 0; k < 2; k++) {
                 i.Button(0, GLFW_PRESS);
                 i.Button(0, GLFW_RELEASE);
             }
             // Already 2 although no frame has run: locations are stored when the click arrives.
             EXPECT_EQ(i.w.GetFocusLocations().size(), 2);
             i.Button(1, GLFW_RELEASE);
             i.Flush();
         },
         {},
         [](InputWorld &i) {
             EXPECT_TRUE(i.w.GetFocusLocations().isEmpty());
             // Two clicks signal once each and the right release once more: 2 + 1 = 3.
             EXPECT_EQ(i.focusChanged, 3);
         }},
        {"after the reset the next frame delivers nothing",
         [](InputWorld &i) {
             i.Move(1, 1);
             i.Key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
             i.Scroll(1);
             i.Move(5, 5);
             i.Button(0, GLFW_PRESS);
             i.Key(GLFW_KEY_R, GLFW_PRESS);
             // This frame uses up the queued move, scroll, click and key. The one after it must be
             // silent even though shift and the button are still down.
             i.Flush();
             i.Frame();
         },
         {}},
    };
    for (const InputCase &c : cases) {
        SCOPED_TRACE(c.what);
        InputWorld world;
        c.act(world);
        // The comparison leaves frame lines out, but a failure prints the whole log with them.
        EXPECT_EQ(world.Delivered(c.withFrames), c.delivered) << world.log.join("\n").toStdString();
        if (c.check) {
            c.check(world);
        }
    }
}

// The sun follows a shift drag that starts on it and never goes below the horizon.
TEST(WorldWindowInput, SunDrag)
{
    InputWorld i;
    i.w.m_Draw3D = true;
    // Scaled to unit length, since it serves as the camera's view direction and as the height to
    // compare with later.
    const KRZVector3 sun = i.w.m_SunDir / i.w.m_SunDir.length();
    i.w.m_Camera3D->SetPosition(0, 10, 0);
    i.w.m_Camera3D->m_ViewDir = sun;
    i.Flush();
    i.Key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);

    i.Move(0, 0);
    // Pixel (0, 0) is the corner of the view while the sun sits at its centre, so this press must
    // miss.
    i.Button(0, GLFW_PRESS);
    EXPECT_FALSE(i.w.m_SunDrag) << "a press far from the sun does not grab it";
    i.Button(0, GLFW_RELEASE);

    i.Move(800, 400);
    i.Button(0, GLFW_PRESS);
    EXPECT_TRUE(i.w.m_SunDrag) << "the cursor ray at the centre is the sun's direction";

    // The button is still down and no frame runs in between, so the move itself must turn the sun.
    // The top edge looks higher than the centre, and the direction must stay at unit length.
    i.Move(800, 0);
    EXPECT_GT(i.w.m_SunDir.y, sun.y) << "above the view direction";
    EXPECT_NEAR(i.w.m_SunDir.length(), 1.0f, 1e-5f);
    // The bottom edge looks 37.5 degrees below a view 21.8 degrees up: below the horizon.
    i.Move(800, 799);
    // 21.8 - 37.5 is about 15.7 degrees below the horizon, so the height is held at 0. The length
    // check proves that the remaining components are scaled back to 1.
    EXPECT_EQ(i.w.m_SunDir.y, 0.0f);
    EXPECT_NEAR(i.w.m_SunDir.length(), 1.0f, 1e-5f);

    i.Button(0, GLFW_RELEASE);
    EXPECT_FALSE(i.w.m_SunDrag);
    const KRZVector3 released = i.w.m_SunDir;
    i.Move(800, 0);
    EXPECT_EQ(i.w.m_SunDir.y, released.y) << "the release ends the drag";
}
