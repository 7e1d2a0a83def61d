/*
 * Draws raster and model layers through the world window into real GL targets and checks the
 * pixels, the layer list and the captured images. Small helpers build a map, copy it to a float
 * texture and colour it from black at 0 to red or green at 1. WorldPassTest stacks such rasters by
 * hand and draws them off screen, in frames or through DoExternalDraw. NativeLayerTest gives a
 * model made-up display maps and lets the window build and remove its layers from them. Maps and
 * textures must outlive the last frame that draws them, and GL calls need the context current on
 * the calling thread.
 */
#include <gtest/gtest.h>

#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/geo/uimodelpointlayer.h"
#include "interface/styles/krzstyle.h"
#include "model/model.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"
#include "support/gltestcontext.h"
#include "support/messagelog.h"
#include "support/wait.h"
#include "support/worldframe.h"

#include <QImage>
#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

const ColorF Red(1.0f, 0.0f, 0.0f, 1.0f);
const ColorF Green(0.0f, 1.0f, 0.0f, 1.0f);
const ColorF Black(0.0f, 0.0f, 0.0f, 1.0f);

// A north-up map of rows x cols cells, all `value`.
cTMap *NorthUpMap(int rows, int cols, double west, double north, double cell, float value)
{
    // Row 0 is the northernmost row: the map starts at `north` and the negative vertical cell size
    // steps south. With 5 rows, north 50 and cell 10 it covers y from 50 down to 0. The caller
    // owns the result.
    auto *map = new cTMap(MaskedRaster<float>(rows, cols, north, west, cell, -cell), QString(), QString(), false);
    std::fill(map->data.data(), map->data.data() + map->data.nr_cells(), value);
    return map;
}

// The map's cells as a GL-only float texture (row 0 first), as the display copy leaves it.
struct MapTexture
{
    // Needs a current GL context, as do Upload() and the destructor. The cells are copied here, so
    // later changes to the map reach the texture only through Upload().
    explicit MapTexture(cTMap *map)
    {
        texture.m_texgl = createTexture2D(map->nrCols(), map->nrRows(), map->data.data(), GL_RED, GL_FLOAT, GL_R32F);
    }
    ~MapTexture() { glDeleteTextures(1, &texture.m_texgl); }
    void Upload(const cTMap *map)
    {
        glBindTexture(GL_TEXTURE_2D, texture.m_texgl);
        // Overwrites the storage made in the constructor without resizing it, so the map must have
        // the same rows and columns as the one given there.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, map->nrCols(), map->nrRows(), GL_RED, GL_FLOAT, map->data.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    OpenGLCLTexture texture;
};

// Black at 0 to `top` at 1, over the interval 0..1.
KRZStyle Ramp(ColorF top)
{
    KRZStyle s = GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI);
    s.m_ColorGradientb1 = KRZColorGradient({0.0f, 1.0f}, {Black, top});
    // The fixed interval makes a cell of 1 the pure top colour and a cell of 0 black, also in a
    // map whose cells are all equal, so the tests can compare exact RGB values.
    s.m_Intervalb1.Set(0.0f, 1.0f);
    return s;
}

// A view of x0..x1 centred at cy, as wide as the target's aspect gives.
GeoWindowState View(float x0, float x1, float cy, int pw, int ph)
{
    GeoWindowState s;
    s.width = x1 - x0;
    // Keeps pixels square: View(0, 200, 25, 200, 100) is 200 * 100 / 200 = 100 high and spans y
    // from -25 to 75. tly is the lower y and bry the upper one.
    s.height = s.width * ph / pw;
    s.scale = s.width;
    s.translation_x = (x0 + x1) / 2;
    s.translation_y = cy;
    s.tlx = x0;
    s.brx = x1;
    s.tly = cy - s.height / 2;
    s.bry = cy + s.height / 2;
    s.scr_pixwidth = s.scr_width = pw;
    s.scr_pixheight = s.scr_height = ph;
    s.scr_ratio = float(ph) / pw;
    return s;
}

