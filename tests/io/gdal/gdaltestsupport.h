/*
 * Gives the GDAL tests their common ground: process set-up, raster files made from a Fixture,
 * comparison of cells by bit pattern, access to the log, and a runner for table cases. A test
 * describes bands and georeference in a Fixture, WriteFixture stores it through a GDAL driver, and
 * the cells read back are compared by means of CellBits and ToBits. GDALTest runs the set-up
 * before its suite and hands each test a fresh folder and a drained log.
 */
#pragma once

#include "common/error/krzerror.h"
#include "io/gdal/iogdal.h"
#include "support/datamodel.h"
#include "support/messagelog.h"
#include "support/testpaths.h"
#include "support/thrown.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace gdaltest {

// Readers and writers need the process set up as the program does it.
inline void SetUpGDALOnce()
{
    // One flag for the whole program, as the function is inline. A child that starts the program
    // anew begins with false and repeats the set-up.
    static bool done = false;
    if (!done) {
        krztest::EnsureLog();
        PreInitializeGDAL(krztest::BinDir());
        InitializeGDAL();
        done = true;
    }
}

using krztest::Bits;
using krztest::FromBits;

// All bits set is a NaN too, but not the pattern of quiet_NaN(), so a comparison by bits tells a
// missing cell from an ordinary NaN.
const uint32_t MissingBits = 0xFFFFFFFFu;
inline float Missing() { return FromBits(MissingBits); }
inline float NaN() { return std::numeric_limits<float>::quiet_NaN(); }

// Cells are compared as bits because a NaN never equals itself, while -0.0f equals 0.0f and a lost
// sign would pass.
inline std::vector<uint32_t> CellBits(const cTMap &map)
{
    std::vector<uint32_t> bits;
    for (float v : map.data._cells) {
        bits.push_back(Bits(v));
    }
    return bits;
}

inline std::vector<uint32_t> ToBits(const std::vector<float> &cells)
{
    std::vector<uint32_t> bits;
    for (float v : cells) {
        bits.push_back(Bits(v));
    }
    return bits;
}

inline std::string WKT(int epsg)
{
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    char *text = nullptr;
    srs.exportToWkt(&text);
    std::string wkt = text;
    // exportToWkt allocates the text and leaves it to the caller, so it is copied first and then
    // released with GDAL's own function.
    CPLFree(text);
    return wkt;
}

// Compares the meaning and not the text, as one system can be spelled in several ways. A text that
// does not parse counts as different.
inline bool SameCRS(const QString &wkt, int epsg)
{
    OGRSpatialReference a, b;
    if (a.importFromWkt(wkt.toUtf8().constData()) != OGRERR_NONE || b.importFromEPSG(epsg) != OGRERR_NONE) {
        return false;
    }
    return a.IsSame(&b) != 0;
}

// Cells are row-major and must number cols * rows of the Fixture, because WriteFixture reads that
// many. The value in noData counts only with hasNoData.
struct Band
{
    std::vector<float> cells;
    bool hasNoData = false;
    double noData = 0.0;
    std::vector<std::string> metadata;
};

struct Fixture
{
    int cols = 2;
    int rows = 2;
    GDALDataType type = GDT_Float32;
    std::vector<Band> bands;
    std::string wkt;
    std::string valueScale;
    // GDAL's order: west edge, cell width, rotation, north edge, rotation, cell height. The
    // default grid runs from x 100 to 120 and from y 200 down to 180.
    double gt[6] = {100.0, 10.0, 0.0, 200.0, 0.0, -10.0};
};

