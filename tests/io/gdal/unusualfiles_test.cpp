/*
 * Feeds the raster and vector readers files that are valid but awkward, or damaged, and checks
 * that they give the right data or refuse with an exact message. Fixtures are made directly with
 * GDAL, or by changing the bytes of a file that writeRaster made. A fixture data set has to be
 * closed before the reader opens it, which is why many sit in a block of their own. Cases call
 * GetMessages before the read and Logged after it, so that messages from building the fixture do
 * not count. Expected cells and coordinates come from GDAL and OGR calls made in the case itself.
 */
#include "io/gdal/gdaltestsupport.h"

#include "io/gdal/iogdalshape.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/point.h"
#include "support/datamodel.h"

#include <QFileInfo>

#include <ogrsf_frmts.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>

using namespace gdaltest;

namespace {

// GDALClose writes out what is still pending, so the end of a Dataset's scope is the moment its
// file is finished.
struct DatasetCloser
{
    void operator()(GDALDataset *ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// A size and band count of 0 with GDT_Unknown is how GDAL's Create is asked for a vector data set.
Dataset CreateVector(const QString &path, const char *driver)
{
    return Dataset(GetGDALDriverManager()->GetDriverByName(driver)->Create(path.toUtf8().constData(), 0, 0, 0,
                                                                           GDT_Unknown, nullptr));
}

using OwnedShapes = krztest::Owned<ShapeFile>;

// A point layer in the given system, one point per pair.
void AddPointLayer(GDALDataset &ds, const char *name, int epsg, const std::vector<std::pair<double, double>> &points)
{
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    // Without this, EPSG:4326 takes latitude first, and the pair {3.0, 45.0} would mean 3 degrees
    // north instead of 3 degrees east.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayer *layer = ds.CreateLayer(name, &srs, wkbPoint, nullptr);
    ASSERT_NE(layer, nullptr);
    OGRFieldDefn field("n", OFTInteger);
    layer->CreateField(&field);
    int n = 0;
    for (const auto &p : points) {
        OGRFeature *f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        // Numbers the points from 0 in the order they are given.
        f->SetField("n", n++);
        OGRPoint point(p.first, p.second);
        // SetGeometry stores a copy, so a point on the stack is enough.
        f->SetGeometry(&point);
        EXPECT_EQ(layer->CreateFeature(f), OGRERR_NONE);
        // CreateFeature on the layer does not take over the feature, so it is freed here.
        OGRFeature::DestroyFeature(f);
    }
}

// The cases look at level 0 for refusals and for a lost attribute table, and at level 2 for
// notices that data was resampled or transformed.
QStringList Logged(int level)
{
    return krztest::MessageTexts(GetMessages(), level);
}

// The level 0 log must be exactly this one message, so a second error fails the check as much as a
// missing one.
void ExpectRefused(Checks &c, const QString &path, const QString &message)
{
    GetMessages();
    c.Expect(ThrownCode([&] { readRaster(path); }) == 1, path.toStdString() + ": throws 1");
    const QStringList log = Logged(0);
    c.Expect(log == QStringList{message}, "log: " + Text(log));
}

// 30 degrees about the upper-left corner; each cell holds its own index.
void RotatedGeoTIFF(Checks &c, const QString &folder)
{
    const QString path = folder + "/rotated.tif";
    // Columns and rows differ in number, so a reader that swaps them cannot pass.
    const int cols = 12;
    const int rows = 8;
    std::vector<float> cells(cols * rows);
    for (size_t i = 0; i < cells.size(); i++) {
        // Values run from 1 to 96, which leaves 0 unused. Source row 2, column 3 holds 2 * 12 + 3
        // + 1 = 28.
        cells[i] = static_cast<float>(i + 1);
    }
    Fixture f = SingleBand(cells, cols, rows);
    const double a = 30.0 * M_PI / 180.0;
    const double size = 10.0;
    // A step of one column moves by (gt[1], gt[4]), about (8.66, 5), and a step of one row by
    // (gt[2], gt[5]), about (5, -8.66). Both have length 10, the cell size.
    const double gt[6] = {1000.0, size * std::cos(a), size * std::sin(a), 5000.0, size * std::sin(a),
                          -size * std::cos(a)};
    std::memcpy(f.gt, gt, sizeof(gt));
    f.wkt = WKT(32631);
    WriteFixture(path, "GTiff", f);

    GetMessages();
    const cTMap map = readRaster(path);
    c.Expect(Logged(2).contains("Map " + path + " is rotated; it is read resampled to a north-up grid"),
             "the message");
    c.Expect(map.cellSize() > 0.0 && map.cellSizeY() < 0.0, "north-up");
    // The properties have to describe the resampled grid that readRaster returns, not the rotated
    // one stored in the file.
    const cTMapProps props = readRasterProps(path, 0);
    c.Expect(props.sizex == map.nrCols() && props.sizey == map.nrRows() && props.ulx == map.west() &&
                 props.uly == map.north(),
             "the properties give the north-up grid");

    // GDAL's own location query: the source cell under the world point.
    double inv[6];
    c.Expect(GDALInvGeoTransform(const_cast<double *>(gt), inv) != 0, "the geotransform inverts");
    int inside = 0;
    for (int r = 0; r < map.nrRows(); r++) {
        for (int k = 0; k < map.nrCols(); k++) {
            // Half a cell is added to sample at the cell centre. cellSizeY is negative, so y falls
            // as the row number grows.
            const double x = map.west() + (k + 0.5) * map.cellSize();
            const double y = map.north() + (r + 0.5) * map.cellSizeY();
            // The inverse geotransform turns the world point into a fractional source column and
            // row. For px 3.7 and py 2.2 the casts below pick cell 2 * 12 + 3 = 27, which holds
            // 28.
            const double px = inv[0] + x * inv[1] + y * inv[2];
            const double py = inv[3] + x * inv[4] + y * inv[5];
            const float got = map.data.cell(static_cast<size_t>(r) * map.nrCols() + k);
            // The upper bounds are exclusive, as px = 12 is already one past the last column. The
            // lower bounds matter because a cast would turn -0.5 into 0.
            if (px >= 0 && px < cols && py >= 0 && py < rows) {
                const float expected = cells[static_cast<size_t>(py) * cols + static_cast<size_t>(px)];
                inside++;
                c.Expect(got == expected, "cell " + std::to_string(r) + "," + std::to_string(k) + " holds " +
                                              std::to_string(got) + ", GDAL gives " + std::to_string(expected));
            } else {
                // The corners of the north-up grid lie outside the rotated source and have no
                // value to take.
                c.Expect(KRZIsMissingValue(got), "cell " + std::to_string(r) + "," + std::to_string(k) +
                                                     " outside the source is missing");
            }
        }
    }
    // Guards the loop itself: a map that lay beside the source or had no cells would pass each
    // comparison above. At least 48 of the 96 must be hit.
    c.Expect(inside >= cols * rows / 2, "most source cells are seen: " + std::to_string(inside));
}

// The first layer's system becomes that of the whole file, so the UTM layer has to come back in
// degrees.
void LayersInTwoSystems(Checks &c, const QString &folder)
{
    const QString path = folder + "/two.gpkg";
    // An easting of 500000 lies on the central meridian of zone 31N, 3 degrees east. The second
    // point is off it, so both coordinates depend on the full projection.
    const std::vector<std::pair<double, double>> utm = {{500000.0, 5000000.0}, {612345.5, 4987654.25}};
    {
        Dataset ds = CreateVector(path, "GPKG");
        AddPointLayer(*ds, "degrees", 4326, {{3.0, 45.0}});
        AddPointLayer(*ds, "metres", 32631, utm);
    }
    GetMessages();
    OwnedShapes shapes(LoadVector(path));
    const QStringList log = Logged(2);
    c.Expect(log.contains("Layer metres of " + path + " transformed from WGS 84 / UTM zone 31N to WGS 84"),
             "the message: " + Text(log));
    c.Expect(shapes->GetLayerCount() == 2 && shapes->GetLayer(1)->GetFeatureCount() == 2, "both layers");
    // Expect records a failure without leaving the function, so the case must return before it
    // indexes layers and features that are not there.
    if (shapes->GetLayerCount() != 2 || shapes->GetLayer(1)->GetFeatureCount() != 2) {
        return;
    }
    OGRSpatialReference from, to;
    from.importFromEPSG(32631);
    to.importFromEPSG(4326);
    // Both ends need x first, as in the fixture; otherwise the expected pair would come out
    // swapped.
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> t(OGRCreateCoordinateTransformation(&from, &to));
    for (int i = 0; i < 2; i++) {
        double x = utm[i].first;
        double y = utm[i].second;
        // Converts x and y in place.
        t->Transform(1, &x, &y);
        const auto *p = static_cast<KRZPoint *>(shapes->GetLayer(1)->GetFeature(i)->GetShape(0));
        // A tolerance of 1e-6 degrees is about 0.1 m on the ground.
        c.Expect(std::abs(p->GetX() - x) < 1e-6 && std::abs(p->GetY() - y) < 1e-6,
                 "point " + std::to_string(i) + " at " + std::to_string(p->GetX()) + ", " +
                     std::to_string(p->GetY()) + " where OGR gives " + std::to_string(x) + ", " + std::to_string(y));
    }
    const auto *first = static_cast<KRZPoint *>(shapes->GetLayer(0)->GetFeature(0)->GetShape(0));
    // Compared exactly, since no arithmetic should have touched these coordinates.
    c.Expect(first->GetX() == 3.0 && first->GetY() == 45.0, "the first layer is untouched");
}

// The cases use this map only as a well-formed file to damage afterwards, so its cells need not
// differ.
cTMap Filled(int size, float value)
{
    MaskedRaster<float> grid(size, size, 1000.0, 500.0, 10.0, -10.0);
    for (size_t i = 0; i < grid.nr_cells(); i++) {
        grid.cell(i) = value;
    }
    return cTMap(std::move(grid), "", "filled", false);
}

void TruncatedMaps(Checks &c, const QString &folder)
{
    const QString path = folder + "/cut.map";
    writeRaster(Filled(8, 3.0f), path, "PCRaster");
    const QByteArray whole = ReadAll(path);
    // A header of 256 bytes plus 64 cells of 4 bytes makes 512.
    c.Expect(whole.size() == 256 + 8 * 8 * 4, "the whole map has " + std::to_string(whole.size()) + " bytes");
    // The first length keeps the header alone, the second the header and half of the cells, 384
    // bytes.
    for (const int keep : {256, 256 + 8 * 4 * 4}) {
        // Cut from the saved whole each time, not from the file the previous round has already
        // shortened.
        WriteAll(path, whole.left(keep));
        ExpectRefused(c, path, QString("Map %1 is shorter than its header says (%2 of 512 bytes)").arg(path).arg(keep));
    }
}

void UnusableCellSizes(Checks &c, const QString &folder)
{
    struct Grid
    {
        const char *name;
        QByteArray text;
        // The cell size as the message has to print it.
        QString size;
    };
    const Grid grids[] = {
        {"zero.asc", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 0\n1 2\n3 4\n", "0"},
        {"mirrored.asc", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ndx -5\ndy 5\n1 2\n3 4\n", "-5"},
    };
    for (const Grid &g : grids) {
        const QString path = folder + "/" + g.name;
        WriteAll(path, g.text);
        ExpectRefused(c, path, QString("Map %1 has an unusable cell size %2").arg(path, g.size));
    }
    // The map's cell sizes along x and y, from byte 108 of its header.
    const QString map = folder + "/zero.map";
    writeRaster(Filled(4, 1.0f), map, "PCRaster");
    QByteArray bytes = ReadAll(map);
    // Puts 16 bytes in place of 16, two doubles of 8 bytes each, so the rest of the header stays
    // where it was and the file length still matches.
    bytes.replace(108, 16, QByteArray(16, '\0'));
    WriteAll(map, bytes);
    ExpectRefused(c, map, QString("Map %1 has an unusable cell size 0").arg(map));
}

void ShapefileWithoutAttributes(Checks &c, const QString &folder)
{
    const QString path = folder + "/pts.shp";
    {
        Dataset ds = CreateVector(path, "ESRI Shapefile");
        AddPointLayer(*ds, "pts", 4326, {{1.0, 2.0}, {3.0, 4.0}});
    }
    // This has to come after the block above, since the data set must be closed first. The result
    // of remove also proves that there was a .dbf to lose.
    c.Expect(QFile::remove(folder + "/pts.dbf"), "the fixture had a .dbf");
    GetMessages();
    OwnedShapes shapes(LoadVector(path));
    c.Expect(shapes->GetLayerCount() == 1 && shapes->GetLayer(0)->GetFeatureCount() == 2, "the shapes are loaded");
    const QStringList log = Logged(0);
    // The message is logged at level 0, yet the load goes on and returns the shapes.
    c.Expect(log == QStringList{"Vector file " + path + " has no attribute table; only the shapes are loaded"},
             "log: " + Text(log));
}

// Sparse tiles: the file holds no cell.
void GridLargerThanMemory(Checks &c, const QString &folder)
{
    const QString path = folder + "/huge.tif";
    // GDAL option lists end with a null pointer.
    const char *options[] = {"TILED=YES", "BLOCKXSIZE=4096", "BLOCKYSIZE=4096", "SPARSE_OK=TRUE", "COMPRESS=DEFLATE",
                             "BIGTIFF=YES", nullptr};
    {
        Dataset ds(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
            path.toUtf8().constData(), 100000, 100000, 1, GDT_Float32, const_cast<char **>(options)));
        double gt[6] = {0.0, 1.0, 0.0, 0.0, 0.0, -1.0};
        ds->SetGeoTransform(gt);
    }
    // 100000 cells in tiles of 4096 need 25 x 25 = 625 tiles. With no tile stored, the file holds
    // little more than their index.
    c.Expect(QFileInfo(path).size() < 64 * 1024, "a small file: " + std::to_string(QFileInfo(path).size()));
    GetMessages();
    // Filling 100000 x 100000 cells would take far longer than the second allowed below, so the
    // refusal has to come from the size alone.
    const auto start = std::chrono::steady_clock::now();
    c.Expect(ThrownCode([&] { readRaster(path); }) == 1, "throws 1");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.Expect(seconds < 1.0, "refused in " + std::to_string(seconds) + " s");
    const QStringList log = Logged(0);
    // 100000 * 100000 cells of 4 bytes are 40000000000 bytes; divided by 1024 * 1024 and rounded
    // this is 38147 MB. The machine's own memory follows in the text, so only the start is
    // compared.
    c.Expect(log.size() == 1 && log[0].startsWith("Map " + path + " needs 38147 MB, more than this machine's "),
             "log: " + Text(log));
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
#ifndef KRZ_SANITIZE
    // ru_maxrss is the peak of the whole process so far, in kilobytes on Linux, so the bound is
    // 100 MB. Memory used earlier in the same process would count as well.
    c.Expect(usage.ru_maxrss < 100 * 1024, "peak memory " + std::to_string(usage.ru_maxrss / 1024) + " MB");
#endif
}

} // namespace

// The flag is true only for the case that measures the peak memory of its process.
TEST(Reading, UnusualFilesAreReadRightOrRefused)
{
    RunFolderCases({
        {"a rotated GeoTIFF is read north-up", false, RotatedGeoTIFF},
        {"layers in two systems come back in the first one's", false, LayersInTwoSystems},
        {"truncated maps are refused", false, TruncatedMaps},
        {"unusable cell sizes are refused", false, UnusableCellSizes},
        {"a shapefile without .dbf loads its shapes", false, ShapefileWithoutAttributes},
        {"a grid larger than the memory is refused before allocation", true, GridLargerThanMemory},
    });
}
