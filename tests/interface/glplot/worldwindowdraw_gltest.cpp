/*
 * Draws whole frames and single passes of a WorldWindow in a real OpenGL context and checks which
 * layer calls happen, in what order and into which render targets. Recording layers and editors
 * append a line per call to a log shared with the test, which then compares the log with the
 * expected order. A layer that draws real quads serves the tests that read pixels, positions and
 * terrain heights back. Most changes to the layer list take effect in the next Frame, so tests
 * change something, run a frame and then look.
 */
#include <gtest/gtest.h>

#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/gl3delevationprovider.h"
#include "interface/glplot/worldgltransforms.h"
#include "interface/glplot/worldwindow.h"
#include "interface/layer/uilayereditor.h"
#include "interface/styles/krzstyle.h"
#include "model/model.h"
#include "openglcl/managertest.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"
#include "support/fakelayer.h"
#include "support/gltestcontext.h"
#include "support/messagelog.h"
#include "support/testpaths.h"
#include "support/worldframe.h"

#include <QImage>
#include <QSignalSpy>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// A layer that logs the frame and pass calls it receives as "<tag> <call>",
// legends with their slot, and remembers the last draw state.
class FrameRecorder : public krztest::FakeLayer
{
public:
    // The log is borrowed and has to outlive the layer's calls. FakeLayer takes the tag as its
    // first argument, and the user flag is set here afterwards.
    FrameRecorder(QStringList *log, QString tag, bool user) : FakeLayer(tag, false, "", false), m_Log(log), m_Tag(tag)
    {
        m_IsUser = user;
    }
    QStringList *m_Log;
    QString m_Tag;
    // Overwritten by OnDrawGeo and by OnDraw3D, so it holds the state of whichever ran last; the
    // other passes leave it alone.
    GeoWindowState m_Last;

    void OnPrepare(OpenGLCLManager *, GeoWindowState) override
    {
        // Marks the layer as prepared so that later frames do not prepare it again. A test that
        // sets this back to false gets another OnPrepare.
        m_IsPrepared = true;
        Write("OnPrepare");
    }
    void OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        // Clearing the flag answers the request. A test sets it again to ask for one more call in
        // a later frame.
        m_IsCRSChanged = false;
        Write("OnCRSChanged");
    }
    void OnDraw(OpenGLCLManager *, GeoWindowState) override { Write("OnDraw"); }
    void OnDestroy(OpenGLCLManager *) override { Write("OnDestroy"); }
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState s, WorldGLTransformManager *) override
    {
        m_Last = s;
        Write("OnDrawGeo");
    }
    void OnDrawGeoElevation(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        Write("OnDrawGeoElevation");
    }
    void OnDrawLegend(OpenGLCLManager *, GeoWindowState s) override
    {
        Write(QString("OnDrawLegend %1/%2").arg(s.legendindex).arg(s.legendtotal));
    }
    void OnMouseMove(KRZVector2, KRZVector2) override { Write("input"); }
    void OnPreDraw3D(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override { Write("OnPreDraw3D"); }
    void OnDraw3D(OpenGLCLManager *, GeoWindowState s, WorldGLTransformManager *) override
    {
        m_Last = s;
        Write("OnDraw3D");
    }
    void OnDraw3DGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override { Write("OnDraw3DGeo"); }
    void OnPostDraw3D(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        Write("OnPostDraw3D");
    }
    void OnDraw3DPostProcess(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        Write("OnDraw3DPostProcess");
    }
    void OnDraw3DTransparancyDepthMap(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        Write("OnDraw3DTransparancyDepthMap");
    }
    void OnDraw3DTransparentLayer(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        Write("OnDraw3DTransparentLayer");
    }
    void OnDraw3DPostPostProcess(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        Write("OnDraw3DPostPostProcess");
    }

private:
    // Gives lines such as "u1 OnDrawGeo". The expected lists in the tests are written in this
    // form.
    void Write(const QString &call) { m_Log->append(m_Tag + " " + call); }
};

