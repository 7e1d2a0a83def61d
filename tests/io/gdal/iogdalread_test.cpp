/*
 * Checks the raster readers on small files which the tests write into their own folder: cells,
 * georeference, projection, band lists, statistics, the drain direction flag and windows read into
 * an existing map. Cells are compared by bit pattern, so missing cells, NaN and negative zero stay
 * apart. A failing read is checked twice, by the thrown code 1 and by the logged text. Since
 * TakeLog empties the log, it has to follow each failing call before the next one.
 */
#include "io/gdal/gdaltestsupport.h"

#include <QDir>
#include <QFile>

#include <cpl_vsi.h>

#include <functional>

using namespace gdaltest;

namespace {

class RasterRead : public GDALTest
{
};

// Equal to -FLT_MAX, so the cell matches the no-data value that the cases give as a double.
const float LowestFloat = -3.4028234663852886e38f;

struct ReadCase
{
    const char *name;
    const char *driver;
    const char *file;
    Fixture fixture;
    std::vector<float> expected;
};

// Keeps the default 2 x 2 grid and sets EPSG:32633, which the test expects of each case it reads
// back.
Fixture WithBand(GDALDataType type, std::vector<float> cells, bool hasNoData, double noData,
                 std::vector<std::string> metadata = {})
{
    Fixture f;
    f.type = type;
    f.bands.push_back(Band{std::move(cells), hasNoData, noData, std::move(metadata)});
    f.wkt = WKT(32633);
    return f;
}

TEST_F(RasterRead, CellsAndGeoreferenceByBitPattern)
{
    // Worked out in float because the result is compared bit by bit: 100 * 0.01 + 5 gives 6. A
    // cell of 0 in the same case gives 5, and the no-data cell is not scaled at all.
    const float scaled = 100.0f * 0.01f + 5.0f;
    // Scale and offset come from the band's metadata items. A name that merely begins with
    // scale_factor counts, and a later item replaces an earlier one: with 2 and then 3 the cell 1
    // becomes 3, not 6. An item without "=" is passed over. A scale that is no number leaves the
    // cells unscaled while the offset still applies, so 1 becomes 2. NaN cells of either sign
    // become missing, with or without a no-data value.
    const std::vector<ReadCase> cases = {
        {"float no-data", "GTiff", "nodata.tif", WithBand(GDT_Float32, {1, LowestFloat, 3, -0.0f}, true, -FLT_MAX),
         {1, Missing(), 3, -0.0f}},
        {"NaN no-data", "GTiff", "nannodata.tif", WithBand(GDT_Float32, {1, NaN(), 3, 4}, true, NAN),
         {1, Missing(), 3, 4}},
        {"NaN without no-data", "GTiff", "nan.tif", WithBand(GDT_Float32, {NaN(), 2, -NaN(), 4}, false, 0),
         {Missing(), 2, Missing(), 4}},
        {"byte no-data", "GTiff", "byte.tif", WithBand(GDT_Byte, {0, 255, 7, 254}, true, 255),
         {0, Missing(), 7, 254}},
        {"scale and offset; missing stays missing", "GTiff", "scaled.tif",
         WithBand(GDT_Float32, {100, LowestFloat, 0, 100}, true, -FLT_MAX, {"scale_factor=0.01", "add_offset=5"}),
         {scaled, Missing(), 5, scaled}},
        {"scale only", "GTiff", "scaleonly.tif", WithBand(GDT_Float32, {1, 2, 3, 4}, false, 0, {"scale_factor=2"}),
         {2, 4, 6, 8}},
        {"bad scale text ignored", "GTiff", "badscale.tif",
         WithBand(GDT_Float32, {1, 2, 3, 4}, false, 0, {"scale_factor=abc", "add_offset=1"}), {2, 3, 4, 5}},
        {"bare scale_factor ignored", "GTiff", "barescale.tif",
         WithBand(GDT_Float32, {1, 2, 3, 4}, false, 0, {"scale_factor", "other=7"}), {1, 2, 3, 4}},
        {"prefix counts", "GTiff", "prefix.tif",
         WithBand(GDT_Float32, {1, 2, 3, 4}, false, 0, {"scale_factor_x=2"}), {2, 4, 6, 8}},
        {"later item wins", "GTiff", "later.tif",
         WithBand(GDT_Float32, {1, 2, 3, 4}, false, 0, {"scale_factor=2", "scale_factor_x=3"}), {3, 6, 9, 12}},
        {"NaN after scale", "GTiff", "nanscaled.tif",
         WithBand(GDT_Float32, {NaN(), 2, 3, 4}, false, 0, {"scale_factor=2"}), {Missing(), 4, 6, 8}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.file);
        WriteFixture(path, c.driver, c.fixture);
        const cTMap map = readRaster(path);
        ASSERT_EQ(map.nrRows(), 2);
        ASSERT_EQ(map.nrCols(), 2);
        EXPECT_EQ(CellBits(map), ToBits(c.expected));
        EXPECT_DOUBLE_EQ(map.north(), 200.0);
        EXPECT_DOUBLE_EQ(map.west(), 100.0);
        EXPECT_DOUBLE_EQ(map.cellSize(), 10.0);
        EXPECT_DOUBLE_EQ(map.cellSizeX(), 10.0);
        // Keeps the sign of the geotransform, negative for a grid whose rows run south, while
        // cellSize() is positive.
        EXPECT_DOUBLE_EQ(map.cellSizeY(), -10.0);
        EXPECT_TRUE(SameCRS(map._projection, 32633));
        EXPECT_EQ(map.mapName(), path);
        EXPECT_FALSE(map.AS_IsLDD);
    }
}

TEST_F(RasterRead, WithoutGeotransformTheUnitGridIsUsed)
{
    const QString path = Path("plain.tif");
    // Created directly, because WriteFixture would set a geotransform.
    GDALDataset *ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.toUtf8().constData(), 2, 1, 1,
                                                                               GDT_Float32, nullptr);
    GDALClose(ds);
    const cTMap map = readRaster(path);
    EXPECT_DOUBLE_EQ(map.north(), 0.0);
    EXPECT_DOUBLE_EQ(map.west(), 0.0);
    EXPECT_DOUBLE_EQ(map.cellSize(), 1.0);
    // Positive, unlike in the other files: GDAL's default geotransform has +1 as its cell height.
    EXPECT_DOUBLE_EQ(map.cellSizeY(), 1.0);
    EXPECT_TRUE(map.GetProjection().IsGeneric());
}

