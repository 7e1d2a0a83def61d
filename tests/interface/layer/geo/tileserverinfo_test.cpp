/*
 * Checks how a tile server description is filled: from text lines with one zoom level each, from a
 * JSON object, and from built-in definitions that take their host from the general settings.
 * Extents and tile sizes decide where tiles are placed, so they are compared level by level, and
 * for exact equality after a save and load. Tests that ask for a built-in server create a Settings
 * object first, because the address is looked up in a settings manager shared by the whole
 * program.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/tileserverinfo.h"
#include "interface/settings/generalsettingsmanager.h"
#include "support/messagelog.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The zoom level, two pixel sizes and two matrix sizes come first, then x and y of the br corner,
// and those of the tl corner last.
const char *const ImageryLevel0 = "0;256;256;1;1;2.00375e+07;2.00375e+07;-2.00375e+07;-2.00375e+07";

// The general settings of one test, in a folder of its own.
class Settings
{
public:
    Settings()
    {
        InitializeGeneralSettingsManager(m_Dir.path() + "/settings.ini");
    }
    // The manager is global, so it has to go before another test makes its own. A destructor's
    // body runs before the members are destroyed, so the manager is gone when m_Dir removes the
    // folder.
    ~Settings() { DestroyGeneralSettingsManager(); }
    void Set(const QString &name, const QString &value) { GetSettingsManager()->SetSetting(name, value); }

private:
    QTemporaryDir m_Dir;
};

} // namespace

TEST(TileServerInfo, ZoomLevelLinesOfNineNumericFieldsLoad)
{
    struct Case
    {
        const char *what;
        QString line;
        bool loads;
    };
    // Each bad line breaks one rule: the count of nine fields, or a number in each place, for the
    // integers as well as the extents.
    const Case cases[] = {
        {"the imagery server's level 0", ImageryLevel0, true},
        {"eight fields", "0;256;256;1;1;2e7;2e7;-2e7", false},
        {"ten fields", "0;256;256;1;1;2e7;2e7;-2e7;-2e7;5", false},
        {"a letter for a number", "0;256;a;1;1;2e7;2e7;-2e7;-2e7", false},
        {"a letter for an extent", "0;256;256;1;1;2e7;a;-2e7;-2e7", false},
    };
    QList<QString> lines;
    for (const Case &c : cases) {
        TileServerInfo one;
        one.AddZoomLevels({c.line});
        EXPECT_EQ(one.m_Data.size(), c.loads ? 1 : 0) << c.what;
        lines.append(c.line);
    }
    TileServerInfo all;
    all.AddZoomLevels(lines);
    ASSERT_EQ(all.m_Data.size(), 1) << "the bad lines are skipped, the good one still loads";
    const TileServerZoomLevel &l = all.m_Data.at(0);
    EXPECT_EQ(l.pixwidth, 256);
    EXPECT_EQ(l.matrixwidth, 1);
    EXPECT_DOUBLE_EQ(l.extentbrx, 2.00375e7);
    EXPECT_DOUBLE_EQ(l.extentbry, 2.00375e7);
    EXPECT_DOUBLE_EQ(l.extenttlx, -2.00375e7);
    EXPECT_DOUBLE_EQ(l.extenttly, -2.00375e7);
    // The tile size is not in the line but follows from it: (2.00375e7 + 2.00375e7) / 1 tile =
    // 4.0075e7.
    EXPECT_DOUBLE_EQ(l.tilesizex, 4.0075e7);
    EXPECT_DOUBLE_EQ(l.tilesizey, 4.0075e7);
}

TEST(TileServerInfo, JsonRoundTripIsExact)
{
    Settings settings;
    settings.Set("TileServerElevation", "http://127.0.0.1:1");
    TileServerInfo info = GetDefaultTileServer(2);
    QJsonObject obj;
    info.Save(&obj);
    // The nine fields have no room for the tile size, so a load must derive it again. Fifteen
    // levels take the indexes 0 to 14, which leaves 15 absent.
    EXPECT_EQ(obj.value("ZoomLevels_internalarray_0").toString().split(';').size(), 9);
    EXPECT_FALSE(obj.contains("ZoomLevels_internalarray_15"));

    TileServerInfo back;
    back.Load(&obj);
    ASSERT_EQ(back.m_Data.size(), info.m_Data.size());
    for (int i = 0; i < info.m_Data.size(); i++) {
        const TileServerZoomLevel &a = info.m_Data.at(i);
        const TileServerZoomLevel &b = back.m_Data.at(i);
        EXPECT_EQ(b.zoomlevel, a.zoomlevel);
        EXPECT_EQ(b.matrixwidth, a.matrixwidth);
        // Exactly: a restored grid places its tiles where the saved one did.
        EXPECT_EQ(b.tilesizex, a.tilesizex) << "level " << i;
        EXPECT_EQ(b.extenttlx, a.extenttlx);
        EXPECT_EQ(b.extentbry, a.extentbry);
    }
    // This needs extents saved with all their digits: six, as in 2.00375e+07, would give 40075000
    // and a grid almost 17 m narrower.
    EXPECT_EQ(back.m_Data.at(0).tilesizex, 40075016.685578);
    EXPECT_EQ(back.m_Url, info.m_Url);
    EXPECT_EQ(back.m_Name, "Google Elevation Layer");
    EXPECT_EQ(back.m_BackupLevel, 2);
    EXPECT_EQ(back.m_cache_size, 400);
    EXPECT_EQ(back.m_min, -8000.0f);
    EXPECT_EQ(back.m_max, 8000.0f);
    EXPECT_TRUE(back.m_IsTiff);
    EXPECT_EQ(back.m_Box.GetMinX(), info.m_Box.GetMinX());
    EXPECT_EQ(back.m_Box.GetMinY(), -20037508.342789255);
    EXPECT_EQ(back.m_Box.GetMaxY(), info.m_Box.GetMaxY());
    EXPECT_EQ(back.m_Projection.GetEPSG(), info.m_Projection.GetEPSG());
    EXPECT_FALSE(back.m_Projection.IsGeneric());

    // The level list is not cleared first, so a second load turns 15 levels into 30; load into a
    // fresh object to get the saved grid.
    back.Load(&obj);
    EXPECT_EQ(back.m_Data.size(), 2 * info.m_Data.size()) << "a load appends levels";
}

TEST(TileServerInfo, MissingKeysGiveTheDefaults)
{
    struct Case
    {
        const char *what;
        QJsonObject obj;
        BoundingBox box;
        bool generic;
    };
    const QString wkt3857 = GeoProjection::GetFromEPSG(3857).GetWKT();
    // The box text has the constructor's order: min x, max x, min y, max y. Three fields are not
    // used in part but give the zero box.
    const Case cases[] = {
        {"an empty object", QJsonObject(), BoundingBox(0, 0, 0, 0), true},
        {"a box of three fields", QJsonObject{{"BoundingBox", "1;2;3"}}, BoundingBox(0, 0, 0, 0), true},
        {"a box of four fields", QJsonObject{{"BoundingBox", "1;2;3;4"}}, BoundingBox(1, 2, 3, 4), true},
        {"CRS 3857", QJsonObject{{"CRS", wkt3857}}, BoundingBox(0, 0, 0, 0), false},
    };
    for (const Case &c : cases) {
        QJsonObject obj = c.obj;
        TileServerInfo info;
        // Starting from a value other than 0 shows that Load overwrites the field even when its
        // key is missing.
        info.m_cache_size = 7;
        info.Load(&obj);
        EXPECT_TRUE(info.m_Data.isEmpty()) << c.what;
        EXPECT_TRUE(info.m_Url.isEmpty()) << c.what;
        EXPECT_TRUE(info.m_Name.isEmpty()) << c.what;
        EXPECT_EQ(info.m_BackupLevel, 0) << c.what;
        EXPECT_EQ(info.m_cache_size, 0) << c.what << ": a missing CacheSize loads as 0";
        EXPECT_EQ(info.m_max, 0.0f) << c.what;
        EXPECT_FALSE(info.m_IsTiff) << c.what;
        EXPECT_EQ(info.m_Box.GetMinX(), c.box.GetMinX()) << c.what;
        EXPECT_EQ(info.m_Box.GetMaxX(), c.box.GetMaxX()) << c.what;
        EXPECT_EQ(info.m_Box.GetMinY(), c.box.GetMinY()) << c.what;
        EXPECT_EQ(info.m_Box.GetMaxY(), c.box.GetMaxY()) << c.what;
        EXPECT_EQ(info.m_Projection.IsGeneric(), c.generic) << c.what;
        if (!c.generic) {
            EXPECT_EQ(info.m_Projection.GetEPSG(), GeoProjection::GetFromEPSG(3857).GetEPSG()) << c.what;
        }
    }
}

TEST(TileServerInfo, BuiltInServers)
{
    Settings settings;
    settings.Set("TileServerImagery", "http://127.0.0.1:8080");
    settings.Set("TileServerElevation", "https://127.0.0.1");
    struct Case
    {
        int which;
        int levels;
        int pixels;
        bool tiff;
        QString url;
        QString name;
    };
    // Number 2 selects the elevation server; 1 and 0 both give the imagery server. The configured
    // address, port included, starts the URL, and {x}, {y} and {z} stay in it as placeholders.
    const Case cases[] = {
        {2, 15, 512, true, "https://127.0.0.1/elevation-tiles-prod/geotiff/{z}/{x}/{y}.tif",
         "Google Elevation Layer"},
        {1, 19, 256, false, "http://127.0.0.1:8080/vt/lyrs=s&x={x}&y={y}&z={z}", "Google Sattelite Layer"},
        {0, 19, 256, false, "http://127.0.0.1:8080/vt/lyrs=s&x={x}&y={y}&z={z}", "Google Sattelite Layer"},
    };
    for (const Case &c : cases) {
        const TileServerInfo info = GetDefaultTileServer(c.which);
        ASSERT_EQ(info.m_Data.size(), c.levels) << c.which;
        for (int z = 0; z < c.levels; z++) {
            const TileServerZoomLevel &l = info.m_Data.at(z);
            EXPECT_EQ(l.zoomlevel, z);
            EXPECT_EQ(l.pixwidth, c.pixels);
            EXPECT_EQ(l.pixheight, c.pixels);
            // Each level doubles the tiles per axis over the same extent and so halves their size:
            // level 3 has 8 x 8 tiles, each 40075016.685578 / 8 = 5009377.09 wide.
            EXPECT_EQ(l.matrixwidth, 1 << z);
            EXPECT_EQ(l.matrixheight, 1 << z);
            EXPECT_NEAR(l.tilesizex, 40075016.685578 / (1 << z), 1e-6);
            // The tl corner holds the low values and the br corner the high ones, on the y axis
            // too, so br minus tl is a positive size.
            EXPECT_DOUBLE_EQ(l.extenttlx, -20037508.342789);
            EXPECT_DOUBLE_EQ(l.extentbry, 20037508.342789);
        }
        EXPECT_EQ(info.m_IsTiff, c.tiff);
        EXPECT_EQ(info.m_Url, c.url);
        EXPECT_EQ(info.m_Name, c.name);
        EXPECT_EQ(info.m_cache_size, 400);
        EXPECT_EQ(info.m_BackupLevel, 2);
        EXPECT_EQ(info.m_Projection.GetEPSG(), GeoProjection::GetFromEPSG(3857).GetEPSG());
        EXPECT_EQ(info.m_Box.GetMinY(), -20037508.342789255);
        EXPECT_EQ(info.m_Box.GetMaxX(), 20037508.342789244);
        if (c.tiff) {
            EXPECT_EQ(info.m_min, -8000.0f);
            EXPECT_EQ(info.m_max, 8000.0f);
        }
    }
    // Level 18 has 2^18 = 262144 tiles per axis, and 40075016.685578 / 262144 = 152.874.
    EXPECT_NEAR(GetDefaultTileServer(1).m_Data.at(18).tilesizex, 152.874, 1e-3);
}

TEST(TileServerInfo, WithoutAnAddressTheUrlStaysEmpty)
{
    krztest::EnsureLog();
    // The settings folder is new and gets no address, so each lookup logs the key to add and
    // leaves the URL empty instead of building one without a host.
    Settings settings;
    GetMessages();
    const TileServerInfo imagery = GetDefaultTileServer(1);
    const TileServerInfo elevation = GetDefaultTileServer(2);
    EXPECT_TRUE(imagery.m_Url.isEmpty());
    EXPECT_TRUE(elevation.m_Url.isEmpty());
    const auto log = GetMessages();
    EXPECT_TRUE(krztest::HasMessage(
        log, "No address set for tile server \"Google Sattelite Layer\": add TileServerImagery=<scheme://host> to settings.ini", 0))
        << krztest::Joined(krztest::LogLines(log));
    EXPECT_TRUE(krztest::HasMessage(
        log,
        "No address set for tile server \"Google Elevation Layer\": add TileServerElevation=<scheme://host> to settings.ini",
        0));
    EXPECT_EQ(imagery.m_Data.size(), 19) << "the grid is there all the same";
}
