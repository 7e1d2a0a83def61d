/*
 * Exercises the loading and saving of vector files against real files in a temporary folder. Most
 * tests build a source directly with GDAL, load it with LoadVector and inspect the layers,
 * features, attributes and log, or go the other way and read what SaveVector wrote with GDAL.
 * Using GDAL on one side keeps a mistake in the loader from hiding the same mistake in the writer.
 * GDAL datasets are closed before the code under test reads their files, since closing is what
 * completes them on disk. Log checks take the messages out, so a later check sees just what was
 * logged after the previous one.
 */
#include "gdaltestsupport.h"

#include "io/gdal/iogdalshape.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/line.h"
#include "spatial/geometry/point.h"
#include "spatial/geometry/polygon.h"
#include "support/coutcapture.h"
#include "support/datamodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <ogrsf_frmts.h>

#include <functional>
#include <memory>

namespace
{

using gdaltest::TakeLog;
using krztest::CoutCapture;
using gdaltest::TakeScriptLog;
using Pts = std::vector<std::pair<double, double>>;

// Lets a unique_ptr end a dataset with GDALClose, which also flushes pending writes. That is why
// the tests create their sources inside a nested block: the closing brace finishes the file before
// LoadVector opens it.
struct DatasetCloser
{
    void operator()(GDALDataset *ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

using OwnedFile = krztest::Owned<ShapeFile>;

// The zero width, height and band count with GDT_Unknown are how GDAL is asked for a vector
// dataset. An unknown driver records a test failure and yields an empty pointer instead of a call
// through null.
Dataset Create(const QString &path, const char *driver)
{
    GDALDriver *d = GetGDALDriverManager()->GetDriverByName(driver);
    EXPECT_NE(d, nullptr) << driver;
    return Dataset(d == nullptr ? nullptr : d->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
}

// Opens with GDAL_OF_VECTOR alone, so raster drivers are not tried. The result is empty when the
// file cannot be opened, which callers check where that is a possible outcome of the test.
Dataset Open(const QString &path)
{
    return Dataset(static_cast<GDALDataset *>(
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr)));
}

// The caller owns one reference and must call Release on the result.
OGRSpatialReference *Srs(int epsg)
{
    OGRSpatialReference *srs = new OGRSpatialReference();
    srs->importFromEPSG(epsg);
    // Keeps x as longitude and y as latitude for geographic systems. Without it EPSG:4326 follows
    // the authority order, latitude first, and a point written as (5 45) would no longer mean 5
    // east, 45 north.
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

// An epsg of 0, the default, creates the layer without a spatial reference, which the projection
// tests rely on.
OGRLayer *NewLayer(GDALDataset *ds, const char *name, OGRwkbGeometryType type, int epsg = 0)
{
    OGRSpatialReference *srs = epsg > 0 ? Srs(epsg) : nullptr;
    OGRLayer *l = ds->CreateLayer(name, srs, type, nullptr);
    // CreateLayer does not take over the caller's reference, so the one obtained from Srs is given
    // back here.
    if (srs != nullptr) {
        srs->Release();
    }
    EXPECT_NE(l, nullptr) << name;
    return l;
}

// Adds a feature with the geometry given as WKT (none for an empty text) and
// the given field values as text.
void AddWkt(OGRLayer *l, const char *wkt, const QMap<QString, QString> &values = {})
{
    // The feature is shaped by the layer's definition at this moment, so AddField calls have to
    // come before the first AddWkt that sets those fields.
    OGRFeature *f = OGRFeature::CreateFeature(l->GetLayerDefn());
    if (wkt[0] != '\0') {
        OGRGeometry *g = nullptr;
        ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt, nullptr, &g), OGRERR_NONE) << wkt;
        // The feature takes ownership of the geometry here, so it is released along with the
        // feature and must not be destroyed separately.
        f->SetGeometryDirectly(g);
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        // GDAL converts the text to the type of the field: "7" becomes an integer in an OFTInteger
        // field and "2024/03/05" a date in an OFTDate field.
        f->SetField(it.key().toUtf8().constData(), it.value().toUtf8().constData());
    }
    EXPECT_EQ(l->CreateFeature(f), OGRERR_NONE);
    OGRFeature::DestroyFeature(f);
}

// CreateField copies the definition, so a local one is enough.
void AddField(OGRLayer *l, const char *name, OGRFieldType type)
{
    OGRFieldDefn def(name, type);
    EXPECT_EQ(l->CreateField(&def), OGRERR_NONE);
}

Pts Vertices(const Ring *r)
{
    Pts pts;
    // The vertex data is one flat array of alternating x and y, so vertex i sits at 2 * i and 2 *
    // i + 1; vertex 3, for example, is read from elements 6 and 7.
    for (int i = 0; i < r->GetVertexCount(); i++) {
        pts.emplace_back(r->GetVertexData()[2 * i], r->GetVertexData()[2 * i + 1]);
    }
    return pts;
}

Pts Vertices(const OGRLinearRing *r)
{
    Pts pts;
    for (int i = 0; i < r->getNumPoints(); i++) {
        pts.emplace_back(r->getX(i), r->getY(i));
    }
    return pts;
}

// Adds exactly the points given and does not close the ring. A caller that wants a closed ring
// repeats the first point at the end, as Square does.
Ring *MakeRing(const Pts &pts)
{
    Ring *r = new Ring();
    for (const auto &p : pts) {
        r->AddVertex(p.first, p.second);
    }
    return r;
}

// A shape file with one layer holding one feature per shape.
OwnedFile FileOf(int type, std::initializer_list<KRZShape *> shapes, const QString &name = "shapes")
{
    OwnedFile file(new ShapeFile());
    ShapeLayer *l = new ShapeLayer();
    l->SetName(name);
    l->SetType(type);
    // Each shape gets a feature of its own, in list order, so shape i is found in feature i. The
    // layer type is set independently of the shapes, and an empty list gives a typed layer without
    // features, which is how the tests provoke a refused layer type.
    for (KRZShape *s : shapes) {
        Feature *f = new Feature();
        f->AddShape(s);
        l->AddFeature(f);
    }
    file->AddLayer(l);
    return file;
}

// Runs counterclockwise from the lower left corner and repeats it at the end, so the ring has five
// vertices.
KRZPolygon *Square(double x0, double y0, double x1, double y1)
{
    KRZPolygon *p = new KRZPolygon();
    p->SetExtRing(MakeRing({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}));
    return p;
}

// Hidden entries are included because the staging folders used while saving start with a dot and
// would otherwise go unnoticed. Sorting by name allows comparison with a literal list.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

class VectorFileTest : public gdaltest::GDALTest
{
};

} // namespace

// ---------------------------------------------------------------- reading

TEST_F(VectorFileTest, PointsKeepZAndVerticesDropIt)
{
    {
        // Two formats are needed because the two shapes behave differently: a point keeps its z in
        // the loaded shape, while line vertices are checked for x and y alone.
        Dataset shp = Create(Path("pts.shp"), "ESRI Shapefile");
        AddWkt(NewLayer(shp.get(), "pts", wkbPoint25D), "POINT Z (1 2 3)");
        Dataset gpkg = Create(Path("line.gpkg"), "GPKG");
        AddWkt(NewLayer(gpkg.get(), "line", wkbLineString25D), "LINESTRING Z (1 2 5, 3 4 6)");
    }
    OwnedFile pts(LoadVector(Path("pts.shp")));
    ASSERT_EQ(pts->GetLayerCount(), 1);
    const KRZPoint *p = static_cast<KRZPoint *>(pts->GetLayer(0)->GetFeature(0)->GetShape(0));
    EXPECT_EQ(pts->GetLayer(0)->GetType(), SHAPE_POINT);
    EXPECT_EQ(p->GetX(), 1.0);
    EXPECT_EQ(p->GetY(), 2.0);
    EXPECT_EQ(p->GetZ(), 3.0);

    OwnedFile line(LoadVector(Path("line.gpkg")));
    ASSERT_EQ(line->GetLayerCount(), 1);
    KRZLine *l = static_cast<KRZLine *>(line->GetLayer(0)->GetFeature(0)->GetShape(0));
    ASSERT_EQ(l->GetVertexCount(), 2);
    // Line vertices are compared as float, unlike the double coordinates of a point. Small whole
    // numbers such as 3 and 4 are exact in both.
    EXPECT_EQ(l->GetVertex(1).x, 3.0f);
    EXPECT_EQ(l->GetVertex(1).y, 4.0f);

    ASSERT_TRUE(SaveVector(pts.get(), Path("pts2.shp"), "ESRI Shapefile"));
    ASSERT_TRUE(SaveVector(line.get(), Path("line2.gpkg"), "GPKG"));
    for (const QString &name : {QString("pts2.shp"), QString("line2.gpkg")}) {
        SCOPED_TRACE(name.toStdString());
        Dataset back = Open(Path(name));
        ASSERT_NE(back, nullptr);
        OGRFeature *f = back->GetLayer(0)->GetNextFeature();
        ASSERT_NE(f, nullptr);
        // The point's z of 3 was still present in the loaded shape, yet neither saved file may
        // contain it: geometries are written flat.
        EXPECT_FALSE(OGR_GT_HasZ(f->GetGeometryRef()->getGeometryType()));
        OGRFeature::DestroyFeature(f);
    }
}

TEST_F(VectorFileTest, PolygonWithHoleKeepsEveryVertex)
{
    // In the orientation shapefiles keep: exterior clockwise, holes not.
    const Pts outer = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    // The closing point is part of both lists, so comparing them proves that no vertex is lost,
    // added, reordered or reversed: five for the exterior and five for the hole.
    const Pts hole = {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
    {
        Dataset ds = Create(Path("holed.shp"), "ESRI Shapefile");
        AddWkt(NewLayer(ds.get(), "holed", wkbPolygon),
               "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))");
    }
    OwnedFile f(LoadVector(Path("holed.shp")));
    const KRZPolygon *p = static_cast<KRZPolygon *>(f->GetLayer(0)->GetFeature(0)->GetShape(0));
    EXPECT_EQ(Vertices(p->GetExtRing()), outer);
    ASSERT_EQ(p->GetIntRingCount(), 1);
    EXPECT_EQ(Vertices(p->GetIntRing(0)), hole);

    // The second half saves the loaded polygon and reads it back with GDAL alone, so the writer is
    // checked without going through LoadVector again.
    ASSERT_TRUE(SaveVector(f.get(), Path("holed2.shp"), "ESRI Shapefile"));
    Dataset back = Open(Path("holed2.shp"));
    OGRFeature *of = back->GetLayer(0)->GetNextFeature();
    const OGRPolygon *g = of->GetGeometryRef()->toPolygon();
    EXPECT_EQ(Vertices(g->getExteriorRing()), outer);
    ASSERT_EQ(g->getNumInteriorRings(), 1);
    EXPECT_EQ(Vertices(g->getInteriorRing(0)), hole);
    OGRFeature::DestroyFeature(of);
}

// Type 0 stands for two different results: a layer whose geometry type cannot be loaded, and a
// layer that mixes types. The feature count and the log tell them apart.
TEST_F(VectorFileTest, LayerTypes)
{
    {
        Dataset ds = Create(Path("types.gpkg"), "GPKG");
        AddWkt(NewLayer(ds.get(), "collection", wkbGeometryCollection),
               "GEOMETRYCOLLECTION (POINT (1 1))");
        OGRLayer *mixed = NewLayer(ds.get(), "mixed", wkbUnknown);
        AddWkt(mixed, "POINT (1 1)");
        AddWkt(mixed, "POLYGON ((0 0,1 0,1 1,0 0))");
    }
    OwnedFile f(LoadVector(Path("types.gpkg")));
    // The unsupported layer still takes its place in the file, so the index of the layer after it
    // does not shift.
    ASSERT_EQ(f->GetLayerCount(), 2);
    const ShapeLayer *collection = f->GetLayer(0);
    EXPECT_EQ(collection->GetName(), "collection");
    EXPECT_EQ(collection->GetType(), 0);
    // The source layer holds one feature, but nothing is read from a layer whose type is refused.
    EXPECT_EQ(collection->GetFeatureCount(), 0);
    EXPECT_TRUE(TakeLog(0).contains("Unsupported layer type (shape not implemented, can not be loaded)"));

    const ShapeLayer *mixed = f->GetLayer(1);
    EXPECT_EQ(mixed->GetType(), 0);
    ASSERT_EQ(mixed->GetFeatureCount(), 2);
    // In a mixed layer the type has to be asked of each shape, since the layer itself gives no
    // answer.
    EXPECT_EQ(mixed->GetFeature(0)->GetShape(0)->GetType(), SHAPE_POINT);
    EXPECT_EQ(mixed->GetFeature(1)->GetShape(0)->GetType(), SHAPE_POLYGON);
}

// Four fields go in and three attributes come out: OBJECTID_1 is skipped, while the lower-case
// objectid is kept and moves to index 0. Its value 8, against 7 in the skipped field, shows that
// values were not shifted along with the columns.
TEST_F(VectorFileTest, FieldsAndValues)
{
    {
        Dataset ds = Create(Path("fields.gpkg"), "GPKG");
        OGRLayer *l = NewLayer(ds.get(), "fields", wkbPoint);
        AddField(l, "OBJECTID_1", OFTInteger);
        AddField(l, "objectid", OFTInteger);
        AddField(l, "d", OFTDate);
        AddField(l, "big", OFTInteger64);
        // 1099511627776 is 2 to the power 40, so it survives only if the column is really handled
        // with 64 bits.
        AddWkt(l, "POINT (0 0)",
               {{"OBJECTID_1", "7"}, {"objectid", "8"}, {"d", "2024/03/05"}, {"big", "1099511627776"}});
    }
    // Empties the log of anything from creating the source, so that the message checked at the end
    // must come from loading.
    TakeLog(3);
    OwnedFile f(LoadVector(Path("fields.gpkg")));
    const ShapeLayer *l = f->GetLayer(0);
    ASSERT_EQ(l->GetNumberOfAttributes(), 3);
    EXPECT_EQ(l->GetAttributeName(0), "objectid");
    EXPECT_EQ(l->GetAttributeList(0)->m_type, ATTRIBUTE_INT32);
    EXPECT_EQ(l->GetAttributeList(0)->GetValueAsString(0), "8");
    // There is no matching attribute type for a date, so it is loaded as text in GDAL's own
    // notation and the fallback is logged.
    EXPECT_EQ(l->GetAttributeList(1)->m_type, ATTRIBUTE_STRING);
    EXPECT_EQ(l->GetAttributeList(1)->GetValueAsString(0), "2024/03/05");
    EXPECT_EQ(l->GetAttributeList(2)->m_type, ATTRIBUTE_INT64);
    EXPECT_EQ(l->GetAttributeList(2)->GetValueAsString(0), "1099511627776");
    EXPECT_TRUE(TakeLog(3).contains("Could not load attribute type for: d Loaded instead as string"));
}

TEST_F(VectorFileTest, UnloadableGeometriesAreCountedPerLayer)
{
    {
        Dataset ds = Create(Path("bad.gpkg"), "GPKG");
        OGRLayer *l = NewLayer(ds.get(), "bad", wkbUnknown);
        AddField(l, "v", OFTInteger);
        // The four features are an unsupported curve, a polygon that crosses itself at (1, 1), a
        // feature without geometry and a good point. Only the first two count as failures, which
        // gives the 2 in the expected message.
        AddWkt(l, "CURVEPOLYGON (CIRCULARSTRING (0 0,1 1,2 0,1 -1,0 0))", {{"v", "1"}});
        AddWkt(l, "POLYGON ((0 0,2 2,2 0,0 2,0 0))", {{"v", "2"}});
        AddWkt(l, "", {{"v", "3"}});
        AddWkt(l, "POINT (5 5)", {{"v", "4"}});
    }
    OwnedFile f(LoadVector(Path("bad.gpkg")));
    const ShapeLayer *l = f->GetLayer(0);
    ASSERT_EQ(l->GetFeatureCount(), 4);
    // Features whose geometry is dropped stay in the layer without a shape. Removing them would
    // shift the attribute rows: row i must still hold i + 1, so the point in feature 3 keeps the
    // value 4.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(l->GetFeature(i)->GetShapeCount(), 0) << i;
        EXPECT_EQ(l->GetAttributeList(0)->GetValueAsString(i), QString::number(i + 1));
    }
    EXPECT_EQ(l->GetFeature(3)->GetShapeCount(), 1);
    const QStringList log = TakeLog(0);
    EXPECT_TRUE(log.contains("Layer bad: 2 geometries could not be loaded (invalid or unsupported type)"))
        << log.join("\n").toStdString();
    // A geometry that cannot be used is not a read error, so the message for damaged files must
    // not appear.
    EXPECT_FALSE(log.join("\n").contains("could not be read completely"));
}

// The layers have different coordinate systems, but a loaded file carries a single projection. It
// comes from the first layer, so the UTM reference of the second does not show up in it.
TEST_F(VectorFileTest, LayersInOrderWithProjectionOfTheFirst)
{
    {
        Dataset ds = Create(Path("two.gpkg"), "GPKG");
        AddWkt(NewLayer(ds.get(), "a_points", wkbPoint, 4326), "POINT (5 45)");
        AddWkt(NewLayer(ds.get(), "b_lines", wkbLineString, 32631), "LINESTRING (500000 0,500010 10)");
        Dataset none = Create(Path("nosrs.shp"), "ESRI Shapefile");
        AddWkt(NewLayer(none.get(), "nosrs", wkbPoint), "POINT (1 1)");
    }
    OwnedFile f(LoadVector(Path("two.gpkg")));
    ASSERT_EQ(f->GetLayerCount(), 2);
    EXPECT_EQ(f->GetLayer(0)->GetName(), "a_points");
    EXPECT_EQ(f->GetLayer(0)->GetType(), SHAPE_POINT);
    EXPECT_EQ(f->GetLayer(1)->GetName(), "b_lines");
    EXPECT_EQ(f->GetLayer(1)->GetType(), SHAPE_LINE);
    EXPECT_TRUE(gdaltest::SameCRS(f->GetProjection().GetWKT(), 4326));
    EXPECT_EQ(f->AS_FileName, Path("two.gpkg"));

    OwnedFile plain(LoadVector(Path("nosrs.shp")));
    EXPECT_EQ(plain->GetLayerCount(), 1);
    // A source without a reference gives an empty projection text, which is a different state from
    // a generic projection.
    EXPECT_FALSE(plain->GetProjection().IsGeneric());
    EXPECT_TRUE(plain->GetProjection().GetWKT().isEmpty());
}

TEST_F(VectorFileTest, SourceWithoutLayers)
{
    { Dataset kml = Create(Path("empty.kml"), "LIBKML"); }
    // A source that opens but has no layers is a success: the file name is recorded and nothing is
    // logged. UnreadableSources shows the contrast, where the name stays empty and one message
    // appears.
    OwnedFile f(LoadVector(Path("empty.kml")));
    EXPECT_EQ(f->GetLayerCount(), 0);
    EXPECT_EQ(f->AS_FileName, Path("empty.kml"));
    EXPECT_TRUE(f->GetProjection().GetWKT().isEmpty());
    EXPECT_TRUE(TakeLog(0).isEmpty());
}

// A missing file and a file with unusable content must look the same to the caller: an object
// without layers or name, never a null pointer, and exactly one message.
TEST_F(VectorFileTest, UnreadableSources)
{
    gdaltest::WriteAll(Path("garbage.shp"), QByteArray("this is not a shapefile at all, just some text"));
    for (const QString &path : {Path("missing.shp"), Path("garbage.shp")}) {
        SCOPED_TRACE(path.toStdString());
        OwnedFile f(LoadVector(path));
        EXPECT_EQ(f->GetLayerCount(), 0);
        EXPECT_TRUE(f->AS_FileName.isEmpty());
        EXPECT_EQ(TakeLog(0), QStringList{"Could not load vector file: " + path});
    }
}

// Damage to one of the companion files must not discard the rest. What can still be read is
// loaded, and the log says that the result is incomplete.
TEST_F(VectorFileTest, TruncatedFilesLoadWhatIsReadable)
{
    struct Case
    {
        // The name serves as both file and layer name, and cut is the extension of the companion
        // file that gets shortened. The check differs per case because the loss shows up
        // differently.
        const char *name;
        const char *cut;
        std::function<void(const ShapeLayer *)> check;
    };
    const Case cases[] = {
        {"shpcut", "shp",
         [](const ShapeLayer *l) {
             // With the geometry file cut, features can exist without a shape, so the total count
             // says little. Counting those with a shape must give some, but fewer than the 100
             // written.
             int withShape = 0;
             for (int i = 0; i < l->GetFeatureCount(); i++) {
                 withShape += l->GetFeature(i)->GetShapeCount() > 0 ? 1 : 0;
             }
             EXPECT_GT(withShape, 0);
             EXPECT_LT(withShape, 100);
         }},
        {"dbfcut", "dbf",
         [](const ShapeLayer *l) {
             // With the attribute file cut, it is the number of features itself that falls below
             // 100.
             EXPECT_GT(l->GetFeatureCount(), 0);
             EXPECT_LT(l->GetFeatureCount(), 100);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shp = Path(QString(c.name) + ".shp");
        {
            Dataset ds = Create(shp, "ESRI Shapefile");
            OGRLayer *l = NewLayer(ds.get(), c.name, wkbLineString);
            AddField(l, "label", OFTString);
            for (int i = 0; i < 100; i++) {
                AddWkt(l, "LINESTRING (0 0,1 1,2 0,3 1,4 0)", {{"label", "feature number " + QString::number(i)}});
            }
        }
        QFile cut(Path(QString(c.name) + "." + c.cut));
        // Halves just this one file and leaves its companions whole, so their record counts no
        // longer agree. The dataset was closed by the block above; otherwise closing it later
        // could write over the cut.
        ASSERT_TRUE(cut.resize(cut.size() / 2));
        OwnedFile f(LoadVector(shp));
        ASSERT_EQ(f->GetLayerCount(), 1);
        c.check(f->GetLayer(0));
        EXPECT_TRUE(TakeLog(0).contains("Vector file could not be read completely: " + shp));
    }
}

// The accented and Greek letters take more than one byte in UTF-8, so a path converted with
// another encoding would miss the folder on loading or saving.
TEST_F(VectorFileTest, PathWithNonAsciiFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8("données-ελ")));
    const QString path = Path(QString::fromUtf8("données-ελ/p.shp"));
    {
        Dataset ds = Create(path, "ESRI Shapefile");
        ASSERT_NE(ds, nullptr);
        AddWkt(NewLayer(ds.get(), "p", wkbPoint), "POINT (1 2)");
    }
    OwnedFile f(LoadVector(path));
    ASSERT_EQ(f->GetLayerCount(), 1);
    EXPECT_EQ(f->GetLayer(0)->GetFeatureCount(), 1);
    // Saves over the very file that was loaded. The listing then proves that the four files were
    // replaced in place, that no .prj appeared for a layer without a reference, and that no
    // staging folder was left.
    ASSERT_TRUE(SaveVector(f.get(), path, "ESRI Shapefile"));
    EXPECT_EQ(Entries(QFileInfo(path).absolutePath()), (QStringList{"p.cpg", "p.dbf", "p.shp", "p.shx"}));
}

// ---------------------------------------------------------------- writing

TEST_F(VectorFileTest, LayerTypesWhenWriting)
{
    // The in-memory driver lets ToGDALLayer be tested alone, without the file handling of
    // SaveVector.
    GDALDriver *mem = GetGDALDriverManager()->GetDriverByName("Memory");
    Dataset ds(mem->Create("", 0, 0, 0, GDT_Unknown, nullptr));

    OwnedFile triangles = FileOf(SHAPE_TRIANGLE, {});
    EXPECT_EQ(ToGDALLayer(ds.get(), triangles->GetLayer(0), GeoProjection()), nullptr);
    EXPECT_EQ(TakeLog(0), QStringList{"Could not recognize layer type"});
    // The type is refused before a layer is created, so a failed call leaves the dataset untouched
    // and the next layer starts in an empty one.
    EXPECT_EQ(ds->GetLayerCount(), 0);

    OwnedFile mixed = FileOf(0, {new KRZPoint(1, 1), Square(0, 0, 1, 1)}, "");
    // Type 0 maps to wkbUnknown, which accepts the point and the polygon side by side. The empty
    // layer name is replaced by "0", and the SaveVector call below shows the same for a file on
    // disk.
    OGRLayer *l = ToGDALLayer(ds.get(), mixed->GetLayer(0), GeoProjection());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetGeomType(), wkbUnknown);
    EXPECT_STREQ(l->GetName(), "0");
    EXPECT_EQ(l->GetFeatureCount(), 2);