// Each band has its own no-data value, scale or offset, so a reader that applied one band's
// settings to another would give wrong cells.
Fixture ThreeBands()
{
    Fixture f;
    f.wkt = WKT(4326);
    f.bands.push_back(Band{{1, 2, 3, -1}, true, -1, {}});
    f.bands.push_back(Band{{10, 20, -2, 40}, true, -2, {"scale_factor=0.5"}});
    f.bands.push_back(Band{{5, 6, 7, 8}, false, 0, {"add_offset=100"}});
    return f;
}

TEST_F(RasterRead, MultiBandFiles)
{
    const QString path = Path("three.tif");
    WriteFixture(path, "GTiff", ThreeBands());

    // Without a band index the first band is read.
    const cTMap first = readRaster(path);
    EXPECT_EQ(CellBits(first), ToBits({1, 2, 3, Missing()}));

    // The second band is halved, 10 to 5 and 40 to 20, with its -2 missing. The third is shifted
    // by 100, 5 to 105, and has no missing cell.
    const std::vector<std::vector<float>> expected = {
        {1, 2, 3, Missing()}, {5, 10, Missing(), 20}, {105, 106, 107, 108}};
    QList<cTMap *> maps = readRasterList(path);
    ASSERT_EQ(maps.size(), 3);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CellBits(*maps[i]), ToBits(expected[i]));
        EXPECT_EQ(maps[i]->mapName(), path);
        EXPECT_DOUBLE_EQ(maps[i]->north(), 200.0);
        EXPECT_DOUBLE_EQ(maps[i]->cellSizeY(), -10.0);
        EXPECT_TRUE(SameCRS(maps[i]->_projection, 4326));
    }
    // The list holds plain pointers, and the caller has to delete the maps.
    qDeleteAll(maps);

    const QList<cTMapProps> props = readRasterListProps(path);
    ASSERT_EQ(props.size(), 3);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(props[i].can_be_read);
        // Bands are counted from 0 here, unlike in GDAL.
        EXPECT_EQ(props[i].band, i);
        EXPECT_EQ(props[i].bands, 3);
        EXPECT_EQ(props[i].sizex, 2);
        EXPECT_EQ(props[i].sizey, 2);
        EXPECT_EQ(props[i].file_path, path);
        EXPECT_DOUBLE_EQ(props[i].ulx, 100.0);
        EXPECT_DOUBLE_EQ(props[i].uly, 200.0);
        EXPECT_DOUBLE_EQ(props[i].cellsizex, 10.0);
        EXPECT_DOUBLE_EQ(props[i].cellsizey, -10.0);
        EXPECT_TRUE(SameCRS(props[i].projection, 4326));
        EXPECT_FALSE(props[i].is_ldd);
    }

    // Raw values, no-data excluded, no scale applied.
    const QList<RasterBandStats> stats = readRasterListStats(path);
    ASSERT_EQ(stats.size(), 3);
    // The second band holds 10, 20, -2 and 40. Counting its no-data cell would make the minimum
    // -2, and applying its scale would make the maximum 20.
    const double minima[] = {1, 10, 5};
    const double maxima[] = {3, 40, 8};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stats[i].band, i);
        EXPECT_DOUBLE_EQ(stats[i].min, minima[i]);
        EXPECT_DOUBLE_EQ(stats[i].max, maxima[i]);
    }
}

