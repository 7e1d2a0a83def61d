/*
 * Checks the load and save functions that scripts call: which folder a name resolves to, which
 * format its ending selects, and what is returned, thrown or logged on failure. Most tests share a
 * fixture with a temporary working directory and a data folder inside it as the default directory.
 * Both directories and the two logs are process-wide, so the fixture sets them up and puts the
 * directories back, and tests empty the logs before checking messages. The last tests cover the
 * AngelScript side, with a script whose engine lacks the array type and with the registration of
 * the declaration table.
 */
#include "io/iomanager.h"

#include "common/error/krzerror.h"
#include "io/gdal/gdaltestsupport.h"
#include "io/gdal/iogdal.h"
#include "io/gdal/iogdalshape.h"
#include "io/pdal/lastestwriter.h"
#include "io/table/matrixtable.h"
#include "spatial/geo/pointcloud/pointcloud.h"
#include "spatial/geo/raster/ctmap.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/point.h"
#include "support/datamodel.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <angelscript/scriptarray.h>
#include <angelscript/scriptstdstring.h>
#include <gdal_priv.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using gdaltest::ReadAll;
using gdaltest::ThrownCode;
using gdaltest::WriteAll;

// Failed table and point cloud calls are expected in both logs, so the tests take each one
// separately.
QStringList TakeLog() { return gdaltest::TakeLog(0); }
QStringList TakeScriptLog() { return gdaltest::TakeScriptLog(0); }

// 2 x 2 cells, every cell value.
cTMap Filled(float value)
{
    MaskedRaster<float> grid(2, 2, 100.0, 0.0, 10.0, -10.0);
    for (size_t i = 0; i < 4; i++) {
        grid.cell(i) = value;
    }
    return cTMap(std::move(grid), "", "m", false);
}

using OwnedShapes = krztest::Owned<ShapeFile>;

// The points are (0, 0) and (1, 2), in one layer named roads.
OwnedShapes TwoPoints()
{
    OwnedShapes file(new ShapeFile());
    auto *layer = new ShapeLayer();
    layer->SetName("roads");
    layer->SetType(SHAPE_POINT);
    for (int i = 0; i < 2; i++) {
        auto *f = new Feature();
        f->AddShape(new KRZPoint(i, 2 * i));
        layer->AddFeature(f);
    }
    file->AddLayer(layer);
    return file;
}

// A file with a single point. Its stored x of 100 reads back as 1.0, as PointClouds checks.
QByteArray SmallLas()
{
    lastest::File f;
    f.points = {{100, 200, 300}};
    return lastest::Build(f);
}

// AS_DIR is <tmp>/data/ and the working directory <tmp>.
class ScriptFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gdaltest::SetUpGDALOnce(); }

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The temporary path may lead through a symbolic link, while the current directory is
        // reported resolved. Tests compare strings built from root, so it has to be the resolved
        // form.
        root = QDir(tmp.path()).canonicalPath();
        ASSERT_TRUE(QDir(root).mkdir("data"));
        // Ends in a slash because file names are appended to it directly.
        data = root + "/data/";
        SetASDirs(data);
        // Must be read before the directory is changed, as TearDown goes back to it.
        oldCwd = QDir::currentPath();
        QDir::setCurrent(root);
        // Drops messages left by earlier tests or by the setup, so a test sees only its own.
        TakeLog();
        TakeScriptLog();
    }

    // Runs before tmp is destroyed, so the process has left the folder by the time it is deleted.
    // The default directory is cleared so that it does not point to a removed folder.
    void TearDown() override
    {
        QDir::setCurrent(oldCwd);
        SetASDirs(QString());
    }

    // Deletes the folder and its contents together with the fixture.
    QTemporaryDir tmp;
    // Has no trailing slash, unlike data.
    QString root;
    QString data;
    QString oldCwd;
};