// The tests call DropBuiltInLayers() first, so that what they see on the target comes from the
// rasters they add themselves.
class WorldPassTest : public krztest::WorldFrameTest
{
protected:
    // A model layer over map, styled `style`, added last. Its legend is off:
    // it would cover the right edge whose pixels these tests read.
    UIGeoLayer *AddRaster(cTMap *map, MapTexture *tex, const KRZStyle &style)
    {
        // The layer is handed the addresses of the map and the texture, so both must stay alive
        // for as long as it can be drawn.
        UIGeoLayer *l = w->GetUIModelRasterLayer(map, &tex->texture, "raster", "test", true);
        l->SetStyle(style, true);
        l->SetDrawLegend(false);
        w->AddUILayer(l, false);
        return l;
    }
    // Draws the stack into a new 1-sample target of the state's size; the pixels, bottom row first.
    krztest::RGBA8Image DrawOffScreen(GeoWindowState s)
    {
        OpenGLCLMSAARenderTarget t;
        t.Create(int(s.scr_pixwidth), int(s.scr_pixheight), 1, GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 0);
        // The state was passed by value, so pointing it at this local target leaves the caller's
        // state alone.
        s.GL_FrameBuffer = &t;
        s.GL_PrimaryFrameBuffer = &t;
        // Neither ramp contains blue, so a blue pixel is one that was cleared and then not drawn
        // over.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        {
            // The stack is drawn with the layer mutex held, so the list cannot change during the
            // pass; the lock ends before the read-back.
            QMutexLocker lock(&w->m_UILayerMutex);
            w->DrawToFrameBuffer2D(s, nullptr);
        }
        // The pixels are copied out before Destroy() gives up the texture they are read from.
        krztest::RGBA8Image image = krztest::ReadTextureRGBA8(t.GetTexture(), t.m_FrameBufferWidth,
                                                              t.m_FrameBufferHeight);
        t.Destroy();
        return image;
    }
};

// Which pixels of a 200 x 100 target show the raster, row counted from the top.
struct Coverage
{
    const char *what;
    float x0, x1, cy;
    bool onlyNorthRow;
    int left, right, top, bottom; // covered pixel box, end exclusive
};

} // namespace

TEST_F(WorldPassTest, ARasterLandsOnThePixelsOfItsExtent)
{
    // The map spans x 0..100 and y 0..50. The view twice as wide covers x 0..200 and y -25..75, so
    // the raster fills columns 0..99 and starts 75 - 50 = 25 rows below the top, ending before row
    // 75. With only the north row set, one of five map rows is red: 100 / 5 = 20 pixel rows.
    const Coverage cases[] = {
        {"view of its extent", 0, 100, 25, false, 0, 200, 0, 100},
        {"view twice as wide", 0, 200, 25, false, 0, 100, 25, 75},
        {"north row only", 0, 100, 25, true, 0, 200, 0, 20},
    };
    for (const Coverage &c : cases) {
        SetUp();
        DropBuiltInLayers();
        std::unique_ptr<cTMap> map(NorthUpMap(5, 10, 0, 50, 10, c.onlyNorthRow ? 0.0f : 1.0f));
        if (c.onlyNorthRow) {
            for (int col = 0; col < 10; col++) {
                map->data[0][col] = 1.0f;
            }
        }
        MapTexture tex(map.get());
        AddRaster(map.get(), &tex, Ramp(Red));
        const krztest::RGBA8Image img = DrawOffScreen(View(c.x0, c.x1, c.cy, 200, 100));
        // Sampling each third pixel still checks both sides of an edge closely: row 24 must be
        // outside and row 27 inside the edge at 25, column 99 inside and column 102 outside the
        // edge at 100.
        for (int row = 0; row < 100; row += 3) {
            for (int x = 0; x < 200; x += 3) {
                const bool inside = x >= c.left && x < c.right && row >= c.top && row < c.bottom;
                // The cases count rows from the top and the image from the bottom, so row 0 is y
                // 99.
                const int y = 99 - row;
                if (inside) {
                    ASSERT_TRUE(img.IsColor(x, y, 255, 0, 0)) << c.what << " at " << x << "," << row;
                } else if (c.onlyNorthRow) {
                    // The raster covers the whole view in this case, and its zero cells are drawn
                    // black, not left transparent.
                    ASSERT_TRUE(img.IsBlack(x, y)) << c.what << " at " << x << "," << row;
                } else {
                    ASSERT_TRUE(img.IsColor(x, y, 0, 0, 255)) << c.what << " at " << x << "," << row;
                }
            }
        }
    }
}