TEST_F(RasterRead, BandIndexOutsideTheFile)
{
    const QString path = Path("three.tif");
    WriteFixture(path, "GTiff", ThreeBands());
    // The nearest wrong values on both sides, as three bands have the indexes 0 to 2.
    for (int band : {-1, 3}) {
        SCOPED_TRACE(band);
        EXPECT_FALSE(readRasterProps(path, band).can_be_read);
        const RasterBandStats s = readRasterStats(path, band);
        // The result repeats the index that was asked for, even though there is no such band.
        EXPECT_EQ(s.band, band);
        EXPECT_EQ(s.max, 0.0);
        cTMap target(MaskedRaster<float>(2, 2, 0, 0, 1), "", "t", false);
        // Four times -1 asks for the whole band instead of a window.
        EXPECT_EQ(ThrownCode([&] { readRasterPixels(path, &target, -1, -1, -1, -1, band); }), 1);
        // Exactly one message, so the calls for properties and statistics above have logged
        // nothing; of the three only the pixel reader logs and throws.
        EXPECT_EQ(TakeLog(0), QStringList{QString("Raster band %1 cannot be read.").arg(path)});
    }
    EXPECT_TRUE(readRasterProps(path, 2).can_be_read);
    EXPECT_EQ(readRasterProps(path, 2).band, 2);
}

// One value scale of PCRaster with a cell type to store it, the no-data value of that type, and
// whether the readers must report drain directions.
struct ValueScaleCase
{
    const char *valueScale;
    GDALDataType type;
    double noData;
    bool ldd;
};

TEST_F(RasterRead, PCRasterMapsOfEveryValueScale)
{
    const std::vector<ValueScaleCase> cases = {
        {"VS_BOOLEAN", GDT_Byte, 255, false},         {"VS_NOMINAL", GDT_Int32, -2147483647, false},
        {"VS_ORDINAL", GDT_Int32, -2147483647, false}, {"VS_SCALAR", GDT_Float32, -FLT_MAX, false},
        {"VS_DIRECTION", GDT_Float32, -FLT_MAX, false}, {"VS_LDD", GDT_Byte, 255, true},
    };
    for (const ValueScaleCase &c : cases) {
        SCOPED_TRACE(c.valueScale);
        Fixture f;
        f.type = c.type;
        f.valueScale = c.valueScale;
        f.gt[5] = -10.0;
        // The second cell carries the no-data value. A float cannot hold -2147483647 exactly and
        // rounds it to -2147483648.
        f.bands.push_back(Band{{1, static_cast<float>(c.noData), 0, 1}, true, c.noData, {}});
        const QString path = Path(QString(c.valueScale) + ".map");
        WriteFixture(path, "PCRaster", f);
        const cTMap map = readRaster(path);
        EXPECT_EQ(CellBits(map), ToBits({1, Missing(), 0, 1}));
        // The map, the properties of one band and the list of properties must agree on the flag.
        EXPECT_EQ(map.AS_IsLDD, c.ldd);
        EXPECT_EQ(readRasterProps(path, 0).is_ldd, c.ldd);
        EXPECT_EQ(readRasterListProps(path).at(0).is_ldd, c.ldd);
        EXPECT_DOUBLE_EQ(map.cellSizeY(), -10.0);
    }
}

