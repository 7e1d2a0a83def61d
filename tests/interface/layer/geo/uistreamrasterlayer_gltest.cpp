/*
 * Runs a streamed raster layer on a live OpenGL context and checks what it loads, caches, edits
 * and draws. Tests write small raster files, open them through a data provider and set a style,
 * then call OnDraw before they look at buffers or pixels, because that call does the per-frame
 * upkeep and follows the current time step. Many cases run twice, once with the raster held in
 * memory as whole textures and once with view-sized windows read into stream buffers, and expect
 * the same picture from both. Results are read back from textures, framebuffers and program
 * uniforms.
 */
#include "interface/layer/geo/uistreamrasterlayer.h"

#include "interface/layer/geo/rastertestfiles.h"
#include "openglcl/managertest.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/gltestcontext.h"

#include <GLFW/glfw3.h>

#include <QMutexLocker>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace gdaltest;

namespace {

// Deleter for layers that hold GL objects. It keeps a plain pointer to the manager, so a layer has
// to go while the manager and its context are still alive.
struct Destroyed
{
    OpenGLCLManager *m;
    void operator()(UIStreamRasterLayer *l) const
    {
        // The layer gives up its GL objects while it still exists; after the delete nothing would
        // know their names.
        l->OnDestroy(m);
        delete l;
    }
};
using Layer = std::unique_ptr<UIStreamRasterLayer, Destroyed>;

// A 200 x 200 grid of cell size 1, west 0, north 200, valued row × 1000 + column.
Fixture Large(float offset = 0.0f)
{
    Fixture f;
    f.cols = 200;
    f.rows = 200;
    std::vector<float> cells;
    for (int r = 0; r < 200; r++) {
        for (int c = 0; c < 200; c++) {
            // Columns stay below 1000, so each cell's value tells its row and column: 79020 is row
            // 79, column 20. The offset shifts every value, which shows whether a changed file was
            // read again.
            cells.push_back(offset + 1000.0f * r + c);
        }
    }
    f.bands.push_back(Band{cells});
    // Geotransform order: 0 is the west edge, 1 the cell width, 3 the north edge and 5 the signed
    // cell height, negative when rows run southwards.
    f.gt[0] = 0.0;
    f.gt[1] = 1.0;
    f.gt[3] = 200.0;
    f.gt[5] = -1.0;
    return f;
}

// A 100 x 100 pixel view of the box in the layer's own coordinates.
GeoWindowState View(double minx, double maxx, double miny, double maxy)
{
    GeoWindowState s;
    s.tlx = float(minx);
    s.brx = float(maxx);
    // The "top-left" y takes the smaller coordinate and the "bottom-right" y the larger, so tly is
    // the south edge of the view and bry its north edge.
    s.tly = float(miny);
    s.bry = float(maxy);
    s.width = float(maxx - minx);
    s.height = float(maxy - miny);
    s.translation_x = float(minx + maxx) / 2.0f;
    s.translation_y = float(miny + maxy) / 2.0f;
    // With 100 pixels a side, a view 100 units wide shows one unit per pixel, which is the cell
    // size of the large grid.
    s.scr_pixwidth = s.scr_width = 100.0f;
    s.scr_pixheight = s.scr_height = 100.0f;
    return s;
}

// Reads level 0 of a one-channel texture. GL writes the whole level whatever the vector's size, so
// cols and rows must be the texture's real size or the read runs past the end.
std::vector<float> Texels(OpenGLCLTexture *t, int cols, int rows)
{
    std::vector<float> texels(size_t(cols) * size_t(rows));
    glBindTexture(GL_TEXTURE_2D, t->m_texgl);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

class StreamBuffers : public krztest::ManagerSuiteOn<RasterFiles>
{
protected:
    // Opens the files as one layer ready to draw. Several files are taken as time steps, since the
    // provider's second argument is false. The in-memory switch is set before the layer is built
    // and prepared, so that its textures exist when this returns.
    Layer Make(QList<QString> files, bool memory = false)
    {
        auto *rdp = new RasterDataProvider(files, false);
        if (memory) {
            rdp->SetInMemory();
        }
        Layer l(new UIStreamRasterLayer(rdp, "layer", true, files.first(), false), Destroyed{manager});
        l->OnPrepare(manager, GeoWindowState());
        return l;
    }

    // Asks for the buffer that serves the view, as draw call 0 of a frame, and gives null when the
    // layer isn't in view. OnDraw for the same view comes first, as in a real frame.
    RasterStreamBuffer *Fill(UIStreamRasterLayer *l, const GeoWindowState &s)
    {
        return l->Fill_RasterStreamBuffers(manager, s, nullptr, l->m_Buffersr, 0);
    }
};

// Follows one layer through many frames, so each step starts from the buffers the previous one
// left behind.
TEST_F(StreamBuffers, ChoiceReuseAndAgeing)
{
    const QString path = Write("large.tif", Large());
    Layer l = Make({path});

    struct Case
    {
        const char *what;
        GeoWindowState view;
        bool buffer;
    };
    // Touching isn't overlapping: the layer ends at x 200, so a view from 200 to 300 shares only a
    // line with it and gets no buffer.
    const std::vector<Case> cases = {
        {"view outside", View(300, 400, 0, 100), false},
        {"view touching the east edge from outside", View(200, 300, 0, 100), false},
        {"view edge on layer edge", View(0, 200, 0, 200), true},
        {"layer across the view edge", View(150, 250, 50, 150), true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        l->OnDraw(manager, k.view);
        RasterStreamBuffer *b = Fill(l.get(), k.view);
        EXPECT_EQ(b != nullptr, k.buffer);
        if (b != nullptr) {
            // The same view in the next frame reuses the buffer.
            l->OnDraw(manager, k.view);
            EXPECT_EQ(Fill(l.get(), k.view), b);
        }
    }
    KRZ_EXPECT_NO_GL_ERROR();

    // The window holds whole cells: its corners lie on cell edges and Map row 0 is its north row.
    GeoWindowState view = View(20.3, 120.3, 20.7, 120.7);
    l->OnDraw(manager, view);
    RasterStreamBuffer *b = Fill(l.get(), view);
    ASSERT_NE(b, nullptr);
    // The view starts at 20.3, off the cell edges, so the window has to be widened to whole cells.
    for (float edge : {b->tlx, b->tly, b->brx, b->bry}) {
        EXPECT_FLOAT_EQ(edge, std::round(edge));
    }
    const float first = b->Map->data[0][0];
    // The window's north row is 200 - bry and its first column is tlx. A window with bry 121 and
    // tlx 20 would start with row 79, column 20, so 79020.
    EXPECT_FLOAT_EQ(first, 1000.0f * (200.0f - b->bry) + b->tlx);

    // A small pan shows the same buffer without reading: a changed file still shows its old values.
    Write("large.tif", Large(5.0f));
    // The pan is 5 units, or 5 pixels. Reading again would raise the first value by the 5 added to
    // the file.
    GeoWindowState pan = View(25.3, 125.3, 20.7, 120.7);
    l->OnDraw(manager, pan);
    EXPECT_EQ(Fill(l.get(), pan), b);
    EXPECT_FLOAT_EQ(b->Map->data[0][0], first);

    // A buffer no draw call asked for is gone after the next frame's upkeep.
    l->OnDraw(manager, pan);
    // The first call follows a frame in which the buffer was used; only this second one follows a
    // frame without a Fill.
    l->OnDraw(manager, pan);
    EXPECT_TRUE(l->m_Buffersr.isEmpty());

    // Deep zoom: never finer than the raster.
    GeoWindowState deep = View(100, 102, 100, 102);
    l->OnDraw(manager, deep);
    b = Fill(l.get(), deep);
    ASSERT_NE(b, nullptr);
    // Two units over 100 pixels would ask for cells of 0.02, but the raster's own cell size of 1
    // is the floor. The 0.99 leaves room for float rounding.
    EXPECT_GE(b->cellsize_x, 0.99f);
    EXPECT_GE(b->cellsize_y, 0.99f);

    // Mixed frames keep at most two buffers per band and draw call.
    for (int frame = 0; frame < 50; frame++) {
        // The remainders give a fixed but uneven mix of places and zooms. Frame 4 has x 148 and
        // width 62, so its view from 148 to 210 crosses the east edge.
        const double x = (frame * 37) % 150;
        const double w = 10.0 + (frame * 13) % 120;
        GeoWindowState v = View(x, x + w, x / 2, x / 2 + w);
        l->OnDraw(manager, v);
        Fill(l.get(), v);
        EXPECT_LE(l->m_Buffersr.size(), 2);
    }
    KRZ_EXPECT_NO_GL_ERROR();
}

// Covers a series with one file per time step, then the loss of the file for the step being shown.
TEST_F(StreamBuffers, TimeStepsAndUnreadableFiles)
{
    const QString a = Write("a.001", Large());
    const QString b = Write("a.002", Large(7.0f));
    Layer l = Make({a, b});
    GeoWindowState view = View(0, 200, 0, 200);
    l->OnDraw(manager, view);
    RasterStreamBuffer *buffer = Fill(l.get(), view);
    ASSERT_NE(buffer, nullptr);
    EXPECT_FLOAT_EQ(buffer->Map->data[0][0], 0.0f);

    KRZStyle s = l->GetStyle();
    // The time counts from 1 here and the index from 0, so time 2 selects the second file at index
    // 1. Its values are 7 higher, which tells the steps apart.
    s.m_CurrentTime = 2;
    l->SetStyle(s, false);
    l->OnDraw(manager, view);
    EXPECT_EQ(l->m_CurrentTimeIndex, 1);
    buffer = Fill(l.get(), view);
    ASSERT_NE(buffer, nullptr);
    EXPECT_FLOAT_EQ(buffer->Map->data[0][0], 7.0f) << "a time change reads the new step in that frame";

    // An unreadable file: the buffer keeps its contents, nothing is thrown.
    ASSERT_TRUE(QFile::remove(b));
    // A new, much smaller view and two draws without a Fill retire the old buffer, so the next
    // Fill has to go to the file that is gone.
    GeoWindowState other = View(0, 20, 0, 20);
    l->OnDraw(manager, other);
    l->OnDraw(manager, other);
    buffer = Fill(l.get(), other);
    ASSERT_NE(buffer, nullptr);
    // A failed read must still end as finished with no upload waiting, or later frames would go on
    // waiting for it or upload data that never came.
    EXPECT_TRUE(buffer->write_done);
    EXPECT_FALSE(buffer->update_gpu);
}

// Covers edits made straight in the provider's map, which reach the texture only through the
// layer, and a step change for a series held in memory.
TEST_F(StreamBuffers, InMemoryEditsAndSteps)
{
    Fixture f = Grid();
    const QString path = Write("small.tif", f);
    Layer l = Make({path}, true);
    ASSERT_EQ(l->m_Textures.size(), 1);
    // This points at the provider's own map, not a copy, so writing to it changes what the layer
    // uploads next.
    cTMap *map = l->m_RDP->GetMemoryMap(0, 0);
    ASSERT_NE(map, nullptr);

    struct Case
    {
        const char *what;
        BoundingBox box;
        std::vector<std::pair<int, int>> cells;
    };
    // Boxes are in cell indexes with both ends included, the row range first and then the column
    // range: (1, 1, 2, 2) is the single cell in row 1, column 2.
    const std::vector<Case> cases = {
        {"a one-cell stroke", BoundingBox(1, 1, 2, 2), {{1, 2}}},
        {"the whole grid", BoundingBox(0, 3, 0, 3), {{0, 0}, {3, 3}, {3, 0}, {0, 3}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Starting from the present texture makes the comparison cover untouched cells too: an
        // upload that shifts or clears a neighbour fails.
        std::vector<float> expected = Texels(l->m_Textures.first(), 4, 4);
        for (auto rc : k.cells) {
            // Values from 500 up can't be mistaken for the grid's 0 to 33. Row 1, column 2 becomes
            // 506 and lands in texel 6, as map row 0 is texel row 0.
            map->data[rc.first][rc.second] = 500.0f + rc.first * 4 + rc.second;
            expected[size_t(rc.first * 4 + rc.second)] = map->data[rc.first][rc.second];
        }
        // The changed box has to be announced before the update, which uploads what has been
        // reported.
        l->NotifyDataChange(k.box);
        l->UpdateGLData();
        EXPECT_EQ(Texels(l->m_Textures.first(), 4, 4), expected);
    }

    const QString a = Write("s.001", Grid());
    const QString b = Write("s.002", Grid(true, 50.0f));
    Layer series = Make({a, b}, true);
    KRZStyle s = series->GetStyle();
    s.m_CurrentTime = 2;
    series->SetStyle(s, false);
    // No real view is needed, since the step change happens in OnDraw itself. The second file's
    // first cell is 0 plus the offset of 50.
    series->OnDraw(manager, GeoWindowState());
    EXPECT_FLOAT_EQ(Texels(series->m_Textures.first(), 4, 4)[0], 50.0f) << "the new step's texture";
    KRZ_EXPECT_NO_GL_ERROR();
}

// A native layer borrows the map and texture of a running model. It must show them as they are,
// ignore time steps and leave both alive.
TEST_F(StreamBuffers, NativeLayerFollowsTheModelMap)
{
    cTMap *map = krztest::FilledMap(4, 4, 1.0f);
    auto *texture = new OpenGLCLTexture();
    texture->Create2DRF32(manager->context, 4, 4, 0.0f, false, false);
    {
        // The inner block ends the layer before the checks that the borrowed map and texture still
        // work.
        Layer l(new UIStreamRasterLayer(new RasterDataProvider({{map}}, {{texture}}, false, false), "model", false,
                                        "", true),
                Destroyed{manager});
        l->OnPrepare(manager, GeoWindowState());
        ASSERT_EQ(l->m_Textures, QList<OpenGLCLTexture *>{texture});
        KRZStyle s = l->GetStyle();
        // There is only one step, so asking for time 5 must leave the index at 0 and the texture
        // unchanged.
        s.m_CurrentTime = 5;
        l->SetStyle(s, false);
        // Written after OnPrepare, so the maximum can only rise from 1 to 9 if the range is worked
        // out again while drawing.
        map->data[0][0] = 9.0f;
        l->OnDraw(manager, GeoWindowState());
        EXPECT_EQ(l->m_CurrentTimeIndex, 0);
        EXPECT_EQ(l->m_Textures, QList<OpenGLCLTexture *>{texture});
        EXPECT_DOUBLE_EQ(l->GetMaximumValue(0), 9.0) << "the range follows the map";
    }
    // The model's map and texture outlive the layer.
    EXPECT_FLOAT_EQ(map->data[0][0], 9.0f);
    EXPECT_NE(texture->m_texgl, 0u);
    EXPECT_EQ(Texels(texture, 4, 4).size(), 16u);
    // The test owns texture and map. The GL object is released first, while the wrapper still
    // knows its name.
    texture->Destroy();
    delete texture;
    delete map;
}

// A size x size RGBA8 target (40: the 4 x 4 grid's extent at 10 pixels per cell).
class Target : public krztest::RenderTarget
{
public:
    explicit Target(int size = 40) : RenderTarget(size, size) {}
    krztest::RGBA8Image Draw(UIStreamRasterLayer *l, OpenGLCLManager *m, const GeoWindowState &view)
    {
        // Without blending the target holds exactly what the shader wrote, alpha included. It is
        // turned on again afterwards because later passes expect it.
        glDisable(GL_BLEND);
        Begin(0, 0, 0, 0);
        l->OnDraw(m, view);
        l->OnDrawGeo(m, view, nullptr);
        glEnable(GL_BLEND);
        return Read();
    }
};

// The bytes of the pixel at the centre of cell (row, col), row 0 north.
std::vector<int> CellPixel(const krztest::RGBA8Image &img, int row, int col)
{
    // Pixel rows count from the bottom and grid rows from the north, hence 3 - row. Cell (1, 2) is
    // read at pixel (25, 25), which holds only for the 40-pixel target.
    const uint8_t *p = img.At(col * 10 + 5, (3 - row) * 10 + 5);
    return {p[0], p[1], p[2], p[3]};
}

// First draws three-band and two-band files and compares every cell, then a pair of files in its
// plain, fractional and velocity styles.
TEST_F(StreamBuffers, RGBAndPairsDrawUpright)
{
    // This is exactly the small grid's extent, so at 40 pixels each cell covers 10 by 10 pixels
    // and its centre is well clear of its neighbours.
    GeoWindowState view = View(100, 140, 160, 200);
    view.scr_pixwidth = view.scr_width = 40.0f;
    view.scr_pixheight = view.scr_height = 40.0f;
    const QString rgb = Write("rgb.tif", Grid(true, 0.0f, 3));
    const QString two = Write("two.tif", Grid(true, 0.0f, 2));
    Fixture southFirst = Grid(false, 0.0f, 3);
    const QString south = Write("south.tif", southFirst);
    Target target;
    // The expected byte stretches 0 to 33 over 0 to 255 and rounds: row 1, column 2 holds 12,
    // which gives 93.
    const auto channel = [](int r, int c) { return int((10 * r + c) / 33.0f * 255.0f + 0.5f); };
    struct Case
    {
        const char *what;
        QString file;
        bool memory;
        bool northFirst;
        bool blue;
    };
    const std::vector<Case> cases = {
        {"RGB in memory", rgb, true, true, true},
        {"RGB streamed", rgb, false, true, true},
        {"positive cell height in memory", south, true, false, true},
        {"positive cell height streamed", south, false, false, true},
        {"two bands with the three-band style", two, true, true, false},
        {"two bands streamed", two, false, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Layer l = Make({k.file}, k.memory);
        KRZStyle s = l->GetStyle();
        s.m_IndexB1 = 0;
        s.m_IndexB2 = 1;
        // The two-band file has no band at index 2, so its blue must come out as 0 and not repeat
        // another band.
        s.m_IndexB3 = 2;
        l->SetStyle(s, false);
        const krztest::RGBA8Image img = target.Draw(l.get(), manager, view);
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) {
                // File row r lies at grid row r from the north, or from the south for a positive cell height.
                const int shownRow = k.northFirst ? r : 3 - r;
                const std::vector<int> px = CellPixel(img, shownRow, c);
                EXPECT_NEAR(px[0], channel(r, c), 1) << "cell " << r << "," << c;
                EXPECT_NEAR(px[1], channel(r, c), 1);
                EXPECT_NEAR(px[2], k.blue ? channel(r, c) : 0, 1);
                EXPECT_EQ(px[3], 255);
            }
        }
        KRZ_EXPECT_NO_GL_ERROR();
    }

    const QString a = Write("a.tif", Grid());
    const QString b = Write("b.tif", Grid(true, 1.0f));
    // With true as the provider's second argument the two files are the two bands of a pair, not
    // two time steps.
    Layer pair(new UIStreamRasterLayer(new RasterDataProvider({a, b}, true), "pair", true, a, false),
               Destroyed{manager});
    pair->OnPrepare(manager, GeoWindowState());
    KRZStyle s = pair->GetStyle();
    s.m_ColorGradientb1 = KRZColorGradient({0.0f, 1.0f}, {ColorF(0.0f, 0.0f, 0.0f, 1.0f), ColorF(1.0f, 0.0f, 0.0f, 1.0f)});
    // The second ramp is blue throughout and only its alpha rises, so low values let the first
    // band show through.
    s.m_ColorGradientb2 = KRZColorGradient({0.0f, 1.0f}, {ColorF(0.0f, 0.0f, 1.0f, 0.0f), ColorF(0.0f, 0.0f, 1.0f, 1.0f)});
    pair->SetStyle(s, true);
    const krztest::RGBA8Image plain = target.Draw(pair.get(), manager, view);
    s.m_IsFractional = true;
    pair->SetStyle(s, true);
    const krztest::RGBA8Image fractional = target.Draw(pair.get(), manager, view);
    // The fractional flag is cleared first, so the velocity image differs from the plain one by
    // its own mode alone. The local style has no effect until SetStyle hands it over.
    s.m_IsFractional = false;
    s.m_IsVelocity = true;
    s.m_VelSpacing = 10;
    pair->SetStyle(s, true);
    const krztest::RGBA8Image velocity = target.Draw(pair.get(), manager, view);
    EXPECT_NE(plain.data, fractional.data);
    EXPECT_NE(plain.data, velocity.data);
    // Band 1 through red, band 2's blue over it by its alpha: at cell (1, 1)
    // both are a third up their ranges.
    const std::vector<int> third = CellPixel(plain, 1, 1);
    // At (1, 1) the first file holds 11 of 0 to 33 and the second 12 of 1 to 34, both a third. Red
    // is 85 and then keeps two thirds of that, about 56; blue is 85.
    EXPECT_NEAR(third[0], int(255 * (1.0 / 3) * (2.0 / 3)), 2);
    EXPECT_NEAR(third[2], int(255 * (1.0 / 3)), 2);
    // At the top of its range the second ramp is opaque and hides the red completely.
    EXPECT_EQ(CellPixel(plain, 3, 3), std::vector<int>({0, 0, 255, 255}));
    KRZ_EXPECT_NO_GL_ERROR();
}

// One band through a black-to-red ramp over 0 .. 33: each cell's pixel has
// red 255 × value / 33, north on top and the last row and column present,
// whether drawn from memory or from a stream buffer.
TEST_F(StreamBuffers, SingleBandDrawsUpright)
{
    GeoWindowState view = View(100, 140, 160, 200);
    view.scr_pixwidth = view.scr_width = 40.0f;
    view.scr_pixheight = view.scr_height = 40.0f;
    const QString north = Write("north.tif", Grid());
    const QString south = Write("south.tif", Grid(false));
    Target target;
    struct Case
    {
        const char *what;
        QString file;
        bool memory;
        bool northFirst;
    };
    const std::vector<Case> cases = {
        {"in memory", north, true, true},
        {"streamed", north, false, true},
        {"positive cell height in memory", south, true, false},
        {"positive cell height streamed", south, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Layer l = Make({k.file}, k.memory);
        KRZStyle s = l->GetStyle();
        s.m_ColorGradientb1 =
            KRZColorGradient({0.0f, 1.0f}, {ColorF(0.0f, 0.0f, 0.0f, 1.0f), ColorF(1.0f, 0.0f, 0.0f, 1.0f)});
        l->SetStyle(s, true);
        const krztest::RGBA8Image img = target.Draw(l.get(), manager, view);
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) {
                // A file with positive cell height has its first row in the south, so file row 0
                // shows up as row 3 from the north.
                const int shownRow = k.northFirst ? r : 3 - r;
                const std::vector<int> px = CellPixel(img, shownRow, c);
                // Row 2, column 1 holds 21, so its red is 162. A flipped picture would show row 1
                // there, with 11 and 85.
                EXPECT_NEAR(px[0], int((10 * r + c) / 33.0f * 255.0f + 0.5f), 1) << "cell " << r << "," << c;
                EXPECT_EQ(px[1], 0);
                EXPECT_EQ(px[3], 255);
            }
        }
        KRZ_EXPECT_NO_GL_ERROR();
    }
}

// The elevation pass writes value × DemScale × metres per view unit, unblended
// over the no-data -1e30, which a missing cell keeps; cells beside it keep
// their values; the data texture filters back to nearest afterwards.
TEST_F(StreamBuffers, ElevationsInTheViewUnits)
{
    struct Case
    {
        const char *what;
        int epsg; // 0: generic
        bool memory;
        float unit;
    };
    // Degrees to radians times the Earth's mean radius gives about 111195 m per degree, so one
    // metre is about 0.000009 degrees. Heights then share the unit of the geographic view.
    const float geographic = float(1.0 / (0.0174532925199433 * 6371000.0));
    const std::vector<Case> cases = {
        {"generic in memory", 0, true, 1.0f},          {"generic streamed", 0, false, 1.0f},
        {"UTM in memory", 32633, true, 1.0f},          {"UTM streamed", 32633, false, 1.0f},
        {"geographic in memory", 4326, true, geographic}, {"geographic streamed", 4326, false, geographic},
    };
    GLuint texture = 0;
    GLuint fbo = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A float target with one texel per cell stores negative and very large values unclamped,
    // which a byte format couldn't.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 4, 4, 0, GL_RED, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Fixture f = Grid();
        // The missing cell is written with the file's no-data value, so loading has to recognise
        // it before drawing can leave it out.
        f.bands[0].hasNoData = true;
        f.bands[0].noData = -9999.0;
        f.bands[0].cells[5] = -9999.0f; // row 1, column 1
        f.wkt = k.epsg == 0 ? std::string() : WKT(k.epsg);
        if (k.epsg == 4326) {
            // Four cells of 0.01 degrees, from 10 E eastwards and from 50 N southwards.
            const double gt[6] = {10.0, 0.01, 0.0, 50.0, 0.0, -0.01};
            std::copy(gt, gt + 6, f.gt);
        }
        const QString file = Write(QString("dem%1%2.tif").arg(k.epsg).arg(k.memory), f);
        Layer l = Make({file}, k.memory);
        KRZStyle style = l->GetStyle();
        style.DemScale = 2.0f;
        l->SetStyle(style, true);
        // With the layer's own box as the view, each of the 4 by 4 pixels falls on one cell.
        const BoundingBox b = l->GetBoundingBox();
        GeoWindowState view = View(b.GetMinX(), b.GetMaxX(), b.GetMinY(), b.GetMaxY());
        view.scr_pixwidth = view.scr_width = 4.0f;
        view.scr_pixheight = view.scr_height = 4.0f;
        view.projection = k.epsg == 0 ? GeoProjection::GetGeneric() : GeoProjection::GetFromEPSG(k.epsg);

        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, 4, 4);
        const GLfloat none[4] = {-1e30f, 0.0f, 0.0f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, none);
        // Blending is on in the program's passes.
        glEnable(GL_BLEND);
        // With these factors any alpha below 1 would mix in the -1e30 and swamp the height, so the
        // elevation pass has to switch blending off itself and then restore it.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        l->OnDraw(manager, view);
        l->OnDrawGeoElevation(manager, view, nullptr);
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE) << "blending is given back";
        const std::vector<float> z = krztest::ReadTextureRed32F(texture, 4, 4);
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) {
                // Texture row 0 is the bottom (south) row of the target.
                const float v = z[size_t(3 - r) * 4 + size_t(c)];
                if (r == 1 && c == 1) {
                    EXPECT_EQ(v, -1e30f) << "a missing cell";
                } else {
                    // Raw values are filtered linearly: float degrees put pixel centres a hair off the cells'.
                    EXPECT_NEAR(v, (10.0f * r + c) * 2.0f * k.unit, 1e-3f * (10.0f * r + c) * 2.0f * k.unit)
                        << "cell " << r << "," << c;
                }
            }
        }
        // In-memory layers draw from their whole texture and streamed ones from the buffer's
        // texture, so the filter is checked on whichever was used.
        const GLuint data = k.memory ? l->m_Textures.first()->m_texgl : l->m_Buffersr.first()->GLTexture->m_texgl;
        GLint filter = 0;
        glBindTexture(GL_TEXTURE_2D, data);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(filter, GL_NEAREST);
        KRZ_EXPECT_NO_GL_ERROR();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
}

