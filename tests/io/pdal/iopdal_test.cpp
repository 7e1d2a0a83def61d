/*
 * Feeds LAS files to ReadPointCloud and checks what comes back. The input is either bytes spelled
 * out here or a lastest::File that a test fills in and lastest::Build encodes; it is written to a
 * temporary directory and the reader is given the path. Results are judged by the returned cloud
 * or null, by the logged messages and, in places, by text on stdout. The log outlives a single
 * read, so it is emptied before each test and collected again wherever a test counts messages. The
 * memory check runs in a child process and reports back through its exit code.
 */
#include "io/pdal/iopdal.h"

#include "common/error/krzerror.h"
#include "io/pdal/lastestwriter.h"
#include "support/messagelog.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <ogr_spatialref.h>
#include <cpl_conv.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

using lastest::File;
using lastest::Point;
using lastest::Record;

namespace {

// Tests rely on a call returning only what was logged since the previous one: several compare the
// result with a list of exactly one message after earlier reads in the same test.
QStringList TakeErrors()
{
    return krztest::MessageTexts(GetMessages(), 0);
}

// Returns the WKT without a terminating nul in its data, so a caller that wants one in the record
// appends it.
QByteArray WktOf(int epsg)
{
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    char *text = nullptr;
    srs.exportToWkt(&text);
    // The QByteArray copies the text, which is why the GDAL buffer can be freed before returning.
    QByteArray wkt(text);
    CPLFree(text);
    return wkt;
}

// True only for a projection that is not generic and matches the EPSG code. IsSame also compares
// the axis mapping, so a freshly imported 4326, which is latitude first, would not match a
// longitude-first projection until its strategy is changed.
bool IsEpsg(const GeoProjection &p, int epsg)
{
    OGRSpatialReference expected;
    expected.importFromEPSG(epsg);
    // Projections keep easting (longitude) first.
    expected.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const OGRSpatialReference got = p.GetOGRRef();
    return !p.IsGeneric() && got.IsSame(&expected) != 0;
}

// GoogleTest builds a new fixture object for each test, so each test gets its own directory and
// file names may repeat between tests.
class LasRead : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once, ahead of the first SetUp, which already reads the log.
        krztest::EnsureLog();
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a usable directory.
        ASSERT_TRUE(dir.isValid());
        // The result is dropped on purpose: messages left by earlier tests would otherwise upset
        // the exact counts below.
        TakeErrors();
    }

    // Returns the full path, which tests need in order to match it in messages. The QFile is
    // closed when it goes out of scope, so the bytes are on disk before the reader opens the path.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        // Truncation matters because loops reuse one name: a shorter file must not keep the tail
        // of the longer one before it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // Encodes, writes and reads in one step. The unique_ptr takes over the raw pointer from
    // ReadPointCloud, and a failed read arrives as an empty one.
    std::unique_ptr<PointCloud> Read(const QString &name, const File &f)
    {
        return std::unique_ptr<PointCloud>(ReadPointCloud(Write(name, lastest::Build(f))));
    }

    // Removes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// LAS 1.2, point format 3, one point: X 100, Y 200, Z -300 at scale 0.01 and
// offset (10, 20, 30); return 2 of 3, class 6, GPS time 12345.5, colour
// (0, 255, 65535). Spelled out byte by byte, independent of any writer.
const unsigned char LiteralFormat3[] = {
    0x4c, 0x41, 0x53, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe3, 0x00,
    0xe3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x22, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x7b, 0x14, 0xae, 0x47, 0xe1, 0x7a, 0x84, 0x3f, 0x7b, 0x14, 0xae, 0x47, 0xe1,
    0x7a, 0x84, 0x3f, 0x7b, 0x14, 0xae, 0x47, 0xe1, 0x7a, 0x84, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x24, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x3e, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0xc8, 0x00, 0x00, 0x00, 0xd4, 0xfe, 0xff, 0xff, 0x00,
    0x00, 0x1a, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x1c, 0xc8, 0x40, 0x00,
    0x00, 0xff, 0x00, 0xff, 0xff,
};