TEST_F(RasterRead, DrainDirectionsComeFromTheFileHeader)
{
    Fixture ldd = SingleBand({1, 2, 3, 255}, 2, 2);
    ldd.type = GDT_Byte;
    ldd.valueScale = "VS_LDD";
    ldd.bands[0].hasNoData = true;
    ldd.bands[0].noData = 255;
    const QString map = Path("ldd.map");
    WriteFixture(map, "PCRaster", ldd);
    // GDAL lays the metadata of this side file over what the driver reports. The map must still
    // count as drain directions, so the flag cannot come from the merged metadata.
    WriteAll(map + ".aux.xml", "<PAMDataset>\n  <Metadata>\n    <MDI key=\"PCRASTER_VALUESCALE\">VS_SCALAR</MDI>\n"
                               "  </Metadata>\n</PAMDataset>\n");
    EXPECT_TRUE(readRaster(map).AS_IsLDD);
    EXPECT_TRUE(readRasterProps(map, 0).is_ldd);

    const QString tif = Path("ldd.tif");
    // The same cells and the same value scale item in a GeoTIFF do not make a drain direction map.
    WriteFixture(tif, "GTiff", ldd);
    EXPECT_FALSE(readRaster(tif).AS_IsLDD);
    EXPECT_FALSE(readRasterProps(tif, 0).is_ldd);
}

TEST_F(RasterRead, AsciiGridTakesItsProjectionFromThePrj)
{
    Fixture f = SingleBand({1, 2, 3, -9999}, 2, 2);
    f.gt[5] = -10.0;
    f.wkt = WKT(32633);
    f.bands[0].hasNoData = true;
    f.bands[0].noData = -9999;
    const QString path = Path("grid.asc");
    WriteFixture(path, "AAIGrid", f);
    // The side file could supply a projection as well; without it the .prj is what remains.
    QFile::remove(path + ".aux.xml");
    // Stops here if the driver wrote no .prj, as the projection check below would then fail for
    // another reason.
    ASSERT_TRUE(QFile::exists(Path("grid.prj")));
    const cTMap map = readRaster(path);
    EXPECT_TRUE(SameCRS(map._projection, 32633));
    EXPECT_EQ(CellBits(map), ToBits({1, 2, 3, Missing()}));
}

// 0..15 row-major, with cell 5 as no-data and a scale of 2.
QString WriteCountingBand(const QString &path)
{
    // The cell in column x and row y holds 4 * y + x and reads as twice that, so an expected value
    // shows which cell it came from: 14 is cell 7, in column 3 of row 1.
    std::vector<float> cells;
    for (int i = 0; i < 16; i++) {
        cells.push_back(static_cast<float>(i));
    }
    Fixture f = SingleBand(cells, 4, 4);
    f.bands[0].hasNoData = true;
    f.bands[0].noData = 5;
    f.bands[0].metadata = {"scale_factor=2"};
    WriteFixture(path, "GTiff", f);
    return path;
}

TEST_F(RasterRead, PixelsIntoAnExistingMap)
{
    const QString path = WriteCountingBand(Path("count.tif"));
    struct Window
    {
        int x0, y0, w, h;
        std::vector<float> expected;
    };
    // The window at 1,1 covers the cells 5, 6, 9 and 10, which read as missing, 12, 18 and 20. The
    // last window is one row high, cells 12 and 13, and fills both rows of the target with 24 and
    // 26.
    const std::vector<Window> windows = {
        // The whole band resampled to 2 x 2 takes every second cell, from the centres.
        {-1, -1, -1, -1, {Missing(), 14, 26, 30}},
        {1, 1, 2, 2, {Missing(), 12, 18, 20}},
        {0, 3, 2, 1, {24, 26, 24, 26}},
    };
    for (const Window &w : windows) {
        SCOPED_TRACE(testing::Message() << w.x0 << "," << w.y0 << "," << w.w << "," << w.h);
        // Position, cell size, projection and name all differ from those of the file. Reading
        // pixels may replace the cells only, and the checks below would show any value taken over
        // from the file.
        cTMap target(MaskedRaster<float>(2, 2, 50, 60, 7, -7), WKT(4326).c_str(), "target", false);
        readRasterPixels(path, &target, w.x0, w.y0, w.w, w.h, 0);
        EXPECT_EQ(CellBits(target), ToBits(w.expected));
        EXPECT_DOUBLE_EQ(target.north(), 50.0);
        EXPECT_DOUBLE_EQ(target.west(), 60.0);
        EXPECT_DOUBLE_EQ(target.cellSizeY(), -7.0);
        EXPECT_EQ(target.mapName(), "target");
        EXPECT_TRUE(SameCRS(target._projection, 4326));
    }
}

