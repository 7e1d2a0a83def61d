/*
 * Renders the vector editor's overlay without its layer over a plain clear colour and checks
 * pixels against computed positions and blends. Mouse and key events are handed to the editor,
 * OnDraw acts on them, and OnDrawGeo draws the outcome; Frame runs both steps and reads the image
 * back. The tests cover the markers near the mouse, the previews of polygons, lines, rectangles
 * and circles, and the colours of hovered and selected shapes. Where Enter turns a shape into a
 * feature, EnterAndAccept runs the frame on a second thread while the first answers the dialog.
 */
#include <gtest/gtest.h>

#include "interface/layer/editors/uivectorlayereditor.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "openglcl/managertest.h"
#include "openglcl/painters/openglshapepainter.h"
#include "support/datamodel.h"
#include "support/editorview.h"
#include "support/gltestcontext.h"
#include "support/tabledialog.h"
#include "support/vectorfixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using krztest::RGBA8Image;

constexpr int kSize = 200;
constexpr int kShift = 340;
constexpr int kEnter = 257;

// The vector editor's overlay, drawn alone, over a view of x and y 0..10 in a
// 200 x 200 target: 20 pixels per map unit, pixel (20 x, 20 y). The layer
// holds one feature of two squares, A over 2..4 and B over 6..8.
class Overlay : public krztest::ManagerSuite
{
protected:
    krztest::Owned<ShapeFile> shapes;
    // This and the two squares are plain pointers into the tree held by shapes and must not be
    // used after it is reset.
    Feature *feature = nullptr;
    KRZShape *squareA = nullptr;
    KRZShape *squareB = nullptr;
    std::unique_ptr<UIVectorLayer> layer;
    std::unique_ptr<UIVectorLayerEditor> editor;
    std::unique_ptr<krztest::RenderTarget> target;

    void SetUp() override
    {
        ManagerSuite::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto *l = new ShapeLayer();
        l->SetName("squares");
        l->SetType(SHAPE_POLYGON);
        feature = new Feature();
        squareA = krztest::RectanglePolygon(2, 2, 4, 4);
        squareB = krztest::RectanglePolygon(6, 6, 8, 8);
        feature->AddShape(squareA);
        feature->AddShape(squareB);
        l->AddFeature(feature);
        shapes.reset(new ShapeFile());
        shapes->AddLayer(l);
        layer = std::make_unique<UIVectorLayer>(shapes.get(), "v", false, "", false);
        layer->OnPrepare(manager, View(0, 0));
        editor.reset(static_cast<UIVectorLayerEditor *>(layer->GetEditor()));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->Exists());
        editor->OnPrepare(manager);
        editor->OnCRSChanged(manager, View(0, 0), nullptr);
        target = std::make_unique<krztest::RenderTarget>(kSize, kSize);
        glDisable(GL_MULTISAMPLE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Shift(true);
    }
    void TearDown() override
    {
        Shift(false);
        target.reset();
        editor.reset();
        if (layer) {
            layer->OnDestroy(manager);
        }
        // The layer was built on the shape file's pointer, so it goes first.
        layer.reset();
        shapes.reset();
        ManagerSuite::TearDown();
    }