// The same name exists in both folders with different values, so the cell value tells which file
// was read: 1 from the data folder, 2 from the working directory.
TEST_F(ScriptFiles, MapsAreFoundWhereScriptsExpectThem)
{
    writeRaster(Filled(1), data + "dem.map", "GTIFF");
    writeRaster(Filled(2), root + "/dem.map", "GTIFF");
    writeRaster(Filled(3), root + "/abs.tif", "GTIFF");
    struct Case
    {
        const char *name;
        std::function<cTMap *()> load;
        float value;
    };
    const QString abs = root + "/abs.tif";
    const std::vector<Case> cases = {
        {"LoadMap relative", [] { return AS_LoadMapFromFile("dem.map"); }, 1},
        {"LoadMapAbsPath relative", [] { return AS_LoadMapFromFileAbsPath("dem.map"); }, 2},
        {"LoadMap absolute", [&] { return AS_LoadMapFromFile(abs); }, 3},
        {"LoadMapAbsPath absolute", [&] { return AS_LoadMapFromFileAbsPath(abs); }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes the map directly, whatever its reference count says.
        std::unique_ptr<cTMap> m(c.load());
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->nrRows(), 2);
        EXPECT_EQ(m->data.cell(0), c.value);
        // The count of 1 is the reference that the script receives.
        EXPECT_EQ(m->AS_refcount, 1);
    }
    // The load throws before delete gets a pointer; the delete only keeps a map from leaking if
    // the load were to succeed.
    EXPECT_EQ(ThrownCode([] { delete AS_LoadMapFromFile("nothere.map"); }), 1);
}

