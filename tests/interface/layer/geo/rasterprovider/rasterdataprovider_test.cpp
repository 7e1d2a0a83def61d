/*
 * Tests a raster provider on small GeoTIFF files and on in-memory maps. Cells in the files are
 * worth 10 x row + column plus an offset, so an expected number names the cell it came from. The
 * tests build a provider from a file list or from maps, then ask it for times, statistics, single
 * values and windows of cells. A provider built from files streams them until SetInMemory reads
 * them whole; Save and load carry the paths and that state through JSON. Providers that hold maps
 * are given a Destroy call before they go out of scope.
 */
#include "interface/layer/geo/rasterprovider/rasterdataprovider.h"

#include "interface/layer/geo/rastertestfiles.h"
#include "support/datamodel.h"

#include <QFile>
#include <QJsonObject>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace gdaltest;

namespace {

class RasterProvider : public RasterFiles
{
protected:
    // The cells read for a box into a buffer of cols x rows; empty when the
    // done flag stays false.
    static std::vector<float> Read(RasterDataProvider &p, BoundingBox box, int cols, int rows, int band = 0,
                                   int time = 0)
    {
        // FilledMap takes rows before columns, the reverse of this helper. No test grid holds -1,
        // so a cell left unwritten shows up in the comparison.
        auto *buffer = krztest::FilledMap(rows, cols, -1.0f);
        QMutex m, m2;
        bool done = false;
        p.FillValuesToRaster(box, buffer, &m, &done, &m2, band, time);
        std::vector<float> cells;
        // The flag separates a refused read from a finished one: a window on a cell valued 0 gives
        // {0}, an absent band gives {}. The cells are copied out because the buffer is deleted
        // here.
        if (done) {
            cells = buffer->data._cells;
        }
        delete buffer;
        return cells;
    }
};

TEST_F(RasterProvider, FileListsPairingAndTimes)
{
    const QString a = Write("a.tif", Grid());
    const QString b = Write("b.tif", Grid(true, 1000.0f));
    const QString c = Write("c.tif", Grid(true, 2000.0f));
    Fixture coarse = Grid();
    // Only the cell width differs, 20 instead of 10; that is enough for the file to be dropped
    // when it follows a.tif.
    coarse.gt[1] = 20.0;
    const QString wide = Write("wide.tif", coarse);
    const QString rgb = Write("rgb.tif", Grid(true, 0.0f, 2));
    const QString rgb2 = Write("rgb2.tif", Grid(true, 0.0f, 2));
    // Digits before the dot and the suffix form one number: flow0000.002 gives 0000002, so time 2,
    // and flow0001.000 gives 0001000, so 1000.
    const QString f1 = Write("flow0000.001", Grid());
    const QString f2 = Write("flow0000.002", Grid());
    const QString f3 = Write("flow0001.000", Grid());
    const QString x = Write("x.tif", Grid());
    const QString y = Write("y.tif", Grid());
    const QString z = Write("z.tif", Grid());

    struct Case
    {
        const char *what;
        QList<QString> files;
        bool duo;
        QList<QString> kept, second;
        int bands;
        // Empty means HasTime is false, as when a single file is left. A pair is one step at time
        // 0.
        QList<int> times;
    };
    // The duo flag joins two single-band files into one two-band map. With three files, or a
    // two-band first file, it has no effect and the files become time steps.
    const std::vector<Case> cases = {
        {"another cell size dropped", {a, wide}, false, {a}, {}, 1, {}},
        {"two single-band files paired", {a, b}, true, {a}, {b}, 2, {0}},
        {"three files not paired", {a, b, c}, true, {a, b, c}, {}, 1, {0, 1, 2}},
        {"a two-band first file not paired", {rgb, rgb2}, true, {rgb, rgb2}, {}, 2, {0, 1}},
        {"digits before a numeric suffix", {f1, f2, f3}, false, {f1, f2, f3}, {}, 1, {1, 2, 1000}},
        {"no numeric suffix: the step", {x, y, z, a}, false, {x, y, z, a}, {}, 1, {0, 1, 2, 3}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        RasterDataProvider p(k.files, k.duo);
        ASSERT_TRUE(p.m_HasData);
        EXPECT_EQ(p.m_Files, k.kept);
        EXPECT_EQ(p.m_Files2, k.second);
        EXPECT_EQ(p.IsDuoMap(), !k.second.isEmpty());
        EXPECT_EQ(p.GetBandCount(), k.bands);
        EXPECT_EQ(p.HasTime(), !k.times.isEmpty());
        EXPECT_EQ(p.GetTimes(), k.times);
        if (!k.times.isEmpty()) {
            EXPECT_EQ(p.GetMinTime(), *std::min_element(k.times.begin(), k.times.end()));
            EXPECT_EQ(p.GetMaxTime(), *std::max_element(k.times.begin(), k.times.end()));
        }
        EXPECT_TRUE(p.IsSaveAble());
        EXPECT_FALSE(p.IsEditable());
    }

    RasterDataProvider pair({a, b}, true);
    // Column (115 - 100) / 10 = 1 and row (200 - 185) / 10 = 1 give 11, and band 1 comes from
    // b.tif, which adds 1000.
    EXPECT_DOUBLE_EQ(pair.GetValueAtLocation(KRZVector2(115, 185), 0, 1, 0), 1011.0);
    EXPECT_DOUBLE_EQ(pair.GetBandStats(1, true).min, 1000.0);
    EXPECT_DOUBLE_EQ(pair.GetBandStats(0, true).max, 33.0);
    // An absent band has zero statistics and no properties.
    EXPECT_DOUBLE_EQ(pair.GetBandStats(2, true).max, 0.0);
    EXPECT_FALSE(pair.GetBandProps(2).can_be_read);

    RasterDataProvider series({a, b, c}, false);
    // One grid has the mean 15 + 1.5 = 16.5, so the files average 16.5, 1016.5 and 2016.5,
    // together 1016.5. The maximum is 2000 + 33.
    const RasterBandStats whole = series.GetBandStats(0, true);
    EXPECT_DOUBLE_EQ(whole.min, 0.0);
    EXPECT_DOUBLE_EQ(whole.max, 2033.0);
    EXPECT_DOUBLE_EQ(whole.mean, 1016.5);
    EXPECT_EQ(series.GetClosestTimeIndex(1.4f), 1);
    // Halfway between the steps at 0 and 1, the earlier one wins.
    EXPECT_EQ(series.GetClosestTimeIndex(0.5f), 0);

    RasterDataProvider single({a}, false);
    EXPECT_DOUBLE_EQ(single.GetBandStats(0, true).max, 33.0);
    single.SetInMemory();
    EXPECT_TRUE(single.IsEditable());
    single.Destroy();
}

TEST_F(RasterProvider, NoData)
{
    QFile text(Path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a raster");
    text.close();
    const QString a = Write("a.tif", Grid());
    // In the second list a valid raster follows a text file: an unreadable first file leaves the
    // provider without data, whatever comes after it.
    for (const QList<QString> &files : {QList<QString>{}, QList<QString>{Path("notes.txt"), a}}) {
        RasterDataProvider p(files, false);
        EXPECT_FALSE(p.m_HasData);
        EXPECT_FALSE(p.IsSaveAble());
        EXPECT_FALSE(p.SetInMemory());
        EXPECT_TRUE(std::isnan(p.GetValueAtLocation(KRZVector2(110, 190), 0, 0, 0)));
    }
}

// Boxes are given as min x, max x, min y, max y, so the north-up grid covers (100, 140, 160, 200).
TEST_F(RasterProvider, WindowReads)
{
    const QString north = Write("north.tif", Grid());
    const QString south = Write("south.tif", Grid(false));
    struct Case
    {
        const char *what;
        QString file;
        BoundingBox box;
        int cols, rows;
        std::vector<float> cells;
    };
    // A box takes in each cell it touches: x 112 to 118 and y 182 to 188 lie within column 1 and
    // row 1, so cell 11 is read, and edges 1e-9 inside the raster still give 4 x 4 cells. With a
    // positive cell height row 0 covers y 160 to 170, so y 190 to 200 is row 3, cells 30 and 31. A
    // box outside moves to the nearest cells: y 180 to 190 is row 1 and east of the raster means
    // column 3, so 13.
    const std::vector<Case> cases = {
        {"whole raster", north, BoundingBox(100, 140, 160, 200), 4, 4,
         {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}},
        {"whole raster, edges off by rounding", north, BoundingBox(100 + 1e-9, 140 - 1e-9, 160 + 1e-9, 200 - 1e-9),
         4, 4, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}},
        {"one cell", north, BoundingBox(110, 120, 180, 190), 1, 1, {11}},
        {"part of a cell takes the whole cell", north, BoundingBox(112, 118, 182, 188), 1, 1, {11}},
        {"the last column alone", north, BoundingBox(130, 140, 160, 200), 1, 4, {3, 13, 23, 33}},
        {"the last row alone", north, BoundingBox(100, 140, 160, 170), 4, 1, {30, 31, 32, 33}},
        {"positive cell height: row 0 is south", south, BoundingBox(100, 110, 160, 170), 1, 1, {0}},
        {"positive cell height: top row", south, BoundingBox(100, 120, 190, 200), 2, 1, {30, 31}},
        {"a box east of the raster: the edge cell", north, BoundingBox(200, 210, 180, 190), 1, 1, {13}},
        {"a box north-west of the raster: the corner cell", north, BoundingBox(0, 10, 300, 310), 1, 1, {0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        RasterDataProvider p({k.file}, false);
        EXPECT_EQ(Read(p, k.box, k.cols, k.rows), k.cells);
    }

    RasterDataProvider p({north}, false);
    EXPECT_TRUE(Read(p, BoundingBox(100, 140, 160, 200), 4, 4, 0, 1).empty()) << "time index past the files";
    EXPECT_TRUE(Read(p, BoundingBox(100, 140, 160, 200), 4, 4, 1, 0).empty()) << "absent band";
    const RasterCellWindow w = p.GetCellWindow(BoundingBox(100, 140, 160, 200), 0);
    EXPECT_EQ(std::vector<int>({w.c0, w.r0, w.nc, w.nr}), std::vector<int>({0, 0, 4, 4}));
}

TEST_F(RasterProvider, ValueAtLocationInFileAndMemory)
{
    Fixture f = Grid();
    // Index 5 is row 1, column 1 in row-major order, the cell that (115, 185) falls in.
    f.bands[0].cells[5] = Missing();
    const QString path = Write("holes.tif", f);
    RasterDataProvider file({path}, false);
    RasterDataProvider memory({path}, false);
    ASSERT_TRUE(memory.SetInMemory());
    ASSERT_TRUE(memory.IsMemoryMap());
    struct Case
    {
        const char *what;
        KRZVector2 pos;
        double value;
    };
    // A point on a shared edge belongs to the cell east and south of it: x 120 is column 2, y 180
    // is row 2, so 22. Outside points are clamped on each axis: (50, 175) keeps row 2 and takes
    // column 0, so 20. Streaming and in-memory providers must agree on all of this.
    const std::vector<Case> cases = {
        {"inside", KRZVector2(125, 175), 22},
        {"on a cell's west and north edge", KRZVector2(120, 180), 22},
        {"left of the raster", KRZVector2(50, 175), 20},
        {"above the raster", KRZVector2(125, 500), 2},
        {"below and right", KRZVector2(500, 0), 33},
        {"missing", KRZVector2(115, 185), NAN},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        for (RasterDataProvider *p : {&file, &memory}) {
            const double v = p->GetValueAtLocation(k.pos, 0, 0, 0);
            // NaN is unequal to itself, so EXPECT_DOUBLE_EQ would fail on a correct missing value.
            if (std::isnan(k.value)) {
                EXPECT_TRUE(std::isnan(v));
            } else {
                EXPECT_DOUBLE_EQ(v, k.value);
            }
        }
    }
    memory.Destroy();
}

// Maps come as a list of time steps, each holding one map per band. A bad request must leave the
// provider without data and log exactly one message.
TEST_F(RasterProvider, FromMaps)
{
    using krztest::FilledMap;
    struct Case
    {
        const char *what;
        std::function<QList<QList<cTMap *>>()> maps;
        bool duo;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no bands", [] { return QList<QList<cTMap *>>{{}}; }, false,
         "error in adding maps: Zero bands in map add request!"},
        {"no steps", [] { return QList<QList<cTMap *>>{}; }, false,
         "error in adding maps: Zero bands in map add request!"},
        {"pair of three",
         [] { return QList<QList<cTMap *>>{{FilledMap(2, 2, 1), FilledMap(2, 2, 1), FilledMap(2, 2, 1)}}; }, true, "error in adding maps: Duo map does not have 2 bands!"},
        {"unequal sizes", [] { return QList<QList<cTMap *>>{{FilledMap(2, 2, 1), FilledMap(3, 2, 1)}}; }, false,
         "error in adding maps: Timeseries are not all of equal raster size!"},
        {"unequal band counts",
         [] { return QList<QList<cTMap *>>{{FilledMap(2, 2, 1)}, {FilledMap(2, 2, 1), FilledMap(2, 2, 1)}}; }, false, "error in adding maps: Timeseries are not all of equal band count!"},
        {"a model map not made yet", [] { return QList<QList<cTMap *>>{{nullptr}}; }, false,
         "error in adding maps: A map of the map add request does not exist!"},
        {"a later step's map missing",
         [] { return QList<QList<cTMap *>>{{FilledMap(2, 2, 1), FilledMap(2, 2, 1)}, {FilledMap(2, 2, 1), nullptr}}; },
         true, "error in adding maps: A map of the map add request does not exist!"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TakeLog(0);
        const QList<QList<cTMap *>> maps = k.maps();
        RasterDataProvider p(maps, {}, k.duo, false);
        EXPECT_FALSE(p.m_HasData);
        EXPECT_EQ(TakeLog(0), QStringList{k.message});
        // The provider was built without ownership, so the test frees the maps; deleting a null
        // entry does nothing.
        for (const QList<cTMap *> &step : maps) {
            qDeleteAll(step);
        }
    }

    cTMap *kept = FilledMap(2, 3, 4.0f);
    kept->data[1][2] = 9.0f;
    {
        // The last argument is the ownership flag: with false, the map is still the test's to
        // delete after Destroy. One step of maps has a time range, 0 to 0, where a single file has
        // none.
        RasterDataProvider p({{kept}}, {{nullptr}}, false, false);
        ASSERT_TRUE(p.m_HasData);
        EXPECT_TRUE(p.IsNative());
        EXPECT_TRUE(p.HasTime());
        EXPECT_EQ(p.GetMinTime(), 0);
        EXPECT_EQ(p.GetMaxTime(), 0);
        EXPECT_FALSE(p.IsEditable());
        EXPECT_FALSE(p.IsSaveAble());
        EXPECT_EQ(p.GetMemoryMap(0, 0), kept);
        EXPECT_EQ(p.GetMemoryMap(1, 0), nullptr);
        EXPECT_EQ(p.GetTexture(1, 0), nullptr);
        EXPECT_DOUBLE_EQ(p.GetBandStats(0, true).max, 9.0);
        // The provider reads the caller's map and not a copy, so a write from outside reaches its
        // statistics once UpdateBandStats has run.
        kept->data[0][0] = 20.0f;
        p.UpdateBandStats();
        EXPECT_DOUBLE_EQ(p.GetBandStats(0, true).max, 20.0) << "native statistics follow the map";
        EXPECT_DOUBLE_EQ(p.GetBandStats(0, false).max, 20.0);
        QJsonObject obj;
        p.Save(&obj);
        EXPECT_TRUE(obj.isEmpty());
        p.Destroy();
        EXPECT_TRUE(p.m_MMaps.isEmpty());
    }
    EXPECT_FLOAT_EQ(kept->data[1][2], 9.0f) << "a map not owned survives Destroy";
    delete kept;

    // Band 0 holds 1 then 2 and band 1 holds 5 then 7, so an expected value names its band and
    // step. Ownership is handed over here, and the test deletes none of the four maps itself.
    RasterDataProvider pair({{FilledMap(2, 2, 1), FilledMap(2, 2, 5)}, {FilledMap(2, 2, 2), FilledMap(2, 2, 7)}}, {},
                            true, true);
    ASSERT_TRUE(pair.m_HasData);
    EXPECT_EQ(pair.GetBandCount(), 2);
    EXPECT_EQ(pair.GetTimes(), QList<int>({0, 1}));
    EXPECT_DOUBLE_EQ(pair.GetBandStats(1, true).max, 7.0);
    EXPECT_DOUBLE_EQ(pair.GetValueAtLocation(KRZVector2(0.5f, 0.5f), 0, 1, 1), 7.0);
    EXPECT_EQ(pair.GetTimeSeries(KRZVector2(0.5f, 0.5f), 0), QList<double>({1.0, 2.0}));
    pair.Destroy();
}

TEST_F(RasterProvider, SaveAndLoad)
{
    const QString a = Write("a.tif", Grid());
    const QString b = Write("b.tif", Grid(true, 1000.0f));
    RasterDataProvider pair({a, b}, true);
    QJsonObject obj;
    pair.Save(&obj);
    // Both files of a pair go into one list, the first file in front; is_duo lets load split it
    // again into m_Files and m_Files2.
    EXPECT_EQ(obj.value("rasterfiles_internalarray_0").toString(), a);
    EXPECT_EQ(obj.value("rasterfiles_internalarray_1").toString(), b);
    EXPECT_TRUE(obj.value("is_duo").toBool());
    EXPECT_FALSE(obj.value("is_memory").toBool());

    RasterDataProvider restored;
    EXPECT_TRUE(restored.load(&obj));
    EXPECT_TRUE(restored.IsDuoMap());
    EXPECT_EQ(restored.m_Files2, QList<QString>{b});

    QJsonObject memory;
    RasterDataProvider single({a}, false);
    single.SetInMemory();
    single.Save(&memory);
    single.Destroy();
    EXPECT_TRUE(memory.value("is_memory").toBool());
    // The saved provider is already destroyed, so the 33 at column 3, row 3 has to come from
    // reading a.tif again.
    RasterDataProvider inMemory;
    inMemory.load(&memory);
    EXPECT_TRUE(inMemory.IsMemoryMap());
    EXPECT_DOUBLE_EQ(inMemory.GetValueAtLocation(KRZVector2(135, 165), 0, 0, 0), 33.0);
    inMemory.Destroy();

    // With no files to read, the saved memory flag alone must not make the provider a memory map.
    QJsonObject none{{"is_memory", true}};
    RasterDataProvider empty;
    empty.load(&none);
    EXPECT_FALSE(empty.m_HasData);
    EXPECT_FALSE(empty.IsMemoryMap());
}

// A file whose header reads but whose cells do not: the provider is built,
// and reading it whole fails.
TEST_F(RasterProvider, UnreadableCellsKeepStreaming)
{
    // The grid is enlarged so that its cells reach far past the cut: 256 x 256 floats take 262144
    // bytes, and 4096 are kept.
    Fixture big = Grid();
    big.cols = 256;
    big.rows = 256;
    big.bands[0].cells.assign(256 * 256, 1.0f);
    const QString a = Write("a.tif", big);
    const QString b = Write("b.tif", big);
    QFile cut(b);
    ASSERT_TRUE(cut.resize(4096));

    RasterDataProvider p({a, b}, false);
    ASSERT_EQ(p.m_Files.size(), 2);
    // The intact a.tif comes first in the list, so an empty m_MMaps afterwards shows that a failed
    // read leaves no half-filled series behind.
    EXPECT_EQ(ThrownCode([&] { p.SetInMemory(); }), 1);
    EXPECT_FALSE(p.IsMemoryMap());
    EXPECT_TRUE(p.m_MMaps.isEmpty());

    QJsonObject obj;
    p.Save(&obj);
    // The provider still streams, so its saved flag is false; setting it makes load attempt the
    // whole read that has just failed. The result must have data without being a memory map.
    obj.insert("is_memory", true);
    RasterDataProvider restored;
    EXPECT_EQ(ThrownCode([&] { restored.load(&obj); }), -1);
    EXPECT_TRUE(restored.m_HasData);
    EXPECT_FALSE(restored.IsMemoryMap());
}

// The render thread rebuilds a native provider's statistics while the GUI
// thread asks for ranges.
TEST_F(RasterProvider, StatisticsUnderTwoThreads)
{
    cTMap *map = krztest::FilledMap(8, 8, 1.0f);
    RasterDataProvider p({{map}, {map}}, {}, false, false);
    std::atomic<bool> stop{false};
    std::thread render([&] {
        for (int i = 0; i < 10000; i++) {
            // Only this thread touches the cells. The other one goes through the provider, so the
            // statistics are the state the two share.
            map->data[0][0] = float(i % 7);
            p.UpdateBandStats();
        }
        stop = true;
    });
    double seen = 0.0;
    while (!stop) {
        seen += p.GetBandStats(0, true).min + p.GetBandStats(0, false).max + p.GetBandProps(0).sizex;
    }
    render.join();
    EXPECT_GE(seen, 0.0);
    // After the join nothing writes any more: 9999 = 7 x 1428 + 3, so one cell is 3 and the other
    // 63 are 1.
    EXPECT_DOUBLE_EQ(p.GetBandStats(0, true).max, 3.0) << "the last round wrote 9999 % 7";
    p.Destroy();
    delete map;
}

} // namespace