    static GeoWindowState View(float mx, float my, float scale = 1.0f)
    {
        GeoWindowState s = krztest::EditorView(10.0f, kSize, mx, my);
        s.ui_scale2d3d = scale;
        return s;
    }
    void Shift(bool down) { manager->OnKey(kShift, 0, down ? GLFW_PRESS : GLFW_RELEASE, 0); }
    void Press(int button, int action, float x, float y)
    {
        editor->OnGeoMousePressed(button, action, View(x, y), KRZVector3(x, 0.0f, y));
    }
    // A Shift+click at (x, y) and its frame step.
    void Click(float x, float y)
    {
        Press(0, 1, x, y);
        Press(0, 0, x, y);
        editor->OnDraw(manager, View(x, y));
    }
    // Enter, and the frame step on a thread of its own, as the render thread
    // runs it, while this thread serves the attribute dialog and accepts it.
    void EnterAndAccept(const GeoWindowState &s)
    {
        editor->OnKeyPressed(kEnter, GLFW_PRESS, 0);
        // Arranged before the frame starts, because the frame waits for the answer. The result
        // also tells whether the dialog came up at all.
        const auto seen = krztest::AnswerTableDialog(2, 2, {}, true);
        std::atomic<bool> done{false};
        // A GL context can be current on one thread at a time, so this thread lets go of it before
        // the other takes it, and takes it back after the join.
        glfwMakeContextCurrent(nullptr);
        std::thread render([&]() {
            glfwMakeContextCurrent(manager->window);
            editor->OnDraw(manager, s);
            glfwMakeContextCurrent(nullptr);
            done = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (!done) {
            // Joining at once would block: the frame waits for a dialog that needs this thread to
            // handle events.
            manager->ProcessEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (clock.elapsed() > 30000) {
                // Only a hang comes here: the frame gets its answer and ends.
                manager->RefuseDialogs();
            }
        }
        render.join();
        glfwMakeContextCurrent(manager->window);
        EXPECT_TRUE(*seen) << "the attribute dialog";
    }
    // The frame step, then the overlay alone over a clear of grey g.
    RGBA8Image Frame(const GeoWindowState &s, float g = 0.0f)
    {
        // Handles waiting input first, so that the drawing below already shows its effect.
        editor->OnDraw(manager, s);
        target->Begin(g, g, g, 1.0f);
        manager->m_ShapePainter->UpdateRenderTargetProperties(target->FBO(), kSize, kSize);
        editor->OnDrawGeo(manager, s, nullptr);
        return target->Read();
    }
};

int Grey(const RGBA8Image &img, int x, int y) { return img.At(x, y)[0]; }

// Colour (1, 1, 1, a) over grey g, as the blend gives it.
int Over(float a, int g) { return int(a * 255.0f + (1.0f - a) * float(g) + 0.5f); }

// Allows for rounding in the blend and in the stored 8-bit colour.
bool Near(int a, int b) { return std::abs(a - b) <= 3; }

// The pixels of the image that are not the clear grey g, and their box.
struct Lit
{
    int count = 0;
    // The box starts inside out so that the first lit pixel sets all four sides. x1 and y1 are one
    // past the last pixel, so x1 - x0 is the width.
    int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
};

Lit LitIn(const RGBA8Image &img, int g, int x0, int y0, int x1, int y1)
{
    Lit lit;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            if (!Near(Grey(img, x, y), g)) {
                lit.count++;
                lit.x0 = std::min(lit.x0, x);
                lit.y0 = std::min(lit.y0, y);
                lit.x1 = std::max(lit.x1, x + 1);
                lit.y1 = std::max(lit.y1, y + 1);
            }
        }
    }
    return lit;
}

} // namespace

TEST_F(Overlay, MarkersAreTenPixelSquaresAtTheNearestVertexAndEdgePoint)
{
    // Left of A, beyond the pick tolerance: nearest vertex (2, 4), nearest
    // edge point (2, 3.4), on pixels (40, 80) and (40, 68).
    const RGBA8Image img = Frame(View(1.0f, 3.4f));
    const Lit all = LitIn(img, 0, 0, 0, kSize, kSize);
    EXPECT_EQ(all.count, 200) << "two markers and nothing else";
    for (const auto &m : std::vector<std::pair<int, int>>{{40, 80}, {40, 68}}) {
        // Six rows each way keep the other marker out: the centres are 12 rows apart and each
        // square reaches 5 rows from its own.
        const Lit one = LitIn(img, 0, m.first - 8, m.second - 6, m.first + 8, m.second + 6);
        EXPECT_EQ(one.x1 - one.x0, 10) << m.first << "," << m.second;
        EXPECT_EQ(one.x0, m.first - 5) << m.first << "," << m.second;
        for (int y = m.second - 5; y < m.second + 5; y++) {
            for (int x = m.first - 5; x < m.first + 5; x++) {
                EXPECT_EQ(img.At(x, y)[0], Over(0.75f, 0)) << x << "," << y;
                EXPECT_EQ(img.At(x, y)[2], Over(0.75f, 0)) << x << "," << y;
            }
        }
    }
    // The squares cover rows 63..72 and 75..84, so from top to bottom it is 85 - 63 = 22: twice 10
    // and the gap of 2.
    EXPECT_EQ(LitIn(img, 0, 30, 63, 50, 85).y1 - LitIn(img, 0, 30, 63, 50, 85).y0, 22) << "two squares, 2 apart";
}