class EditorRecorder : public krztest::FakeEditor
{
public:
    // The name appears only in the OnClose and OnDestroy lines, which is enough to tell two
    // editors apart. The other calls are logged as "editor" whatever the name is.
    EditorRecorder(QStringList *log, UILayer *layer, const QString &name = "editor")
        : FakeEditor(layer), m_Log(log), m_Name(name)
    {
    }
    // The log may be gone when the world window deletes its editor at the end of a test.
    ~EditorRecorder() override
    {
        if (m_Deleted != nullptr) {
            *m_Deleted = true;
        }
    }
    QStringList *m_Log;
    QString m_Name;
    // Optional flag in the test that the destructor sets to true. When given, it has to live
    // longer than the editor.
    bool *m_Deleted = nullptr;
    void OnClose() override { m_Log->append(m_Name + " OnClose"); }
    void OnDestroy(OpenGLCLManager *) override { m_Log->append(m_Name + " OnDestroy"); }
    void OnPrepare(OpenGLCLManager *) override
    {
        m_IsPrepared = true;
        m_Log->append("editor OnPrepare");
    }
    void OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        m_Log->append("editor OnCRSChanged");
    }
    void OnDraw(OpenGLCLManager *, GeoWindowState) override { m_Log->append("editor OnDraw"); }
    void OnDrawGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        m_Log->append("editor OnDrawGeo");
    }
};

class WorldDrawTest : public krztest::WorldFrameTest
{
protected:
    // Hands the new layer to the window and returns the pointer for looking at it. Once a frame
    // has removed the layer, that pointer must not be followed any more.
    FrameRecorder *Add(const QString &tag, bool user)
    {
        auto *l = new FrameRecorder(&log, tag, user);
        w->AddUILayer(l, false);
        return l;
    }
    // Matches the text anywhere in a line, not just at its start. Asking for "OnDrawGeo" therefore
    // also finds "OnDrawGeoElevation", so tests clear the log between the colour and the elevation
    // pass.
    QStringList Calls(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : log) {
            if (line.contains(prefix)) {
                out.append(line);
            }
        }
        return out;
    }

    QStringList log;
};

// One render target and what it should look like. The getter runs inside the loop, because the
// targets do not exist until a frame was drawn.
struct TargetSpec
{
    const char *what;
    std::function<OpenGLCLMSAARenderTarget *(WorldWindow &)> get;
    int w, h, samples;
    GLenum format;
    int r32;
};

} // namespace

TEST_F(WorldDrawTest, TheFirstFrameMakesTheTargetsAndAResizeRemakesOnlyTheWindowSizedOnes)
{
    // The size is set before the first frame, so the window-sized targets are made at 160 x 80
    // straight away.
    krztest::SetWindowSize(*m, 160, 80);
    Frame();
    const TargetSpec specs[] = {
        {"level colour 0", [](WorldWindow &x) { return x.m_2D3DRenderCTargets.at(0); }, 1500, 1500, 1, GL_RGB8, 0},
        {"level colour 1", [](WorldWindow &x) { return x.m_2D3DRenderCTargets.at(1); }, 1500, 1500, 1, GL_RGB8, 0},
        {"level colour 2", [](WorldWindow &x) { return x.m_2D3DRenderCTargets.at(2); }, 1000, 1000, 1, GL_RGB8, 0},
        {"level depth 0", [](WorldWindow &x) { return x.m_2D3DRenderDTargets.at(0); }, 1000, 1000, 1, GL_R32F, 0},
        {"level depth 2", [](WorldWindow &x) { return x.m_2D3DRenderDTargets.at(2); }, 1000, 1000, 1, GL_R32F, 0},
        {"layer colour", [](WorldWindow &x) { return x.m_3DLayerRenderTargetC; }, 1500, 1500, 1, GL_RGB8, 0},
        {"layer depth", [](WorldWindow &x) { return x.m_3DLayerRenderTargetD; }, 1000, 1000, 1, GL_R32F, 0},
        {"3D", [](WorldWindow &x) { return x.m_3DRenderTarget; }, 160, 80, 4, GL_RGB8, 6},
        {"TD", [](WorldWindow &x) { return x.m_TDRenderTarget; }, 160, 80, 4, GL_R32F, 0},
    };
    for (const TargetSpec &s : specs) {
        // Checked before the getters run, since they index these lists with at() and need an entry
        // to be there.
        ASSERT_EQ(w->m_2D3DRenderCTargets.size(), 3);
        ASSERT_EQ(w->m_2D3DRenderDTargets.size(), 3);
        OpenGLCLMSAARenderTarget *t = s.get(*w);
        ASSERT_NE(t, nullptr) << s.what;
        EXPECT_EQ(t->m_FrameBufferWidth, s.w) << s.what;
        EXPECT_EQ(t->m_FrameBufferHeight, s.h) << s.what;
        EXPECT_EQ(t->m_MSAA, s.samples) << s.what;
        EXPECT_EQ(t->m_format, s.format) << s.what;
        EXPECT_EQ(t->m_nlayersr32, s.r32) << s.what;
        EXPECT_EQ(t->m_nlayersrgba8, 0) << s.what;
        glBindFramebuffer(GL_FRAMEBUFFER, t->fb_MSAAId);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << s.what;
    }
    EXPECT_EQ(w->m_2D3DRenderTargetScales, QList<float>({6.0f, 40.0f, 250.0f}));
    EXPECT_EQ(w->m_2D3DTransformManager.size(), 3);
    ASSERT_EQ(w->m_ElevationProvider->m_ElevationMaps.size(), 3);
    for (cTMap *e : w->m_ElevationProvider->m_ElevationMaps) {
        EXPECT_EQ(e->nrRows(), 1000);
        EXPECT_EQ(e->nrCols(), 1000);
    }
    for (cTMap *r : {w->m_3DScreenPosX, w->m_3DScreenPosY, w->m_3DScreenPosZ}) {
        // Rows follow the window height and columns its width, so 160 x 80 gives 80 rows.
        EXPECT_EQ(r->nrRows(), 80);
        EXPECT_EQ(r->nrCols(), 160);
    }

    const GLuint levelName = w->m_2D3DRenderCTargets.at(0)->fb_MSAAId;
    const GLuint layerName = w->m_3DLayerRenderTargetD->fb_MSAAId;
    // The 3D target stays the same object and is resized in place, so it is compared by pointer.
    // The targets of fixed size are compared by framebuffer name, which shows that the resize did
    // not rebuild them.
    OpenGLCLMSAARenderTarget *threeD = w->m_3DRenderTarget;
    krztest::SetWindowSize(*m, 120, 70);
    Frame();
    EXPECT_EQ(w->m_3DRenderTarget, threeD);
    EXPECT_EQ(w->m_3DRenderTarget->m_FrameBufferWidth, 120);
    EXPECT_EQ(w->m_3DRenderTarget->m_FrameBufferHeight, 70);
    EXPECT_EQ(w->m_3DRenderTarget->m_nlayersr32, 6);
    EXPECT_EQ(w->m_TDRenderTarget->m_FrameBufferWidth, 120);
    EXPECT_EQ(w->m_TDRenderTarget->m_FrameBufferHeight, 70);
    for (cTMap *r : {w->m_3DScreenPosX, w->m_3DScreenPosY, w->m_3DScreenPosZ}) {
        EXPECT_EQ(r->nrRows(), 70);
        EXPECT_EQ(r->nrCols(), 120);
    }
    EXPECT_EQ(w->m_2D3DRenderCTargets.at(0)->fb_MSAAId, levelName);
    EXPECT_EQ(w->m_3DLayerRenderTargetD->fb_MSAAId, layerName);
}