TEST_F(WorldPassTest, LaterLayersLieOnTopAndAnEmptyStackLeavesTheClearedTarget)
{
    DropBuiltInLayers();
    EXPECT_TRUE(DrawOffScreen(View(0, 100, 25, 200, 100)).IsColor(100, 50, 0, 0, 255)) << "empty stack";
    std::unique_ptr<cTMap> map(NorthUpMap(5, 10, 0, 50, 10, 1.0f));
    MapTexture tex(map.get());
    AddRaster(map.get(), &tex, Ramp(Red));
    // Both layers cover the same extent, so the centre pixel depends on their order alone: green
    // wins until SetDraw(false) uncovers the red one.
    UIGeoLayer *top = AddRaster(map.get(), &tex, Ramp(Green));
    EXPECT_TRUE(DrawOffScreen(View(0, 100, 25, 200, 100)).IsColor(100, 50, 0, 255, 0));
    top->SetDraw(false);
    EXPECT_TRUE(DrawOffScreen(View(0, 100, 25, 200, 100)).IsColor(100, 50, 255, 0, 0)) << "hidden top layer";
}

// A GUI-like thread flips the drawing flags and restyles a layer while frames
// run: each frame draws it in one written state.
TEST_F(WorldPassTest, FlagsAndStylesChangedDuringFramesGiveWholeStates)
{
    DropBuiltInLayers();
    std::unique_ptr<cTMap> map(NorthUpMap(5, 10, 0, 50, 10, 1.0f));
    MapTexture tex(map.get());
    UIGeoLayer *l = AddRaster(map.get(), &tex, Ramp(Red));
    std::atomic<bool> stop{false};
    // Visibility changes before the colour, so a frame can meet the layer shown in the colour of
    // the previous pass: at i = 2 it is switched on while still green from i = 1, then turns red.
    // Red, green and the blue backdrop are therefore all valid results.
    std::thread gui([&]() {
        for (int i = 0; !stop.load(); i++) {
            l->SetDraw(i % 2 == 0);
            l->SetDrawAsDEM(i % 3 == 0);
            // GetStyleRef() gives access to the layer's own style, so the gradient is replaced
            // under the style mutex; otherwise a frame could read it half written.
            QMutexLocker style(l->GetStyleMutex());
            l->GetStyleRef()->m_ColorGradientb1 = KRZColorGradient({0.0f, 1.0f}, {Black, i % 2 ? Green : Red});
        }
    });
    for (int f = 0; f < 100; f++) {
        const krztest::RGBA8Image img = DrawOffScreen(View(0, 100, 25, 20, 10));
        const bool red = img.IsColor(10, 5, 255, 0, 0);
        const bool green = img.IsColor(10, 5, 0, 255, 0);
        const bool none = img.IsColor(10, 5, 0, 0, 255);
        // These checks do not return early: leaving the test here would destroy a thread that was
        // not joined, which terminates the program.
        EXPECT_TRUE(red || green || none) << "frame " << f;
        // The raster fills the view, so the pixel row must have the colour of its centre from end
        // to end. Two colours in one row would mean that the state changed within a frame.
        for (int x = 0; x < 20; x++) {
            EXPECT_TRUE(img.IsColor(x, 5, img.At(10, 5)[0], img.At(10, 5)[1], img.At(10, 5)[2])) << "frame " << f;
        }
    }
    // The thread refers to locals of this test, so it has to end before they go out of scope.
    stop = true;
    gui.join();
}