// The stops and ranges a draw binds, read back from the programs.
TEST_F(StreamBuffers, BoundStopsAndRanges)
{
    GeoWindowState view = View(100, 140, 160, 200);
    view.scr_pixwidth = view.scr_width = 40.0f;
    view.scr_pixheight = view.scr_height = 40.0f;
    const QString a = Write("a.tif", Grid());
    const QString b = Write("b.tif", Grid(true, 1.0f));
    Target target;
    // Spreads n stops evenly from 0 to 1, so n must be at least 2 or the division is by zero.
    // Green differs at each stop, 0, 1/3 and 2/3 for three, so a swapped colour shows.
    const auto ramp = [](int n) {
        QList<float> stops;
        QList<ColorF> colours;
        for (int i = 0; i < n; i++) {
            stops.append(float(i) / float(n - 1));
            colours.append(ColorF(0.0f, float(i) / float(n), 0.5f, 1.0f));
        }
        return KRZColorGradient(stops, colours);
    };
    const auto interval = [](float lo, float hi) {
        KRZInterval i;
        i.Set(lo, hi);
        return i;
    };
    // Uniforms stay in the program after a draw, so they can be read later. The count must match
    // the uniform's components, since GL writes all of them.
    const auto uniform = [](GLuint p, const QString &name, int count) {
        std::vector<float> v(size_t(count), 0.0f);
        glGetUniformfv(p, glGetUniformLocation(p, name.toLatin1().constData()), v.data());
        return v;
    };
    struct Case
    {
        const char *what;
        bool duo;
        int stops, stops2;
        KRZInterval interval;
        float lo, hi; // the bound band 1 range
    };
    // The grid's values: 0 .. 33 (the pair's first file).
    const std::vector<Case> cases = {
        {"3 stops", false, 3, 0, KRZInterval(), 0.0f, 33.0f},
        {"12 stops send the first 10", false, 12, 0, KRZInterval(), 0.0f, 33.0f},
        {"interval used", false, 3, 0, interval(2.0f, 5.0f), 2.0f, 5.0f},
        {"interval with minimum above maximum ignored", false, 3, 0, interval(5.0f, 2.0f), 0.0f, 33.0f},
        {"pair: second gradient with its own count", true, 5, 2, KRZInterval(), 0.0f, 33.0f},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Layer l(new UIStreamRasterLayer(new RasterDataProvider(k.duo ? QList<QString>{a, b} : QList<QString>{a}, k.duo),
                                        "stops", true, a, false),
                Destroyed{manager});
        l->OnPrepare(manager, GeoWindowState());
        KRZStyle s = l->GetStyle();
        s.m_ColorGradientb1 = ramp(k.stops);
        // Single-band cases ask for 0 stops here; raising that to 2 keeps the ramp valid even
        // though nothing checks it.
        s.m_ColorGradientb2 = ramp(std::max(k.stops2, 2));
        s.m_Intervalb1 = k.interval;
        l->SetStyle(s, true);
        target.Draw(l.get(), manager, view);
        // Pairs are drawn by a program of their own, so the values have to be read from the one
        // the draw used.
        const GLuint p = (k.duo ? manager->m_GLProgram_uiduomap : manager->m_GLProgram_uimap)->m_program;
        const struct
        {
            QString prefix;
            const KRZColorGradient &g;
        } gradients[2] = {{"colorstop_", s.m_ColorGradientb1}, {"colorstop2_", s.m_ColorGradientb2}};
        for (int gi = 0; gi < (k.duo ? 2 : 1); gi++) {
            const KRZColorGradient &g = gradients[gi].g;
            for (int i = 0; i < 10; i++) {
                const float stop = uniform(p, gradients[gi].prefix + QString::number(i), 1)[0];
                const std::vector<float> colour = uniform(p, gradients[gi].prefix + "c" + QString::number(i), 4);
                // Slots beyond the gradient's count must be overwritten with a stop of 1e30 and
                // white, or colours from an earlier, longer ramp would stay bound. Five and two
                // stops in the pair show that each ramp uses its own count.
                if (i < g.m_Gradient_Stops.size()) {
                    EXPECT_FLOAT_EQ(stop, g.m_Gradient_Stops.at(i)) << gradients[gi].prefix.toStdString() << i;
                    EXPECT_FLOAT_EQ(colour[1], g.m_Gradient_Colors.at(i).g) << i;
                } else {
                    EXPECT_EQ(stop, 1e30f) << gradients[gi].prefix.toStdString() << i;
                    EXPECT_EQ(colour, std::vector<float>({1.0f, 1.0f, 1.0f, 1.0f})) << i;
                }
            }
        }
        // An interval in the right order replaces the data's range, 2 to 5 in the third case. An
        // unset or reversed one leaves 0 to 33.
        EXPECT_FLOAT_EQ(uniform(p, "h_min", 1)[0], k.lo);
        EXPECT_FLOAT_EQ(uniform(p, "h_max", 1)[0], k.hi);
        KRZ_EXPECT_NO_GL_ERROR();
    }
}