TEST_F(Overlay, PolygonPreviewGrowsWithItsPoints)
{
    editor->ChangeParameter("Type", "Add/Remove Shape");
    editor->ChangeParameter("Shape", "Polygon");
    // The points (1, 1), (1, 5), (5, 5); the mouse at (5, 9), between the squares.
    const GeoWindowState mouse = View(5.0f, 9.0f);
    // A mid-grey clear lets both effects show: the line darkens it and the fill lightens it.
    const int g = 128;
    const RGBA8Image none = Frame(mouse, 0.5f);
    Click(1.0f, 1.0f);
    const RGBA8Image one = Frame(mouse, 0.5f);
    // The whole images can be compared because the mouse, and with it the markers, is in the same
    // place in both.
    EXPECT_EQ(one.data, none.data) << "one point: no preview";

    Click(1.0f, 5.0f);
    const RGBA8Image two = Frame(mouse, 0.5f);
    // The line halves the grey beneath it, about 64 from 128. The base is read from the image,
    // since a clear of 0.5 may be stored as 127 or 128.
    const int line = int(0.5f * float(none.At(0, 0)[0]) + 0.5f);
    EXPECT_TRUE(Near(Grey(two, 20, 60), line)) << "first to second point: " << Grey(two, 20, 60);
    EXPECT_TRUE(Near(Grey(two, 60, 140), line)) << "second point to the mouse: " << Grey(two, 60, 140);
    EXPECT_TRUE(Near(Grey(two, 30, 80), g)) << "no fill";

    Click(5.0f, 5.0f);
    const RGBA8Image three = Frame(mouse, 0.5f);
    EXPECT_TRUE(Near(Grey(three, 30, 80), Over(0.75f, none.At(0, 0)[0]))) << "fill: " << Grey(three, 30, 80);
    EXPECT_TRUE(Near(Grey(three, 100, 140), line)) << "last point to the mouse: " << Grey(three, 100, 140);
    EXPECT_TRUE(Near(Grey(three, 18, 60), line)) << "the line's outer half along the fill: " << Grey(three, 18, 60);
}

TEST_F(Overlay, PreviewLineWidthFollowsTheUiScale)
{
    editor->ChangeParameter("Type", "Add/Remove Shape");
    editor->ChangeParameter("Shape", "Lines");
    // A horizontal line on the centres of pixel row 100.
    Click(1.0f, 5.025f);
    Click(5.0f, 5.025f);
    // The width is 5 pixels at scale 1. At 0.1 that would be half a pixel, yet one full row must
    // remain, so the line never fades away at small scales.
    for (const auto &c : std::vector<std::pair<float, int>>{{0.1f, 1}, {1.0f, 5}}) {
        const RGBA8Image img = Frame(View(9.0f, 5.025f, c.first));
        const Lit column = LitIn(img, 0, 60, 80, 61, 120);
        EXPECT_EQ(column.count, c.second) << "ui_scale2d3d " << c.first;
    }
}