namespace {

// The display data of a model run on a 20 x 10 DEM (west 1000, north 5000,
// cell 10): the left half of the water heights 0, the right half 1.
struct FakeRun
{
    explicit FakeRun(KRZModel &model) : model(model)
    {
        // The order of this list fixes the indices used below: 0 is DEM, 1 HILLSHADE, 2 MUIH, up
        // to 6 for MUI. The model gets plain pointers, while `maps` owns the objects.
        for (cTMap **m : {&model.DEM, &model.HILLSHADE, &model.MUIH, &model.MUIHS, &model.MUIUX, &model.MUIUY,
                          &model.MUI}) {
            *m = NorthUpMap(10, 20, 1000, 5000, 10, 0.0f);
            maps.emplace_back(*m);
        }
        // The water is set before the textures are made, because a MapTexture copies the cells
        // when it is built.
        for (int r = 0; r < 10; r++) {
            for (int c = 10; c < 20; c++) {
                model.MUIH->data[r][c] = 1.0f;
            }
        }
        for (size_t i = 0; i < maps.size(); i++) {
            // Held by pointer, because a copied MapTexture would delete the same GL texture twice.
            textures.emplace_back(new MapTexture(maps[i].get()));
        }
        // textures[0], made from the DEM, is not handed to the model, so the numbering starts at
        // 1.
        model.TUI_HILLSHADE = &textures[1]->texture;
        model.TUI_H = &textures[2]->texture;
        model.TUI_HS = &textures[3]->texture;
        model.TUI_UX = &textures[4]->texture;
        model.TUI_UY = &textures[5]->texture;
        model.TUI_UI = &textures[6]->texture;
    }
    // The end of the run frees the display data.
    void Free()
    {
        // The model's pointers are cleared before the objects behind them are deleted, so it keeps
        // no address of freed data. Deleting the textures needs the GL context.
        for (cTMap **m : {&model.DEM, &model.HILLSHADE, &model.MUIH, &model.MUIHS, &model.MUIUX, &model.MUIUY,
                          &model.MUI}) {
            *m = nullptr;
        }
        for (OpenGLCLTexture **t : {&model.TUI_HILLSHADE, &model.TUI_H, &model.TUI_HS, &model.TUI_UX, &model.TUI_UY,
                                    &model.TUI_UI}) {
            *t = nullptr;
        }
        textures.clear();
        maps.clear();
    }
    KRZModel &model;
    std::vector<std::unique_ptr<cTMap>> maps;
    std::vector<std::unique_ptr<MapTexture>> textures;
};

class NativeLayerTest : public krztest::WorldFrameTest
{
protected:
    void SetUp() override
    {
        krztest::WorldFrameTest::SetUp();
        model = std::make_unique<KRZModel>(m, nullptr);
        run = std::make_unique<FakeRun>(*model);
        w->SetModel(model.get());
    }
    void TearDown() override
    {
        // The window lets go of the model before the display data is freed. The base teardown
        // comes last, since deleting the textures still needs the GL context.
        if (w != nullptr) {
            w->SetModel(nullptr);
        }
        run.reset();
        krztest::WorldFrameTest::TearDown();
    }
    // The frame after the model's first step, or after the run's end (maps clear).
    void ServeReset(bool mapsSet)
    {
        // The frame acts on both flags together: a reset with maps set adds the model's layers,
        // and one without them takes the layers out. At the end of a run this comes before Free(),
        // while the maps still exist.
        model->m_RequiresUIReset = true;
        model->m_UIMapsSet = mapsSet;
        Frame();
    }
    QStringList UserNames()
    {
        QStringList names;
        for (UILayer *l : w->m_UILayerList) {
            if (l->IsUser()) {
                names.append(l->GetName());
            }
        }
        return names;
    }
    std::unique_ptr<KRZModel> model;
    // Declared after `model` so that it is destroyed first: it holds a reference to the model.
    std::unique_ptr<FakeRun> run;
};

} // namespace