// The legend of slot 0 of 3 on a 300 x 300 target sits in the lowest third
// of the right edge: its bar spans x 271 .. 281 and y 18 .. 90.
TEST_F(StreamBuffers, LegendSlot)
{
    const QString a = Write("a.tif", Grid());
    const QString b = Write("b.tif", Grid(true, 1.0f));
    Target target(300);
    const GLuint fbo = target.FBO();
    // Both painters are told the target and its size before drawing, as the legend is made of
    // their shapes and text.
    manager->m_ShapePainter->UpdateRenderTargetProperties(fbo, 300, 300);
    manager->m_TextPainter->UpdateRenderTargetProperties(fbo, 300, 300);
    GeoWindowState s = View(100, 140, 160, 200);
    s.scr_pixwidth = s.scr_width = 300.0f;
    s.scr_pixheight = s.scr_height = 300.0f;
    // Three slots share the 300 pixels, so each is 100 high and the valid indexes are 0 to 2.
    s.legendtotal = 3;

    struct Case
    {
        const char *what;
        QList<QString> files;
        bool duo;
        int index;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"single band, slot 0", {a}, false, 0, true},
        {"slot beyond the total", {a}, false, 3, false},
        {"a pair has none", {a, b}, true, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Layer l(new UIStreamRasterLayer(new RasterDataProvider(k.files, k.duo), "legend", true, a, false),
                Destroyed{manager});
        KRZStyle style = l->GetStyle();
        style.m_ColorGradientb1 =
            KRZColorGradient({0.0f, 1.0f}, {ColorF(1.0f, 0.0f, 0.0f, 1.0f), ColorF(1.0f, 1.0f, 0.0f, 1.0f)});
        l->SetStyle(style, true);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, 300, 300);
        // Neither red nor yellow contains blue, so a pixel that is still pure blue was not drawn
        // on.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        s.legendindex = k.index;
        l->OnDrawLegend(manager, s);
        const krztest::RGBA8Image img = krztest::ReadFramebufferRGBA8(fbo, 300, 300);
        // Column 276 is the middle of the bar. Row 50 lies inside it and row 150 in the next slot
        // up.
        EXPECT_EQ(!img.IsColor(276, 50, 0, 0, 255), k.drawn) << "inside the bar";
        EXPECT_TRUE(img.IsColor(276, 150, 0, 0, 255)) << "above the slot";
        EXPECT_TRUE(img.IsColor(100, 50, 0, 0, 255)) << "left of the legend";
        if (k.drawn) {
            // Red at the bottom (minimum) to yellow at the top (maximum).
            EXPECT_LT(img.At(276, 22)[1], img.At(276, 86)[1]);
        }
    }
    KRZ_EXPECT_NO_GL_ERROR();
}