TEST_F(Overlay, ASelectedHoveredFeatureShowsTheHoverColourAndTheSelectedShapeItsOwn)
{
    editor->ChangeParameter("Type", "Select Feature");
    editor->SetSelected(feature, squareA);
    // Inside A, away from its markers at (4, 4) and (4, 3.1).
    const RGBA8Image hovered = Frame(View(3.2f, 3.1f));
    // Pixel (140, 140) is the middle of B. The mouse is over A, but both squares belong to one
    // feature, so B is lit too: 0.2 x 255 = 51, against 102 when selected and not hovered.
    EXPECT_TRUE(Near(Grey(hovered, 140, 140), Over(0.2f, 0))) << "B in the hover colour: " << Grey(hovered, 140, 140);
    const auto a = hovered.At(52, 52);
    EXPECT_GT(int(a[0]), int(a[1]) + 50) << "A in the selection colours";
    EXPECT_GT(int(a[1]), int(a[2]) + 30) << "A in the selection colours";

    const RGBA8Image away = Frame(View(9.5f, 0.5f));
    EXPECT_TRUE(Near(Grey(away, 140, 140), Over(0.4f, 0))) << "not hovered: B as selected " << Grey(away, 140, 140);
}

TEST_F(Overlay, ARectangleOrCirclePreviewStaysAfterTheReleaseUntilEnterOrARightClick)
{
    editor->ChangeParameter("Type", "Add/Remove Shape");
    struct Case
    {
        const char *kind;
        std::pair<float, float> press, release;
        // For the circle, centre (5, 2) and release (6.5, 2) give a radius of 1.5. Pixel (100, 64)
        // is 1.2 above the centre and lit; (100, 80) is 2 above and dark, though a circle reaching
        // to (9, 9) would cover it.
        std::pair<int, int> inside, beyond;
    };
    // beyond: inside the preview the mouse at (9, 9) would give, outside the one of the release.
    const Case cases[] = {
        {"Rectangle", {1, 1}, {5, 5}, {60, 60}, {140, 60}},
        {"Circle", {5, 2}, {6.5f, 2}, {100, 64}, {100, 80}},
    };
    const int white = Over(0.75f, 0);
    for (const bool enter : {false, true}) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(enter ? "Enter" : "right click");
        editor->ChangeParameter("Shape", c.kind);
        Press(0, 1, c.press.first, c.press.second);
        // The press gets a frame of its own at its own position, so that the next frame shows a
        // drag and not a click.
        Frame(View(c.press.first, c.press.second));
        const RGBA8Image held = Frame(View(c.release.first, c.release.second));
        EXPECT_TRUE(Near(Grey(held, c.inside.first, c.inside.second), white)) << "while held";
        Press(0, 0, c.release.first, c.release.second);
        Frame(View(c.release.first, c.release.second));
        const RGBA8Image after = Frame(View(9.0f, 9.0f));
        EXPECT_TRUE(Near(Grey(after, c.inside.first, c.inside.second), white)) << "after the release";
        EXPECT_TRUE(Near(Grey(after, c.beyond.first, c.beyond.second), 0)) << "to the release, not the mouse";
        // Counted anew in each round, as every Enter adds a feature to the same layer.
        const int features = shapes->GetLayer(0)->GetFeatureCount();
        if (enter) {
            EnterAndAccept(View(9.0f, 9.0f));
            EXPECT_EQ(shapes->GetLayer(0)->GetFeatureCount(), features + 1) << "the shape became a feature";
        } else {
            Press(1, 1, 9.0f, 9.0f);
            Press(1, 0, 9.0f, 9.0f);
        }
        // The layer itself is not drawn, so a feature just added leaves no fill here and a black
        // pixel means that the preview has ended.
        const RGBA8Image ended = Frame(View(9.0f, 9.0f));
        EXPECT_TRUE(Near(Grey(ended, c.inside.first, c.inside.second), 0)) << "gone";
    }
    }
}