TEST_F(RasterRead, PixelsOutsideTheBandFail)
{
    const QString path = WriteCountingBand(Path("count.tif"));
    cTMap target(MaskedRaster<float>(2, 2, 0, 0, 1), "", "t", false);
    // Column 3 and row 3 exist, but a 2 x 2 window also needs column 4 and row 4 of a 4 x 4 band.
    // The read fails as a whole and is not clipped.
    EXPECT_EQ(ThrownCode([&] { readRasterPixels(path, &target, 3, 3, 2, 2, 0); }), 1);
    EXPECT_EQ(TakeLog(0), QStringList{QString("Raster band %1 cannot be read.").arg(path)});
}

TEST_F(RasterRead, UnreadableAndMissingFiles)
{
    const QString text = Path("notes.txt");
    WriteAll(text, "just some text\n");
    // Properties and statistics answer for an unreadable file with empty values and log nothing,
    // so a caller has to look at can_be_read. The readers in the table below throw instead.
    const cTMapProps props = readRasterProps(text, 0);
    EXPECT_FALSE(props.can_be_read);
    EXPECT_TRUE(props.file_path.isEmpty());
    EXPECT_EQ(props.sizex, 0);
    // Null and not merely empty: the string was never given a text.
    EXPECT_TRUE(props.projection.isNull());
    EXPECT_TRUE(TakeLog(0).isEmpty());

    const RasterBandStats stats = readRasterStats(text, 2);
    EXPECT_EQ(stats.band, 2);
    EXPECT_EQ(stats.min, 0.0);
    EXPECT_EQ(stats.max, 0.0);
    EXPECT_EQ(stats.mean, 0.0);
    EXPECT_EQ(stats.stdev, 0.0);
    EXPECT_TRUE(TakeLog(0).isEmpty());

    const QString opened = QString("Map %1 cannot be opened.").arg(text);
    const std::vector<std::pair<const char *, std::function<void()>>> throwing = {
        {"readRaster", [&] { readRaster(text); }},
        {"readRasterList", [&] { readRasterList(text); }},
        {"readRasterListProps", [&] { readRasterListProps(text); }},
        {"readRasterListStats", [&] { readRasterListStats(text); }},
        {"readRasterPixels", [&] {
             cTMap target(MaskedRaster<float>(1, 1, 0, 0, 1), "", "t", false);
             readRasterPixels(text, &target, -1, -1, -1, -1, 0);
         }},
    };
    for (const auto &t : throwing) {
        SCOPED_TRACE(t.first);
        EXPECT_EQ(ThrownCode(t.second), 1);
        // Taken in every round, so each reader has to log the message itself, and just once.
        EXPECT_EQ(TakeLog(0), QStringList{opened});
    }

    const QString missing = Path("absent.tif");
    // A file that does not exist is reported like one that GDAL does not recognise.
    EXPECT_EQ(ThrownCode([&] { readRaster(missing); }), 1);
    EXPECT_EQ(TakeLog(0), QStringList{QString("Map %1 cannot be opened.").arg(missing)});
}

TEST_F(RasterRead, StatisticsOfAKnownBand)
{
    const QString path = Path("stats.tif");
    WriteFixture(path, "GTiff", SingleBand({1, 2, 3, 4}, 2, 2));
    const RasterBandStats s = readRasterStats(path, 0);
    EXPECT_EQ(s.band, 0);
    EXPECT_DOUBLE_EQ(s.min, 1.0);
    EXPECT_DOUBLE_EQ(s.max, 4.0);
    EXPECT_DOUBLE_EQ(s.mean, 2.5);
    // The deviation of the population: the squared distances from 2.5 add up to 5, and 5 / 4 =
    // 1.25. Dividing by 3, as for a sample, would fail.
    EXPECT_NEAR(s.stdev, std::sqrt(1.25), 1e-9);
}