// Removals, replacements and the editor's end: each leaves after OnDestroy,
// and a frame announces all of it once.
TEST_F(WorldDrawTest, RemovalsReplacementsAndTheEditorEndInOneFrameWithOneSignal)
{
    struct Case
    {
        const char *what;
        bool removeLayer;
        bool replaceLayer;
        bool editor;
        bool emptyList;
        int emitted;
    };
    const Case cases[] = {
        {"layer removed", true, false, false, false, 1},
        {"layer and editor removed", true, false, true, false, 1},
        {"layer replaced", false, true, false, false, 1},
        {"editor alone, empty list", false, false, true, true, 1},
        {"nothing flagged", false, false, false, false, 0},
    };
    for (const Case &c : cases) {
        // SetUp is called by hand to give every case a new window. The log belongs to the fixture
        // and lives on, so it has to be emptied as well.
        SetUp();
        log.clear();
        if (c.emptyList) {
            DropBuiltInLayers();
        }
        FrameRecorder *a = c.emptyList ? nullptr : Add("a", true);
        FrameRecorder *b = c.emptyList ? nullptr : Add("b", true);
        // Made in every case but handed to the window only when a layer is replaced; otherwise the
        // test deletes it after the frame.
        auto *replacement = new FrameRecorder(&log, "r", true);
        if (c.removeLayer) {
            w->RemoveUILayer(a, false);
        }
        if (c.replaceLayer) {
            w->ReplaceUILayer(a, replacement);
        }
        if (c.editor) {
            auto *e = new EditorRecorder(&log, b);
            w->SetEditor(e);
            e->SetRemove();
        }
        // Attached after the requests were made, so it counts only the signals sent during Frame.
        QSignalSpy spy(w.get(), &WorldWindow::OnMapsChanged);
        // The ID and the index are read before the frame, because the layer may be gone after it.
        // The later checks with `a` compare the pointer without following it.
        const int idA = a != nullptr ? a->GetID() : 0;
        const int indexA = w->m_UILayerList.indexOf(a);
        Frame();
        EXPECT_EQ(spy.count(), c.emitted) << c.what;
        if (c.removeLayer || c.replaceLayer) {
            EXPECT_EQ(Calls("a OnDestroy").size(), 1) << c.what;
            EXPECT_FALSE(w->m_UILayerList.contains(a)) << c.what;
        }
        if (c.replaceLayer) {
            EXPECT_EQ(w->m_UILayerList.indexOf(replacement), indexA) << c.what;
            EXPECT_EQ(replacement->GetID(), idA) << c.what;
        } else {
            delete replacement;
        }
        if (c.editor) {
            EXPECT_EQ(w->m_LayerEditor, nullptr) << c.what;
            EXPECT_EQ(Calls("editor OnClose").size(), 1) << c.what;
            EXPECT_LT(log.indexOf("editor OnClose"), log.indexOf("editor OnDestroy")) << c.what;
        }
        // The case with the empty list is left out here because its editor logs an OnDestroy,
        // which this search would find.
        if (!c.removeLayer && !c.replaceLayer && !c.emptyList) {
            EXPECT_TRUE(Calls("OnDestroy").isEmpty()) << c.what;
        }
        Frame();
        EXPECT_EQ(Calls("a OnDestroy").size(), c.removeLayer || c.replaceLayer ? 1 : 0) << c.what << " once";
    }
}