// Another thread swaps the whole ramp and flips hill shading and the time
// under the style lock while frames draw: every frame binds one preset whole.
TEST_F(StreamBuffers, StyleSwapsDuringFrames)
{
    GeoWindowState view = View(100, 140, 160, 200);
    view.scr_pixwidth = view.scr_width = 40.0f;
    view.scr_pixheight = view.scr_height = 40.0f;
    const QString a = Write("a.tif", Grid());
    const QString b = Write("b.tif", Grid(true, 1.0f));
    Layer pair(new UIStreamRasterLayer(new RasterDataProvider({a, b}, true), "pair", true, a, false),
               Destroyed{manager});
    pair->OnPrepare(manager, GeoWindowState());
    // The presets differ in all three stops, so a mixed set such as 0, 0.2, 1 matches neither.
    const KRZColorGradient presets[2] = {
        KRZColorGradient({0.0f, 0.5f, 1.0f}, {ColorF(0.0f, 0.0f, 0.0f, 1.0f), ColorF(0.5f, 0.5f, 0.5f, 1.0f),
                                              ColorF(1.0f, 1.0f, 1.0f, 1.0f)}),
        KRZColorGradient({0.1f, 0.2f, 0.9f}, {ColorF(1.0f, 0.0f, 0.0f, 1.0f), ColorF(0.0f, 1.0f, 0.0f, 1.0f),
                                              ColorF(0.0f, 0.0f, 1.0f, 1.0f)}),
    };
    KRZStyle first = pair->GetStyle();
    first.m_ColorGradientb1 = presets[0];
    pair->SetStyle(first, true);
    Target target;
    std::atomic<bool> stop{false};
    // This thread touches only the style and makes no GL calls, as the context belongs to the
    // drawing thread. It uses the test's locals by reference, so it has to be joined before they
    // go.
    std::thread gui([&] {
        for (int i = 0; !stop; i++) {
            // The lock covers all the writes of one round and is released at its end, which lets a
            // frame in between rounds. The raw style pointer may be used only while it is held.
            QMutexLocker lock(pair->GetStyleMutex());
            KRZStyle *s = pair->GetStyleRef();
            s->m_ColorGradientb1 = presets[i % 2];
            // Shading repeats every three rounds and the ramp every two, so the combinations vary.
            s->m_IsHS = i % 3 == 0;
            s->m_CurrentTime = i % 2;
        }
    });
    const GLuint p = manager->m_GLProgram_uiduomap->m_program;
    int mixed = 0;
    for (int frame = 0; frame < 200; frame++) {
        target.Draw(pair.get(), manager, view);
        float stops[3];
        for (int k = 0; k < 3; k++) {
            glGetUniformfv(p, glGetUniformLocation(p, QString("colorstop_%1").arg(k).toLatin1().constData()),
                           &stops[k]);
        }
        bool whole = false;
        for (const KRZColorGradient &g : presets) {
            // Exact comparison works because the stops reach the program as the same floats. One
            // full match is enough; which preset a frame caught is left to chance.
            whole = whole || (stops[0] == g.m_Gradient_Stops[0] && stops[1] == g.m_Gradient_Stops[1] &&
                              stops[2] == g.m_Gradient_Stops[2]);
        }
        mixed += whole ? 0 : 1;
    }
    // The flag ends the loop and the join waits for its last round, so nothing writes to the
    // layer's style once it is destroyed.
    stop = true;
    gui.join();
    EXPECT_EQ(mixed, 0) << "frames that bound stops of two presets";
    KRZ_EXPECT_NO_GL_ERROR();
}

} // namespace