    OwnedFile unnamed = FileOf(SHAPE_POINT, {new KRZPoint(1, 1)}, "");
    ASSERT_TRUE(SaveVector(unnamed.get(), Path("unnamed.gpkg"), "GPKG"));
    Dataset back = Open(Path("unnamed.gpkg"));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetLayer(0)->GetName(), "0");
}

TEST_F(VectorFileTest, ColumnsWhenWriting)
{
    OwnedFile f = FileOf(SHAPE_POINT, {new KRZPoint(1, 1), new KRZPoint(2, 2)});
    ShapeLayer *layer = f->GetLayer(0);
    layer->AddAttribute("flag", ATTRIBUTE_BOOL);
    // The list is filled directly, one entry per feature in feature order.
    layer->GetAttributeList(0)->m_ListBool = {true, false};
    layer->AddAttribute("big", ATTRIBUTE_INT64);
    // The cast comes before the shift because shifting a plain int by 40 bits is undefined. Only
    // the first feature gets a value here.
    layer->SetFeatureAttribute(0, "big", int64_t(1) << 40);
    GDALDriver *mem = GetGDALDriverManager()->GetDriverByName("Memory");
    Dataset ds(mem->Create("", 0, 0, 0, GDT_Unknown, nullptr));
    OGRLayer *l = ToGDALLayer(ds.get(), layer, GeoProjection());
    ASSERT_NE(l, nullptr);
    const OGRFieldDefn *flag = l->GetLayerDefn()->GetFieldDefn(0);
    // Booleans have no column type of their own here and are written as the integers 1 and 0. The
    // width and precision are part of the expected column definition, so changing them changes the
    // files produced.
    EXPECT_EQ(flag->GetType(), OFTInteger);
    EXPECT_EQ(flag->GetWidth(), 32);
    EXPECT_EQ(flag->GetPrecision(), 20);
    // Starts the layer's read cursor at the beginning, so a is the first feature written and b the
    // second.
    l->ResetReading();
    OGRFeature *a = l->GetNextFeature();
    OGRFeature *b = l->GetNextFeature();
    EXPECT_EQ(a->GetFieldAsInteger(0), 1);
    EXPECT_EQ(b->GetFieldAsInteger(0), 0);
    EXPECT_EQ(a->GetFieldAsInteger64(1), GIntBig(1) << 40);
    OGRFeature::DestroyFeature(a);
    OGRFeature::DestroyFeature(b);
}

