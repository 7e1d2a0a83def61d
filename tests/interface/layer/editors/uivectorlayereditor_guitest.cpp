/*
 * Drives a vector layer editor through whole frames and checks the shapes, attribute values, undo
 * records and saved files that each gesture leaves behind. The test body stays on the GUI thread,
 * while frames and GL work are jobs on a RenderThread, whose Wait serves dialogs and Qt events
 * until the job ends. The fixture owns the thread, the layer and the editor: Open comes first,
 * then Tool picks the gesture, then Click, Press, Release and Keys each run one frame. A frame
 * that asks for attributes is held until its dialog is answered, so the answer is arranged before
 * that frame starts. Between frames no job runs, so the tests read editor and layer state
 * directly.
 */
#include "interface/layer/editors/uivectorlayereditor.h"

#include "interface/layer/geo/uivectorlayer.h"
#include "io/gdal/gdaltestsupport.h"
#include "io/gdal/iogdalshape.h"
#include "openglcl/managertest.h"
#include "spatial/geo/shapes/shapefile.h"
#include "support/messagelog.h"
#include "support/tabledialog.h"
#include "support/vectorfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace krztest;

namespace {

// GLFW's key codes, except kCtrl, which is a modifier bit and so goes into the mods argument
// rather than the key.
constexpr int kShift = 340;
constexpr int kEnter = 257;
constexpr int kDelete = 261;
constexpr int kZ = 90;
constexpr int kCtrl = 2;

// Plays the render thread: runs the frame operations handed to it, one job
// at a time, with the manager's GL context current, while the GUI thread
// serves the dialog hand-over and Qt's events.
class RenderThread
{
public:
    // The thread starts inside the initializer list and takes the GL context at once, so the
    // caller must have released the context on its own thread before constructing this.
    explicit RenderThread(OpenGLCLManager *m) : m_Manager(m), m_Thread([this]() { Loop(); }) {}
    // Jobs still queued are run before the thread ends, because Loop leaves only once the queue is
    // empty. The join does not serve dialogs, so a job that needs an answer has to be waited for
    // with Wait first.
    ~RenderThread()
    {
        {
            // Set under the mutex, so the change cannot fall between the loop's test of its
            // condition and its going to sleep, which would lose the wake-up and hang the join.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }

    // Starts the job; the flag tells when it is done.
    std::shared_ptr<std::atomic<bool>> Post(std::function<void()> job)
    {
        // Shared by the caller and the queued job, so it stays valid whichever lets go last. It
        // goes up after the job has returned, so a caller that sees it up also sees what the job
        // wrote.
        auto done = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Jobs.push_back([job, done]() {
                job();
                *done = true;
            });
        }
        m_Wake.notify_all();
        return done;
    }

    // Serves the GUI side until the flag is up; false after the time limit,
    // when every dialog is refused so that the job can end.
    bool Wait(const std::shared_ptr<std::atomic<bool>> &done, int ms = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!*done) {
            // A job may be blocked on a dialog that only the GUI thread can serve; a plain wait on
            // the flag would leave both threads stuck.
            m_Manager->ProcessEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (clock.elapsed() > ms) {
                m_Manager->RefuseDialogs();
                // Waits on without a limit after the refusal: jobs capture the fixture or locals
                // by reference, so returning while one still runs would let it use objects that
                // are gone.
                while (!*done) {
                    QThread::msleep(5);
                }
                return false;
            }
            QThread::msleep(1);
        }
        return true;
    }

    // Blocks until the job has ended, which is what allows callers to capture this or their locals
    // by reference. The result is false when the time limit was passed, even though the job did
    // end.
    bool Run(std::function<void()> job) { return Wait(Post(std::move(job))); }

private:
    void Loop()
    {
        // A GL context can be current on one thread at a time; this thread keeps it for its whole
        // life and gives it up at the end, so that the GUI thread can take it back after the join.
        glfwMakeContextCurrent(m_Manager->window);
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this]() { return m_Stop || !m_Jobs.empty(); });
                // Reached with an empty queue only when m_Stop is set, since the wait ends for one
                // or the other. A stop with jobs left goes on running them.
                if (m_Jobs.empty()) {
                    break;
                }
                job = std::move(m_Jobs.front());
                m_Jobs.pop_front();
            }
            // Run outside the lock, so that Post does not block while a long job, such as one held
            // by a dialog, is still going.
            job();
        }
        glfwMakeContextCurrent(nullptr);
    }

    OpenGLCLManager *m_Manager;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Jobs;
    bool m_Stop = false;
    // Declared last on purpose: members are built in this order, and Loop uses the mutex, the
    // condition, the queue and m_Stop as soon as the thread starts.
    std::thread m_Thread;
};

// One input for FrameNow to hand to the editor. The code is a button number when mouse is true and
// a key code otherwise; an action of 1 is a press and 0 a release.
struct Event
{
    bool mouse;
    int code;
    int action;
    int mods;
};

Event Mouse(int button, int action) { return {true, button, action, 0}; }
// Keys are sent as presses without a matching release.
Event Key(int key, int mods = 0) { return {false, key, 1, mods}; }

