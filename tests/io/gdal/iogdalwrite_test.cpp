/*
 * Exercises the writing of rasters as GeoTIFF, ASCII grid and PCRaster map, the naming of map
 * series and the copying of map files. Small maps with awkward cell values are written, then read
 * back through readRaster, through GDAL directly or as plain bytes. Cells are compared by bit
 * pattern, because missing cells are NaN and NaN never equals itself. The failure tests check the
 * thrown code, the logged message and the folder contents together, so that a failed write leaves
 * neither partial files nor altered old ones.
 */
#include "io/gdal/gdaltestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <signal.h>
#include <sys/resource.h>

#include <iostream>

using namespace gdaltest;

namespace {

class RasterWrite : public GDALTest
{
};

// 2 x 3 cells, one missing, north-up, in UTM zone 33N unless told otherwise.
cTMap ScalarMap(int epsg = 32633)
{
    MaskedRaster<float> grid(2, 3, 5000.0, 300.0, 25.0, -25.0);
    const float cells[] = {1.5f, -2.0f, 0.0f, 1e6f, -0.0f, 7.25f};
    for (size_t i = 0; i < 6; i++) {
        grid.cell(i) = cells[i];
    }
    // Cells are numbered row by row, so index 4 is the middle of the second row. Its value is
    // replaced by the missing marker, and the -0.0 in the list is never written. An epsg of 0
    // below gives a map without projection.
    grid.set_mv(4);
    return cTMap(std::move(grid), epsg > 0 ? QString::fromStdString(WKT(epsg)) : QString(), "scalar", false);
}

cTMap LDDMap()
{
    MaskedRaster<float> grid(3, 3, 10.0, 0.0, 1.0, -1.0);
    // The values test the conversion to one byte per cell: a fraction, a value above 255, a
    // negative one, one far too large, both infinities and NaN. Cell 4 is then marked missing.
    // DrainDirectionRoundTrips lists the resulting bytes.
    const float cells[] = {9.7f, 300.0f, -1.0f, 5.0f, 0.0f, 1e10f, INFINITY, -INFINITY, NAN};
    for (size_t i = 0; i < 9; i++) {
        grid.cell(i) = cells[i];
    }
    grid.set_mv(4);
    return cTMap(std::move(grid), "", "ldd", true);
}

struct RawBand
{
    // Bit patterns of the cells as GDAL returns them. They stay empty when the file cannot be
    // opened, so a comparison with real cells then fails.
    std::vector<uint32_t> bits;
    int hasNoData = 0;
    double noData = 0.0;
    std::string valueScale;
};

// Goes around readRaster to show what is stored in the file, before missing values are translated.
RawBand ReadRaw(const QString &path)
{
    RawBand raw;
    GDALDataset *ds = static_cast<GDALDataset *>(GDALOpen(path.toUtf8().constData(), GA_ReadOnly));
    if (ds == nullptr) {
        return raw;
    }
    GDALRasterBand *band = ds->GetRasterBand(1);
    std::vector<float> cells(static_cast<size_t>(band->GetXSize()) * band->GetYSize());
    EXPECT_EQ(CE_None, band->RasterIO(GF_Read, 0, 0, band->GetXSize(), band->GetYSize(), cells.data(),
                                      band->GetXSize(), band->GetYSize(), GDT_Float32, 0, 0, nullptr));
    raw.bits = ToBits(cells);
    raw.noData = band->GetNoDataValue(&raw.hasNoData);
    const char *vs = ds->GetMetadataItem("PCRASTER_VALUESCALE");
    // The text belongs to the dataset, so it is copied before GDALClose; a missing item becomes an
    // empty string.
    raw.valueScale = vs ? vs : "";
    GDALClose(ds);
    return raw;
}

// The value scale and cell representation at byte 64 of a CSF file.
QByteArray CSFHeader(const QString &path)
{
    return ReadAll(path).mid(64, 4);
}

QStringList StagingFolders(const QString &folder)
{
    return QDir(folder).entryList({".krz-write-*"}, QDir::Dirs | QDir::Hidden);
}

void ExpectGeoreference(const cTMap &read, const cTMap &written)
{
    EXPECT_EQ(read.nrRows(), written.nrRows());
    EXPECT_EQ(read.nrCols(), written.nrCols());
    EXPECT_DOUBLE_EQ(read.north(), written.north());
    EXPECT_DOUBLE_EQ(read.west(), written.west());
    EXPECT_DOUBLE_EQ(read.cellSize(), written.cellSize());
    // Rows run from north to south, so the vertical cell size is the negative of the horizontal
    // one.
    EXPECT_DOUBLE_EQ(read.cellSizeY(), -written.cellSize());
}

TEST_F(RasterWrite, ScalarRoundTrips)
{
    const cTMap map = ScalarMap();
    const std::vector<uint32_t> cells = CellBits(map);
    const float lowest = -3.4028234663852886e38f;

    const QString tif = Path("scalar.tif");
    writeRaster(map, tif, "GTIFF");
    const RawBand rawTif = ReadRaw(tif);
    EXPECT_EQ(rawTif.bits, cells) << "missing cells stay NaN in the file";
    // The file declares the lowest float as its no-data value although the missing cells
    // themselves hold NaN. Reading has to recognise these NaN cells without relying on the
    // declared value.
    EXPECT_TRUE(rawTif.hasNoData);
    EXPECT_EQ(rawTif.noData, -3.4028234663852886e38);
    EXPECT_EQ(rawTif.valueScale, "VS_SCALAR");
    const cTMap fromTif = readRaster(tif);
    EXPECT_EQ(CellBits(fromTif), cells);
    EXPECT_TRUE(SameCRS(fromTif._projection, 32633));
    ExpectGeoreference(fromTif, map);

    const QString asc = Path("scalar.asc");
    writeRaster(map, asc, "AAIGRID");
    const QString text = QString::fromLatin1(ReadAll(asc));
    const QRegularExpressionMatch noData = QRegularExpression("NODATA_value\\s+(\\S+)").match(text);
    // An ASCII grid is different: missing cells are written as the no-data number, and the text
    // "nan" must not occur anywhere.
    ASSERT_TRUE(noData.hasMatch()) << text.toStdString();
    EXPECT_EQ(noData.captured(1).toFloat(), lowest);
    EXPECT_FALSE(text.contains("nan", Qt::CaseInsensitive)) << text.toStdString();
    // With the side file gone, the no-data value has to come from the grid itself and the
    // projection from the .prj.
    QFile::remove(asc + ".aux.xml");
    const cTMap fromAsc = readRaster(asc);
    EXPECT_EQ(CellBits(fromAsc), cells);
    EXPECT_TRUE(SameCRS(fromAsc._projection, 32633));
    ExpectGeoreference(fromAsc, map);

    const QString pcr = Path("scalar.map");
    writeRaster(map, pcr, "PCRaster");
    EXPECT_EQ(ReadAll(pcr).left(27), QByteArray("RUU CROSS SYSTEM MAP FORMAT"));
    EXPECT_EQ(CSFHeader(pcr), QByteArray::fromHex("EB005A00"));
    const cTMap fromPcr = readRaster(pcr);
    EXPECT_EQ(CellBits(fromPcr), cells);
    EXPECT_TRUE(SameCRS(fromPcr._projection, 32633));
    EXPECT_FALSE(fromPcr.AS_IsLDD);
    ExpectGeoreference(fromPcr, map);
    EXPECT_TRUE(StagingFolders(dir.path()).isEmpty());
}

TEST_F(RasterWrite, DrainDirectionRoundTrips)
{
    const cTMap ldd = LDDMap();
    const QString pcr = Path("ldd.map");
    writeRaster(ldd, pcr, "PCRaster");
    EXPECT_EQ(CSFHeader(pcr), QByteArray::fromHex("F0000000"));
    // One byte per cell, with FF for missing. 9.7 is cut to 9, 300 wraps to 300 - 256 = 44 (2C),
    // and -1 wraps to 255, which then reads as missing. 1e10 is a multiple of 256 and gives 0. The
    // masked cell, the infinities and NaN all become FF.
    EXPECT_EQ(ReadAll(pcr).mid(256, 9), QByteArray::fromHex("092CFF05FF00FFFFFF"));
    const cTMap fromPcr = readRaster(pcr);
    EXPECT_TRUE(fromPcr.AS_IsLDD);
    EXPECT_EQ(CellBits(fromPcr), ToBits({9, 44, Missing(), 5, Missing(), 0, Missing(), Missing(), Missing()}));

    const QString tif = Path("ldd.tif");
    writeRaster(ldd, tif, "GTIFF");
    EXPECT_EQ(ReadRaw(tif).valueScale, "VS_LDD");
    // The GeoTIFF does carry the VS_LDD label, but reading it back does not set the flag; of the
    // two formats, only the PCRaster map restores it.
    EXPECT_FALSE(readRaster(tif).AS_IsLDD);
}

TEST_F(RasterWrite, OverwritingAMapLeavesNoStaleSidecar)
{
    const QString pcr = Path("over.map");
    writeRaster(ScalarMap(), pcr, "PCRaster");
    // Confirms that the first write made a side file, as otherwise its absence later would prove
    // nothing. It holds the projection, which the second map lacks, so a leftover would give the
    // new map the old coordinate system.
    ASSERT_TRUE(QFile::exists(pcr + ".aux.xml"));
    writeRaster(LDDMap(), pcr, "PCRaster");
    const cTMap back = readRaster(pcr);
    EXPECT_TRUE(back.AS_IsLDD);
    EXPECT_TRUE(back._projection.isEmpty()) << back._projection.toStdString();
    EXPECT_EQ(RawBand(ReadRaw(pcr)).valueScale, "VS_LDD");

    const QString asc = Path("over.asc");
    writeRaster(ScalarMap(), asc, "AAIGRID");
    ASSERT_TRUE(QFile::exists(Path("over.prj")));
    writeRaster(ScalarMap(0), asc, "AAIGRID");
    EXPECT_FALSE(QFile::exists(Path("over.prj")));
    EXPECT_TRUE(readRaster(asc)._projection.isEmpty());
}

TEST_F(RasterWrite, NonAsciiFolders)
{
    // Both the folder and the file name contain letters outside ASCII, and reading the properties
    // is checked along with reading the cells.
    const QString folder = Path("Zürich δ");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *format : {"GTIFF", "PCRaster"}) {
        SCOPED_TRACE(format);
        const QString path = folder + "/ä." + (QString(format) == "GTIFF" ? "tif" : "map");
        writeRaster(ScalarMap(), path, format);
        EXPECT_EQ(CellBits(readRaster(path)), CellBits(ScalarMap()));
        EXPECT_TRUE(readRasterProps(path, 0).can_be_read);
    }
}