// An edit that begins before the next frame has closed the stopped editor: the stopped one is
// still closed, destroyed and deleted in that frame (its layer gets its saved state back), and
// the new one stays.
TEST_F(WorldDrawTest, AnEditorStoppedAndReplacedBeforeTheNextFrameIsStillClosed)
{
    FrameRecorder *a = Add("a", true);
    auto *stopped = new EditorRecorder(&log, a, "stopped");
    bool deleted = false;
    stopped->m_Deleted = &deleted;
    w->SetEditor(stopped);
    Frame();
    // Only flags the editor. The closing is due in the next Frame, and the new editor is set
    // before that comes.
    stopped->SetRemove();
    auto *next = new EditorRecorder(&log, a, "next");
    w->SetEditor(next);
    log.clear();
    Frame();
    EXPECT_EQ(Calls("stopped").join("|"), "stopped OnClose|stopped OnDestroy");
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(Calls("next OnClose").isEmpty());
    EXPECT_EQ(w->m_LayerEditor, next);
    log.clear();
    Frame();
    EXPECT_TRUE(Calls("stopped").isEmpty()) << "closed once";
}

// One 2D frame over a non-user layer, two user layers and an editor.
TEST_F(WorldDrawTest, A2DFrameCallsTheLayersInTheDriversAndThePassesOrder)
{
    DropBuiltInLayers();
    FrameRecorder *n = Add("n", false);
    FrameRecorder *u1 = Add("u1", true);
    FrameRecorder *u2 = Add("u2", true);
    n->m_HasLegend = true;
    u1->m_HasLegend = true;
    u2->m_HasLegend = true;
    auto *e = new EditorRecorder(&log, u2);
    w->SetEditor(e);
    {
        QMutexLocker input(&w->MouseStateMutex);
        // The movement makes the window pass mouse input to the layers, which shows up as the
        // "input" lines in the expected order.
        w->m_MouseState.Move_X = 3.0f;
        w->m_MouseState.Pos_x = 5.0f;
    }
    // Added and removed before any frame, so it gets OnDestroy without ever having been prepared.
    w->RemoveUILayer(Add("gone", true), false);
    Frame();
    // User layers draw first, then the editor, then the layer that is not a user layer, which so
    // ends up on top even though it was added first. Frame work (OnDraw) goes to the user layers
    // and the editor only. Legend slots are numbered with the user layers first: 0 and 1 for u1
    // and u2, 2 for n.
    const QStringList expected = {
        "gone OnDestroy",
        "n OnCRSChanged", "u1 OnCRSChanged", "u2 OnCRSChanged", "editor OnCRSChanged",
        "n input", "u1 input", "u2 input",
        "u1 OnDraw", "u2 OnDraw", "editor OnDraw",
        "u1 OnPrepare", "u1 OnCRSChanged", "u1 OnDrawGeo",
        "u2 OnPrepare", "u2 OnCRSChanged", "u2 OnDrawGeo",
        "editor OnPrepare", "editor OnCRSChanged", "editor OnDrawGeo",
        "n OnPrepare", "n OnDrawGeo",
        "u1 OnDrawLegend 0/3", "u2 OnDrawLegend 1/3", "n OnDrawLegend 2/3",
    };
    QStringList got;
    for (const QString &line : log) {
        if (!line.startsWith("editor OnMouse")) {
            got.append(line);
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(u1->m_Last.GL_FrameBuffer, m->GetFrameBuffer()) << "2D frames draw into the window's target";

    // Later frames: OnCRSChanged only where the layer asks for it.
    log.clear();
    u2->m_IsCRSChanged = true;
    Frame();
    EXPECT_EQ(Calls("OnCRSChanged"), QStringList({"u2 OnCRSChanged", "editor OnCRSChanged"}));
}

// Five layers, each differing in one respect: switched off, flagged for removal, drawn as
// elevation, elevation with hill shade, and an overlay that is not a user layer. The colour pass
// skips the plain elevation layer but draws the hill-shaded one, and it draws the overlay although
// its draw flag is off.
TEST_F(WorldDrawTest, FrameWorkAndColourDrawsGoOnlyToLayersThatQualify)
{
    DropBuiltInLayers();
    FrameRecorder *hidden = Add("hidden", true);
    FrameRecorder *flagged = Add("flagged", true);
    FrameRecorder *dem = Add("dem", true);
    FrameRecorder *demhs = Add("demhs", true);
    FrameRecorder *overlay = Add("overlay", false);
    hidden->SetDraw(false);
    dem->SetDrawAsDEM(true);
    demhs->SetDrawAsDEM(true);
    demhs->SetDrawAsHillShade(true);
    overlay->SetDraw(false);
    Frame();
    log.clear();
    // Flagged after the removal step, as a GUI thread may do during a frame.
    flagged->m_IsPrepared = false;
    flagged->m_DoRemove = true;
    {
        // The pass is called directly instead of through Frame, so the test has to take the layer
        // mutex and set the target buffers itself.
        QMutexLocker lock(&w->m_UILayerMutex);
        w->m_CurrentDrawWindowState.GL_FrameBuffer = m->GetFrameBuffer();
        w->m_CurrentDrawWindowState.GL_PrimaryFrameBuffer = m->GetFrameBuffer();
        w->DrawToFrameBuffer2D(w->m_CurrentDrawWindowState, nullptr);
    }
    EXPECT_EQ(Calls("OnDrawGeo"), QStringList({"demhs OnDrawGeo", "overlay OnDrawGeo"}));
    EXPECT_EQ(Calls("flagged"), QStringList({"flagged OnPrepare", "flagged OnCRSChanged"}))
        << "an unprepared flagged layer is prepared, not drawn";
    // Taken back before the next Frame, which would otherwise remove the layer that later checks
    // expect.
    flagged->m_DoRemove = false;
    log.clear();
    {
        QMutexLocker lock(&w->m_UILayerMutex);
        OpenGLCLMSAARenderTarget *d = w->m_2D3DRenderDTargets.at(0);
        GeoWindowState s = w->m_CurrentDrawWindowState;
        s.GL_FrameBuffer = d;
        s.scr_pixwidth = 1000;
        s.scr_pixheight = 1000;
        w->DrawToFrameBuffer2DElevation(s, nullptr);
        EXPECT_EQ(Calls("OnDrawGeoElevation"), QStringList({"dem OnDrawGeoElevation", "demhs OnDrawGeoElevation"}));
        // The recording layers draw nothing, so the whole target should still hold the clear
        // value. The first and the last pixel stand for two opposite corners, and -1e30 marks a
        // place without elevation.
        const std::vector<float> z = krztest::ReadTextureRed32F(d->GetTexture(), 1000, 1000);
        EXPECT_FLOAT_EQ(z.at(0), -1e30f) << "an uncovered elevation pixel";
        EXPECT_FLOAT_EQ(z.at(z.size() - 1), -1e30f);
    }

    log.clear();
    Frame();
    QStringList frameWork;
    for (const QString &line : log) {
        // The ending with its leading space picks out OnDraw alone; a search with Calls would also
        // return OnDrawGeo and the legend lines.
        if (line.endsWith(" OnDraw")) {
            frameWork.append(line);
        }
    }
    EXPECT_EQ(frameWork, QStringList({"flagged OnDraw", "dem OnDraw", "demhs OnDraw"}));

    // No legends without the user interface, but the overlays still draw.
    log.clear();
    for (FrameRecorder *l : {hidden, dem, demhs, overlay}) {
        l->m_HasLegend = true;
    }
    // Switched on so that it would show a legend too, which makes the empty result depend on the
    // interface setting alone.
    hidden->SetDraw(true);
    w->SetUIDraw(false);
    Frame();
    EXPECT_TRUE(Calls("OnDrawLegend").isEmpty());
    EXPECT_EQ(Calls("overlay OnDrawGeo").size(), 1);
}

TEST_F(WorldDrawTest, TheModelsResetRemovesAndRebuildsItsLayersOnlyWhenAsked)
{
    // `removed` concerns the old layer marked as belonging to the model, `added` the water height
    // layer built from the model's maps. Having maps is not enough: without a reset request
    // nothing changes.
    struct Case
    {
        const char *what;
        bool reset;
        bool mapsSet;
        bool removed;
        bool added;
    };
    const Case cases[] = {
        {"reset with maps", true, true, true, true},
        {"reset without maps", true, false, true, false},
        {"no reset", false, true, false, false},
    };
    for (const Case &c : cases) {
        SetUp();
        KRZModel model(m, nullptr);
        w->SetModel(&model);
        FrameRecorder *old = Add("old model layer", true);
        old->m_IsModel = true;
        model.m_RequiresUIReset = c.reset;
        model.m_UIMapsSet = c.mapsSet;
        model.m_MemorySave = true;
        const int before = w->m_UILayerList.size();
        Frame();
        EXPECT_FALSE(model.m_RequiresUIReset) << c.what;
        EXPECT_EQ(w->m_UILayerList.contains(old), !c.removed) << c.what;
        EXPECT_EQ(w->GetUILayerFromName("Water Height (m)") != nullptr, c.added) << c.what;
        // The net change in the list: a reset with maps takes one layer away and adds one, so the
        // size stays the same, while a reset without maps leaves one fewer.
        EXPECT_EQ(w->m_UILayerList.size(), before - (c.removed ? 1 : 0) + (c.added ? 1 : 0)) << c.what;
        w->SetModel(nullptr);
        // The model is a local of the loop body, so the window has to let go of it and be
        // destroyed before the body ends.
        w.reset();
    }
}

namespace {

// A 3D layer drawing two overlapping quads with depth testing: first the
// near one (left, red, position (1, 2, 3)), then the far one (right, green,
// position (4, 7, 5)); both over the middle half of the rows. The
// elevation pass gets `height` everywhere. Positions x and z are relative to
// the camera.
class Fake3DLayer : public krztest::FakeLayer
{
public:
    explicit Fake3DLayer(float height) : FakeLayer("3d", false, "", false), m_Height(height)
    {
        m_IsUser = false;
    }
    ~Fake3DLayer() override { delete m_Program; }
    float m_Height;
    OpenGLProgram *m_Program = nullptr;
    GeoWindowState m_Objects;

    void OnPrepare(OpenGLCLManager *, GeoWindowState) override
    {
        m_Program = new OpenGLProgram();
        const QString dir = krztest::FixtureDir() + "/glplot/";
        m_Program->LoadProgram(dir + "fake3d.vert", dir + "fake3d.frag");
        m_IsPrepared = true;
    }
    // Clears the target to one value instead of drawing, so the terrain is flat and just as high
    // everywhere in the level.
    void OnDrawGeoElevation(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        const GLfloat h[4] = {m_Height, 0, 0, 1};
        glClearBufferfv(GL_COLOR, 0, h);
    }
    void OnDraw3D(OpenGLCLManager *m, GeoWindowState, WorldGLTransformManager *) override
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Blending would mix positions with the clear value -1e30 and lose them.
        for (GLuint i = 1; i <= 6; i++) {
            // Buffers 1 to 6 are the extra layers of the 3D target that take positions and
            // normals. Buffer 0 is the colour, and its blending is left as it was.
            glDisablei(GL_BLEND, i);
        }
        // The rectangle is left, bottom, right, top in clip coordinates. On 200 columns x = 0.2
        // falls at (0.2 + 1) / 2 x 200 = 120 and the other quad's x = -0.2 at 80, so they overlap
        // between. Depth -0.5 passes first, and 0.5 then fails GL_LESS there.
        Quad(m, {-1.0f, -0.5f, 0.2f, 0.5f}, -0.5f, {1, 0, 0, 1}, {1, 2, 3});
        Quad(m, {-0.2f, -0.5f, 1.0f, 0.5f}, 0.5f, {0, 1, 0, 1}, {4, 7, 5});
        // Blending goes back on and depth testing off, so the passes that follow do not inherit
        // this layer's settings.
        for (GLuint i = 1; i <= 6; i++) {
            glEnablei(GL_BLEND, i);
        }
        glDisable(GL_DEPTH_TEST);
    }
    void OnDraw3DGeo(OpenGLCLManager *, GeoWindowState s, WorldGLTransformManager *) override { m_Objects = s; }

private:
    void Quad(OpenGLCLManager *m, std::array<float, 4> rect, float depth, std::array<float, 4> c,
              std::array<float, 3> p)
    {
        const GLuint prog = m_Program->m_program;
        glUseProgram(prog);
        glUniform4f(glGetUniformLocation(prog, "rect"), rect[0], rect[1], rect[2], rect[3]);
        glUniform1f(glGetUniformLocation(prog, "depth"), depth);
        glUniform4f(glGetUniformLocation(prog, "colour"), c[0], c[1], c[2], c[3]);
        glUniform3f(glGetUniformLocation(prog, "pos"), p[0], p[1], p[2]);
        glUniform3f(glGetUniformLocation(prog, "normal"), 0, 1, 0);
        glBindVertexArray(m->m_Quad->m_vao);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        glUseProgram(0);
    }
};

} // namespace

TEST_F(WorldDrawTest, A3DFrameCompositesTheNearerSurfaceAndReadsThePositionsBack)
{
    DropBuiltInLayers();
    auto *layer = new Fake3DLayer(0.0f);
    w->AddUILayer(layer, false);
    w->SetDraw3D(true);
    Frame();
    ASSERT_TRUE(layer->IsPrepared());

    // The window: 200 x 100; the near quad covers columns 0..119, the far one 80..199, rows 25..74.
    const krztest::RGBA8Image img = krztest::ReadTextureRGBA8(m->GetFrameBuffer()->GetTexture(), 200, 100);
    EXPECT_TRUE(img.IsColor(100, 50, 255, 0, 0)) << "the nearer quad wins where both lie";
    EXPECT_TRUE(img.IsColor(10, 50, 255, 0, 0));
    EXPECT_TRUE(img.IsColor(190, 50, 0, 255, 0));
    EXPECT_TRUE(img.IsColor(100, 90, 128, 128, 128, 3)) << "the grey backdrop";

    const cTMap *py = w->m_3DScreenPosY;
    ASSERT_EQ(py->nrRows(), 100);
    EXPECT_FLOAT_EQ(py->data[50][100], 2.0f);
    EXPECT_FLOAT_EQ(py->data[50][190], 7.0f);
    EXPECT_FLOAT_EQ(py->data[90][100], -1e30f);
    EXPECT_FLOAT_EQ(w->m_3DScreenPosX->data[50][10], 1.0f);
    EXPECT_FLOAT_EQ(w->m_3DScreenPosZ->data[50][10], 3.0f);
    EXPECT_EQ(layer->m_Objects.ScreenPosY, w->m_3DScreenPosY);
    EXPECT_EQ(layer->m_Objects.ScreenNormalZTex, w->m_3DRenderTarget->GetTexture(6));

    // The next frame's cursor: row counted from the top of the window.
    struct Cursor
    {
        float x, y;
        bool hit;
        float geoX;
    };
    // The first two points lie on the red and the green quad. Row 5 from the top is row 94 from
    // the bottom, outside the quads' rows 25 to 74, so the third point must not hit anything.
    for (const Cursor c : {Cursor{10, 50, true, 1.0f}, Cursor{190, 50, true, 4.0f}, Cursor{100, 5, false, 0.0f}}) {
        {
            QMutexLocker input(&w->MouseStateMutex);
            w->m_MouseState.Pos_x = c.x;
            w->m_MouseState.Pos_y = c.y;
        }
        Frame();
        QMutexLocker lock(&w->m_UILayerMutex);
        EXPECT_EQ(w->m_CurrentWindowState.MouseHit, c.hit) << c.x << "," << c.y;
        if (c.hit) {
            // The layer writes positions relative to the camera, so the expected world position is
            // that value plus the camera's x.
            EXPECT_FLOAT_EQ(w->m_CurrentWindowState.MouseGeoPosX, c.geoX + w->m_Camera3D->GetPosition().x);
        }
    }

    // A window size the maps do not have yet: no positions for this pass.
    krztest::SetWindowSize(*m, 120, 70);
    {
        QMutexLocker lock(&w->m_UILayerMutex);
        w->DrawToFrameBuffer3D(w->m_CurrentDrawWindowState);
    }
    EXPECT_EQ(layer->m_Objects.ScreenPosX, nullptr);
    EXPECT_EQ(layer->m_Objects.ScreenPosZ, nullptr);
    EXPECT_EQ(layer->m_Objects.ScreenPosXTex, GeoWindowState::NoTexture);
    EXPECT_EQ(layer->m_Objects.ScreenNormalYTex, GeoWindowState::NoTexture);
    krztest::SetWindowSize(*m, 200, 100);
}

TEST_F(WorldDrawTest, DetailLevelsFollowTheCameraHeightAboveTheTerrain)
{
    DropBuiltInLayers();
    Frame();
    struct Case
    {
        float terrain, camera;
        float edges[3];
    };
    // Level widths are 6, 40 and 250 times the height above the terrain, so 100 gives 600, 4000
    // and 25000. The last row gets the same from 150 - 50. At height 0 the widths are those of a
    // height of 0.01, so a level never shrinks to nothing.
    const Case cases[] = {{0.0f, 0.0f, {0.06f, 0.4f, 2.5f}},
                          {0.0f, 100.0f, {600.0f, 4000.0f, 25000.0f}},
                          {50.0f, 150.0f, {600.0f, 4000.0f, 25000.0f}}};
    for (const Case &c : cases) {
        auto *dem = new Fake3DLayer(c.terrain);
        dem->m_IsUser = true;
        dem->SetDrawAsDEM(true);
        w->AddUILayer(dem, false);
        QMutexLocker lock(&w->m_UILayerMutex);
        // The terrain is known from an earlier frame.
        GeoWindowState s = w->m_CurrentDrawWindowState;
        w->m_Camera3D->m_Position = KRZVector3(10.0f, c.camera, 20.0f);
        w->DrawColoredTerrain3D(&s);
        // Set again before the second pass, so that both start from the same camera position
        // whatever the first one did to it.
        w->m_Camera3D->m_Position = KRZVector3(10.0f, c.camera, 20.0f);
        w->DrawColoredTerrain3D(&s);
        ASSERT_EQ(s.GL_FrameBuffer3DWindow.size(), 3);
        for (int k = 0; k < 3; k++) {
            const BoundingBox &b = s.GL_FrameBuffer3DWindow.at(k);
            EXPECT_NEAR(b.m_MaxX - b.m_MinX, c.edges[k], c.edges[k] * 1e-4) << c.camera << " level " << k;
            EXPECT_NEAR((b.m_MinY + b.m_MaxY) / 2, 20.0, 1e-3) << "centred under the camera";
        }
        EXPECT_FLOAT_EQ(w->m_ElevationProvider->GetElevation(10.0f, 20.0f), c.terrain);
        EXPECT_EQ(s.m_2D3DRenderTargetBoundingBox.size(), 3);
        // Flags this case's terrain for removal, and the frame below carries it out, so the next
        // case does not see two elevation layers.
        dem->m_DoRemove = true;
        lock.unlock();
        Frame();
    }
}

TEST_F(WorldDrawTest, A3DFrameWalksTheLayersInOrderAndHandsOutLegendSlotsUsersFirst)
{
    DropBuiltInLayers();
    FrameRecorder *n = Add("n", false);
    FrameRecorder *u1 = Add("u1", true);
    FrameRecorder *u2 = Add("u2", true);
    for (FrameRecorder *l : {n, u1, u2}) {
        l->m_HasLegend = true;
    }
    w->SetDraw3D(true);
    Frame();
    // The first frame includes the preparation of the layers; only the second one is compared, as
    // it holds the regular calls.
    log.clear();
    Frame();
    QStringList walks;
    for (const QString &line : log) {
        if (line.contains("3D") || line.contains("Legend")) {
            walks.append(line);
        }
    }
    QStringList expected;
    // A pass goes through all the layers before the next pass begins, in the order they were
    // added, so n comes first here. Eight passes over three layers make 24 lines, and only the
    // legends put user layers ahead.
    for (const char *op : {"OnPreDraw3D", "OnDraw3D", "OnDraw3DGeo", "OnDraw3DTransparancyDepthMap",
                           "OnDraw3DTransparentLayer", "OnPostDraw3D", "OnDraw3DPostProcess",
                           "OnDraw3DPostPostProcess"}) {
        for (const char *tag : {"n", "u1", "u2"}) {
            expected.append(QString("%1 %2").arg(tag, op));
        }
    }
    expected << "u1 OnDrawLegend 0/3" << "u2 OnDrawLegend 1/3" << "n OnDrawLegend 2/3";
    EXPECT_EQ(walks, expected);
    EXPECT_EQ(Calls("u1 OnDrawGeo").size(), 3) << "one colour draw per detail level";
    // The terrain levels were drawn through OnDrawGeo first and OnDraw3D came later, so the state
    // kept last is that of the 3D pass.
    EXPECT_EQ(u1->m_Last.GL_FrameBuffer, w->m_3DRenderTarget) << "3D layers draw into the 3D target";
}