TEST_F(NativeLayerTest, TheModelsSwitchesChooseTheLayers)
{
    struct Case
    {
        bool memorySave, sf, is, ps, h, ss;
        QStringList names;
    };
    const QString P = "Model Points Layer";
    // The rows expect Flow in place of the water height when sf or is is set, unless memorySave is
    // on, which leaves the water height as the only map layer. The points layer needs ps together
    // with either is, or sf, h and ss; the sixth row lacks h and so has no points.
    const Case cases[] = {
        {false, true, false, false, false, false, {"Hillshade", "Flow", "Velocity", "User Map"}},
        {false, false, false, false, false, false, {"Hillshade", "Water Height (m)", "Velocity", "User Map"}},
        {true, false, false, false, false, false, {"Water Height (m)"}},
        {false, false, true, true, false, false, {"Hillshade", "Flow", "Velocity", "User Map", P}},
        {false, true, false, true, true, true, {"Hillshade", "Flow", "Velocity", "User Map", P}},
        {false, true, false, true, false, true, {"Hillshade", "Flow", "Velocity", "User Map"}},
        {true, false, true, true, false, false, {"Water Height (m)", P}},
    };
    for (const Case &c : cases) {
        // The test framework has already run SetUp() once, so each row first undoes the previous
        // set-up. Otherwise layers and switches of one row would carry over to the next.
        TearDown();
        SetUp();
        model->m_MemorySave = c.memorySave;
        model->m_DoSlopeFailure = c.sf;
        model->m_DoInitialSolids = c.is;
        model->m_DoParticleSolids = c.ps;
        model->m_DoHydrology = c.h;
        model->m_DoSlopeStability = c.ss;
        // The spy is attached before the layers are added. A count of 1 means one signal for the
        // whole set, not one per layer.
        QSignalSpy spy(w.get(), &WorldWindow::OnMapsChanged);
        w->AddNativeUILayers();
        EXPECT_EQ(UserNames(), c.names);
        EXPECT_EQ(spy.count(), 1);
        // The view is aimed at the first layer: the DEM's extent.
        const BoundingBox look = w->GetLook();
        // The DEM runs from west 1000 over 20 columns of 10, that is to 1200: centre 1100, width
        // 200.
        EXPECT_NEAR((look.m_MinX + look.m_MaxX) / 2, 1100.0, 1e-3);
        EXPECT_NEAR(look.m_MaxX - look.m_MinX, 200.0, 1e-3);
    }
}