TEST_F(RasterWrite, WriterErrors)
{
    const cTMap map = ScalarMap();
    // A map with zero rows throws -1 where other failures throw 1. Neither this case nor an empty
    // path logs anything.
    const cTMap empty(MaskedRaster<float>(0, 4, 0, 0, 1), "", "empty", false);
    EXPECT_EQ(ThrownCode([&] { writeRaster(empty, Path("empty.tif"), "GTIFF"); }), -1);
    EXPECT_FALSE(QFile::exists(Path("empty.tif")));
    EXPECT_TRUE(TakeLog(0).isEmpty());

    EXPECT_EQ(ThrownCode([&] { writeRaster(map, "", "GTIFF"); }), 1);
    EXPECT_TRUE(TakeLog(0).isEmpty());

    struct ErrorCase
    {
        QString path;
        QString format;
        QString message;
    };
    const QString lost = Path("missing/folder.tif");
    const QString lostMap = Path("missing/folder.map");
    // The cases are an unknown driver, a driver that cannot create datasets, and a missing target
    // folder for each format. Messages are compared whole, including the differing wording for
    // PCRaster.
    const std::vector<ErrorCase> cases = {
        {Path("a.tif"), "NOPE", "Format driver NOPE not available."},
        {Path("a.ceos"), "CEOS", "Format driver CEOS cannot be used to create datasets."},
        {lost, "GTIFF", "Dataset cannot be created." + lost},
        {Path("missing/folder.asc"), "AAIGRID", "Dataset cannot be created." + Path("missing/folder.asc")},
        {lostMap, "PCRaster", QString("Dataset %1 cannot be created.").arg(lostMap)},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        EXPECT_EQ(ThrownCode([&] { writeRaster(map, c.path, c.format); }), 1);
        EXPECT_EQ(TakeLog(0), QStringList{c.message});
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));
    // The missing folder was not created on the way, and no hidden staging folder remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Run in a child process: the file size limit must not reach other tests.