// Anchors the other tests: since these bytes do not come from lastest::Build, a layout mistake
// made by both writer and reader would still show up here.
TEST_F(LasRead, LiteralFormat3File)
{
    const QByteArray bytes(reinterpret_cast<const char *>(LiteralFormat3), sizeof(LiteralFormat3));
    const QString path = Write("literal.las", bytes);
    testing::internal::CaptureStdout();
    std::unique_ptr<PointCloud> pc(ReadPointCloud(path));
    // Capture ends before the first ASSERT, because an early return would leave stdout redirected
    // and GoogleTest allows only one capture at a time.
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(pc, nullptr);
    EXPECT_NE(out.find("num_points 1\n"), std::string::npos) << out;
    ASSERT_EQ(pc->m_PointCount, 1);
    // Stored integer times scale plus offset: 100 * 0.01 + 10 = 11, 200 * 0.01 + 20 = 22 and -300
    // * 0.01 + 30 = 27.
    EXPECT_NEAR(pc->m_PosX[0], 11.0, 1e-9);
    EXPECT_NEAR(pc->m_PosY[0], 22.0, 1e-9);
    EXPECT_NEAR(pc->m_PosZ[0], 27.0, 1e-9);
    EXPECT_EQ(pc->m_ReturnNo[0], 2);
    EXPECT_EQ(pc->m_NReturns[0], 3);
    EXPECT_EQ(pc->m_Class[0], 6);
    ASSERT_TRUE(pc->m_HasTime);
    ASSERT_TRUE(pc->m_HasColor);
    EXPECT_DOUBLE_EQ(pc->m_PosT[0], 12345.5);
    EXPECT_FLOAT_EQ(pc->m_ColorR[0], 0.0f);
    // Colours are divided by 255 twice, that is by 65025 and not 65535. A full channel therefore
    // comes out as 65535 / 65025, about 1.0078, slightly above 1.
    EXPECT_FLOAT_EQ(pc->m_ColorG[0], 255.0f / 255.0f / 255.0f);
    EXPECT_FLOAT_EQ(pc->m_ColorB[0], 65535.0f / 255.0f / 255.0f);
    EXPECT_TRUE(pc->GetProjection().IsGeneric());
    EXPECT_TRUE(TakeErrors().isEmpty());
}