// Two squares in a generic CRS: "a" over 10..30 and "b" over 60..80, with a
// text column "label" and an integer column "count" (a "name" would become
// the KML placemark's own name).
ShapeFile *TwoSquares(bool columns = true)
{
    // The caller gets the whole tree of file, layer, features and shapes, and gives it back
    // through FreeFile or hands it to Open.
    auto *l = new ShapeLayer();
    l->SetName("areas");
    l->SetType(SHAPE_POLYGON);
    for (KRZShape *s : {static_cast<KRZShape *>(RectanglePolygon(10, 10, 30, 30)),
                        static_cast<KRZShape *>(RectanglePolygon(60, 60, 80, 80))}) {
        auto *f = new Feature();
        f->AddShape(s);
        l->AddFeature(f);
    }
    if (columns) {
        l->AddAttribute("label", ATTRIBUTE_STRING);
        l->AddAttribute("count", ATTRIBUTE_INT32);
        // Values are addressed by feature index and column name, so the features have to be in the
        // layer before this.
        l->SetFeatureAttribute(0, "label", QString("a"));
        l->SetFeatureAttribute(1, "label", QString("b"));
        l->SetFeatureAttribute(0, "count", int64_t(1));
        l->SetFeatureAttribute(1, "count", int64_t(2));
    }
    auto *file = new ShapeFile();
    file->AddLayer(l);
    return file;
}

// Flattens a shape to x, y, x, y and so on, as a copy that outlives later edits. For a polygon
// this is the outer ring alone; whatever is neither polygon nor line is read as a point.
std::vector<double> Coordinates(const KRZShape *s)
{
    if (s->GetType() == SHAPE_POLYGON) {
        const Ring *r = static_cast<const KRZPolygon *>(s)->GetExtRing();
        return std::vector<double>(r->GetVertexData(), r->GetVertexData() + 2 * r->GetVertexCount());
    }
    if (s->GetType() == SHAPE_LINE) {
        auto *line = const_cast<KRZLine *>(static_cast<const KRZLine *>(s));
        return std::vector<double>(line->GetVertexData(), line->GetVertexData() + 2 * line->GetVertexCount());
    }
    const auto *p = static_cast<const KRZPoint *>(s);
    return {p->GetX(), p->GetY()};
}

// The ring of RectanglePolygon.
std::vector<double> SquareRing(double x0, double y0, double x1, double y1)
{
    // Five vertices, the last repeating the first. For 10..30 this gives 10,10, 30,10, 30,30,
    // 10,30, 10,10, so indices 4 and 5 hold the corner (30, 30) that the vertex tests move.
    return {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
}

// Destroy has to come before the delete, which is why this also serves as the deleter of the
// unique_ptrs that hold loaded files.
void FreeFile(ShapeFile *f)
{
    if (f != nullptr) {
        f->Destroy();
        delete f;
    }
}

// Holds one open layer with its editor, plus the thread that runs their frames. Tests may call
// Open again after Close to start over with fresh shapes.
class VectorEditor : public ManagerSuite
{
protected:
    std::unique_ptr<RenderThread> render;
    std::unique_ptr<UIVectorLayer> layer;
    std::unique_ptr<UIVectorLayerEditor> editor;
    QTemporaryDir dir;
    // Used by Open for the file and by At for the view, so a test that wants another CRS sets it
    // before calling Open.
    GeoProjection projection = GeoProjection::GetGeneric();

    static void SetUpTestSuite()
    {
        // Files are written and read as the program does.
        gdaltest::SetUpGDALOnce();
        ManagerSuite::SetUpTestSuite();
    }

    void SetUp() override
    {
        ManagerSuite::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the code would go on with a manager that may not be there.
        if (HasFatalFailure()) {
            return;
        }
        // The render thread takes the context.
        glfwMakeContextCurrent(nullptr);
        render.reset(new RenderThread(manager));
        // Shift stays down for the whole test, because a drag ends when it is released.
        manager->OnKey(kShift, 0, GLFW_PRESS, 0);
    }

    void TearDown() override
    {
        // No render thread means SetUp stopped early, so there is nothing here to take down.
        if (render == nullptr) {
            return;
        }
        // The order matters: Close needs the render thread to take down the editor and layer, the
        // thread's end frees the context, and only then can this thread take it back for the base
        // class.
        Close();
        render.reset();
        manager->OnKey(kShift, 0, GLFW_RELEASE, 0);
        glfwMakeContextCurrent(manager->window);
        ManagerSuite::TearDown();
    }

    // The layer over the file (which it takes), its editor and the first
    // frame's preparation, on the render thread.
    void Open(ShapeFile *file, QString path = QString())
    {
        file->SetProjection(projection);
        layer.reset(new UIVectorLayer(file, "shapes", true, path, false));
        // GetEditor hands over a new editor, which the fixture owns from here on. An ASSERT that
        // fails below leaves Open but not the calling test.
        editor.reset(static_cast<UIVectorLayerEditor *>(layer->GetEditor()));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->Exists());
        ASSERT_TRUE(render->Run([this]() {
            const GeoWindowState s = At(0, 0);
            layer->OnPrepare(manager, s);
            layer->OnCRSChanged(manager, s, nullptr);
            editor->OnPrepare(manager);
            editor->OnCRSChanged(manager, s, nullptr);
        }));
    }

    // Closes and deletes the editor as the world window does, then the layer
    // with the file it shows.
    void Close()
    {
        if (editor != nullptr) {
            // The editor goes before the layer because it works on the layer's shapes and, on
            // closing, puts the layer back to the last saved state.
            render->Run([this]() {
                editor->OnClose();
                editor->OnDestroy(manager);
                editor.reset();
            });
        }
        if (layer != nullptr) {
            render->Run([this]() { layer->OnDestroy(manager); });
            // Read from the layer at this point rather than remembered from Open, since closing
            // the editor can change which file the layer shows.
            FreeFile(layer->m_Shapes);
            layer.reset();
        }
    }

    void Tool(const QString &type, const QString &shape = QString())
    {
        // Called on the GUI thread between frames, when no job is touching the editor. Without a
        // shape argument the current shape kind is left as it is.
        editor->ChangeParameter("Type", type);
        if (!shape.isEmpty()) {
            editor->ChangeParameter("Shape", shape);
        }
    }

    // A 100 x 100 view from (0, 0) on a 1000 x 1000 pixel screen.
    GeoWindowState At(float x, float y) const
    {
        GeoWindowState s;
        s.projection = projection;
        s.tlx = 0.0f;
        s.tly = 0.0f;
        s.brx = 100.0f;
        s.bry = 100.0f;
        s.width = 100.0f;
        s.height = 100.0f;
        s.scr_width = 1000.0f;
        s.scr_height = 1000.0f;
        s.scr_pixwidth = 1000.0f;
        s.scr_pixheight = 1000.0f;
        s.MouseGeoPosX = x;
        s.MouseGeoPosZ = y;
        // 1000 pixels over 100 units make 10 pixels per unit, so x = 45 lies at pixel 450. The
        // vertical map coordinate travels in MouseGeoPosZ.
        s.MousePosX = 10.0f * x;
        s.MousePosY = 10.0f * y;
        return s;
    }

    // One frame in the world window's order: input, the layer's and the
    // editor's frame steps, the 2D pass.
    void Frame(const GeoWindowState &s, std::vector<Event> events = {})
    {
        // The state and events are copied into the job. Without events the frame amounts to a
        // mouse move, which is how the tests carry a drag along.
        ASSERT_TRUE(render->Run([this, s, events]() { FrameNow(s, events); }));
    }
    void FrameNow(const GeoWindowState &s, const std::vector<Event> &events)
    {
        layer->OnDraw(manager, s);
        layer->OnDrawGeo(manager, s, nullptr);
        // The editor is gone once editing has stopped, while the layer can still be drawn.
        if (editor == nullptr) {
            return;
        }
        const KRZVector3 pos(s.MouseGeoPosX, 0.0f, s.MouseGeoPosZ);
        // All events of a frame arrive in order at the same mouse position and before the editor's
        // own frame step, so that step sees their combined effect.
        for (const Event &e : events) {
            if (e.mouse) {
                editor->OnGeoMousePressed(e.code, e.action, s, pos);
            } else {
                editor->OnKeyPressed(e.code, e.action, e.mods);
            }
        }
        editor->OnDraw(manager, s);
        editor->OnDrawGeo(manager, s, nullptr);
    }
    // Press and release fall in the same frame here; a drag uses Press and Release in separate
    // frames, with mouse moves between them.
    void Click(float x, float y) { Frame(At(x, y), {Mouse(0, 1), Mouse(0, 0)}); }
    void Press(float x, float y) { Frame(At(x, y), {Mouse(0, 1)}); }
    void Release(float x, float y) { Frame(At(x, y), {Mouse(0, 0)}); }
    void RightClick(float x, float y) { Frame(At(x, y), {Mouse(1, 1), Mouse(1, 0)}); }
    // The mouse is at (50, 50) in this frame, so a test whose result depends on the mouse position
    // when the key arrives has to call Frame itself.
    void Keys(int key, int mods = 0) { Frame(At(50, 50), {Key(key, mods)}); }

    // Looked up through the layer on each call, so it follows the file the layer shows at that
    // moment.
    ShapeLayer *Layer() const { return layer->m_Shapes->GetLayer(0); }
    int Features() const { return Layer()->GetFeatureCount(); }
    QString Value(int feature, int column) const
    {
        return Layer()->GetAttributeList(column)->GetValueAsString(feature);
    }
    KRZShape *ShapeOf(int feature) const { return Layer()->GetFeature(feature)->GetShape(0); }
};