bool FailedWritesKeepTheOldFilesCase()
{
    // This runs outside the RasterWrite fixture, so GDAL has to be set up here.
    SetUpGDALOnce();
    QTemporaryDir tmp;
    const QString tif = tmp.path() + "/good.tif";
    const QString pcr = tmp.path() + "/good.map";
    writeRaster(ScalarMap(), tif, "GTIFF");
    writeRaster(ScalarMap(), pcr, "PCRaster");
    const QByteArray tifBytes = ReadAll(tif);
    const QByteArray pcrBytes = ReadAll(pcr);
    const QByteArray auxBytes = ReadAll(pcr + ".aux.xml");
    const QStringList before = QDir(tmp.path()).entryList(QDir::Files);

    // Exceeding the file size limit raises this signal, which ends the process by default. With
    // the signal ignored the write call returns an error instead, and that is the path to be
    // tested.
    signal(SIGXFSZ, SIG_IGN);
    // The limit is 64 KiB, while 1000 x 1000 float cells take 4,000,000 bytes. The small files had
    // to be written before this point.
    struct rlimit limit = {64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);

    MaskedRaster<float> grid(1000, 1000, 0.0, 0.0, 1.0, -1.0);
    for (size_t i = 0; i < grid.nr_cells(); i++) {
        grid.cell(i) = static_cast<float>(i);
    }
    const cTMap big(std::move(grid), QString::fromStdString(WKT(32633)), "big", false);
    bool ok = true;
    // Reports to the error stream and carries on, so one run shows every failed condition. The
    // result reaches the parent only through the exit code.
    auto check = [&](bool passed, const char *what) {
        if (!passed) {
            std::cerr << "FAILED: " << what << std::endl;
            ok = false;
        }
    };
    check(ThrownCode([&] { writeRaster(big, tif, "GTIFF"); }) == 1, "GeoTIFF write throws 1");
    check(ThrownCode([&] { writeRaster(big, pcr, "PCRaster"); }) == 1, "map write throws 1");
    check(ReadAll(tif) == tifBytes, "GeoTIFF unchanged");
    check(ReadAll(pcr) == pcrBytes, "map unchanged");
    check(ReadAll(pcr + ".aux.xml") == auxBytes, "map sidecar unchanged");
    check(QDir(tmp.path()).entryList(QDir::Files) == before, "no other files");
    check(StagingFolders(tmp.path()).isEmpty(), "no staging folder left");
    const QStringList log = TakeLog(0);
    check(log.contains(QString("Raster band %1 cannot be written.").arg(tif)), "GeoTIFF message");
    check(log.contains(QString("rputsomecells write ERROR with ") + pcr), "map message");
    for (const QString &m : log) {
        std::cerr << "logged: " << m.toStdString() << std::endl;
    }
    return ok;
}