// Format 0 has neither time nor colour, so the matching arrays must stay empty and not be filled
// with zeros.
TEST_F(LasRead, Format0PositionsAndReturns)
{
    File f;
    f.minor = 0;
    f.format = 0;
    f.offset[0] = 500000;
    f.offset[1] = 5000000;
    // The second X is negative, giving 499999.99, and the third is close to the 32-bit limit,
    // giving 20500000. Return 7 of 7 and class 31 fill their 3-bit and 5-bit fields.
    f.points = {{12345, -678, 999, 1, 1, 2}, {-1, 0, -250000, 3, 5, 9}, {2000000000, 7, 1, 7, 7, 31}};
    testing::internal::CaptureStdout();
    auto pc = Read("f0.las", f);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(pc, nullptr);
    EXPECT_NE(out.find("num_points 3\n"), std::string::npos) << out;
    ASSERT_EQ(pc->m_PointCount, 3);
    for (int i = 0; i < 3; i++) {
        const Point &p = f.points[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_NEAR(pc->m_PosX[i], p.x * 0.01 + 500000, 1e-9);
        EXPECT_NEAR(pc->m_PosY[i], p.y * 0.01 + 5000000, 1e-9);
        EXPECT_NEAR(pc->m_PosZ[i], p.z * 0.01, 1e-9);
        EXPECT_EQ(pc->m_ReturnNo[i], p.returnNumber);
        EXPECT_EQ(pc->m_NReturns[i], p.numberOfReturns);
        EXPECT_EQ(pc->m_Class[i], p.classByte);
    }
    EXPECT_FALSE(pc->m_HasColor);
    EXPECT_FALSE(pc->m_HasTime);
    EXPECT_TRUE(pc->m_ColorR.empty() && pc->m_ColorG.empty() && pc->m_ColorB.empty());
    EXPECT_TRUE(pc->m_PosT.empty());
    EXPECT_NEAR(pc->m_Xmin, 500000 - 0.01, 1e-9);
    // The tolerance is wider than elsewhere because neighbouring doubles near 2e7 are about 4e-9
    // apart, so 1e-9 would demand exact equality.
    EXPECT_NEAR(pc->m_Xmax, 500000 + 20000000, 1e-6);
    EXPECT_NEAR(pc->m_Zmin, -2500, 1e-9);
    EXPECT_TRUE(pc->m_ClassTypes.empty() && pc->m_ClassNames.empty());
}

// Pairs a minor version and point format with the optional fields the cloud is expected to have.
struct FormatCase
{
    int minor;
    int format;
    bool time;
    bool colour;
};

// Covers formats 1 to 10; format 0 has its own test. In formats 4, 5, 9 and 10 the writer fills
// the waveform fields with non-zero noise, so a time or colour taken from those bytes would not
// match.
TEST_F(LasRead, EveryFormatCarriesItsFields)
{
    const std::vector<FormatCase> cases = {
        {1, 1, true, false}, {2, 2, false, true}, {2, 3, true, true}, {3, 4, true, false}, {3, 5, true, true},
        {4, 6, true, false}, {4, 7, true, true},  {4, 8, true, true}, {4, 9, true, false}, {4, 10, true, true},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        File f;
        f.minor = c.minor;
        f.format = c.format;
        const bool extended = c.format >= 6;
        // The widest values each layout can hold.
        const int maxReturn = extended ? 15 : 7;
        // Older formats keep the class in 5 bits, so 31 is their limit; 200 needs more and shows
        // that formats 6 and up use the whole byte.
        const uint8_t bigClass = extended ? 200 : 31;
        // The channel values differ within each point and change places between the two, so
        // swapped channels are noticed. Both times are exact in binary, which allows the strict
        // comparison below.
        f.points = {{100, 200, 300, maxReturn, maxReturn, bigClass, 1e9 + 0.25, 0, 255, 65535},
                    {-100, -200, -300, 1, 2, 3, -7.5, 65535, 0, 255}};
        auto pc = Read(QString("f%1.las").arg(c.format), f);
        ASSERT_NE(pc, nullptr);
        ASSERT_EQ(pc->m_PointCount, 2);
        EXPECT_EQ(pc->m_HasTime, c.time);
        EXPECT_EQ(pc->m_HasColor, c.colour);
        EXPECT_NEAR(pc->m_PosX[0], 1.0, 1e-9);
        EXPECT_NEAR(pc->m_PosZ[1], -3.0, 1e-9);
        EXPECT_EQ(pc->m_ReturnNo[0], maxReturn);
        EXPECT_EQ(pc->m_NReturns[0], maxReturn);
        EXPECT_EQ(pc->m_Class[0], bigClass);
        EXPECT_EQ(pc->m_ReturnNo[1], 1);
        EXPECT_EQ(pc->m_NReturns[1], 2);
        EXPECT_EQ(pc->m_Class[1], 3);
        if (c.time) {
            ASSERT_EQ(pc->m_PosT.size(), 2u);
            EXPECT_DOUBLE_EQ(pc->m_PosT[0], 1e9 + 0.25);
            EXPECT_DOUBLE_EQ(pc->m_PosT[1], -7.5);
        } else {
            EXPECT_TRUE(pc->m_PosT.empty());
        }
        if (c.colour) {
            ASSERT_EQ(pc->m_ColorR.size(), 2u);
            EXPECT_FLOAT_EQ(pc->m_ColorR[0], 0.0f);
            EXPECT_FLOAT_EQ(pc->m_ColorG[0], 255.0f / 65025.0f);
            EXPECT_NEAR(pc->m_ColorB[0], 1.0078, 1e-4);
            EXPECT_NEAR(pc->m_ColorR[1], 1.0078, 1e-4);
            EXPECT_FLOAT_EQ(pc->m_ColorG[1], 0.0f);
        } else {
            EXPECT_TRUE(pc->m_ColorR.empty());
        }
    }
    EXPECT_TRUE(TakeErrors().isEmpty());
}

// In formats 0 to 5 the class shares its byte with three flag bits. 0x85 is 1000 0101: the low
// five bits give 5 and the set top bit must not leak into the class.
TEST_F(LasRead, LegacyClassificationIgnoresFlagBits)
{
    File f;
    f.format = 1;
    f.points = {{0, 0, 0, 1, 1, 0x85}};
    auto pc = Read("flags.las", f);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->m_Class[0], 5);
}