// An ending selects the format only in lower case: h.map becomes a PCRaster map, while h.MAP, an
// unknown ending and no ending become GeoTIFF. Blanks around the name are dropped.
TEST_F(ScriptFiles, SavedMapFormatAndPlace)
{
    // The first bytes show the format really written, whatever the file is called. "II*" opens a
    // little-endian TIFF.
    const QByteArray csf("RUU CROSS SYSTEM MAP FORMAT");
    const QByteArray tiff("II*");
    const QByteArray ascii("ncols");
    ASSERT_TRUE(QDir(root).mkdir("out"));
    struct Case
    {
        const char *name;
        std::function<void(cTMap *)> save;
        QString written;
        QByteArray magic;
    };
    const QString absOut = root + "/out/h.tif";
    // A relative name goes to the data folder even through AS_SaveMapToFileAbsolute. This differs
    // from AS_LoadMapFromFileAbsPath, which looks in the working directory.
    const std::vector<Case> cases = {
        {"blanks around h.map", [](cTMap *m) { AS_SaveMapToFile(m, "  h.map  "); }, data + "h.map", csf},
        {"upper-case ending", [](cTMap *m) { AS_SaveMapToFile(m, "h.MAP"); }, data + "h.MAP", tiff},
        {"unknown ending", [](cTMap *m) { AS_SaveMapToFile(m, "h.xyz"); }, data + "h.xyz", tiff},
        {"no ending", [](cTMap *m) { AS_SaveMapToFile(m, "h"); }, data + "h", tiff},
        {"ASCII grid", [](cTMap *m) { AS_SaveMapToFile(m, "h.asc"); }, data + "h.asc", ascii},
        {"relative AbsPath", [](cTMap *m) { AS_SaveMapToFileAbsolute(m, "r.tif"); }, data + "r.tif", tiff},
        {"absolute AbsPath", [&](cTMap *m) { AS_SaveMapToFileAbsolute(m, absOut); }, absOut, tiff},
        {"absolute SaveMap", [&](cTMap *m) { AS_SaveMapToFile(m, " " + root + "/out/s.map"); }, root + "/out/s.map",
         csf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cTMap map = Filled(4);
        c.save(&map);
        EXPECT_TRUE(ReadAll(c.written).startsWith(c.magic)) << c.written.toStdString();
        // Reads the last cell back, so a file with a correct start but missing cells does not
        // pass.
        EXPECT_EQ(readRaster(c.written).data.cell(3), 4.0f);
    }
    // Absolute paths never get the default directory in front.
    EXPECT_FALSE(QFileInfo::exists(data + root + "/out/h.tif"));
    // None of the saves above may log anything, not even those that fall back to GeoTIFF.
    EXPECT_TRUE(TakeLog().isEmpty());
}

// .kml and .shp select their own driver. The name roads.gpkg shows the fallback: it becomes a
// folder with a Shapefile inside, not a GeoPackage.
TEST_F(ScriptFiles, SavedVectorDriverByEnding)
{
    OwnedShapes shapes = TwoPoints();
    AS_SaveVectorToFileAbsolute(shapes.get(), root + "/roads.kml");
    const QByteArray kml = ReadAll(root + "/roads.kml");
    EXPECT_TRUE(kml.contains("<kml")) << kml.left(200).toStdString();

    AS_SaveVectorToFileAbsolute(shapes.get(), root + "/roads.shp");
    // A Shapefile is several files with one base name, so each of these has to exist.
    for (const char *ext : {".shp", ".shx", ".dbf"}) {
        EXPECT_TRUE(QFileInfo::exists(root + "/roads" + ext)) << ext;
    }

    // Any other ending makes a Shapefile folder of that name.
    AS_SaveVectorToFileAbsolute(shapes.get(), root + "/roads.gpkg");
    EXPECT_TRUE(QFileInfo(root + "/roads.gpkg").isDir());
    EXPECT_TRUE(QFileInfo::exists(root + "/roads.gpkg/roads.shp"));

    // Relative names go to the default directory, and load from there.
    AS_SaveVectorToFile(shapes.get(), "r.shp");
    EXPECT_TRUE(QFileInfo::exists(data + "r.shp"));
    OwnedShapes back(AS_LoadVectorFromFile("r.shp"));
    // Stops here if the layer is missing, because the next line reads it.
    ASSERT_EQ(back->GetLayerCount(), 1);
    EXPECT_EQ(back->GetLayer(0)->GetFeatureCount(), 2);
    // The AbsPath form looks in the working directory, where there is no r.shp. A failed vector
    // load gives an object without layers, not a null pointer and not an exception.
    OwnedShapes none(AS_LoadVectorFromFileAbsPath("r.shp"));
    EXPECT_EQ(none->GetLayerCount(), 0);
}

// The ending starts at the first dot of the last path part, so b.tar.gz splits into b and .tar.gz.
// A dot in a folder name does not count, and a name without a dot gives "." as its ending.
TEST_F(ScriptFiles, FileNameParts)
{
    struct Case
    {
        QString path;
        QString ext;
        QString name;
    };
    const std::vector<Case> cases = {
        {"a/b.tar.gz", ".tar.gz", "b"},
        {"a/readme", ".", "readme"},
        {"/x/y/map.tif", ".tif", "map"},
        {"c.d/e", ".", "e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(AS_GetFileExt(c.path), c.ext);
        EXPECT_EQ(AS_GetFileName(c.path), c.name);
    }
    // Against the working directory, not the default directory.
    EXPECT_EQ(AS_GetFileDir("x/y.tif"), root + "/x");
    // The folder is taken from the text of the path and need not exist.
    EXPECT_EQ(AS_GetFileDir("/p/q/y.tif"), "/p/q");
}

// After both calls the default and the remembered original are /x/; the restore does not bring
// back the data folder that SetUp chose.
TEST_F(ScriptFiles, WorkDirSetAndRestore)
{
    AS_SetASDefaultPath("/x/");
    AS_RestoreASDefaultPath();
    EXPECT_EQ(AS_GetASDefaultPath(), "/x/");
    EXPECT_EQ(AS_GetASDefaultPathOrg(), "/x/");
}

// The number goes in front of the last dot of the whole string, so a.b.c becomes a.b_0.c. Here a
// dot in a folder name does count, as the last row shows. Without a dot the number goes at the
// end: q with start 5 and nothing between gives q5 and q6. A count of 0 gives an empty list.
TEST_F(ScriptFiles, NumberedNames)
{
    struct Case
    {
        QString name;
        int count;
        int start;
        QString between;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"rain.tif", 3, 0, "_", {"rain_0.tif", "rain_1.tif", "rain_2.tif"}},
        {"q", 2, 5, "", {"q5", "q6"}},
        {"rain.tif", 0, 0, "_", {}},
        {"a.b.c", 1, 0, "_", {"a.b_0.c"}},
        {"dir.v2/map", 1, 0, "_", {"dir_0.v2/map"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(MapListNames(c.name, c.count, c.start, c.between), c.expected);
    }
}

TEST_F(ScriptFiles, Tables)
{
    WriteAll(data + "comma.csv", "1,2,3\n4,5,6\n");
    WriteAll(data + "semi.tbl", "a;b\nc;d\ne;f\n");

    std::unique_ptr<MatrixTable> comma(AS_LoadTableFromFile("comma.csv"));
    ASSERT_EQ(comma->GetNumberOfRows(), 2);
    // Rows and columns count from 0, so this is the last value of the second line.
    EXPECT_EQ(comma->GetValueStringQ(1, 2), "6");
    std::unique_ptr<MatrixTable> semi(AS_LoadTableFromFileSep("semi.tbl", ";"));
    ASSERT_EQ(semi->GetNumberOfRows(), 3);
    EXPECT_EQ(semi->GetValueStringQ(2, 1), "f");
    EXPECT_EQ(semi->AS_refcount, 1);
    // Shows that the good loads were silent, so the log checked below holds only the failure.
    EXPECT_TRUE(TakeLog().isEmpty());

    // Unlike a map or point cloud, a table that cannot be read does not throw. The script gets an
    // empty table, and both logs get the message with the full path.
    std::unique_ptr<MatrixTable> missing(AS_LoadTableFromFile("missing.csv"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetNumberOfRows(), 0);
    const QStringList readFailure{"Could not read table from file: " + data + "missing.csv"};
    EXPECT_EQ(TakeScriptLog(), readFailure);
    EXPECT_EQ(TakeLog(), readFailure);

    // The line on standard output names the file as the script passed it, while the logged failure
    // gives the resolved path. The rfind call with position 0 is a test for the start of the text,
    // so further output may follow.
    testing::internal::CaptureStdout();
    AS_SaveTableToFile(comma.get(), "nofolder/t.csv");
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("write table nofolder/t.csv\n", 0), 0u);
    // Saving does not create missing folders.
    EXPECT_FALSE(QFileInfo::exists(data + "nofolder/t.csv"));
    const QStringList writeFailure{"Could not write table to file: " + data + "nofolder/t.csv"};
    EXPECT_EQ(TakeScriptLog(), writeFailure);
    EXPECT_EQ(TakeLog(), writeFailure);

    AS_SaveTableToFileSep(semi.get(), "out.tbl", "|");
    // The separator passed in replaces the one the table was read with, and each row ends with a
    // newline.
    EXPECT_EQ(ReadAll(data + "out.tbl"), "a|b\nc|d\ne|f\n");
    EXPECT_TRUE(TakeLog().isEmpty());
}

TEST_F(ScriptFiles, PointClouds)
{
    const QString expected = "Could not read Point Cloud from file: " + data + "missing.las";
    // The delete is not reached when the load throws, as expected here.
    EXPECT_EQ(ThrownCode([] { delete AS_LoadPointCloudFromFile("missing.las"); }), 1);
    EXPECT_EQ(TakeScriptLog(), QStringList{expected});
    QStringList log = TakeLog();
    ASSERT_EQ(log.size(), 2); // the reader's reason, then the script's message
    EXPECT_EQ(log[1], expected);

    EXPECT_EQ(ThrownCode([] { delete AS_LoadPointCloudFromFileAbsPath("missing.las"); }), 1);
    // This variant reports the name as it was given, without the data folder in front.
    EXPECT_EQ(TakeScriptLog(), QStringList{"Could not read Point Cloud from file: missing.las"});
    // Dropped so that the log compared after the saves holds only their messages.
    TakeLog();

    WriteAll(data + "p.las", SmallLas());
    std::unique_ptr<PointCloud> pc(AS_LoadPointCloudFromFile("p.las"));
    // Must hold before the first position is read below.
    ASSERT_EQ(pc->m_PointCount, 1);
    EXPECT_NEAR(pc->m_PosX[0], 1.0, 1e-9);

    // Saving a point cloud neither throws nor creates a file; the refusal shows only in the two
    // logs, with the resolved path.
    AS_SavePointCloudToFile(pc.get(), "saved.las");
    AS_SavePointCloudToFileAbsPath(pc.get(), root + "/saved2.las");
    EXPECT_FALSE(QFileInfo::exists(data + "saved.las"));
    EXPECT_FALSE(QFileInfo::exists(root + "/saved2.las"));
    const QStringList saveFailures{"Saving point clouds is not supported: " + data + "saved.las",
                                   "Saving point clouds is not supported: " + root + "/saved2.las"};
    EXPECT_EQ(TakeScriptLog(), saveFailures);
    EXPECT_EQ(TakeLog(), saveFailures);
}

// Each AS_SaveThis call returns an empty object that carries a file name, a write-on-assign flag
// and functions to read and write its type. Nothing is written by the call itself; the test then
// calls those functions by hand, as an assignment would have to.
TEST_F(ScriptFiles, WriteOnAssignObjects)
{
    testing::internal::CaptureStdout();
    std::unique_ptr<MatrixTable> table(AS_SaveThisTableToFile("t.csv"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "savethistabletofile \nsavethistabletofile 2\n");
    EXPECT_EQ(table->AS_FileName, "t.csv");
    EXPECT_TRUE(table->AS_writeonassign);
    EXPECT_EQ(table->AS_refcount, 1);
    table->SetSize(1, 2);
    table->SetValue(0, 0, QString("x"));
    table->SetValue(0, 1, QString("y"));
    testing::internal::CaptureStdout();
    // The write function gets the object and the name as arguments, so it can write another object
    // than the one that carries it, as the map part below does.
    table->AS_writefunc(table.get(), "t.csv");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "write table t.csv\n");
    EXPECT_EQ(ReadAll(data + "t.csv"), "x,y\n");
    std::unique_ptr<MatrixTable> tableBack(table->AS_readfunc("t.csv"));
    EXPECT_EQ(tableBack->GetValueStringQ(0, 1), "y");

    std::unique_ptr<cTMap> map(AS_SaveThisMapToFile("m.map"));
    EXPECT_EQ(map->AS_FileName, "m.map");
    EXPECT_TRUE(map->AS_writeonassign);
    // The map starts at 0, while the table, the shapes and the point cloud start at 1.
    EXPECT_EQ(map->AS_refcount, 0);
    EXPECT_EQ(map->nrRows(), 0);
    cTMap content = Filled(9);
    // Blanks around the name are dropped here as well, and the file goes to the data folder.
    map->AS_writefunc(&content, " m.map ");
    EXPECT_TRUE(ReadAll(data + "m.map").startsWith("RUU CROSS SYSTEM MAP FORMAT"));
    map->AS_writefunc(&content, "m.asc");
    EXPECT_TRUE(ReadAll(data + "m.asc").startsWith("ncols"));
    std::unique_ptr<cTMap> mapBack(map->AS_readfunc("m.map"));
    EXPECT_EQ(mapBack->data.cell(2), 9.0f);

    OwnedShapes shapes(AS_SaveThisVectorToFile("s.shp"));
    EXPECT_EQ(shapes->AS_FileName, "s.shp");
    EXPECT_TRUE(shapes->AS_writeonassign);
    EXPECT_EQ(shapes->AS_refcount, 1);
    EXPECT_EQ(shapes->GetLayerCount(), 0);
    OwnedShapes points = TwoPoints();
    shapes->AS_writefunc(points.get(), "s.shp");
    EXPECT_TRUE(QFileInfo::exists(data + "s.shp"));
    // The same function writes KML here, so the format follows the name given at the call and is
    // not fixed when the object is made.
    shapes->AS_writefunc(points.get(), "s.kml");
    EXPECT_TRUE(ReadAll(data + "s.kml").contains("<kml"));
    OwnedShapes shapesBack(shapes->AS_readfunc("s.shp"));
    ASSERT_EQ(shapesBack->GetLayerCount(), 1);
    EXPECT_EQ(shapesBack->GetLayer(0)->GetFeatureCount(), 2);

    std::unique_ptr<PointCloud> cloud(AS_SaveThisPointCloudToFile("c.las"));
    EXPECT_EQ(cloud->AS_FileName, "c.las");
    EXPECT_TRUE(cloud->AS_writeonassign);
    EXPECT_EQ(cloud->AS_refcount, 1);
    // Both logs are emptied so that the next check sees only the refused point cloud save.
    TakeLog();
    TakeScriptLog();
    cloud->AS_writefunc(cloud.get(), "c.las");
    EXPECT_FALSE(QFileInfo::exists(data + "c.las"));
    EXPECT_EQ(TakeScriptLog(), QStringList{"Saving point clouds is not supported: " + data + "c.las"});
    WriteAll(data + "p.las", SmallLas());
    std::unique_ptr<PointCloud> cloudBack(cloud->AS_readfunc("p.las"));
    EXPECT_EQ(cloudBack->m_PointCount, 1);
    // The read function throws like the plain load does, and its message has the data folder in
    // front.
    EXPECT_EQ(ThrownCode([&] { delete cloud->AS_readfunc("none.las"); }), 1);
    EXPECT_EQ(TakeScriptLog(), QStringList{"Could not read Point Cloud from file: " + data + "none.las"});
}

// Covers the functions that return plain Qt lists first, then the wrappers that need a running
// script to build a script array.
TEST_F(ScriptFiles, BandListCores)
{
    GDALDriver *gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset *ds = gtiff->Create((data + "bands.tif").toUtf8().constData(), 2, 2, 3, GDT_Float32, nullptr);
    ASSERT_NE(ds, nullptr);
    double gt[6] = {0, 1, 0, 2, 0, -1};
    ds->SetGeoTransform(gt);
    // GDAL counts bands from 1, the returned list from 0. Band 2 starts with 20 and is therefore
    // bands[1], which the check below computes as (1 + 1) * 10.
    for (int b = 1; b <= 3; b++) {
        float cells[4] = {b * 10.0f, 0, 0, 0};
        ASSERT_EQ(ds->GetRasterBand(b)->RasterIO(GF_Write, 0, 0, 2, 2, cells, 2, 2, GDT_Float32, 0, 0, nullptr),
                  CE_None);
    }
    // The bands have to be flushed to the file before it is read again.
    GDALClose(ds);

    QList<cTMap *> bands = ReadMapBandList("bands.tif");
    ASSERT_EQ(bands.size(), 3);
    for (int b = 0; b < 3; b++) {
        EXPECT_EQ(bands[b]->data.cell(0), (b + 1) * 10.0f);
    }
    // The maps in the list belong to the caller.
    qDeleteAll(bands);

    writeRaster(Filled(1), data + "a.tif", "GTIFF");
    writeRaster(Filled(2), data + "b.tif", "GTIFF");
    testing::internal::CaptureStdout();
    // The names are out of alphabetical order on purpose: the result must keep the order of the
    // request.
    QList<cTMap *> named = ReadMapsByName({"b.tif", "a.tif"});
    EXPECT_NE(testing::internal::GetCapturedStdout().find("get map b.tif\nget map a.tif\n"), std::string::npos);
    ASSERT_EQ(named.size(), 2);
    EXPECT_EQ(named[0]->data.cell(0), 2.0f);
    EXPECT_EQ(named[1]->data.cell(0), 1.0f);
    qDeleteAll(named);

    // The maps read before the failure are freed (checked by the leak checker).
    EXPECT_EQ(ThrownCode([] { ReadMapsByName({"a.tif", "none.tif", "b.tif"}); }), 1);
    // Removes what the failed read logged, so that the count below covers only the three calls
    // that follow.
    TakeLog();

    // No script is running.
    EXPECT_EQ(LoadMapBandList("bands.tif"), nullptr);
    // Also called with a null list, and expected to return null like the other two.
    EXPECT_EQ(LoadMapBandListFromStrings(nullptr), nullptr);
    EXPECT_EQ(GetMapBandListStrings("rain.tif", 2, 0, "_"), nullptr);
    const QStringList log = TakeLog();
    // One message for each of the three calls.
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].contains("running script"));
}

// The band lists inside a script whose engine has no array type.
CScriptArray *probeResult = reinterpret_cast<CScriptArray *>(1);
// Registered as a void function without arguments, so the result is left in a global for the test
// to look at.
void ProbeBandList() { probeResult = LoadMapBandList("bands.tif"); }

// Here a script is running, but the array add-on is not registered, so array<Map> cannot be found.
// The result has to be null with one message.
TEST_F(ScriptFiles, BandListWithoutArrayType)
{
    asIScriptEngine *engine = asCreateScriptEngine();
    ASSERT_GE(engine->RegisterGlobalFunction("void probe()", asFUNCTION(ProbeBandList), asCALL_CDECL), 0);
    asIScriptModule *mod = engine->GetModule("m", asGM_ALWAYS_CREATE);
    mod->AddScriptSection("s", "void main() { probe(); }");
    ASSERT_GE(mod->Build(), 0);
    asIScriptContext *ctx = engine->CreateContext();
    ctx->Prepare(mod->GetFunctionByDecl("void main()"));
    // The script must finish normally: the missing type is not raised as a script exception.
    EXPECT_EQ(ctx->Execute(), asEXECUTION_FINISHED);
    // The context is released before the engine that made it is shut down.
    ctx->Release();
    engine->ShutDownAndRelease();
    // The variable starts as a non-null marker, so null also proves that the probe was called.
    EXPECT_EQ(probeResult, nullptr);
    const QStringList log = TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("array<Map>"));
}