TEST_F(VectorEditor, APolygonIsPreviewedFromTwoPointsAndAddedFromThree)
{
    Open(TwoSquares());
    Tool("Add/Remove Shape", "Polygon");
    Click(40, 40);
    // The preview grows in steps: nothing after one point, an outline from two, a fill from three.
    EXPECT_TRUE(editor->Polygonpx.empty());
    Click(50, 40);
    EXPECT_EQ(editor->Polygonpx, (std::vector<float>{40, 50}));
    EXPECT_TRUE(editor->m_PolygonFillX.empty());

    // Two points make no polygon and ask nothing (a dialog would hold the frame).
    Keys(kEnter);
    EXPECT_EQ(Features(), 2);
    EXPECT_EQ(editor->m_PolygonPoints.size(), 2);

    Click(45, 50);
    EXPECT_EQ(editor->m_PolygonFillX.size(), 3u);
    // The texts go to the columns in order, "new" to label and "7" to count, and the last argument
    // accepts the dialog. The returned flag tells whether the dialog really came up.
    std::shared_ptr<bool> asked = AnswerTableDialog(2, 2, {"new", "7"}, true);
    Keys(kEnter);
    EXPECT_TRUE(*asked);
    ASSERT_EQ(Features(), 3);
    // The ring holds the three clicked points as they are, without a repeated first vertex, unlike
    // the rectangles.
    EXPECT_EQ(Coordinates(ShapeOf(2)), (std::vector<double>{40, 40, 50, 40, 45, 50}));
    EXPECT_EQ(Value(2, 0), "new");
    EXPECT_EQ(Value(2, 1), "7");
    EXPECT_TRUE(editor->m_PolygonPoints.isEmpty());
    EXPECT_TRUE(editor->Polygonpx.empty());
    EXPECT_TRUE(editor->m_PolygonFillX.empty());
    EXPECT_TRUE(editor->IsChanged());
}