// Records are 36 base bytes plus 8 extra, so point 4 starts 176 bytes into the point data.
// Stepping by the base length would look for it at 144 and read the wrong bytes from point 1 on.
TEST_F(LasRead, ExtraBytesAreStepped)
{
    File f;
    f.minor = 4;
    f.format = 7;
    f.extraBytes = 8;
    // One descriptor of the Extra Bytes record (192 bytes): an 8-byte double.
    QByteArray descriptor(192, '\0');
    descriptor[2] = 10;
    f.vlrs.push_back(Record{"LASF_Spec", 4, descriptor});
    for (int i = 0; i < 5; i++) {
        f.points.push_back({i * 100, i * 200, i * 300, 1 + i % 3, 3, static_cast<uint8_t>(i + 1), i * 1.5,
                            static_cast<uint16_t>(i), static_cast<uint16_t>(2 * i), static_cast<uint16_t>(3 * i)});
    }
    auto pc = Read("extra.las", f);
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(pc->m_PointCount, 5);
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pc->m_PosX[i], i * 1.0, 1e-9);
        EXPECT_NEAR(pc->m_PosY[i], i * 2.0, 1e-9);
        EXPECT_NEAR(pc->m_PosZ[i], i * 3.0, 1e-9);
        EXPECT_EQ(pc->m_Class[i], i + 1);
        EXPECT_EQ(pc->m_ReturnNo[i], 1 + i % 3);
        EXPECT_DOUBLE_EQ(pc->m_PosT[i], i * 1.5);
        EXPECT_FLOAT_EQ(pc->m_ColorB[i], 3.0f * i / 255.0f / 255.0f);
    }
}