TEST(RasterWriteLimits, FailedWritesKeepTheOldFiles)
{
    // In this style the child process runs the test program afresh instead of continuing from a
    // fork, so it does not inherit the state of other threads. It has to be set before
    // EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(FailedWritesKeepTheOldFilesCase() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(RasterWrite, MapSeriesNames)
{
    // For hf and vs the dot follows the eighth character: step 9999 gives hf000009.999, and step
    // 12345 puts a fourth digit behind the dot, hf000001.2345. A long name is cut to seven
    // letters. A name that already has an extension is used as it is, so each step overwrites the
    // same file.
    const std::vector<std::tuple<QString, int, QString>> cases = {
        {"hf", 1, "hf000000.001"},     {"hf", 123, "hf000000.123"}, {"hf", 9999, "hf000009.999"},
        {"hf", 12345, "hf000001.2345"}, {"vs", 7, "vs000000.007"},   {"hf", 0, "hf000000.000"},
        {"hs.map", 1, "hs.map"},        {"hs.map", 250, "hs.map"},   {"abcdefghijkl", 1, "abcdefg0000.001"},
    };
    const cTMap map = ScalarMap();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::get<2>(c).toStdString());
        // A new folder per case, so the listing can contain nothing but the file just written.
        QTemporaryDir out;
        WriteMapSeries(map, out.path() + "/", std::get<0>(c), std::get<1>(c), "GTIFF");
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{std::get<2>(c)});
    }
}