// An OGR feature holds one geometry, so a feature with two shapes becomes two features in the
// file. Both carry the attributes of the original, and they keep the order of the shapes: the left
// edges are at 0, then 5.
TEST_F(VectorFileTest, EveryShapeOfAFeatureIsWritten)
{
    OwnedFile f = FileOf(SHAPE_POLYGON, {Square(0, 0, 1, 1)});
    ShapeLayer *layer = f->GetLayer(0);
    layer->GetFeature(0)->AddShape(Square(5, 5, 6, 6));
    layer->AddAttribute("name", ATTRIBUTE_STRING);
    layer->SetFeatureAttribute(0, "name", QString("both"));
    ASSERT_TRUE(SaveVector(f.get(), Path("two.shp"), "ESRI Shapefile"));
    Dataset back = Open(Path("two.shp"));
    OGRLayer *l = back->GetLayer(0);
    ASSERT_EQ(l->GetFeatureCount(), 2);
    for (int i = 0; i < 2; i++) {
        OGRFeature *of = l->GetNextFeature();
        EXPECT_STREQ(of->GetFieldAsString(0), "both");
        OGREnvelope env;
        of->GetGeometryRef()->getEnvelope(&env);
        EXPECT_EQ(env.MinX, i == 0 ? 0.0 : 5.0);
        OGRFeature::DestroyFeature(of);
    }
}