// Stand-ins for the script types: reference types with a default factory.
struct StandIn
{
};
StandIn standIn;
// Hands out the address of one static object. The types are registered without reference counting,
// so the engine does not try to free it.
StandIn *StandInFactory() { return &standIn; }

// Registers each row of the declaration table with a real engine, which parses the text. It does
// not compare a declaration with the C++ signature behind it, so a mismatch there goes unnoticed.
TEST(ScriptDeclarations, EveryRowIsAccepted)
{
    asIScriptEngine *engine = asCreateScriptEngine();
    RegisterStdString(engine);
    RegisterScriptArray(engine, true);
    for (const char *type : {"Table", "Shapes", "Map", "PointCloud"}) {
        ASSERT_GE(engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_NOCOUNT), 0) << type;
        const std::string factory = std::string(type) + "@ f()";
        ASSERT_GE(engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, factory.c_str(), asFUNCTION(StandInFactory),
                                                  asCALL_CDECL),
                  0)
            << type;
    }
    const std::vector<IOScriptFunction> &rows = IOScriptFunctions();
    // Pins the size of the table, so adding or removing a function means changing this number too.
    EXPECT_EQ(rows.size(), 32u);
    for (const IOScriptFunction &row : rows) {
        // A negative result means that the declaration was rejected, for example for a syntax
        // error, an unknown type or a clash with an earlier row. EXPECT lets the loop go on and
        // name each bad row.
        EXPECT_GE(engine->RegisterGlobalFunction(row.declaration, row.function, asCALL_CDECL), 0) << row.declaration;
    }
    engine->ShutDownAndRelease();
}

} // namespace