// Any format through an in-memory dataset and CreateCopy, as the PCRaster
// and ASCII grid drivers need it.
inline void WriteFixture(const QString &path, const char *driver, const Fixture &f,
                         const std::vector<std::string> &options = {})
{
    GDALDriver *mem = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDataset *ds = mem->Create("", f.cols, f.rows, static_cast<int>(f.bands.size()), f.type, nullptr);
    double gt[6];
    std::memcpy(gt, f.gt, sizeof(gt));
    ds->SetGeoTransform(gt);
    if (!f.wkt.empty()) {
        ds->SetProjection(f.wkt.c_str());
    }
    if (!f.valueScale.empty()) {
        ds->SetMetadataItem("PCRASTER_VALUESCALE", f.valueScale.c_str());
    }
    for (size_t i = 0; i < f.bands.size(); i++) {
        const Band &b = f.bands[i];
        // GDAL counts bands from 1, the vector from 0.
        GDALRasterBand *band = ds->GetRasterBand(static_cast<int>(i) + 1);
        if (b.hasNoData) {
            band->SetNoDataValue(b.noData);
        }
        if (!b.metadata.empty()) {
            std::vector<char *> list;
            for (const std::string &m : b.metadata) {
                list.push_back(const_cast<char *>(m.c_str()));
            }
            // GDAL string lists end with a null pointer. The entries only borrow the strings of
            // b.metadata.
            list.push_back(nullptr);
            band->SetMetadata(list.data());
        }
        std::vector<float> cells = b.cells;
        // The buffer is float whatever the type of the band; GDAL converts while writing, so
        // 255.0f becomes the byte 255.
        EXPECT_EQ(CE_None, band->RasterIO(GF_Write, 0, 0, f.cols, f.rows, cells.data(), f.cols, f.rows, GDT_Float32,
                                          0, 0, nullptr));
    }
    std::vector<char *> opts;
    for (const std::string &o : options) {
        opts.push_back(const_cast<char *>(o.c_str()));
    }
    opts.push_back(nullptr);
    // FALSE asks for a copy that is not strict: the driver may drop what its format cannot hold.
    GDALDataset *out = GetGDALDriverManager()->GetDriverByName(driver)->CreateCopy(
        path.toUtf8().constData(), ds, FALSE, opts.data(), nullptr, nullptr);
    ASSERT_NE(out, nullptr) << path.toStdString();
    // Closing flushes the copy to disk; only after this may a test read the file.
    GDALClose(out);
    GDALClose(ds);
}

inline Fixture SingleBand(std::vector<float> cells, int cols, int rows)
{
    Fixture f;
    f.cols = cols;
    f.rows = rows;
    f.bands.push_back(Band{std::move(cells)});
    return f;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

inline void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Messages logged since the last call, main channel.
inline QStringList TakeLog(int level)
{
    return krztest::MessageTexts(GetMessages(), level);
}

inline QStringList TakeScriptLog(int level)
{
    GetMessagesSTD();
    return krztest::MessageTexts(GetMessagesS(), level);
}

using krztest::ThrownCode;

// Failures go to standard error, so that a case reports the same way in this
// process and in a child.
class Checks
{
public:
    // Does not stop at a failure, so one run reports all that went wrong. A later success does not
    // clear the flag.
    void Expect(bool ok, const std::string &what)
    {
        if (!ok) {
            std::cerr << "FAILED: " << what << std::endl;
            m_Failed = true;
        }
    }
    bool Passed() const { return !m_Failed; }

private:
    bool m_Failed = false;
};

inline std::string Text(const QStringList &l)
{
    return l.join(" | ").toStdString();
}

// One row of a table whose cases write files into a fresh folder; rows that
// limit the process (its file size, its memory) run in a child.
struct FolderCase
{
    const char *name;
    bool inChild;
    std::function<void(Checks &, const QString &)> run;
};

inline bool RunInFolder(const FolderCase &row)
{
    SetUpGDALOnce();
    QTemporaryDir tmp;
    Checks c;
    row.run(c, tmp.path());
    return c.Passed();
}

inline void RunFolderCases(const std::vector<FolderCase> &rows)
{
    // In this style the child starts the program again and runs the test up to its own
    // EXPECT_EXIT, so rows before it that run in the process are repeated there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const FolderCase &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.inChild) {
            // _Exit skips destructors, but RunInFolder has returned by then and its temporary
            // folder is already removed.
            EXPECT_EXIT(std::_Exit(RunInFolder(row) ? 0 : 1), ::testing::ExitedWithCode(0), "");
        } else {
            EXPECT_TRUE(RunInFolder(row));
        }
    }
}

class GDALTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SetUpGDALOnce(); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Drains what the set-up or an earlier test logged, so that a test finds only its own
        // messages.
        TakeLog(0);
        TakeScriptLog(3);
    }
    QString Path(const QString &name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
};

} // namespace gdaltest
