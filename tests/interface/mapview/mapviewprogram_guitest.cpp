#include <gtest/gtest.h>

#include "interface/layer/geo/pointcloudfixture.h"
#include "io/gdal/gdaltestsupport.h"
#include "io/gdal/iogdalshape.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geometry/polygon.h"
#include "support/datamodel.h"
#include "support/programrun.h"
#include "support/testpaths.h"
#include "support/videodecode.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gdal.h>
#include <ogr_api.h>

// The "Map View" tab tried as a new user would: the real start-up in a copy of
// the staged program folder, worked from inside by the map view driver
// (support/mapviewdriver.cpp) through the tab's actions, buttons and dialogs.

namespace {

using krztest::Program;
using krztest::ProgramEnvironment;
using krztest::StagedFolder;

// A 100 x 50 GeoTIFF in UTM zone 31N whose value grows from west to east.
void WriteRamp(const QString &path)
{
    std::vector<float> cells;
    for (int r = 0; r < 50; r++) {
        for (int c = 0; c < 100; c++) {
            cells.push_back(static_cast<float>(c));
        }
    }
    gdaltest::Fixture f = gdaltest::SingleBand(cells, 100, 50);
    f.wkt = gdaltest::WKT(32631);
    const double gt[6] = {500000.0, 10.0, 0.0, 5000500.0, 0.0, -10.0};
    std::copy(gt, gt + 6, f.gt);
    gdaltest::WriteFixture(path, "GTiff", f);
}

// A shapefile with one polygon over the raster's east half and two attribute columns.
void WritePolygon(const QString &path)
{
    GDALDatasetH data = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.toUtf8().constData(), 0, 0, 0,
                                   GDT_Unknown, nullptr);
    ASSERT_NE(data, nullptr);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 32631);
    OGRLayerH layer = GDALDatasetCreateLayer(data, "poly", srs, wkbPolygon, nullptr);
    OGRFieldDefnH name = OGR_Fld_Create("name", OFTString);
    OGRFieldDefnH area = OGR_Fld_Create("area", OFTReal);
    OGR_L_CreateField(layer, name, TRUE);
    OGR_L_CreateField(layer, area, TRUE);
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldString(feature, 0, "east");
    OGR_F_SetFieldDouble(feature, 1, 250000.0);
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    for (const auto &p : {std::pair<double, double>{500500, 5000000}, {501000, 5000000}, {501000, 5000500},
                          {500500, 5000500}, {500500, 5000000}}) {
        OGR_G_AddPoint_2D(ring, p.first, p.second);
    }
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    OGR_G_AddGeometryDirectly(polygon, ring);
    OGR_F_SetGeometryDirectly(feature, polygon);
    OGR_L_CreateFeature(layer, feature);
    OGR_F_Destroy(feature);
    OGR_Fld_Destroy(name);
    OGR_Fld_Destroy(area);
    OSRDestroySpatialReference(srs);
    GDALClose(data);
}

QString Shots()
{
    const QString dir = QDir(krztest::BinDir() + "/../screenshots").absolutePath();
    QDir().mkpath(dir);
    return dir;
}

// The colours along the row at the fraction `at` of the image's height, between
// the fractions a and b of its width.
QSet<QRgb> RowColours(const QImage &image, double a, double b, double at = 0.5)
{
    QSet<QRgb> colours;
    const int y = static_cast<int>(at * image.height());
    for (int x = static_cast<int>(a * image.width()); x < static_cast<int>(b * image.width()); x++) {
        colours.insert(image.pixel(x, y));
    }
    return colours;
}

// Mean difference per channel of two images of one size, each averaged into 16 x 8 blocks.
double BlockDifference(const QImage &a, const QImage &b)
{
    const QImage sa = a.scaled(16, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage sb = b.scaled(16, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0.0;
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 16; x++) {
            const QColor ca = sa.pixelColor(x, y);
            const QColor cb = sb.pixelColor(x, y);
            sum += std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green()) + std::abs(ca.blue() - cb.blue());
        }
    }
    return sum / (16 * 8 * 3);
}