// Being generic does not survive a round trip: no .prj is written, and the reloaded file has an
// empty projection that is not generic.
TEST_F(VectorFileTest, GenericProjectionWritesNoReference)
{
    OwnedFile f = FileOf(SHAPE_POINT, {new KRZPoint(1, 1)});
    f->SetProjection(GeoProjection::GetGeneric());
    ASSERT_TRUE(SaveVector(f.get(), Path("generic.shp"), "ESRI Shapefile"));
    EXPECT_FALSE(QFileInfo::exists(Path("generic.prj")));
    OwnedFile back(LoadVector(Path("generic.shp")));
    EXPECT_FALSE(back->GetProjection().IsGeneric());
    EXPECT_TRUE(back->GetProjection().GetWKT().isEmpty());
}

TEST_F(VectorFileTest, UnknownDriverWritesNothing)
{
    OwnedFile f = FileOf(SHAPE_POINT, {new KRZPoint(1, 1)});
    EXPECT_FALSE(SaveVector(f.get(), Path("x.shp"), "NoSuch"));
    EXPECT_EQ(TakeLog(0), QStringList{"Could not get vector file driver: NoSuch"});
    // The driver is looked up before anything is created, so not even a hidden staging folder may
    // remain.
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

TEST_F(VectorFileTest, FileWithoutLayers)
{
    ShapeFile empty;
    std::string out;
    {
        // Captures standard output for the duration of the save only; the text has to be fetched
        // before the capture goes out of scope.
        CoutCapture capture;
        EXPECT_TRUE(SaveVector(&empty, Path("empty.gpkg"), "GPKG"));
        out = capture.Text();
    }
    EXPECT_EQ(out.find("shape count"), std::string::npos);
    // Having no layers is no error: the save succeeds and still produces a file that is not empty.
    EXPECT_EQ(Entries(dir.path()), QStringList{"empty.gpkg"});
    EXPECT_GT(QFileInfo(Path("empty.gpkg")).size(), 0);
}

// A regular polygon is built without repeating its first vertex, while both formats need closed
// rings. The writer has to add the closing point to what it writes and leave the shape in memory
// as it was.
TEST_F(VectorFileTest, OpenRingsAreClosedOnWriting)
{
    for (const char *name : {"circle.shp", "circle.kml"}) {
        SCOPED_TRACE(name);
        KRZPolygon *circle = new KRZPolygon();
        // Gives 25 vertices around (5, 45) with radius 0.01. The first lies straight above the
        // centre, at 45 + 0.01 = 45.01, which is the position checked after reloading.
        circle->SetAsRegularNGon(KRZVector2(5.0f, 45.0f), 0.01, 25);
        OwnedFile f = FileOf(SHAPE_POLYGON, {circle}, "circle");
        f->SetProjection(GeoProjection::GetFromEPSG(4326));
        ASSERT_TRUE(SaveVector(f.get(), Path(name), QString(name).endsWith(".kml") ? "LIBKML" : "ESRI Shapefile"));
        // Still 25 after saving, so repeated saves do not keep adding points to the shape.
        EXPECT_EQ(circle->GetExtRing()->GetVertexCount(), 25);

        Dataset back = Open(Path(name));
        ASSERT_NE(back, nullptr);
        OGRFeature *of = back->GetLayer(0)->GetNextFeature();
        ASSERT_NE(of, nullptr);
        ASSERT_NE(of->GetGeometryRef(), nullptr);
        EXPECT_TRUE(of->GetGeometryRef()->IsValid());
        OGRFeature::DestroyFeature(of);

        OwnedFile loaded(LoadVector(Path(name)));
        ASSERT_EQ(loaded->GetLayerCount(), 1);
        ASSERT_EQ(loaded->GetLayer(0)->GetShapeCount(), 1);
        const KRZShape *shape = loaded->GetLayer(0)->GetFeature(0)->GetShape(0);
        const Pts ring = Vertices(static_cast<const KRZPolygon *>(shape)->GetExtRing());
        // The 25 original vertices plus the closing one.
        ASSERT_EQ(ring.size(), 26u);
        EXPECT_EQ(ring.front(), ring.back());
        EXPECT_NEAR(ring.front().first, 5.0, 1e-9);
        EXPECT_NEAR(ring.front().second, 45.01, 1e-9);
    }
}

// Records what the shapefile format does to attributes. Names are cut to ten characters, so
// population_2020 comes back as population, and text outside ASCII has to survive unchanged.
TEST_F(VectorFileTest, ShapefileColumns)
{
    OwnedFile f = FileOf(SHAPE_POINT, {new KRZPoint(1, 1), new KRZPoint(2, 2)});
    ShapeLayer *layer = f->GetLayer(0);
    layer->AddAttribute("population_2020", ATTRIBUTE_INT64);
    layer->SetFeatureAttribute(0, "population_2020", int64_t(123456));
    layer->AddAttribute("place", ATTRIBUTE_STRING);
    layer->SetFeatureAttribute(0, "place", QString::fromUtf8("łódź Ελλάδα"));
    layer->AddAttribute("count", ATTRIBUTE_INT32);
    layer->SetFeatureAttribute(0, "count", int64_t(-7));
    layer->SetFeatureAttribute(1, "count", int64_t(2000000000));
    ASSERT_TRUE(SaveVector(f.get(), Path("cols.shp"), "ESRI Shapefile"));

    OwnedFile back(LoadVector(Path("cols.shp")));
    const ShapeLayer *l = back->GetLayer(0);
    ASSERT_EQ(l->GetNumberOfAttributes(), 3);
    EXPECT_EQ(l->GetAttributeName(0), "population");
    EXPECT_EQ(l->GetAttributeList(0)->GetValueAsString(0), "123456");
    EXPECT_EQ(l->GetAttributeList(1)->GetValueAsString(0), QString::fromUtf8("łódź Ελλάδα"));
    const AttributeList *count = l->GetAttributeList(2);
    // The 32-bit integer column comes back as doubles. No value is lost by this, because a double
    // represents each 32-bit integer exactly, including 2000000000.
    EXPECT_EQ(count->m_type, ATTRIBUTE_FLOAT64);
    EXPECT_EQ(count->m_ListFloat64, (QList<double>{-7.0, 2000000000.0}));
}

// ---------------------------------------------------------- safe replacement

TEST_F(VectorFileTest, FailedSaveKeepsThePreviousFile)
{
    // Runs once for a format made of several files and once for a single-file format. The folder
    // is shared, so the second round also checks that the shapefile from the first is left alone.
    for (const char *name : {"keep.shp", "keep.kml"}) {
        SCOPED_TRACE(name);
        const QString driver = QString(name).endsWith(".kml") ? "LIBKML" : "ESRI Shapefile";
        OwnedFile good = FileOf(SHAPE_POINT, {new KRZPoint(5, 45)}, "keep");
        good->SetProjection(GeoProjection::GetFromEPSG(4326));
        ASSERT_TRUE(SaveVector(good.get(), Path(name), driver));
        const QStringList before = Entries(dir.path());
        QMap<QString, QByteArray> bytes;
        // Contents are kept as well as names, since a file that was rewritten or cut short would
        // still have the same name.
        for (const QString &file : before) {
            bytes[file] = gdaltest::ReadAll(Path(file));
        }
        TakeLog(0);

        // The triangle layer is refused only after the driver has been found, so this save fails
        // partway through and not at the start.
        OwnedFile bad = FileOf(SHAPE_TRIANGLE, {}, "keep");
        EXPECT_FALSE(SaveVector(bad.get(), Path(name), driver));
        EXPECT_EQ(Entries(dir.path()), before);
        for (const QString &file : before) {
            EXPECT_EQ(gdaltest::ReadAll(Path(file)), bytes[file]) << file.toStdString();
        }
        const QStringList log = TakeLog(0);
        EXPECT_TRUE(log.contains("Could not write to file: " + Path(name) + " using driver: " + driver))
            << log.join("\n").toStdString();
    }
}

// The first save has a projection and the second does not. If the old x.prj stayed behind, the new
// points would be read with a coordinate system they were never given.
TEST_F(VectorFileTest, SuccessfulSaveLeavesNoStaleSideFile)
{
    OwnedFile projected = FileOf(SHAPE_POINT, {new KRZPoint(5, 45)}, "x");
    projected->SetProjection(GeoProjection::GetFromEPSG(4326));
    ASSERT_TRUE(SaveVector(projected.get(), Path("x.shp"), "ESRI Shapefile"));
    ASSERT_TRUE(QFileInfo::exists(Path("x.prj")));

    OwnedFile generic = FileOf(SHAPE_POINT, {new KRZPoint(1, 2), new KRZPoint(3, 4)}, "x");
    generic->SetProjection(GeoProjection::GetGeneric());
    ASSERT_TRUE(SaveVector(generic.get(), Path("x.shp"), "ESRI Shapefile"));
    EXPECT_EQ(Entries(dir.path()), (QStringList{"x.cpg", "x.dbf", "x.shp", "x.shx"}));
    OwnedFile back(LoadVector(Path("x.shp")));
    EXPECT_EQ(back->GetLayer(0)->GetFeatureCount(), 2);

    // A save into a folder that does not exist fails with a message.
    const QString missing = Path("no/such/folder/x.shp");
    EXPECT_FALSE(SaveVector(generic.get(), missing, "ESRI Shapefile"));
    EXPECT_TRUE(TakeLog(0).contains("Could not write to file: " + missing + " using driver: ESRI Shapefile"));
}

// Covers the last stage of saving, where finished files are moved from the staging folder to their
// final place. When a move fails, the staging folder is kept because it may hold the only copy of
// the new data.
TEST_F(VectorFileTest, FailedMoveKeepsTheWrittenFiles)
{
    OwnedFile f = FileOf(SHAPE_POINT, {new KRZPoint(1, 1)}, "x");
    ShapeLayer *second = new ShapeLayer();
    // Shapefiles hold one layer each, so this layer goes to second.shp next to x.shp.
    second->SetName("second");
    second->SetType(SHAPE_POINT);
    f->AddLayer(second);
    // A folder where the second layer's file has to go.
    ASSERT_TRUE(QDir(dir.path()).mkdir("second.shp"));
    EXPECT_FALSE(SaveVector(f.get(), Path("x.shp"), "ESRI Shapefile"));
    const QStringList log = TakeLog(0);
    // Exactly one message is expected; it names both the staged file and the target, so the user
    // can find the data.
    ASSERT_EQ(log.size(), 1) << log.join("\n").toStdString();
    EXPECT_TRUE(log[0].startsWith("Could not move vector file: " + dir.path() + "/.krz-write-"));
    EXPECT_TRUE(log[0].endsWith(" to: " + Path("second.shp")));
    // The folder name has a changing ending, so it is found by pattern, and the Hidden flag is
    // needed because of its leading dot.
    const QStringList staging = QDir(dir.path()).entryList({".krz-write-*"}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(staging.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(Path(staging[0] + "/second.shp")));
}

// Loading a GeoPackage does not need the shapefile driver, so its absence is reported in both logs
// but does not stop the load.
TEST_F(VectorFileTest, MissingShapefileDriverIsReported)
{
    {
        Dataset ds = Create(Path("p.gpkg"), "GPKG");
        AddWkt(NewLayer(ds.get(), "p", wkbPoint), "POINT (1 2)");
    }
    GDALDriverManager *drivers = GetGDALDriverManager();
    GDALDriver *shp = drivers->GetDriverByName("ESRI Shapefile");
    drivers->DeregisterDriver(shp);
    OwnedFile f(LoadVector(Path("p.gpkg")));
    // The driver list belongs to the whole process. The driver is put back before the first check,
    // so later tests have it whatever the outcome here.
    drivers->RegisterDriver(shp);
    EXPECT_EQ(f->GetLayerCount(), 1);
    EXPECT_EQ(TakeLog(0), QStringList{"Could not find shapefile Driver"});
    EXPECT_EQ(TakeScriptLog(0), QStringList{"Could not find shapefile Driver"});
}