TEST_F(RasterWrite, CopyMap)
{
    WriteAll(Path("a.map"), "first");
    WriteAll(Path("b.map"), "second");

    // The folder sub does not exist yet and is created by the copy; the next call replaces the
    // existing target.
    CopyMap(dir.path(), "a.map", Path("sub"), "copy.map");
    EXPECT_EQ(ReadAll(Path("sub/copy.map")), "first");

    CopyMap(dir.path(), "b.map", Path("sub"), "copy.map");
    EXPECT_EQ(ReadAll(Path("sub/copy.map")), "second");

    CopyMap(dir.path(), "a.map", dir.path(), "a.map");
    // The same file under a different spelling of its folder. Copying a file onto itself must
    // leave its content alone, even when the two paths do not match as text.
    CopyMap(dir.path(), "a.map", dir.path() + "/sub/..", "a.map");
    EXPECT_EQ(ReadAll(Path("a.map")), "first");
    EXPECT_TRUE(TakeScriptLog(3).isEmpty());

    CopyMap(dir.path(), "none.map", Path("sub"), "copy.map");
    EXPECT_EQ(TakeScriptLog(3), QStringList{"Could not copy: from " + Path("none.map") + "  to: " +
                                            Path("sub/copy.map")});
    // A failed copy leaves the earlier target in place, and the listing below, with hidden files
    // included, shows no temporary file.
    EXPECT_EQ(ReadAll(Path("sub/copy.map")), "second");
    EXPECT_EQ(QDir(Path("sub")).entryList(QDir::Files | QDir::Hidden), QStringList{"copy.map"});
}

TEST_F(RasterWrite, CopyMapByPath)
{
    WriteAll(Path("a.tif"), "first");
    WriteAll(Path("b.tif"), "second");

    // One missing folder level is created, as in CopyMap.
    CopyMapByPath(Path("a.tif"), Path("new/c.tif"));
    EXPECT_EQ(ReadAll(Path("new/c.tif")), "first");
    CopyMapByPath(Path("b.tif"), Path("new/c.tif"));
    EXPECT_EQ(ReadAll(Path("new/c.tif")), "second");
    CopyMapByPath(Path("b.tif"), Path("b.tif"));
    EXPECT_EQ(ReadAll(Path("b.tif")), "second");
    EXPECT_TRUE(TakeScriptLog(3).isEmpty());

    CopyMapByPath(Path("none.tif"), Path("new/c.tif"));
    EXPECT_EQ(TakeScriptLog(3), QStringList{"Could not copy: from " + Path("none.tif") + " to " + Path("new/c.tif")});
    EXPECT_EQ(ReadAll(Path("new/c.tif")), "second");

    // Here two levels are missing, x and y, and the target folder is not created. Both messages
    // are expected in this order: first the folder, then the copy itself.
    CopyMapByPath(Path("a.tif"), Path("x/y/c.tif"));
    EXPECT_EQ(TakeScriptLog(3),
              QStringList({"Could not create target directory for copy: from " + Path("a.tif") + " to " +
                               Path("x/y/c.tif"),
                           "Could not copy: from " + Path("a.tif") + " to " + Path("x/y/c.tif")}));
}

} // namespace