// A LAS 1.2 file (format 2) of white points in UTM zone 31N over the raster's west half.
void WritePoints(const QTemporaryDir &dir)
{
    lastest::File f;
    f.format = 2;
    f.scale[0] = f.scale[1] = f.scale[2] = 1.0;
    for (int x = 500050; x < 500500; x += 50) {
        for (int y = 5000050; y < 5000500; y += 50) {
            lastest::Point p;
            p.x = x;
            p.y = y;
            p.z = 1;
            p.red = p.green = p.blue = 65535;
            f.points.push_back(p);
        }
    }
    f.vlrs.push_back(pointcloudtest::WktRecord(QByteArray::fromStdString(gdaltest::WKT(32631))));
    pointcloudtest::WriteLas(dir, "points.las", f);
}

// White pixels within the fractions of the image's width and height.
int WhitePixels(const QImage &image, double x0, double x1, double y0, double y1)
{
    int n = 0;
    for (int y = static_cast<int>(y0 * image.height()); y < static_cast<int>(y1 * image.height()); y++) {
        for (int x = static_cast<int>(x0 * image.width()); x < static_cast<int>(x1 * image.width()); x++) {
            n += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    return n;
}

// The captured groups of the last line matching pattern; empty when none does.
QStringList Captures(const QStringList &lines, const QString &pattern)
{
    const QRegularExpression re(pattern);
    QStringList groups;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch()) {
            groups = m.capturedTexts().mid(1);
        }
    }
    return groups;
}

bool NeedsDisplay() { return qEnvironmentVariableIsEmpty("DISPLAY"); }

} // namespace