TEST_F(NativeLayerTest, LayersCarryTheirTextsStylesAndShifts)
{
    model->m_DoSlopeFailure = true;
    model->m_DoParticleSolids = true;
    // Together with the particle solids this brings in the points layer, so that all five layers
    // are there to check.
    model->m_DoInitialSolids = true;
    w->AddNativeUILayers();
    struct Expect
    {
        const char *name;
        const char *file;
        int gradient1;
        // -1 means that no second gradient is checked; 0 is a real index, as for the velocity.
        int gradient2;
    };
    const Expect expected[] = {
        {"Hillshade", "HS (model)", 1, -1},
        {"Flow", "Flow height and content (Model)", 9, 10},
        {"Velocity", "Flow velocity (Model)", 11, 0},
        {"User Map", "UI (Model)", 2, -1},
        {"Model Points Layer", "Model", 2, -1},
    };
    for (const Expect &e : expected) {
        UILayer *l = w->GetUILayerFromName(e.name);
        ASSERT_NE(l, nullptr) << e.name;
        EXPECT_EQ(l->GetFilePath(), e.file) << e.name;
        EXPECT_TRUE(l->IsNative()) << e.name;
        const KRZStyle s = l->GetStyle();
        EXPECT_EQ(s.m_ColorGradientb1.m_Gradient_Stops, GetDefaultGradient(e.gradient1).m_Gradient_Stops) << e.name;
        if (e.gradient2 >= 0) {
            EXPECT_EQ(s.m_ColorGradientb2.m_Gradient_Stops, GetDefaultGradient(e.gradient2).m_Gradient_Stops)
                << e.name;
        }
    }
    const KRZStyle flow = w->GetUILayerFromName("Flow")->GetStyle();
    EXPECT_TRUE(flow.m_IsFractional);
    EXPECT_FLOAT_EQ(flow.m_Intervalb2.GetMax(), 0.25f);
    EXPECT_TRUE(flow.m_HasDuoBand);
    EXPECT_TRUE(w->GetUILayerFromName("Velocity")->GetStyle().m_IsVelocity);
    // The user map is in the stack but starts hidden.
    EXPECT_FALSE(w->GetUILayerFromName("User Map")->IsDraw());
    EXPECT_TRUE(w->GetUILayerFromName("Hillshade")->IsDraw());

    auto *points = dynamic_cast<UIModelPointLayer *>(w->GetUILayerFromName("Model Points Layer"));
    ASSERT_NE(points, nullptr);
    EXPECT_FLOAT_EQ(points->m_ShiftX, 1000.0f) << "west";
    EXPECT_FLOAT_EQ(points->m_ShiftY, 5000.0f) << "north";
    EXPECT_TRUE(points->IsModel());
    EXPECT_FALSE(points->IsFile());
    EXPECT_EQ(points->layertypeName(), "ModelPointLayer");
    // A failure pass may free the buffer and install another: the layer reads the model's member.
    OpenGLCLDataBuffer<float> replacement;
    OpenGLCLDataBuffer<float> *const before = model->m_DataPos;
    model->m_DataPos = &replacement;
    EXPECT_EQ(points->CurrentData(), &replacement);
    // `replacement` is a local, so the model gets its own pointer back before that buffer goes
    // away.
    model->m_DataPos = before;
    EXPECT_FALSE(w->GetUILayerFromName("Hillshade")->IsModel());
}

TEST_F(NativeLayerTest, NewDisplayValuesShowInTheNextFrame)
{
    model->m_MemorySave = true;
    ServeReset(true);
    ASSERT_EQ(UserNames(), QStringList({"Water Height (m)"}));
    Frame();
    const auto pixels = [this]() {
        return krztest::ReadTextureRGBA8(m->GetFrameBuffer()->GetTexture(), 200, 100);
    };
    const krztest::RGBA8Image before = pixels();
    // The 20 columns of the DEM spread over 200 pixels, 10 each: x 50 falls in column 5, which is
    // dry, and x 150 in column 15, which is wet.
    const uint8_t *dry = before.At(50, 50);
    const uint8_t *wet = before.At(150, 50);
    ASSERT_FALSE(dry[0] == wet[0] && dry[1] == wet[1] && dry[2] == wet[2]) << "both halves look alike";
    const int wr = wet[0], wg = wet[1], wb = wet[2];

    std::fill(model->MUIH->data.data(), model->MUIH->data.data() + model->MUIH->data.nr_cells(), 1.0f);
    model->MUIH->data[0][0] = 0.0f; // keeps the range 0..1
    // The texture is a separate copy, so changing the map alone would not reach it; index 2 is the
    // one made from MUIH. The pixel at x 50 must then take the colour the wet half had before.
    run->textures[2]->Upload(model->MUIH);
    Frame();
    EXPECT_TRUE(pixels().IsColor(50, 50, wr, wg, wb)) << "the new water shows";
}