// Each case adds records to an otherwise plain file and names the EPSG code that must result, with
// 0 for a generic projection. A user-defined key, a foreign user ID and a missing record all end
// as generic without any message.
TEST_F(LasRead, CoordinateSystemRecords)
{
    struct Case
    {
        const char *name;
        std::function<void(File &)> setup;
        int epsg; // 0: generic
    };
    // The lambdas below capture this by reference, so it has to outlive the loop that calls them.
    const QByteArray wkt = WktOf(32633);
    const std::vector<Case> cases = {
        {"WKT VLR", [&](File &f) { f.vlrs.push_back(Record{"LASF_Projection", 2112, wkt + '\0'}); }, 32633},
        {"WKT EVLR after the points",
         [&](File &f) {
             // The writer stores the offset and count of the extended records only from minor
             // version 4 on; without this the header would not point to them.
             f.minor = 4;
             f.format = 6;
             f.evlrs.push_back(Record{"LASF_Projection", 2112, wkt + '\0'});
         },
         32633},
        {"projected GeoKey",
         [](File &f) { f.vlrs.push_back(Record{"LASF_Projection", 34735, lastest::GeoKeys(3072, 32633)}); }, 32633},
        {"geographic GeoKey",
         [](File &f) { f.vlrs.push_back(Record{"LASF_Projection", 34735, lastest::GeoKeys(2048, 4326)}); }, 4326},
        {"WKT before GeoKey",
         [&](File &f) {
             // The GeoKey comes first in the file and names a different zone, so getting 32633
             // shows that WKT wins by kind and not by position.
             f.vlrs.push_back(Record{"LASF_Projection", 34735, lastest::GeoKeys(3072, 32631)});
             f.vlrs.push_back(Record{"LASF_Projection", 2112, wkt});
         },
         32633},
        {"user-defined GeoKey",
         [](File &f) { f.vlrs.push_back(Record{"LASF_Projection", 34735, lastest::GeoKeys(3072, 32767)}); }, 0},
        {"other user's record", [&](File &f) { f.vlrs.push_back(Record{"SomeVendor", 2112, wkt}); }, 0},
        {"no record", [](File &) {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        File f;
        f.points = {{1, 2, 3}, {4, 5, 6}};
        c.setup(f);
        auto pc = Read("crs.las", f);
        ASSERT_NE(pc, nullptr);
        ASSERT_EQ(pc->m_PointCount, 2);
        // Z is 6 * 0.01, which also shows that the points are still found when records stand in
        // front of or behind them.
        EXPECT_NEAR(pc->m_PosZ[1], 0.06, 1e-12);
        if (c.epsg == 0) {
            EXPECT_TRUE(pc->GetProjection().IsGeneric());
        } else {
            EXPECT_TRUE(IsEpsg(pc->GetProjection(), c.epsg)) << pc->GetProjection().GetWKT().toStdString();
        }
    }
    EXPECT_TRUE(TakeErrors().isEmpty());
}

// The number of points read is the smaller of the header's count and the whole records present.
// Only a header that promises too much is worth a message.
TEST_F(LasRead, HeaderCountAgainstRecords)
{
    File f;
    f.format = 1;
    f.points = {{100, 100, 100, 2, 3, 4, 1.0}, {200, 200, 200, 2, 3, 4, 2.0}, {300, 300, 300, 2, 3, 4, 3.0}};

    SCOPED_TRACE("more counted than stored");
    File fewer = f;
    fewer.headerCount = 5;
    const QString fewerPath = Write("fewer.las", lastest::Build(fewer));
    auto pc = std::unique_ptr<PointCloud>(ReadPointCloud(fewerPath));
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(pc->m_PointCount, 3);
    EXPECT_NEAR(pc->m_PosX[2], 3.0, 1e-9);
    EXPECT_NEAR(pc->m_Xmin, 1.0, 1e-9);
    EXPECT_NEAR(pc->m_Xmax, 3.0, 1e-9);
    EXPECT_EQ(TakeErrors(), QStringList{"Point cloud file " + fewerPath + " declares 5 points but holds 3; reading 3"});

    SCOPED_TRACE("fewer counted than stored");
    File more = f;
    more.headerCount = 2;
    pc = Read("more.las", more);
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(pc->m_PointCount, 2);
    // The third point, at X 3, is stored but not counted, so it must not widen the bounds either.
    EXPECT_NEAR(pc->m_Xmax, 2.0, 1e-9);

    SCOPED_TRACE("a final partial record");
    File partial = f;
    // Format 1 records take 28 bytes, so 84 - 5 = 79 bytes remain, which is two whole records and
    // a remainder that is dropped.
    partial.truncate = 5;
    const QString partialPath = Write("partial.las", lastest::Build(partial));
    pc = std::unique_ptr<PointCloud>(ReadPointCloud(partialPath));
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(pc->m_PointCount, 2);
    EXPECT_NEAR(pc->m_PosX[1], 2.0, 1e-9);
    // The log was last collected before the "fewer counted" read, so exactly one message here also
    // proves that that read logged nothing.
    EXPECT_EQ(TakeErrors(),
              QStringList{"Point cloud file " + partialPath + " declares 3 points but holds 2; reading 2"});

    SCOPED_TRACE("no points");
    File none;
    pc = Read("none.las", none);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->m_PointCount, 0);
    // With no points the bounds keep inverted limits, minimum above maximum, so code using them
    // must check the point count first.
    EXPECT_EQ(pc->m_Xmin, 1e31);
    EXPECT_EQ(pc->m_Ymin, 1e31);
    EXPECT_EQ(pc->m_Zmin, 1e31);
    EXPECT_EQ(pc->m_Xmax, -1e31);
    EXPECT_EQ(pc->m_Ymax, -1e31);
    EXPECT_EQ(pc->m_Zmax, -1e31);
    EXPECT_TRUE(TakeErrors().isEmpty());
}

// The legacy 32-bit count is 0 in this file while the 64-bit one says 3; a reader using the legacy
// field would return an empty cloud.
TEST_F(LasRead, Las14UsesThe64BitCount)
{
    File f;
    f.minor = 4;
    f.format = 6;
    f.points = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    const QByteArray bytes = lastest::Build(f);
    // The writer leaves the legacy count 0 for formats 6 to 10.
    ASSERT_EQ(bytes.mid(107, 4), QByteArray(4, '\0'));
    std::unique_ptr<PointCloud> pc(ReadPointCloud(Write("count64.las", bytes)));
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->m_PointCount, 3);
    EXPECT_NEAR(pc->m_PosX[2], 0.03, 1e-12);
}

// The reason is only a fragment of the expected message, so the wording around it may change
// freely.
struct BadCase
{
    const char *name;
    std::function<QByteArray()> bytes; // null: no file at all
    const char *reason;
};

// Two points of format 0 make 227 + 2 * 20 = 267 bytes with the default arguments.
File OnePoint(int minor = 2, int format = 0)
{
    File f;
    f.minor = minor;
    f.format = format;
    f.points = {{1, 2, 3}, {4, 5, 6}};
    return f;
}

// Wraps an edit of the base file as a generator, so that nothing is built until the case runs and
// each call starts from a fresh File. The edit is copied into the closure and may be a temporary.
template <typename F>
std::function<QByteArray()> Edited(F edit, int minor = 2, int format = 0)
{
    return [=]() {
        File f = OnePoint(minor, format);
        edit(f);
        return lastest::Build(f);
    };
}