TEST_F(VectorEditor, ARightClickTakesBackTheLastPointOnly)
{
    Open(TwoSquares());
    Tool("Add/Remove Shape", "Polygon");
    Click(40, 40);
    Click(50, 40);
    Click(45, 50);
    RightClick(45, 50);
    // Three points less one leaves (40, 40) and (50, 40): enough for the outline but below the
    // three a fill needs, so the fill must be emptied as well.
    ASSERT_EQ(editor->m_PolygonPoints.size(), 2);
    EXPECT_EQ(editor->m_PolygonPoints.at(1).x, 50.0f);
    EXPECT_EQ(editor->Polygonpx.size(), 2u);
    EXPECT_TRUE(editor->m_PolygonFillX.empty());
}

TEST_F(VectorEditor, DraggedRectanglesAndCirclesBecomeTheirShapes)
{
    // One drag from (40, 40) to the second point. With releaseFirst false, Enter arrives while the
    // button is still down. The expected ring starts at the pressed corner and goes to (x0, y1)
    // next, the opposite way round to SquareRing.
    struct Case
    {
        const char *name;
        const char *kind;
        bool releaseFirst;
        float x, y; // the second point
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"rectangle", "Rectangle", true, 50, 55, {40, 40, 40, 55, 50, 55, 50, 40, 40, 40}},
        {"Enter while held", "Rectangle", false, 52, 58, {40, 40, 40, 58, 52, 58, 52, 40, 40, 40}},
        {"outline rectangle", "Rectangle (Outline)", true, 50, 55, {40, 40, 40, 55, 50, 55, 50, 40, 40, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Open(TwoSquares());
        Tool("Add/Remove Shape", c.kind);
        Press(40, 40);
        Frame(At(c.x, c.y));
        if (c.releaseFirst) {
            Release(c.x, c.y);
            EXPECT_TRUE(editor->m_HasSquare);
        }
        std::shared_ptr<bool> asked = AnswerTableDialog(2, 2, {"r", "1"}, true);
        // Sent at the second point instead of through Keys, whose mouse position (50, 50) would
        // not match the corner of a rectangle that is still being dragged.
        Frame(At(c.x, c.y), {Key(kEnter)});
        EXPECT_TRUE(*asked);
        ASSERT_EQ(Features(), 3);
        // The outline variant stores the same five vertices, but as a line.
        EXPECT_EQ(ShapeOf(2)->GetType(), QString(c.kind).contains("Outline") ? SHAPE_LINE : SHAPE_POLYGON);
        EXPECT_EQ(Coordinates(ShapeOf(2)), c.expected);
        EXPECT_FALSE(editor->m_HasSquare);
        Close();
    }
}

TEST_F(VectorEditor, AnOutlineCircleIsAnOpenLineOf25Vertices)
{
    // The radius is the distance from press to release: (50, 50) to (50, 60) gives 10, and a
    // release on the spot gives 0.
    struct Case
    {
        const char *name;
        float rx, ry;
        double radius;
    };
    for (const Case &c : {Case{"dragged", 50, 60, 10.0}, Case{"clicked", 50, 50, 0.0}}) {
        SCOPED_TRACE(c.name);
        Open(TwoSquares());
        Tool("Add/Remove Shape", "Circle (Outline)");
        Press(50, 50);
        Release(c.rx, c.ry);
        EXPECT_TRUE(editor->m_HasCircle);
        AnswerTableDialog(2, 2, {"c", "1"}, true);
        // The mouse is back at the centre in this frame, so a radius of 10 in the result also
        // shows that the release had fixed the circle.
        Keys(kEnter);
        ASSERT_EQ(Features(), 3);
        ASSERT_EQ(ShapeOf(2)->GetType(), SHAPE_LINE);
        const std::vector<double> xy = Coordinates(ShapeOf(2));
        // 25 vertices of two numbers each. The first lies straight along y from the centre, at
        // (50, 60) for radius 10, and the last one, at indices 48 and 49, must not repeat it.
        ASSERT_EQ(xy.size(), 50u);
        EXPECT_NEAR(xy[0], 50.0, 1e-9);
        EXPECT_NEAR(xy[1], 50.0 + c.radius, 1e-9);
        if (c.radius > 0.0) {
            EXPECT_NE(std::make_pair(xy[0], xy[1]), std::make_pair(xy[48], xy[49]));
        } else {
            // With radius 0 all vertices fall on the centre; the shape is still added, with its
            // full vertex count.
            for (size_t i = 0; i < xy.size(); i += 2) {
                EXPECT_EQ(std::make_pair(xy[i], xy[i + 1]), std::make_pair(xy[0], xy[1])) << i;
            }
        }
        EXPECT_FALSE(editor->m_HasCircle);
        Close();
    }
}

TEST_F(VectorEditor, EveryPointClickAsksAndAddsAPoint)
{
    Open(TwoSquares());
    Tool("Add/Remove Shape", "Point");
    for (float x : {40.0f, 45.0f}) {
        // A point needs no Enter: the click itself opens the dialog, so each round arranges its
        // own answer.
        std::shared_ptr<bool> asked = AnswerTableDialog(2, 2, {"p", "3"}, true);
        Click(x, 42);
        EXPECT_TRUE(*asked);
    }
    ASSERT_EQ(Features(), 4);
    EXPECT_EQ(Coordinates(ShapeOf(2)), (std::vector<double>{40, 42}));
    EXPECT_EQ(Coordinates(ShapeOf(3)), (std::vector<double>{45, 42}));
}

TEST_F(VectorEditor, FinishingFramesThatAddNothing)
{
    // Enter with Ctrl+Z: neither a shape nor an undo.
    Open(TwoSquares());
    Tool("Add/Remove Shape", "Point");
    AnswerTableDialog(2, 2, {"p", "3"}, true);
    Click(40, 42);
    ASSERT_EQ(Features(), 3);
    Tool("Add/Remove Shape", "Polygon");
    Click(40, 40);
    Click(50, 40);
    Click(45, 50);
    Frame(At(45, 50), {Key(kEnter), Key(kZ, kCtrl)});
    EXPECT_EQ(Features(), 3);
    // The one record is that of the point added above; had Ctrl+Z been obeyed, the list would be
    // empty and the point gone.
    EXPECT_EQ(editor->m_Edits.size(), 1);
    EXPECT_EQ(editor->m_PolygonPoints.size(), 3);

    // A cancelled dialog keeps what was drawn, and the next Enter asks again.
    std::shared_ptr<bool> asked = AnswerTableDialog(2, 2, {"x", "1"}, false);
    Keys(kEnter);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(Features(), 3);
    EXPECT_EQ(editor->m_PolygonPoints.size(), 3);
    asked = AnswerTableDialog(2, 2, {"x", "1"}, true);
    Keys(kEnter);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(Features(), 4);
}

TEST_F(VectorEditor, ALayerWithoutColumnsStillGetsTheFeature)
{
    Open(TwoSquares(false));
    Tool("Add/Remove Shape", "Point");
    // No texts, as there are no columns to fill, yet the dialog still comes up and has to be
    // accepted.
    std::shared_ptr<bool> asked = AnswerTableDialog(2, 2, {}, true);
    Click(40, 42);
    EXPECT_TRUE(*asked);
    ASSERT_EQ(Features(), 3);
    EXPECT_EQ(Coordinates(ShapeOf(2)), (std::vector<double>{40, 42}));
    // Undo takes it out again (and frees it: nothing else holds it).
    Keys(kZ, kCtrl);
    EXPECT_EQ(Features(), 2);
    EXPECT_TRUE(editor->m_Edits.isEmpty());
}

TEST_F(VectorEditor, ADeletedFeatureComesBackWhereItWasWithItsValues)
{
    Open(TwoSquares());
    Tool("Select Feature");
    Click(20, 20);
    Feature *a = Layer()->GetFeature(0);
    ASSERT_EQ(editor->GetSelectedFeature(), a);
    EXPECT_EQ(editor->GetSelectedShape(), a->GetShape(0));
    Keys(kDelete);
    ASSERT_EQ(Features(), 1);
    EXPECT_EQ(Value(0, 0), "b");
    // Again: the feature is gone already, an empty record.
    Keys(kDelete);
    // Two records now, the real deletion and the empty one. The first undo below uses up the empty
    // one and changes nothing; the second brings "a" back.
    EXPECT_EQ(editor->m_Edits.size(), 2);
    EXPECT_EQ(editor->m_Edits.last().Type, -1);
    Keys(kZ, kCtrl);
    EXPECT_EQ(Features(), 1);
    Keys(kZ, kCtrl);
    ASSERT_EQ(Features(), 2);
    // The very same object returns at index 0, so the undo record must keep the removed feature
    // alive instead of freeing or copying it.
    EXPECT_EQ(Layer()->GetFeature(0), a);
    EXPECT_EQ(Value(0, 0), "a");
    EXPECT_EQ(Value(0, 1), "1");
    // An empty history: nothing.
    Keys(kZ, kCtrl);
    EXPECT_EQ(Features(), 2);
    EXPECT_TRUE(editor->m_Edits.isEmpty());
}

TEST_F(VectorEditor, EditShapeMovesOneVertexAndUndoRestoresItExactly)
{
    Open(TwoSquares());
    Tool("Edit Shape");
    const std::vector<double> before = Coordinates(ShapeOf(0));

    // 100 px or more from every vertex: the selection is cleared.
    render->Run([this]() { editor->SetSelected(Layer()->GetFeature(0), ShapeOf(0)); });
    // (45, 45) is 15 units from both (30, 30) and (60, 60) on each axis, about 212 pixels, so no
    // vertex is in reach.
    Press(45, 45);
    Release(45, 45);
    EXPECT_EQ(editor->GetSelectedShape(), nullptr);
    EXPECT_EQ(editor->GetSelectedFeature(), nullptr);
    EXPECT_EQ(Coordinates(ShapeOf(0)), before);

    // Near (30, 30): only that vertex follows the mouse.
    Press(31, 31);
    Frame(At(33, 32));
    Frame(At(35.5f, 33.25f));
    Release(35.5f, 33.25f);
    std::vector<double> moved = before;
    // 35.5 - 31 = 4.5 and 33.25 - 31 = 2.25, which takes the vertex to (34.5, 32.25). These
    // fractions are exact in binary, so the comparison can be exact too.
    moved[4] += 4.5;
    moved[5] += 2.25;
    EXPECT_EQ(Coordinates(ShapeOf(0)), moved);
    EXPECT_EQ(Coordinates(ShapeOf(1)), SquareRing(60, 60, 80, 80));
    EXPECT_EQ(editor->GetSelectedShape(), ShapeOf(0));
    // The whole drag makes a single record, however many frames it took.
    EXPECT_EQ(editor->m_Edits.size(), 1);
    EXPECT_TRUE(editor->IsChanged());

    Keys(kZ, kCtrl);
    EXPECT_EQ(Coordinates(ShapeOf(0)), before);
    EXPECT_EQ(editor->GetSelectedShape(), ShapeOf(0));
    EXPECT_TRUE(editor->m_Edits.isEmpty());
}

TEST_F(VectorEditor, ShiftReleasedMidDragEndsTheDragWithAnUndoableRecord)
{
    Open(TwoSquares());
    Tool("Edit Shape");
    const std::vector<double> before = Coordinates(ShapeOf(0));
    Press(31, 31);
    Frame(At(33, 32));
    manager->OnKey(kShift, 0, GLFW_RELEASE, 0);
    // The release never reaches the editor; the drag ends here all the same.
    Frame(At(34, 34));
    EXPECT_FALSE(editor->m_Dragging);
    std::vector<double> moved = before;
    // The frame that notices the missing Shift still applies its own movement: 34 - 31 = 3 on both
    // axes. The later frame at (40, 40) must add nothing.
    moved[4] += 3.0;
    moved[5] += 3.0;
    EXPECT_EQ(Coordinates(ShapeOf(0)), moved);
    Frame(At(40, 40));
    EXPECT_EQ(Coordinates(ShapeOf(0)), moved);
    ASSERT_EQ(editor->m_Edits.size(), 1);

    manager->OnKey(kShift, 0, GLFW_PRESS, 0);
    Keys(kZ, kCtrl);
    EXPECT_EQ(Coordinates(ShapeOf(0)), before);
}

TEST_F(VectorEditor, MoveShapeMovesTheShapeAndUndoRestoresIt)
{
    Open(TwoSquares());
    Tool("Move Shape");
    const std::vector<double> before = Coordinates(ShapeOf(0));
    // Each drag moves the square by (5, 2), so two make (10, 4) and two records. The second press
    // at (20, 20) still hits it, as the square then covers 15..35 by 12..32.
    for (int drag = 0; drag < 2; drag++) {
        Press(20, 20);
        Frame(At(22.5f, 21));
        Release(25, 22);
    }
    std::vector<double> moved = before;
    for (size_t i = 0; i < moved.size(); i++) {
        moved[i] += i % 2 == 0 ? 10.0 : 4.0;
    }
    EXPECT_EQ(Coordinates(ShapeOf(0)), moved);
    EXPECT_EQ(Coordinates(ShapeOf(1)), SquareRing(60, 60, 80, 80));
    ASSERT_EQ(editor->m_Edits.size(), 2);

    Keys(kZ, kCtrl);
    for (size_t i = 0; i < moved.size(); i++) {
        // One undo takes back one drag, not both.
        moved[i] -= i % 2 == 0 ? 5.0 : 2.0;
    }
    EXPECT_EQ(Coordinates(ShapeOf(0)), moved);
    Keys(kZ, kCtrl);
    EXPECT_EQ(Coordinates(ShapeOf(0)), before);
    EXPECT_EQ(editor->GetSelectedShape(), ShapeOf(0));
}

TEST_F(VectorEditor, ChangingTheToolDuringADragEndsItAndKeepsThePoints)
{
    Open(TwoSquares());
    Tool("Add/Remove Shape", "Polygon");
    Click(40, 40);
    Click(50, 40);
    Tool("Move Shape");
    Press(20, 20);
    Frame(At(25, 20));
    ASSERT_TRUE(editor->m_Dragging);
    ASSERT_NE(editor->GetSelectedShape(), nullptr);
    // Called directly while the button is still down, so the editor itself has to finish the drag,
    // record it and drop the selection.
    editor->ChangeParameter("Type", "Select Feature");
    EXPECT_FALSE(editor->m_Dragging);
    EXPECT_EQ(editor->GetSelectedShape(), nullptr);
    EXPECT_EQ(editor->GetSelectedFeature(), nullptr);
    EXPECT_EQ(editor->m_PolygonPoints.size(), 2);
    // The move made so far is kept, and undoable.
    Frame(At(30, 20));
    // 10 + 5 from the frame at (25, 20). The later frame at (30, 20) no longer moves the shape.
    EXPECT_EQ(Coordinates(ShapeOf(0))[0], 15.0);
    Keys(kZ, kCtrl);
    EXPECT_EQ(Coordinates(ShapeOf(0)), SquareRing(10, 10, 30, 30));
}

TEST_F(VectorEditor, SavedFilesReadBackWithTheEdits)
{
    struct Case
    {
        const char *name;
        int epsg;
    };
    // LIBKML writes WGS 84 only: the ".kml" layer is in it already.
    for (const Case &c : {Case{"edited.shp", 0}, Case{"edited.kml", 4326}}) {
        SCOPED_TRACE(c.name);
        // Set before Open, which gives it to the file, so that the saved file carries this CRS.
        projection = c.epsg == 0 ? GeoProjection::GetGeneric() : GeoProjection::GetFromEPSG(c.epsg);
        Open(TwoSquares());
        Tool("Add/Remove Shape", "Rectangle");
        Press(40, 42);
        Release(50, 55);
        AnswerTableDialog(2, 2, {"p", "5"}, true);
        Keys(kEnter);
        ASSERT_EQ(Features(), 3);
        const QString path = dir.filePath(c.name);
        EXPECT_TRUE(editor->OnSaveAs(path));
        EXPECT_FALSE(editor->IsChanged());
        EXPECT_EQ(editor->GetCurrentFilePath(), path);
        EXPECT_EQ(layer->GetFilePath(), path);

        // Read back through the loader, independently of the editor's state in memory.
        std::unique_ptr<ShapeFile, void (*)(ShapeFile *)> back(LoadVector(path), FreeFile);
        ASSERT_EQ(back->GetLayerCount(), 1);
        const ShapeLayer *l = back->GetLayer(0);
        ASSERT_EQ(l->GetFeatureCount(), 3);
        const std::vector<double> a = Coordinates(l->GetFeature(0)->GetShape(0));
        EXPECT_EQ(a.size(), 10u);
        EXPECT_NEAR(a[0], 10.0, 1e-6);
        const std::vector<double> p = Coordinates(l->GetFeature(2)->GetShape(0));
        ASSERT_EQ(p.size(), 10u);
        EXPECT_NEAR(p[0], 40.0, 1e-6);
        EXPECT_NEAR(p[1], 42.0, 1e-6);
        // Indices 4 and 5 are the corner opposite the start whichever way round the ring runs, so
        // a writer that reverses rings does not upset this check.
        EXPECT_NEAR(p[4], 50.0, 1e-6);
        EXPECT_NEAR(p[5], 55.0, 1e-6);
        QStringList names, counts;
        for (int i = 0; i < l->GetNumberOfAttributes(); i++) {
            for (int f = 0; f < 3; f++) {
                // Columns are found by name, so their order in the file and any others the format
                // brings along do not matter.
                if (l->GetAttributeName(i) == "label") {
                    names << l->GetAttributeList(i)->GetValueAsString(f);
                } else if (l->GetAttributeName(i) == "count") {
                    counts << l->GetAttributeList(i)->GetValueAsString(f);
                }
            }
        }
        EXPECT_EQ(names, (QStringList{"a", "b", "p"}));
        EXPECT_EQ(counts, (QStringList{"1", "2", "5"}));
        Close();
    }
    projection = GeoProjection::GetGeneric();
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(VectorEditor, AFailedSaveChangesNothing)
{
    const QString path = dir.filePath("kept.shp");
    {
        std::unique_ptr<ShapeFile, void (*)(ShapeFile *)> first(TwoSquares(), FreeFile);
        // Puts a good file on disk first, so that the bytes before and after the failed save can
        // be compared.
        ASSERT_TRUE(SaveVector(first.get(), path, "ESRI Shapefile"));
    }
    const QByteArray shp = Bytes(path), dbf = Bytes(dir.filePath("kept.dbf"));
    Open(LoadVector(path), path);
    Tool("Move Shape");
    Press(20, 20);
    Release(25, 20);
    ASSERT_TRUE(editor->IsChanged());
    // Both the pointer and the vertices are compared later: a failed save must neither replace
    // this copy nor bring the unsaved move into it.
    ShapeFile *backup = editor->m_OriginalShapes;
    const std::vector<double> saved = Coordinates(backup->GetLayer(0)->GetFeature(0)->GetShape(0));

    // The folder does not exist, so the file cannot be created there.
    const QString missing = dir.filePath("no/such/folder/x.shp");
    EXPECT_FALSE(editor->OnSaveAs(missing));
    EXPECT_FALSE(gdaltest::TakeLog(0).isEmpty());
    EXPECT_TRUE(editor->IsChanged());
    EXPECT_EQ(editor->GetCurrentFilePath(), path);
    EXPECT_EQ(layer->GetFilePath(), path);
    EXPECT_EQ(editor->m_OriginalShapes, backup);
    EXPECT_EQ(Coordinates(backup->GetLayer(0)->GetFeature(0)->GetShape(0)), saved);
    EXPECT_EQ(Bytes(path), shp);
    EXPECT_EQ(Bytes(dir.filePath("kept.dbf")), dbf);
    EXPECT_FALSE(QFileInfo::exists(missing));
    Close();

    // The same failure through OnSave, which writes to the layer's own path, here one that cannot
    // be written.
    Open(TwoSquares(), missing);
    Tool("Move Shape");
    Press(20, 20);
    Release(25, 20);
    EXPECT_FALSE(editor->OnSave());
    EXPECT_FALSE(gdaltest::TakeLog(0).isEmpty());
    EXPECT_TRUE(editor->IsChanged());
}

TEST_F(VectorEditor, StoppingShowsTheLastSavedFileWithoutVertexPoints)
{
    const QString path = dir.filePath("saved.shp");
    Open(TwoSquares(), path);
    EXPECT_TRUE(layer->m_DrawPoints);
    Tool("Move Shape");
    Press(20, 20);
    Release(25, 20);
    // Makes the first move the saved state, with the square's left edge at 15. The second move and
    // the deletion of "b" below stay unsaved and must vanish on closing.
    ASSERT_TRUE(editor->OnSave());
    const std::vector<double> saved = Coordinates(ShapeOf(0));
    Press(20, 20);
    Release(30, 30);
    Tool("Select Feature");
    Click(70, 70);
    Keys(kDelete);
    ASSERT_EQ(Features(), 1);

    // The editor is taken down as in Close, but the layer is kept so that it can be checked. With
    // the editor gone, the next frame draws the layer alone, and TearDown's Close skips the
    // editor.
    render->Run([this]() {
        editor->OnClose();
        editor->OnDestroy(manager);
        editor.reset();
    });
    EXPECT_FALSE(layer->m_DrawPoints);
    EXPECT_TRUE(layer->m_ShapesChanged);
    ASSERT_EQ(Features(), 2);
    EXPECT_EQ(Coordinates(ShapeOf(0)), saved);
    EXPECT_EQ(Value(1, 0), "b");
    // The layer draws the file it now shows.
    Frame(At(50, 50));
}

// A 4326 view of points in metres: the pick tolerance is a share of the view
// in degrees, measured in metres where the mouse is.
TEST_F(VectorEditor, AViewInDegreesPicksTheFeatureUnderTheMouseInMetres)
{
    auto *l = new ShapeLayer();
    l->SetType(SHAPE_POINT);
    // Listed first: a tolerance too large would find it first.
    for (double x : {500700.0, 500500.0}) {
        auto *f = new Feature();
        f->AddShape(new KRZPoint(x, 5000500.0));
        l->AddFeature(f);
    }
    auto *file = new ShapeFile();
    file->AddLayer(l);
    // Open cannot be used here, since it gives file and view the same CRS. The file takes this
    // one, and the member is then switched to the view's before At reads it.
    projection = GeoProjection::GetFromEPSG(32631);
    file->SetProjection(projection);
    layer.reset(new UIVectorLayer(file, "utm", true, QString(), false));
    editor.reset(static_cast<UIVectorLayerEditor *>(layer->GetEditor()));
    projection = GeoProjection::GetFromEPSG(4326);

    std::unique_ptr<GeoCoordTransformer> toView(
        GeoCoordTransformer::GetCoordTransformer(GeoProjection::GetFromEPSG(32631), projection));
    // 20 m beside the second point; the view 0.02 degrees wide.
    const KRZVector2 mouse = toView->Transform(KRZVector2(500520.0f, 5000500.0f));
    GeoWindowState s = At(0, 0);
    // Centres the view on the mouse, which is therefore at pixel 500 of 1000 on both axes.
    s.tlx = mouse.x - 0.01f;
    s.tly = mouse.y - 0.01f;
    s.width = s.height = 0.02f;
    s.brx = s.tlx + s.width;
    s.bry = s.tly + s.height;
    s.MouseGeoPosX = mouse.x;
    s.MouseGeoPosZ = mouse.y;
    s.MousePosX = s.MousePosY = 500.0f;
    ASSERT_TRUE(render->Run([&]() {
        layer->OnPrepare(manager, s);
        layer->OnCRSChanged(manager, s, nullptr);
        editor->OnPrepare(manager);
        editor->OnCRSChanged(manager, s, nullptr);
    }));
    Tool("Edit Attributes");
    ASSERT_TRUE(render->Run([&]() {
        // Sends the press without a frame step, so the pick can be checked before any dialog
        // opens.
        editor->OnGeoMousePressed(0, 1, s, KRZVector3(mouse.x, 0.0f, mouse.y));
        EXPECT_EQ(editor->m_DoAlterAttributeFeature, l->GetFeature(1));
        // Withdraws the request, or the frame that follows would open a dialog that nobody
        // answers.
        editor->m_DoAlterAttributeDialog = false;
    }));
    Tool("Select Feature");
    ASSERT_TRUE(render->Run([&]() {
        FrameNow(s, {Mouse(0, 1), Mouse(0, 0)});
        EXPECT_EQ(editor->GetSelectedFeature(), l->GetFeature(1));
    }));
    projection = GeoProjection::GetGeneric();
}

TEST_F(VectorEditor, ALayerWithoutShapesGivesAnEditorThatDoesNotExist)
{
    UIVectorLayer empty;
    std::unique_ptr<UILayerEditor> e(empty.GetEditor());
    // An editor object is returned even without shapes, so callers have to ask Exists rather than
    // test for null.
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->Exists());
    EXPECT_FALSE(empty.m_DrawPoints);
    EXPECT_EQ(e->GetAttributes(), nullptr);
    EXPECT_FALSE(e->OnSave());
}

TEST_F(VectorEditor, ARightClickDuringADragLeavesTheMoveUndoable)
{
    Open(TwoSquares());
    Tool("Move Shape");
    Press(20, 20);
    // The right click clears the selection, but the drag goes on to its release: the left edge
    // ends at 10 + 5 = 15, and one undo takes back the whole move.
    Frame(At(22, 20), {Mouse(1, 1), Mouse(1, 0)});
    EXPECT_EQ(editor->GetSelectedShape(), nullptr);
    Release(25, 20);
    EXPECT_EQ(Coordinates(ShapeOf(0))[0], 15.0);
    Keys(kZ, kCtrl);
    EXPECT_EQ(Coordinates(ShapeOf(0)), SquareRing(10, 10, 30, 30));
}

// Its own manager: the close ends it.
TEST(VectorEditorClose, ADialogPendingAtCloseIsAnsweredAndTheRenderThreadJoins)
{
    OpenGLCLManager *m = StartManager();
    ASSERT_NE(m, nullptr) << "no manager (tests run under xvfb-run)";
    glfwMakeContextCurrent(nullptr);
    m->OnKey(kShift, 0, GLFW_PRESS, 0);
    auto *layer = new UIVectorLayer(TwoSquares(), "shapes", true, QString(), false);
    auto *editor = static_cast<UIVectorLayerEditor *>(layer->GetEditor());
    GeoWindowState s;
    s.width = s.height = 100.0f;
    s.scr_width = s.scr_height = 1000.0f;
    s.MouseGeoPosX = s.MouseGeoPosZ = 45.0f;
    editor->ChangeParameter("Type", "Add/Remove Shape");
    editor->ChangeParameter("Shape", "Point");
    {
        RenderThread render(m);
        // Posted rather than run, because this thread has to close the window while the job is
        // still held by the dialog that the clicked point opens.
        auto done = render.Post([&]() {
            editor->OnGeoMousePressed(0, 1, s, KRZVector3(45, 0, 45));
            editor->OnGeoMousePressed(0, 0, s, KRZVector3(45, 0, 45));
            editor->OnDraw(m, s);
        });
        EXPECT_TRUE(DialogRequested(m, 20000));
        m->SetWindowShouldClose();
        EXPECT_TRUE(render.Wait(done, 20000));
        // Not waited for: the RenderThread destructor at the end of this block runs what is queued
        // before it joins, so the editor is closed and deleted before the layer is freed below.
        render.Post([&]() {
            editor->OnClose();
            delete editor;
        });
    }
    // The dialog that was pending at the close counts as refused, so no point joined the two
    // squares.
    EXPECT_EQ(layer->m_Shapes->GetLayer(0)->GetFeatureCount(), 2);
    FreeFile(layer->m_Shapes);
    delete layer;
    // The render thread has given the context up by now, and this thread takes it for the
    // manager's own clean-up.
    glfwMakeContextCurrent(m->window);
    m->Destroy();
    delete m;
}

} // namespace
