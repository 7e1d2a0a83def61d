/*
 * Checks how PreInitializeGDAL chooses the folder of proj.db and what InitializeGDAL registers.
 * Each case function clears the environment, sets the variables it is about, runs the set-up and
 * collects its findings in a Checks object. The tests at the end run each case in a child process
 * and turn its result into the exit code, since environment and library state belong to the whole
 * process. Some cases also transform a point or ask for a driver, to show that the libraries
 * really work with the chosen settings.
 */
#include "io/gdal/gdaltestsupport.h"
#include "spatial/geo/geoprojection.h"
#include "support/messagelog.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// PROJ reads PROJ_LIB once per process, so every case runs in a fresh one;
// the case reports its failures on standard error.
using gdaltest::Checks;

// Reading also empties the log, so a case calls this once, right after PreInitializeGDAL, and
// keeps the list.
QStringList Level3Log()
{
    return krztest::MessageTexts(GetMessages(), 3);
}

std::string Join(const QStringList &l)
{
    return l.join(" | ").toStdString();
}

// The child inherits the environment of whoever started the tests, so variables set there would
// change which folder is chosen. Has to run before a case sets its own.
void StartFreshEnvironment()
{
    qunsetenv("PROJ_DATA");
    qunsetenv("PROJ_LIB");
    qunsetenv("GDAL_MAX_BAND_COUNT");
    InitMessages();
}

double UTM33Easting()
{
    OGRSpatialReference wgs84, utm;
    wgs84.importFromEPSG(4326);
    // Puts longitude first. EPSG:4326 by itself has latitude first and would take 15, 50 as 15
    // degrees north.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (utm.importFromEPSG(32633) != OGRERR_NONE) {
        return 0.0;
    }
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformation *t = OGRCreateCoordinateTransformation(&wgs84, &utm);
    // 15 degrees east is the central meridian of zone 33, where the easting is 500000 at any
    // latitude. Failures return 0, which is far outside the tolerance of the caller.
    double x = 15.0, y = 50.0;
    if (t == nullptr || !t->Transform(1, &x, &y)) {
        x = 0.0;
    }
    OGRCoordinateTransformation::DestroyCT(t);
    return x;
}

bool UnsetProgramFolderCase()
{
    Checks c;
    StartFreshEnvironment();
    const QString bin = krztest::BinDir();
    c.Expect(PreInitializeGDAL(bin) == 0, "result 0");
    const QStringList log = Level3Log();
    // The first message ends after the blank because the variable has no value.
    c.Expect(log == QStringList({"environment variable PROJ_LIB ",
                                 "No proj.db found, so setting environment variable PROJ_LIB", "Found proj.db"}),
             "log: " + Join(log));
    c.Expect(QString::fromUtf8(qgetenv("PROJ_LIB")) == bin, "PROJ_LIB is the program folder");
    c.Expect(qgetenv("GDAL_MAX_BAND_COUNT") == "1000000", "GDAL_MAX_BAND_COUNT");
    c.Expect(InitializeGDAL(), "InitializeGDAL returns true");
    // Looking up an EPSG code needs proj.db, so a right easting shows that PROJ itself found the
    // database and not just that the log says so.
    const double x = UTM33Easting();
    c.Expect(std::abs(x - 500000.0) < 1e-3, "easting " + std::to_string(x));
    return c.Passed();
}

bool FolderWithProjDbCase()
{
    Checks c;
    StartFreshEnvironment();
    QTemporaryDir projdir;
    QFile::copy(krztest::BinDir() + "/proj.db", projdir.path() + "/proj.db");
    // The folder has a proj.db of its own, so the set-up must leave the variable as it is and log
    // no replacement.
    qputenv("PROJ_LIB", projdir.path().toUtf8());
    c.Expect(PreInitializeGDAL(krztest::BinDir()) == 0, "result 0");
    const QStringList log = Level3Log();
    c.Expect(log == QStringList({"environment variable PROJ_LIB " + projdir.path(), "Found proj.db"}),
             "log: " + Join(log));
    c.Expect(QString::fromUtf8(qgetenv("PROJ_LIB")) == projdir.path(), "PROJ_LIB unchanged");
    c.Expect(!qEnvironmentVariableIsSet("GDAL_MAX_BAND_COUNT"), "GDAL_MAX_BAND_COUNT left unset");
    return c.Passed();
}