TEST(MapViewProgram, AddCaptureSaveCloseStartAgainAndLoad)
{
    if (NeedsDisplay()) {
        GTEST_SKIP() << "needs the suite's X display";
    }
    gdaltest::SetUpGDALOnce();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    WriteRamp(work.path() + "/raster.tif");
    WritePolygon(work.path() + "/poly.shp");
    WritePoints(work);
    const QString shots = Shots();
    for (const char *name : {"mapview_2d.png", "mapview_3d.png", "mapview_tab.png", "mapview_2d_reload.png",
                             "editor_brush.png", "editor_painted.png", "editor_undone.png", "editor_tab.png",
                             "editor_vertex_before.png", "editor_vertex_moved.png", "editor_vertex_undone.png",
                             "editor_polygon.png"}) {
        QFile::remove(shots + "/" + name);
    }

    StagedFolder folder(KRZ_MAPVIEWDRIVER);
    ASSERT_TRUE(folder.Ok());
    QProcessEnvironment env = ProgramEnvironment();
    env.insert("KRZ_DRIVER_DIR", work.path());
    env.insert("KRZ_DRIVER_SHOTS", shots);
    env.insert("KRZ_DRIVER_MODE", "build");
    {
        Program program(folder.program, env);
        ASSERT_TRUE(program.Finish(240000)) << "hang\n" << program.Dump();
        EXPECT_TRUE(program.Exited(0)) << program.Dump();
        const QStringList &lines = program.Lines();
        EXPECT_TRUE(lines.contains("DRIVER rows raster.tif|poly.shp|points.las")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER scene saved yes")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER tab grabbed yes")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER build done")) << program.Dump();
        EXPECT_FALSE(lines.contains("0   Invalid script statement. ")) << program.Dump();
    }

    // 2D: the ramp's colours across the raster's west part.
    const QImage flat(shots + "/mapview_2d.png");
    ASSERT_FALSE(flat.isNull());
    EXPECT_GE(RowColours(flat, 0.2, 0.45).size(), 5);
    // The white points over the west half, inside the map frame.
    EXPECT_GT(WhitePixels(flat, 0.05, 0.45, 0.1, 0.9), 0);
    // 3D: the raster, seen from above its south, shows its colours below the view's middle.
    const QImage relief(shots + "/mapview_3d.png");
    ASSERT_FALSE(relief.isNull());
    EXPECT_GE(RowColours(relief, 0.35, 0.65, 0.68).size(), 5);
    EXPECT_EQ(RowColours(relief, 0.1, 0.2, 0.2).size(), 1) << "the backdrop";
    EXPECT_FALSE(QImage(shots + "/mapview_tab.png").isNull());

    const QImage image(work.path() + "/image.png");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_GE(RowColours(image, 0.2, 0.5).size(), 5);
    const krztest::Decoded video = krztest::Decode(work.path() + "/video.mp4");
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240);
    EXPECT_GE(video.numbers.size(), 2u);

    env.insert("KRZ_DRIVER_MODE", "reload");
    QPoint brush(-1, -1);
    QPoint beside(-1, -1);
    QPoint edge(-1, -1);
    double movedX = 0.0;
    double movedY = 0.0;
    double pixel = 0.0;
    {
        Program program(folder.program, env);
        ASSERT_TRUE(program.Finish(240000)) << "hang\n" << program.Dump();
        EXPECT_TRUE(program.Exited(0)) << program.Dump();
        const QStringList &lines = program.Lines();
        EXPECT_EQ(lines.count("DRIVER rows raster.tif|poly.shp|points.las"), 2) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER script row x removable=1")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER reload done")) << program.Dump();
        // The console prints the id that the tab gives the script's layer.
        const QRegularExpression printed("^DRIVER console id (.*) of (\\d+)$");
        bool seen = false;
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = printed.match(line);
            if (m.hasMatch()) {
                seen = true;
                EXPECT_TRUE(m.captured(1).endsWith(m.captured(2))) << line.toStdString();
                EXPECT_NE(m.captured(2), "-1");
            }
        }
        EXPECT_TRUE(seen) << program.Dump();
        EXPECT_FALSE(lines.contains("0   Invalid script statement. ")) << program.Dump();

        // The raster painted in the layer editor: the brush's cell and one beyond it.
        EXPECT_EQ(lines.count("DRIVER current tab Layer Editor"), 2) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER raster before 27 47")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER raster painted 100 47")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER raster undone 27 47")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER stop asked Close?")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER editor tab grabbed yes")) << program.Dump();
        const QStringList at = Captures(lines, "^DRIVER brush at (\\d+) (\\d+) beside (\\d+) (\\d+)$");
        ASSERT_EQ(at.size(), 4) << program.Dump();
        brush = QPoint(at[0].toInt(), at[1].toInt());
        beside = QPoint(at[2].toInt(), at[3].toInt());

        // The polygon edited: its north-west vertex (ring vertex 1, the ring as read clockwise) dragged
        // and the drag undone, a second feature drawn with the typed values and undone, the drag again,
        // saved; Stop asks nothing then.
        const QString square = "500500.000 5000000.000 500500.000 5000500.000 501000.000 5000500.000 "
                               "501000.000 5000000.000 500500.000 5000000.000";
        EXPECT_TRUE(lines.contains("DRIVER polygon before 1 " + square)) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER polygon undone 1 " + square)) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER attribute dialog answered")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER features added 2 west 12.5")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER features undone 1")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER save done")) << program.Dump();
        EXPECT_TRUE(lines.contains("DRIVER stop asked nothing")) << program.Dump();
        const QStringList vertex = Captures(lines, "^DRIVER vertex to (\\S+) (\\S+) pixel (\\S+) edge (\\d+) (\\d+)$");
        ASSERT_EQ(vertex.size(), 5) << program.Dump();
        movedX = vertex[0].toDouble();
        movedY = vertex[1].toDouble();
        pixel = vertex[2].toDouble();
        edge = QPoint(vertex[3].toInt(), vertex[4].toInt());
        ASSERT_GT(pixel, 0.0) << program.Dump();
        for (const char *when : {"moved", "saved"}) {
            const QString prefix = QString("DRIVER polygon %1 1 ").arg(when);
            QStringList ring;
            for (const QString &line : lines) {
                if (line.startsWith(prefix)) {
                    ring = line.mid(prefix.size()).split(' ');
                }
            }
            ASSERT_EQ(ring.size(), 10) << when << "\n" << program.Dump();
            EXPECT_NEAR(ring.at(2).toDouble(), movedX, pixel) << when;
            EXPECT_NEAR(ring.at(3).toDouble(), movedY, pixel) << when;
            ring[2] = "500500.000";
            ring[3] = "5000500.000";
            EXPECT_EQ(ring.join(' '), square) << when << ": only the dragged vertex moves";
        }
    }
    const QImage preview(shots + "/editor_brush.png");
    const QImage painted(shots + "/editor_painted.png");
    const QImage undone(shots + "/editor_undone.png");
    ASSERT_FALSE(preview.isNull() || painted.isNull() || undone.isNull());
    ASSERT_TRUE(preview.rect().contains(brush)) << brush.x() << "," << brush.y();
    EXPECT_NE(painted.pixel(brush), preview.pixel(brush)) << "the painted cells show";
    EXPECT_EQ(undone.pixel(brush), preview.pixel(brush)) << "undone, as before";
    ASSERT_TRUE(preview.rect().contains(beside)) << beside.x() << "," << beside.y();
    EXPECT_EQ(painted.pixel(beside), preview.pixel(beside)) << "the raster 200 m east of the brush";

    // The moved outline shows: the polygon's west edge no longer covers the pixel beside it, and
    // covers it again after the undo (then in the colours of the still selected shape).
    const QImage before(shots + "/editor_vertex_before.png");
    const QImage moved(shots + "/editor_vertex_moved.png");
    const QImage back(shots + "/editor_vertex_undone.png");
    ASSERT_FALSE(before.isNull() || moved.isNull() || back.isNull());
    ASSERT_TRUE(before.rect().contains(edge)) << edge.x() << "," << edge.y();
    EXPECT_NE(moved.pixel(edge), before.pixel(edge));
    EXPECT_NE(back.pixel(edge), moved.pixel(edge));
    EXPECT_FALSE(QImage(shots + "/editor_polygon.png").isNull());

    // The saved file: the one feature with its values, the vertex where the drag left it.
    std::unique_ptr<ShapeFile, krztest::DestroyThenDelete> saved(LoadVector(work.path() + "/poly.shp"));
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetLayerCount(), 1);
    const ShapeLayer *polygons = saved->GetLayer(0);
    ASSERT_EQ(polygons->GetFeatureCount(), 1);
    EXPECT_EQ(polygons->GetAttributeList(0)->GetValueAsString(0), "east");
    EXPECT_EQ(polygons->GetAttributeList(1)->GetValueAsString(0), "250000");
    const Ring *ring = static_cast<const KRZPolygon *>(polygons->GetFeature(0)->GetShape(0))->GetExtRing();
    ASSERT_EQ(ring->GetVertexCount(), 5);
    const std::vector<std::pair<double, double>> corners = {
        {500500, 5000000}, {movedX, movedY}, {501000, 5000500}, {501000, 5000000}, {500500, 5000000}};
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(ring->GetVertex(i).x, corners[i].first, i == 1 ? pixel : 1e-6) << i;
        EXPECT_NEAR(ring->GetVertex(i).y, corners[i].second, i == 1 ? pixel : 1e-6) << i;
    }
    const QImage reloaded(shots + "/mapview_2d_reload.png");
    ASSERT_FALSE(reloaded.isNull());
    ASSERT_EQ(reloaded.size(), flat.size());
    EXPECT_LT(BlockDifference(flat, reloaded), 12.0);
}
