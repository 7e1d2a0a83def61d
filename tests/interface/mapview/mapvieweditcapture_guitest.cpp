// The vector editor's attribute dialog on the program's render loop while a
// recording and a playing time series run: the frame that finishes a polygon
// waits for the dialog with its locks held, and the Qt thread's timers must
// neither wait for those locks nor pile up work while the dialog is open.

#include "interface/layer/editors/uivectorlayereditor.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "io/gdal/gdaltestsupport.h"
#include "io/gdal/iogdalshape.h"
#include "openglcl/managertest.h"
#include "support/coutcapture.h"
#include "support/framecounter.h"
#include "support/mapviewhost.h"
#include "support/tabledialog.h"
#include "support/vectorfixture.h"
#include "support/videodecode.h"
#include "support/worldframe.h"

#include <GLFW/glfw3.h>

#include <QAction>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace krztest;

namespace {

constexpr int kShift = GLFW_KEY_LEFT_SHIFT;

// Answers with 0 a table dialog that no one has shown within the time limit,
// so that a frame waiting for it ends and the test fails instead of hanging.
class DialogWatchdog
{
public:
    DialogWatchdog(OpenGLCLManager *m, int ms)
        : m_Thread([this, m, ms]() {
              std::unique_lock<std::mutex> lock(m_Mutex);
              if (!m_Wake.wait_for(lock, std::chrono::milliseconds(ms), [this]() { return m_Stop; })) {
                  m_Fired = true;
                  m->RefuseDialogs();
              }
          })
    {
    }
    ~DialogWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    bool Fired() const { return m_Fired; }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::atomic<bool> m_Fired{false};
    std::thread m_Thread;
};

// What the Qt thread saw while one attribute dialog was open.
struct DuringDialog
{
    bool seen = false;
    bool inDialog = false;
    int frames = -1;
    int captures = -1;
    int steps = -1;
    int beats = -1;
};

class EditWhileCapturing : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gdaltest::SetUpGDALOnce(); }

    void SetUp() override
    {
        m = StartManager();
        ASSERT_NE(m, nullptr) << "no manager (tests run under xvfb-run)";
        SetWindowSize(*m, 200, 100);
        ASSERT_TRUE(dir.isValid());
        GetMessages();
    }
    void TearDown() override
    {
        if (m != nullptr) {
            m->OnKey(kShift, 0, GLFW_RELEASE, 0);
            m->Destroy();
            delete m;
        }
    }

    OpenGLCLManager *m = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(EditWhileCapturing, APolygonsAttributeDialogPausesRecordingAndPlayingWhichGoOnAfter)
{
    const QString shp = dir.filePath("areas.shp");
    {
        auto *file = new ShapeFile();
        file->AddLayer(LayerOf("areas", SHAPE_POLYGON, {RectanglePolygon(10, 10, 30, 30)}, {"a"}));
        ASSERT_TRUE(SaveVector(file, shp, "ESRI Shapefile"));
        file->Destroy();
        delete file;
    }

    MapViewHost h(m);
    UILayer *playing = h.AddPlaying("playing");
    auto *areas = dynamic_cast<UIVectorLayer *>(h.window->GetUIVectorLayerFromFile(shp));
    ASSERT_NE(areas, nullptr);
    h.window->AddUILayer(areas, true);
    h.window->LookAt(BoundingBox(0.0, 100.0, 0.0, 100.0));
    emit h.window->OnMapsChanged();
    ServeQueued();
    h.tool->m_WidthBox->setValue(64);
    h.tool->m_HeightBox->setValue(48);
    h.tool->m_FPSBox->setValue(0.05);
    const QString video = dir.filePath("editing.mp4");
    h.tool->m_RecordFile->setText(video);
    // The dialog hand-over runs from the manager's event hook, armed by its first call.
    m->ProcessEvents();

    FrameCounter frames;
    m->SetCallBackFrame(&FrameCounter::OnFrame, &frames);
    std::unique_ptr<RenderLoop> loop(new RenderLoop(*m, *h.window));
    ASSERT_TRUE(WaitUntil([&]() { return frames.count > 2; }, 30000)) << "frames run";

    LayerWidget *row = nullptr;
    for (LayerWidget *r : h.tool->Rows()) {
        row = r != nullptr && r->m_Name->text() == areas->GetName() ? r : row;
    }
    ASSERT_NE(row, nullptr) << h.RowNames().join(", ").toStdString();
    row->cEditAct->trigger();
    auto *editor = dynamic_cast<UIVectorLayerEditor *>(h.tool->Edits()->Editor());
    ASSERT_NE(editor, nullptr);
    editor->ChangeParameter("Type", "Add/Remove Shape");
    editor->ChangeParameter("Shape", "Polygon");

    int ticks = 0;
    QObject::connect(&h.tool->m_VideoTimer, &QTimer::timeout, [&ticks]() { ticks++; });
    // A timer of the test's own: the capture timer does not fire while a
    // capture it started waits inside the dialog.
    int beats = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&beats]() { beats++; });
    beat.start(10);
    CoutCapture out;
    const auto captures = [&out]() { return out.Count("get video frame"); };
    const auto time = [playing]() { return playing->GetStyle().m_CurrentTime; };
    h.tool->OnVideoRecord();
    ASSERT_TRUE(WaitUntil([&]() { return captures() >= 2 && time() > 0; }, 30000)) << "recording and playing";

    const auto features = [&]() {
        m->TakeGLLocks();
        const int n = areas->m_Shapes->GetLayer(0)->GetFeatureCount();
        m->ReleaseGLLocks();
        return n;
    };
    GeoWindowState view;
    m->TakeGLLocks();
    view = h.window->m_CurrentWindowState;
    m->ReleaseGLLocks();
    const auto geoX = [&view](float px) { return view.tlx + (view.brx - view.tlx) * px / view.scr_pixwidth; };
    const auto geoY = [&view](float py) { return view.bry + (view.tly - view.bry) * py / view.scr_pixheight; };
    const double pixel = (view.brx - view.tlx) / view.scr_pixwidth;

    // Three Shift+clicks, each in a frame after the one that saw the pointer
    // arrive (as a hand gives them), then Shift+Enter in a frame of its own.
    const auto nextFrames = [&]() {
        const int now = frames.count;
        ASSERT_TRUE(WaitUntil([&]() { return frames.count > now + 1; }, 20000));
    };
    const auto drawPolygon = [&](float dx) {
        m->OnKey(kShift, 0, GLFW_PRESS, 0);
        for (const QPointF &p : {QPointF(0.5, 0.3), QPointF(0.7, 0.3), QPointF(0.6, 0.7)}) {
            m->OnMouseMove((p.x() + dx) * view.scr_pixwidth, p.y() * view.scr_pixheight);
            nextFrames();
            m->OnMouseKey(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, GLFW_MOD_SHIFT);
            m->OnMouseKey(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, GLFW_MOD_SHIFT);
            nextFrames();
        }
    };
    // Arms the answer: the Qt thread waits inside the dialog for ten capture
    // intervals, then types the value and accepts.
    DuringDialog during;
    int ticksAtClose = 0;
    int capturesAtClose = 0;
    const auto answer = [&](const QString &value) {
        during = DuringDialog();
        WhenModal<LayerInfoWidget>(
            [&, value](LayerInfoWidget *d) {
                during.seen = true;
                const int f = frames.count;
                const int c = captures();
                const int t = time();
                const int b = beats;
                QTest::qWait(500);
                during.inDialog = m->IsInDialog();
                during.frames = frames.count - f;
                during.captures = captures() - c;
                during.steps = time() - t;
                during.beats = beats - b;
                QAbstractItemModel *cells = d->m_Table->model();
                cells->setData(cells->index(2, 2), value);
                ticksAtClose = ticks;
                capturesAtClose = captures();
                d->accept();
            },
            std::make_shared<bool>(false), 30000);
    };
    const auto expectPausedThenGoingOn = [&](int featureCount, double dx, const QString &value) {
        EXPECT_TRUE(during.seen);
        EXPECT_TRUE(during.inDialog);
        EXPECT_EQ(during.frames, 0) << "the world view is not redrawn";
        EXPECT_EQ(during.captures, 0) << "no video frame while the dialog is open";
        EXPECT_EQ(during.steps, 0) << "the time series waits";
        EXPECT_GE(during.beats, 3) << "the Qt thread's timers ran";

        ASSERT_TRUE(WaitUntil([&]() { return features() == featureCount; }, 20000));
        m->TakeGLLocks();
        ShapeLayer *l = areas->m_Shapes->GetLayer(0);
        const QString name = l->GetAttributeList(0)->GetValueAsString(featureCount - 1);
        ASSERT_EQ(l->GetFeature(featureCount - 1)->GetShapeCount(), 1);
        const KRZShape *shape = l->GetFeature(featureCount - 1)->GetShape(0);
        std::vector<double> xy;
        if (shape->GetType() == SHAPE_POLYGON) {
            const Ring *r = static_cast<const KRZPolygon *>(shape)->GetExtRing();
            xy.assign(r->GetVertexData(), r->GetVertexData() + 2 * r->GetVertexCount());
        }
        m->ReleaseGLLocks();
        EXPECT_EQ(name, value);
        ASSERT_EQ(xy.size(), 6u);
        const double expected[6] = {geoX((0.5 + dx) * view.scr_pixwidth), geoY(0.3f * view.scr_pixheight),
                                    geoX((0.7 + dx) * view.scr_pixwidth), geoY(0.3f * view.scr_pixheight),
                                    geoX((0.6 + dx) * view.scr_pixwidth), geoY(0.7f * view.scr_pixheight)};
        for (int i = 0; i < 6; i++) {
            EXPECT_NEAR(xy[i], expected[i], pixel) << i;
        }

        // Both go on, and the ticks that fell into the dialog left no captures behind.
        const int f = frames.count;
        const int t = time();
        ASSERT_TRUE(WaitUntil([&]() { return ticks >= ticksAtClose + 3 && frames.count > f && time() > t; }, 30000));
        const int capturesAfter = captures() - capturesAtClose;
        EXPECT_GE(capturesAfter, 1);
        EXPECT_LE(capturesAfter, ticks - ticksAtClose + 1);
    };

    {
        SCOPED_TRACE("the event hook shows the dialog");
        DialogWatchdog watchdog(m, 60000);
        drawPolygon(0.0f);
        answer("first");
        m->OnKey(GLFW_KEY_ENTER, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
        m->OnKey(GLFW_KEY_ENTER, 0, GLFW_RELEASE, GLFW_MOD_SHIFT);
        ASSERT_TRUE(WaitUntil([&]() { return during.seen || watchdog.Fired(); }, 90000));
        EXPECT_FALSE(watchdog.Fired()) << "the dialog did not open";
        expectPausedThenGoingOn(2, 0.0, "first");
    }
    // The frame asks while the Qt thread is busy; a capture then comes before
    // the hook can show the dialog and waits for a lock that the waiting frame
    // holds: the layer lock for its view, or, with its view taken, the GL locks.
    const GeoWindowState still = h.tool->CaptureState(64, 48);
    struct Gap
    {
        const char *name;
        const char *value;
        float dx;
        std::function<void()> capture;
    };
    const Gap gaps[] = {
        {"a capture tick", "second", -0.3f, [&]() { h.tool->GetVideoFrame(); }},
        {"a capture with its view", "third", 0.25f, [&]() { delete h.window->DoExternalDraw(still); }},
    };
    int count = 2;
    for (const Gap &g : gaps) {
        SCOPED_TRACE(g.name);
        DialogWatchdog watchdog(m, 60000);
        drawPolygon(g.dx);
        answer(g.value);
        m->OnKey(GLFW_KEY_ENTER, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
        m->OnKey(GLFW_KEY_ENTER, 0, GLFW_RELEASE, GLFW_MOD_SHIFT);
        const auto requested = [&]() {
            QMutexLocker lock(&m->m_DialogMutex);
            return m->m_DoDialog;
        };
        while (!requested() && !watchdog.Fired()) {
            QThread::msleep(2);
        }
        g.capture();
        ASSERT_TRUE(WaitUntil([&]() { return during.seen || watchdog.Fired(); }, 90000));
        EXPECT_FALSE(watchdog.Fired()) << "the dialog did not open";
        expectPausedThenGoingOn(++count, g.dx, g.value);
    }

    h.tool->OnVideoStop();
    const int written = captures();
    const Decoded d = Decode(video, [](const AVFrame *) {});
    EXPECT_TRUE(d.opened);
    EXPECT_EQ(static_cast<int>(d.numbers.size()), written);

    h.tool->Edits()->Stop();
    const int f = frames.count;
    EXPECT_TRUE(WaitUntil([&]() { return frames.count > f + 1; }, 20000));
    loop.reset();
}