bool NoProjDbAnywhereCase()
{
    Checks c;
    StartFreshEnvironment();
    // Both folders are empty, and the second plays the program folder.
    QTemporaryDir projdir, program;
    qputenv("PROJ_LIB", projdir.path().toUtf8());
    c.Expect(PreInitializeGDAL(program.path()) == 0, "result 0");
    const QStringList log = Level3Log();
    c.Expect(!log.contains("Found proj.db"), "log: " + Join(log));
    c.Expect(log.contains("No proj.db found, so setting environment variable PROJ_LIB"), "log: " + Join(log));
    // The variable is changed although there is no proj.db in the program folder either. The
    // result is 0 here too, so it does not tell whether a database was found.
    c.Expect(QString::fromUtf8(qgetenv("PROJ_LIB")) == program.path(), "PROJ_LIB is the program folder");
    return c.Passed();
}

// PROJ reads PROJ_DATA before PROJ_LIB.
bool EmptyProjDataCase()
{
    Checks c;
    StartFreshEnvironment();
    QTemporaryDir empty;
    qputenv("PROJ_DATA", empty.path().toUtf8());
    const QString bin = krztest::BinDir();
    c.Expect(PreInitializeGDAL(bin) == 0, "result 0");
    const QStringList log = Level3Log();
    c.Expect(log.contains("environment variable PROJ_DATA " + empty.path()), "log: " + Join(log));
    c.Expect(log.contains("Found proj.db"), "log: " + Join(log));
    // Replacing PROJ_LIB alone would not help, because the empty folder in PROJ_DATA would still
    // come first.
    c.Expect(QString::fromUtf8(qgetenv("PROJ_DATA")) == bin, "PROJ_DATA is the program folder");
    c.Expect(QString::fromUtf8(qgetenv("PROJ_LIB")) == bin, "PROJ_LIB is the program folder");
    InitializeGDAL();
    const GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    c.Expect(utm.IsValid(), "EPSG:32631 is valid");
    std::unique_ptr<GeoCoordTransformer> t(
        GeoCoordTransformer::GetCoordTransformer(GeoProjection::GetFromEPSG(4326), utm));
    // 3 degrees east is the central meridian of zone 31, hence x = 500000. At 50 degrees north the
    // distance from the equator is over 5000 km, hence y > 5e6.
    double x = 3.0, y = 50.0;
    t->Transform(1, &x, &y);
    c.Expect(std::abs(x - 500000.0) < 1e-3 && y > 5e6, "the point moves to " + std::to_string(x) + ", " +
                                                           std::to_string(y));
    return c.Passed();
}

bool InitializedGDALCase()
{
    Checks c;
    StartFreshEnvironment();
    const QString bin = krztest::BinDir();
    PreInitializeGDAL(bin);
    InitializeGDAL();
    const QString xsd = QString::fromUtf8(CPLFindFile("", "gdalvrt.xsd"));
    // Paths are cleaned first, so a doubled or different separator does not count as a difference.
    c.Expect(QDir::cleanPath(xsd) == QDir::cleanPath(bin + "/gdal-data/gdalvrt.xsd"), "gdalvrt.xsd at " +
                                                                                              xsd.toStdString());
    // A GDAL build can leave some of these drivers out, so the loop names each one that is not
    // registered.
    for (const char *name : {"GTiff", "AAIGrid", "PCRaster", "MEM", "ESRI Shapefile", "LIBKML"}) {
        c.Expect(GetGDALDriverManager()->GetDriverByName(name) != nullptr, std::string("driver ") + name);
    }
    // Empties the buffer first, or text printed earlier could end up in the captured output.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    CPLError(CE_Failure, CPLE_AppDefined, "provoked failure %d", 42);
    CPLError(CE_Warning, CPLE_AppDefined, "provoked warning");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The handler prints failures and warnings alike, with the same prefix and one line each, to
    // standard output.
    c.Expect(out == "error from gdal provoked failure 42\nerror from gdal provoked warning\n", "printed: " + out);
    return c.Passed();
}

class GDALSetUp : public ::testing::Test
{
protected:
    // A forked child would inherit what PROJ and GDAL have already loaded; in this style the child
    // starts the program from the beginning.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GDALSetUp, UnsetProjLibPointsAtTheProgramFolder)
{
    // The case runs in the child, and the parent sees only its exit code and what it wrote to
    // standard error.
    EXPECT_EXIT(std::_Exit(UnsetProgramFolderCase() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(GDALSetUp, ProjLibWithProjDbIsKept)
{
    EXPECT_EXIT(std::_Exit(FolderWithProjDbCase() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(GDALSetUp, NoProjDbAnywhereStillReturnsZero)
{
    EXPECT_EXIT(std::_Exit(NoProjDbAnywhereCase() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(GDALSetUp, ProjDataWithoutProjDbPointsAtTheProgramFolder)
{
    EXPECT_EXIT(std::_Exit(EmptyProjDataCase() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// The file finder and the error handler are registered for the whole process, so the child also
// keeps them away from the other tests.
TEST_F(GDALSetUp, InitializeRegistersDriversFinderAndErrorHandler)
{
    EXPECT_EXIT(std::_Exit(InitializedGDALCase() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