// Each case must give null and a single message that holds both the path and the reason. Apart
// from its defect a file is kept plausible: point format 11, for example, gets an 80-byte record
// so that its length is not what gets reported.
TEST_F(LasRead, BadInputGivesOneMessageAndNull)
{
    const std::vector<BadCase> cases = {
        {"missing path", nullptr, "cannot open"},
        {"empty file", [] { return QByteArray(); }, "empty"},
        {"no signature", [] { QByteArray b = lastest::Build(OnePoint()); b[3] = 'X'; return b; }, "LASF"},
        {"short file", [] { return lastest::Build(OnePoint()).left(100); }, "ends inside its header"},
        {"header below 1.2 size", Edited([](File &f) { f.headerSize = 200; }), "header size 200"},
        {"header below 1.3 size", Edited([](File &f) { f.headerSize = 227; }, 3), "header size 227"},
        {"header below 1.4 size", Edited([](File &f) { f.headerSize = 300; }, 4), "header size 300"},
        {"header beyond the file",
         [] {
             // The 400 bytes kept hold all the fixed header fields, so the failure has to come
             // from the stated size of 1000 exceeding the file.
             File f = OnePoint();
             f.headerSize = 1000;
             return lastest::Build(f).left(400);
         },
         "ends inside its header"},
        {"version 2.0", Edited([](File &f) { f.major = 2; f.minor = 0; }), "version 2.0"},
        {"version 1.9", Edited([](File &f) { f.minor = 9; }), "version 1.9"},
        {"point format 11", Edited([](File &f) { f.formatByte = 11; f.recordLength = 80; }), "point format 11"},
        {"record below base length", Edited([](File &f) { f.recordLength = 29; }, 4, 6), "record length 29"},
        {"point offset beyond the end", Edited([](File &f) { f.pointOffset = 100000; }), "beyond the end"},
        {"point offset inside the header", Edited([](File &f) { f.pointOffset = 100; }), "inside the header"},
        {"VLR past the point offset",
         Edited([](File &f) {
             f.vlrs.push_back(Record{"Someone", 1, QByteArray(100, 'v')});
             // The 54-byte record header and 10 of its 100 data bytes fit before the points, so
             // the header is readable but the data runs over.
             f.pointOffset = 227 + 54 + 10;
         }),
         "variable length record 0"},
        {"VLR header past the point offset",
         Edited([](File &f) {
             f.vlrs.push_back(Record{"Someone", 1, QByteArray(10, 'v')});
             // Only 20 of the 54 bytes of the record header lie before the points, so the header
             // itself does not fit.
             f.pointOffset = 227 + 20;
         }),
         "variable length record 0"},
        {"EVLR past the end",
         Edited([](File &f) {
             f.evlrs.push_back(Record{"LASF_Projection", 2112, QByteArray(50, 'w')});
             // The extended record is the last thing in the file, so the cut leaves 40 of its 50
             // data bytes and all points intact.
             f.truncate = 10;
         },
                4, 6),
         "extended variable length record 0"},
        {"LAZ by format bit 7", Edited([](File &f) { f.formatByte = 0x80 | 3; }), "compressed LAS (LAZ) is not supported"},
        {"LAZ by format bit 6", Edited([](File &f) { f.formatByte = 0x40 | 1; }), "compressed LAS (LAZ) is not supported"},
        {"LAZ by VLR",
         Edited([](File &f) { f.vlrs.push_back(Record{"laszip encoded", 22204, QByteArray(34, '\0')}); }),
         "compressed LAS (LAZ) is not supported"},
        {"X scale 0", Edited([](File &f) { f.scale[0] = 0.0; }), "the X scale factor 0 is not usable"},
        {"Y scale NaN", Edited([](File &f) { f.scale[1] = std::nan(""); }), "the Y scale factor nan is not usable"},
        {"Z scale infinite", Edited([](File &f) { f.scale[2] = INFINITY; }), "the Z scale factor inf is not usable"},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty std::function tests as false; its path is never written, which gives the
        // missing file.
        const QString path = c.bytes ? Write("bad.las", c.bytes()) : dir.path() + "/missing.las";
        std::unique_ptr<PointCloud> pc(ReadPointCloud(path));
        EXPECT_EQ(pc, nullptr);
        const QStringList errors = TakeErrors();
        // Fatal, because the checks that follow index the first message.
        ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
        EXPECT_TRUE(errors[0].contains(path)) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(c.reason)) << errors[0].toStdString();
    }
}