TEST_F(RasterRead, BadFilesFailWithoutAHalfFilledMap)
{
    const QString truncated = Path("truncated.tif");
    {
        // Cells of 256 KB, so half of the file is still enough to open it. The failure then comes
        // while the cells are read, as the different message shows.
        std::vector<float> cells(256 * 256, 3.0f);
        WriteFixture(Path("whole.tif"), "GTiff", SingleBand(cells, 256, 256));
        const QByteArray bytes = ReadAll(Path("whole.tif"));
        WriteAll(truncated, bytes.left(bytes.size() / 2));
    }
    const QString empty = Path("empty.tif");
    WriteAll(empty, QByteArray());
    const QString huge = Path("huge.tif");
    {
        // Blocks that were never written take no space in a sparse file, so the test can make a
        // huge raster without filling the disk.
        char options[] = "SPARSE_OK=TRUE";
        char tiled[] = "TILED=YES";
        char *list[] = {options, tiled, nullptr};
        GDALDataset *ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
            huge.toUtf8().constData(), 200000, 200000, 1, GDT_Float32, list);
        ASSERT_NE(ds, nullptr);
        GDALClose(ds);
    }
    struct BadCase
    {
        QString path;
        QString message; // its start
    };
    // For the huge file, 200000 * 200000 cells of 4 bytes are 160000000000 bytes, which is 152588
    // MB of 1048576 bytes after rounding. The text goes on with figures of the machine, so only
    // its start is compared.
    const BadCase cases[] = {
        {truncated, "Raster band " + truncated + " cannot be read."},
        {empty, "Map " + empty + " cannot be opened."},
        // Refused before its cells are allocated.
        {huge, "Map " + huge + " needs 152588 MB, more than this machine's "},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ThrownCode([&] { readRaster(c.path); }), 1);
        const QStringList log = TakeLog(0);
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].startsWith(c.message)) << log[0].toStdString();
        // Reading all bands must fail in the same way. qDeleteAll frees the maps should the call
        // return after all.
        EXPECT_EQ(ThrownCode([&] { qDeleteAll(readRasterList(c.path)); }), 1);
        TakeLog(0);
    }
    // Properties need no cells, so the size check does not stand in their way.
    EXPECT_EQ(readRasterProps(huge, 0).sizex, 200000);
}

TEST_F(RasterRead, GeoTiffFromBytes)
{
    Fixture f = SingleBand({1, -5, NaN(), 4}, 2, 2);
    f.wkt = WKT(32633);
    f.bands[0].hasNoData = true;
    f.bands[0].noData = -5;
    f.bands[0].metadata = {"scale_factor=10"};
    const QString path = Path("tile.tif");
    WriteFixture(path, "GTiff", f);
    QByteArray bytes = ReadAll(path);

    const cTMap map = GetRasterFromQByteArrayGTIFF(&bytes);
    EXPECT_EQ(map.mapName(), "Byte Array Memory");
    // Unlike readRaster, this reader leaves the scale alone: 1 stays 1 and does not become 10.
    // No-data and NaN still become missing.
    EXPECT_EQ(CellBits(map), ToBits({1, Missing(), Missing(), 4}));
    EXPECT_DOUBLE_EQ(map.north(), 200.0);
    EXPECT_DOUBLE_EQ(map.cellSizeY(), -10.0);
    EXPECT_TRUE(SameCRS(map._projection, 32633));
    EXPECT_FALSE(map.AS_IsLDD);
    VSIStatBufL stat;
    // VSIStatL returns 0 for a file that exists, so the in-memory file must be gone after the
    // call.
    EXPECT_NE(VSIStatL("/vsimem/temp.tif", &stat), 0);
    EXPECT_TRUE(TakeLog(0).isEmpty());

    QByteArray garbage("definitely not a tiff file");
    cTMap none;
    // Bytes that are no raster give an empty map and a logged message, where readRaster would
    // throw.
    EXPECT_NO_THROW(none = GetRasterFromQByteArrayGTIFF(&garbage));
    EXPECT_EQ(none.nrRows(), 0);
    EXPECT_EQ(none.nrCols(), 0);
    EXPECT_EQ(TakeLog(0), QStringList{"Map Byte Array Memory cannot be opened."});
    // The in-memory file has to be removed on the failing path too.
    EXPECT_NE(VSIStatL("/vsimem/temp.tif", &stat), 0);
}

} // namespace