TEST_F(NativeLayerTest, TheEndOfARunTakesEveryModelLayerOutAndASecondRunAddsOneSet)
{
    model->m_DoInitialSolids = true;
    model->m_DoParticleSolids = true;
    ServeReset(true);
    ASSERT_EQ(UserNames().size(), 5);
    QList<UILayer *> added;
    for (UILayer *l : w->m_UILayerList) {
        if (l->IsUser()) {
            // Set by hand, so that finding it false after the reset proves that the layer was told
            // to release its resources, even if no frame had prepared it.
            l->m_IsPrepared = true;
            added.append(l);
        }
    }
    ServeReset(false);
    EXPECT_TRUE(UserNames().isEmpty());
    // The layers are read after they have left the stack, so this check relies on removal not
    // deleting them.
    for (UILayer *l : added) {
        EXPECT_FALSE(l->IsPrepared()) << l->GetName().toStdString() << " got OnDestroy";
    }
    // Freed only after the reset took the layers out. The frames that follow must draw without
    // touching the old maps and textures.
    run->Free();
    for (int f = 0; f < 3; f++) {
        Frame();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The new data is built, and the model pointed at it, before the old FakeRun is destroyed.
    // That one is already empty and its destructor leaves the model alone, so the new pointers
    // stay.
    run = std::make_unique<FakeRun>(*model);
    ServeReset(true);
    ServeReset(true); // the first step of the next run and a repeated reset
    EXPECT_EQ(UserNames(), QStringList({"Hillshade", "Flow", "Velocity", "User Map", "Model Points Layer"}));
}

TEST_F(WorldPassTest, ExternalDrawingGivesTheMapAtAnySizeAndRefusesImpossibleOnes)
{
    DropBuiltInLayers();
    // Over the north half of a view of 0..100 x 0..100.
    std::unique_ptr<cTMap> map(NorthUpMap(5, 10, 0, 100, 10, 1.0f));
    MapTexture tex(map.get());
    AddRaster(map.get(), &tex, Ramp(Red));
    struct Case
    {
        const char *what;
        GeoWindowState view;
        bool in3D;
    };
    // The first two views are centred on y 50, the map's south edge, so the upper half of the
    // image is red and the lower half empty. The last view spans x 40..60 and y 65..85, wholly
    // inside the map, so its single pixel is red.
    const Case cases[] = {
        {"1001 x 500", View(0, 100, 50, 1001, 500), false},
        {"in 3D", View(0, 100, 50, 200, 100), true},
        {"1 x 1 inside the north half", View(40, 60, 75, 1, 1), false},
    };
    for (const Case &c : cases) {
        Frame();
        // Switched on after the frame, just for the capture. The expected pixels are the same as
        // in 2D, so a capture has to give the flat map either way.
        w->m_Draw3D = c.in3D;
        const GeoWindowState drawn = w->m_CurrentDrawWindowState;
        // Set after Frame(), so that nothing the frame does to the clear colour reaches the
        // capture; the empty south is expected in this blue.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        const int cw = int(c.view.scr_pixwidth);
        const int ch = int(c.view.scr_pixheight);
        // The caller owns the image. A refused capture gives a null QImage and not a null pointer,
        // which is why isNull() is called on the result directly.
        std::unique_ptr<QImage> img(w->DoExternalDraw(c.view));
        // The context is made current on this thread again after each capture, as the next frame
        // and the texture's destructor need it.
        glfwMakeContextCurrent(m->window);
        ASSERT_FALSE(img->isNull()) << c.what;
        EXPECT_EQ(img->width(), cw) << c.what;
        EXPECT_EQ(img->height(), ch) << c.what;
        EXPECT_EQ(img->format(), QImage::Format_RGB888) << c.what;
        // Rows of three bytes per pixel are padded to a multiple of 4: 1001 pixels take 3003 bytes
        // and so 3004, 200 take exactly 600, and 1 takes 4.
        EXPECT_EQ(img->bytesPerLine(), (3 * cw + 3) / 4 * 4) << c.what;
        EXPECT_EQ(img->pixelColor(0, 0), QColor(255, 0, 0)) << c.what << ": the top row is the north";
        if (ch > 1) {
            EXPECT_EQ(img->pixelColor(cw - 1, ch - 1), QColor(0, 0, 255)) << c.what << ": the south is empty";
        }
        EXPECT_EQ(w->m_CurrentDrawWindowState.GL_FrameBuffer, drawn.GL_FrameBuffer) << c.what << ": state restored";
        w->m_Draw3D = false;
    }

    krztest::EnsureLog();
    GetMessages();
    // A width of 0 also makes the view's height infinite through the division in View(), and the
    // call must still return. The other size counts on the driver refusing so large a target.
    for (const QSize &size : {QSize(0, 10), QSize(20000, 20000)}) {
        std::unique_ptr<QImage> img(w->DoExternalDraw(View(0, 100, 50, size.width(), size.height())));
        glfwMakeContextCurrent(m->window);
        EXPECT_TRUE(img->isNull());
        EXPECT_TRUE(krztest::HasMessage(GetMessages(),
                                        QString("External drawing failed: cannot create a %1 x %2 render target")
                                            .arg(size.width())
                                            .arg(size.height()),
                                        0));
    }
    // A refused size must not spoil what follows: an ordinary capture and a normal frame still
    // work.
    std::unique_ptr<QImage> after(w->DoExternalDraw(View(0, 100, 50, 64, 64)));
    glfwMakeContextCurrent(m->window);
    EXPECT_EQ(after->size(), QSize(64, 64));
    Frame();
}

// Captures from another thread while the render loop runs: each gets its own
// image, the frames go on, and the frame's draw state is the window's again.
TEST(WorldWindowRenderLoop, CapturesBesideTheRunningLoopAreIndependentAndFramesGoOn)
{
    std::unique_ptr<OpenGLCLManager> m(krztest::StartManager());
    ASSERT_NE(m, nullptr) << "no manager (tests run under xvfb-run)";
    krztest::SetWindowSize(*m, 200, 100);
    auto w = std::make_unique<WorldWindow>(m.get());
    // Without the map border, whose frame would cover the corner pixels.
    for (UILayer *builtIn : w->m_UILayerList) {
        builtIn->m_Exists = false;
    }
    std::unique_ptr<cTMap> map(NorthUpMap(5, 10, 0, 100, 10, 1.0f));
    auto tex = std::make_unique<MapTexture>(map.get());
    UIGeoLayer *l = w->GetUIModelRasterLayer(map.get(), &tex->texture, "raster", "test", true);
    l->SetStyle(Ramp(Red), true);
    w->AddUILayer(l, false);
    // From here on the layer, its map and its texture are in use by the loop, so they stay
    // untouched until it has stopped.
    auto loop = std::make_unique<krztest::RenderLoop>(*m, *w);
    EXPECT_TRUE(loop->FrameAfter(0.0f)) << "frames run";

    std::unique_ptr<QImage> a(w->DoExternalDraw(View(0, 100, 50, 64, 64)));
    std::unique_ptr<QImage> b(w->DoExternalDraw(View(0, 100, 50, 32, 16)));
    ASSERT_FALSE(a->isNull());
    ASSERT_FALSE(b->isNull());
    EXPECT_EQ(a->size(), QSize(64, 64));
    EXPECT_EQ(b->size(), QSize(32, 16));
    EXPECT_EQ(a->pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(b->pixelColor(0, 0), QColor(255, 0, 0));
    // No clear colour is set in this test, so the check is only that the pixel is not the raster's
    // red. The view spans y 25..75, and its bottom row lies south of the map's edge at 50.
    EXPECT_NE(b->pixelColor(31, 15), QColor(255, 0, 0)) << "the south is the backdrop";
    a->setPixelColor(0, 0, QColor(0, 255, 0));
    EXPECT_EQ(b->pixelColor(0, 0), QColor(255, 0, 0)) << "the images share no pixels";

    // Waiting for a frame later than the current one shows that the captures did not stall the
    // loop.
    EXPECT_TRUE(loop->FrameAfter(loop->FrameTime())) << "frames go on";
    // The loop is still running, so the draw state is read under the GL locks; without them a
    // frame could be changing it.
    m->TakeGLLocks();
    EXPECT_EQ(w->m_CurrentDrawWindowState.GL_FrameBuffer, m->GetFrameBuffer());
    m->ReleaseGLLocks();

    // The loop stops first because it draws the window and the texture. Those two go next, while
    // the manager still exists, and the manager is shut down last.
    loop.reset();
    tex.reset();
    w.reset();
    m->Destroy();
}