// Run in a child, so that its peak memory is the read's own.
bool DeclaredCountBeyondTheFileCase(const QString &path, int64_t declared)
{
    std::unique_ptr<PointCloud> pc(ReadPointCloud(path));
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes. It is a high-water mark, so memory that was allocated
    // and freed during the read still counts.
    const long peakMB = usage.ru_maxrss / 1024;
    const QStringList errors = TakeErrors();
    const QString expected =
        QStringLiteral("Point cloud file %1 declares %2 points but holds 3; reading 3").arg(path).arg(declared);
#ifdef KRZ_SANITIZE
    const long limitMB = 1000; // the sanitizer's shadow memory
#else
    // The smallest declared count is 10^8, so reserving even one 4-byte value per declared point
    // and touching it would take 400 MB.
    const long limitMB = 100;
#endif
    bool ok = pc != nullptr && pc->m_PointCount == 3 && errors == QStringList{expected} && peakMB < limitMB;
    if (!ok) {
        std::cerr << "points " << (pc ? pc->m_PointCount : -1) << ", peak " << peakMB << " MB, logged: "
                  << errors.join(" | ").toStdString() << std::endl;
    } else {
        // Checked last because it needs a cloud with three points, which the conditions above have
        // established.
        ok = std::abs(pc->m_PosX[2] - 0.03) < 1e-12;
    }
    return ok;
}

// A header's count sizes nothing: only the records the file holds are read.
TEST_F(LasRead, DeclaredCountsBeyondTheFileReadWhatItHolds)
{
    struct Case
    {
        const char *name;
        int minor;
        int format;
        // 64 bits wide because 3,000,000,000 does not fit an int; narrowed to 32 bits it would
        // turn negative.
        int64_t declared;
    };
    const Case cases[] = {
        {"LAS 1.2, 10^8 points", 2, 0, 100000000},
        {"LAS 1.2, 2^31 - 1 points", 2, 1, INT_MAX},
        {"LAS 1.4, 2^31 - 1 points", 4, 6, INT_MAX},
        {"LAS 1.4, 3,000,000,000 points", 4, 6, 3000000000LL},
    };
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // so the child's peak memory does not include what the parent had already used.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        File f;
        f.minor = c.minor;
        f.format = c.format;
        f.points = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
        f.headerCount = c.declared;
        const QString path = Write("huge.las", lastest::Build(f));
        // Expectations made in the child would not reach the parent, so the verdict travels as the
        // exit code. The empty pattern accepts any stderr output, which lets the diagnostics
        // through.
        EXPECT_EXIT(std::_Exit(DeclaredCountBeyondTheFileCase(path, c.declared) ? 0 : 1),
                    ::testing::ExitedWithCode(0), "");
    }
}

// Every cut of a file with records before and after its points reads as a
// cloud or fails with one message.
TEST_F(LasRead, EveryTruncationIsHandled)
{
    File f;
    f.minor = 4;
    f.format = 10;
    f.vlrs.push_back(Record{"LASF_Projection", 34735, lastest::GeoKeys(3072, 32633)});
    f.evlrs.push_back(Record{"Someone", 7, QByteArray(16, 'e')});
    f.points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const QByteArray whole = lastest::Build(f);
    // Keeps the reader's output for hundreds of files out of the test log.
    testing::internal::CaptureStdout();
    for (int length = 0; length < whole.size(); length++) {
        const QString path = Write("cut.las", whole.left(length));
        std::unique_ptr<PointCloud> pc(ReadPointCloud(path));
        const QStringList errors = TakeErrors();
        if (pc == nullptr) {
            EXPECT_EQ(errors.size(), 1) << length;
        } else if (pc->m_PointCount < 3) {
            // A shortened cloud must say so exactly once, and the next line needs that message to
            // exist.
            ASSERT_EQ(errors.size(), 1) << length;
            EXPECT_TRUE(errors[0].contains("declares 3 points but holds")) << errors[0].toStdString();
        } else {
            // A cloud with all its points has nothing to report, so any message here would
            // contradict the result.
            EXPECT_TRUE(errors.isEmpty()) << length;
            EXPECT_EQ(pc->m_PointCount, 3);
        }
    }
    // Ends the capture; the collected text is not needed.
    testing::internal::GetCapturedStdout();
}

} // namespace
