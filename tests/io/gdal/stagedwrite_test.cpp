/*
 * Rewrites rasters, vector data sets and tables over existing ones, and checks that nothing of the
 * old data set survives a good write and that a failed write leaves no partial output. Each case
 * is a function that gets a Checks collector and a folder; the test at the end lists them for
 * RunFolderCases. A case builds the old state, writes again through the production call, then
 * compares directory listings, values read back and the log. The log is shared, so cases call
 * TakeLog before the action whose messages they judge.
 */
#include "io/gdal/gdaltestsupport.h"

#include "io/gdal/iogdalshape.h"
#include "io/table/matrixtable.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/point.h"
#include "support/datamodel.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <signal.h>
#include <sys/resource.h>

#include <iostream>
#include <memory>

using namespace gdaltest;

namespace {

// Every cell holds the same value, so a read at any cell or resolution tells which write it came
// from, for example 1 for the old raster and 7 for the new one.
cTMap Filled(int size, float value)
{
    MaskedRaster<float> grid(size, size, 1000.0, 500.0, 10.0, -10.0);
    for (size_t i = 0; i < grid.nr_cells(); i++) {
        grid.cell(i) = value;
    }
    // The grid is moved into the map and must not be used after this.
    return cTMap(std::move(grid), QString::fromStdString(WKT(32633)), "filled", false);
}

// Sorted by name so that a case can compare it with a literal list. Hidden files are included, so
// a leftover whose name starts with a dot shows up too; subfolders are not listed.
QStringList Files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Opens the raster read-only and adds what GDAL keeps beside it: external
// overviews, a mask and a metadata sidecar.
void AddRasterSidecars(const QString &path, bool overviews, bool mask)
{
    // Opened for update, GTiff would store the overviews inside the file itself, and there would
    // be no sidecar to test with.
    GDALDataset *ds = static_cast<GDALDataset *>(GDALOpen(path.toUtf8().constData(), GA_ReadOnly));
    // A failed assertion returns from this helper only; the calling case goes on.
    ASSERT_NE(ds, nullptr);
    if (overviews) {
        // For a raster of 64 cells a side these levels give overviews of 32 and 16 cells.
        int levels[] = {2, 4};
        EXPECT_EQ(ds->BuildOverviews("NEAREST", 2, levels, 0, nullptr, nullptr, nullptr), CE_None);
    }
    if (mask) {
        EXPECT_EQ(ds->CreateMaskBand(GMF_PER_DATASET), CE_None);
    }
    ds->SetMetadataItem("NOTE", "from the old data set");
    // Closing flushes the metadata sidecar, so the files are complete on disk only from here on.
    GDALClose(ds);
}

using OwnedShapes = krztest::Owned<ShapeFile>;

// One point layer per name, with one point each and its number: a CSV
// file keeps the attributes only.
OwnedShapes PointLayers(const QStringList &names)
{
    // Two names give points at (5, 45) and (6, 45), with n set to 5 and 6.
    OwnedShapes file(new ShapeFile());
    double x = 5.0;
    for (const QString &name : names) {
        ShapeLayer *l = new ShapeLayer();
        l->SetName(name);
        l->SetType(SHAPE_POINT);
        l->AddAttribute("n", ATTRIBUTE_INT32);
        Feature *f = new Feature();
        f->AddShape(new KRZPoint(x, 45.0));
        l->AddFeature(f);
        // Index 0 is the feature just added, the only one in this layer.
        l->SetFeatureAttribute(0, "n", static_cast<int64_t>(x));
        file->AddLayer(l);
        x += 1.0;
    }
    file->SetProjection(GeoProjection::GetFromEPSG(4326));
    return file;
}

// Every file under the folder, relative to it.
QStringList Tree(const QString &folder)
{
    // Goes into subfolders because a folder data set keeps its files there. The iterator promises
    // no order, hence the sort.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// Sums over all layers, so a layer left behind by an earlier write raises the result instead of
// going unnoticed.
int FeaturesRead(const QString &path)
{
    OwnedShapes back(LoadVector(path));
    int n = 0;
    for (int i = 0; i < back->GetLayerCount(); i++) {
        n += back->GetLayer(i)->GetFeatureCount();
    }
    return n;
}

// The staging folder's name starts with a dot, so it is listed only with QDir::Hidden. Only the
// top level of the folder is searched.
void ExpectNoStaging(Checks &c, const QString &folder)
{
    c.Expect(QDir(folder).entryList({".krz-write-*"}, QDir::Dirs | QDir::Hidden).isEmpty(), "no staging folder");
}

// GDAL serves a reduced read from a matching overview. If the old .ovr outlived the rewrite, the
// read would give the old 1 although the file itself holds 7.
void RewriteWithOverviews(Checks &c, const QString &folder)
{
    const QString tif = folder + "/h.tif";
    writeRaster(Filled(64, 1.0f), tif, "GTiff");
    AddRasterSidecars(tif, true, false);
    c.Expect(QFileInfo::exists(tif + ".ovr"), "the fixture has overviews");
    writeRaster(Filled(64, 7.0f), tif, "GTiff");
    // Reading 64 cells into 16 is a reduction by 4, the second overview level built above.
    MaskedRaster<float> grid(16, 16, 0.0, 0.0, 1.0, -1.0);
    cTMap quarter(std::move(grid), "", "quarter", false);
    readRasterPixels(tif, &quarter, -1, -1, -1, -1, 0);
    // Cells 0 and 255 are the first and last of the 16 x 16 grid.
    c.Expect(quarter.data.cell(0) == 7.0f && quarter.data.cell(255) == 7.0f,
             "the quarter-size read gives " + std::to_string(quarter.data.cell(0)));
    c.Expect(Files(folder) == QStringList{"h.tif"}, "left: " + Text(Files(folder)));
}

void RewriteWithSidecars(Checks &c, const QString &folder)
{
    struct Target
    {
        const char *name;
        const char *format;
        QStringList sidecars; // beside what the write makes itself
        // Must exist after the rewrite. The PCRaster write makes its own .aux.xml, so that file is
        // expected for m.map, while the one beside t.tif has to go.
        QStringList written;
    };
    const Target targets[] = {
        {"t.tif", "GTiff", {"t.tif.msk", "t.tif.aux.xml", "t.prj"}, {"t.tif"}},
        {"m.map", "PCRaster", {"m.map.msk", "m.prj"}, {"m.map", "m.map.aux.xml"}},
    };
    for (const Target &t : targets) {
        const QString path = folder + "/" + t.name;
        writeRaster(Filled(8, 1.0f), path, t.format);
        AddRasterSidecars(path, false, true);
        // completeBaseName drops only the last ending, so t.tif gets t.prj beside it.
        WriteAll(folder + "/" + QFileInfo(path).completeBaseName() + ".prj", WKT(32633).c_str());
        // Without this check a sidecar that was never made would pass as removed below.
        for (const QString &s : t.sidecars) {
            c.Expect(QFileInfo::exists(folder + "/" + s), t.name + std::string(": the fixture has ") + s.toStdString());
        }
        writeRaster(Filled(8, 2.0f), path, t.format);
        for (const QString &s : t.sidecars) {
            c.Expect(!QFileInfo::exists(folder + "/" + s), t.name + std::string(": ") + s.toStdString() + " is gone");
        }
        for (const QString &s : t.written) {
            c.Expect(QFileInfo::exists(folder + "/" + s), t.name + std::string(": ") + s.toStdString() + " is there");
        }
        c.Expect(readRaster(path).data.cell(0) == 2.0f, t.name + std::string(": the new cells"));
    }
    // The exact listing also catches files that neither list names.
    c.Expect(Files(folder) == QStringList({"m.map", "m.map.aux.xml", "t.tif"}), "left: " + Text(Files(folder)));
}

// Drivers that write a folder for a path without an extension, under the
// names a script passes, in any case.
void FolderDataSets(Checks &c, const QString &folder)
{
    for (const char *driver : {"LIBKML", "CSV", "ESRI ShapeFile"}) {
        // Gives a name without an extension, for example esrishapefile for "ESRI ShapeFile".
        const QString path = folder + "/" + QString(driver).remove(' ').toLower();
        TakeLog(0);
        OwnedShapes two = PointLayers({"first", "second"});
        c.Expect(SaveVector(two.get(), path, driver), driver + std::string(": saved"));
        c.Expect(QFileInfo(path).exists(), driver + std::string(": the data set exists"));
        c.Expect(FeaturesRead(path) == 2, driver + std::string(": both features read back from ") + Text(Tree(path)));
        // A rewrite replaces the old data set, and leaves none of its layers.
        OwnedShapes one = PointLayers({"first"});
        c.Expect(SaveVector(one.get(), path, driver), driver + std::string(": saved again"));
        // A count of 2 here would mean that the old layer "second" is still in the data set.
        c.Expect(FeaturesRead(path) == 1, driver + std::string(": one feature read back from ") + Text(Tree(path)));
        c.Expect(TakeLog(0).isEmpty(), driver + std::string(": nothing logged"));
    }
    ExpectNoStaging(c, folder);
}

// The Memory driver keeps its data in memory and puts no file on disk, so the save has nothing to
// move into place and must report failure.
void DriverThatWritesNothing(Checks &c, const QString &folder)
{
    const QString path = folder + "/nothing";
    OwnedShapes shapes = PointLayers({"a"});
    TakeLog(0);
    c.Expect(!SaveVector(shapes.get(), path, "Memory"), "false");
    const QStringList log = TakeLog(0);
    c.Expect(log == QStringList{"Could not write to file: " + path + " using driver: Memory"}, "log: " + Text(log));
    c.Expect(!QFileInfo::exists(path), "nothing at the path");
    ExpectNoStaging(c, folder);
}

void TableSaveUnderFileSizeLimit(Checks &c, const QString &folder)
{
    const QString path = folder + "/t.csv";
    MatrixTable small;
    small.SetSize(2, 2);
    c.Expect(small.SaveAs(path, ",", true), "the first save");
    const QByteArray before = ReadAll(path);

    // By default SIGXFSZ ends the process. With the signal ignored, the write that crosses the
    // limit returns an error that SaveAs can report.
    signal(SIGXFSZ, SIG_IGN);
    // Sets the soft and the hard limit to 16384 bytes. An unprivileged process cannot raise a hard
    // limit again, so this holds for the rest of the process.
    struct rlimit limit = {16 * 1024, 16 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    MatrixTable big;
    // 20000 values of at least one digit plus a separator come to 40000 bytes or more, well past
    // the limit.
    big.SetSize(2000, 10);
    for (int r = 0; r < 2000; r++) {
        for (int k = 0; k < 10; k++) {
            big.SetValue(r, k, r * 10 + k);
        }
    }
    TakeLog(0);
    c.Expect(!big.SaveAs(path, ",", true), "the save past the limit is false");
    const QStringList log = TakeLog(0);
    c.Expect(log == QStringList{"Could not write table to file: " + path}, "log: " + Text(log));
    c.Expect(ReadAll(path) == before, "the old bytes are unchanged");
    // A partly written temporary file would show up in this listing.
    c.Expect(Files(folder) == QStringList{"t.csv"}, "left: " + Text(Files(folder)));
}

} // namespace

// The flag is true only for the case that lowers the file size limit of its whole process.
TEST(Writes, ReplaceTheWholeOldDataSetOrNothing)
{
    RunFolderCases({
        {"a rewritten GeoTIFF drops the old overviews", false, RewriteWithOverviews},
        {"sidecars the new write does not make are removed", false, RewriteWithSidecars},
        {"folder data sets are moved into place", false, FolderDataSets},
        {"a driver that writes nothing fails", false, DriverThatWritesNothing},
        {"a table save that fails keeps the old file", true, TableSaveUnderFileSizeLimit},
    });
}
