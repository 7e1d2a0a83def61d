/*
 * Tests the parts of a vector layer that need no OpenGL: its extent, probing, and saving to and
 * restoring from scene JSON. Layers over shapes in memory cover the first two. The round trip
 * writes a real file, loads it, saves the layer and restores a second one from the JSON, which
 * then loads the file itself. Shapes loaded by a restore are released by the test through
 * FreeShapes, as its last step with that layer.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/uivectorlayer.h"
#include "io/gdal/gdaltestsupport.h"
#include "io/gdal/iogdalshape.h"
#include "support/datamodel.h"
#include "support/messagelog.h"
#include "support/qtprint.h"
#include "support/vectorfixture.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

using krztest::Own;
using krztest::PointsAndPolygonsFile;

// An empty values list stands for a miss; the expected hit flag and attribute names are derived
// from it.
struct ProbeCase
{
    const char *what;
    KRZVector2 at;
    double tolerance;
    QList<QString> values;
};

// A file layer over a shapefile pair written into dir.
QString WriteFile(const QTemporaryDir &dir, const QString &name = "two.gpkg")
{
    auto shapes = Own(PointsAndPolygonsFile());
    const QString path = dir.filePath(name);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work just in functions returning
    // void. The path is valid as long as dir lives, since QTemporaryDir deletes its contents when
    // destroyed.
    EXPECT_TRUE(SaveVector(shapes.get(), path, "GPKG"));
    return path;
}

// Takes the object by value, so the caller's copy stays as it was and can be edited for another
// restore.
std::unique_ptr<UILayer> Restored(QJsonObject obj)
{
    std::unique_ptr<UILayer> layer(new UIVectorLayer());
    layer->RestoreLayer(&obj);
    return layer;
}

// Destroy releases the contents, delete the object itself. The layer's pointers dangle afterwards,
// so nothing may use its shapes after this call.
void FreeShapes(UILayer *l)
{
    for (ShapeFile *f : l->GetShapeFiles()) {
        if (f != nullptr) {
            f->Destroy();
            delete f;
        }
    }
}

// Tests that read or write files start GDAL as the program does.
class UIVectorLayerFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gdaltest::SetUpGDALOnce(); }
};

} // namespace

TEST(UIVectorLayer, ExtentIsTheUnionOfTheFeatures)
{
    auto shapes = Own(PointsAndPolygonsFile());
    UIVectorLayer layer(shapes.get(), "v", false, "", false);
    const BoundingBox b = layer.GetBoundingBox();
    EXPECT_EQ(b.GetMinX(), 0.0);
    EXPECT_EQ(b.GetMaxX(), 20.0);
    EXPECT_EQ(b.GetMinY(), 0.0);
    EXPECT_EQ(b.GetMaxY(), 30.0);
    EXPECT_TRUE(layer.GetProjection().IsEqualTo(GeoProjection::GetFromEPSG(4326)));
    EXPECT_EQ(layer.GetShapeFiles(), QList<ShapeFile *>({shapes.get()}));

    ShapeFile empty;
    UIVectorLayer none(&empty, "e", false, "", false);
    // With no features the extent has no width, instead of some inverted or infinite range.
    EXPECT_EQ(none.GetBoundingBox().GetSizeX(), 0.0);
}

TEST(UIVectorLayer, ProbeGivesTheAttributesOfTheFirstFeatureHit)
{
    auto shapes = Own(PointsAndPolygonsFile());
    auto *lines = krztest::LayerOf("lines", SHAPE_LINE, {new KRZLine()}, {"diagonal"});
    // LayerOf received an empty line; its vertices are added here through the feature, giving the
    // diagonal from (10, 20) to (20, 30).
    static_cast<KRZLine *>(lines->m_FeatureList.at(0)->GetShape(0))->AddVertex(10, 20);
    static_cast<KRZLine *>(lines->m_FeatureList.at(0)->GetShape(0))->AddVertex(20, 30);
    shapes->AddLayer(lines);
    UIVectorLayer layer(shapes.get(), "v", false, "", false);
    // Where polygons overlap the earlier feature wins, and a point in the hole falls through to
    // the next one. The line is y = x + 10: (13, 22.95) is 0.05 / sqrt(2), about 0.035, away and
    // hits at tolerance 0.1, while (13, 22.5) is about 0.35 away. A point outside the extent
    // misses even with a tolerance of 100.
    const ProbeCase cases[] = {
        {"inside the holed polygon", {2, 8}, 0.0, {"holed"}},
        {"where both polygons overlap", {8, 8}, 0.0, {"holed"}},
        {"in the hole, inside the other", {5.5f, 5.5f}, 0.0, {"over"}},
        {"within the tolerance of the line", {13.0f, 22.95f}, 0.1, {"diagonal"}},
        {"beyond the tolerance of the line", {13.0f, 22.5f}, 0.1, {}},
        {"outside the extent", {25, 5}, 100.0, {}},
        {"in the box, hitting nothing", {18, 5}, 0.0, {}},
    };
    for (const ProbeCase &c : cases) {
        SCOPED_TRACE(c.what);
        const LayerProbeResult r = layer.Probe(c.at, GeoProjection::GetGeneric(), c.tolerance);
        EXPECT_EQ(r.hit, !c.values.isEmpty());
        EXPECT_EQ(r.AttrNames, c.values.isEmpty() ? QList<QString>() : QList<QString>({"name"}));
        EXPECT_EQ(r.AttrValues, c.values);
    }
}

TEST(UIVectorLayer, OnlyFileLayersAreSaved)
{
    auto shapes = Own(PointsAndPolygonsFile());
    UIVectorLayer memory(shapes.get(), "m", false, "", false);
    // Has a path and is marked as a file, yet being native alone keeps it out of the scene.
    UIVectorLayer native(shapes.get(), "n", true, "/x.shp", true);
    UIVectorLayer file(shapes.get(), "f", true, "/data/x.shp", false);
    QJsonObject a, b, c;
    memory.SaveLayer(&a);
    native.SaveLayer(&b);
    file.SaveLayer(&c);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(c.value("FilePath").toString(), "/data/x.shp");
    EXPECT_EQ(c.value("ShapeFile").toString(), "/data/x.shp");
    EXPECT_EQ(c.value("Name").toString(), "f");
    EXPECT_TRUE(c.value("Style").isObject());
    EXPECT_EQ(c.value("CRS").toString(), GeoProjection::GetFromEPSG(4326).GetWKT());
    // The five keys checked above are the whole record; a new key has to be added here on purpose.
    EXPECT_EQ(c.size(), 5);
    EXPECT_TRUE(file.IsLayerSaveAble());
    EXPECT_FALSE(memory.IsLayerSaveAble());
}

TEST_F(UIVectorLayerFiles, SceneRoundTrip)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir);
    auto shapes = Own(LoadVector(path));
    UIVectorLayer saved(shapes.get(), "two", true, path, false);
    KRZStyle style = GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR);
    style.m_Transparancy = 0.3f;
    style.m_PointSize = 9.0f;
    style.m_VelSpacing = 7; // not taken by CopyFrom
    saved.SetStyle(style, true);
    // Differs from the 4326 of the shapes, so the restore must prefer the scene's CRS to the
    // file's. It is a new label and no transform: the extent still ends at y = 30 below.
    saved.SetProjection(GeoProjection::GetFromEPSG(3857));
    QJsonObject obj;
    saved.SaveLayer(&obj);

    auto restored = Restored(obj);
    auto *v = dynamic_cast<UIVectorLayer *>(restored.get());
    ASSERT_NE(v->GetShapeFile(), nullptr);
    EXPECT_TRUE(v->Exists());
    EXPECT_EQ(v->GetFilePath(), path);
    EXPECT_EQ(v->GetName(), "two");
    EXPECT_TRUE(v->IsFile());
    EXPECT_FALSE(v->IsNative());
    EXPECT_TRUE(v->GetProjection().IsEqualTo(GeoProjection::GetFromEPSG(3857)));
    EXPECT_TRUE(v->IsCRSChanged());
    // Both change flags are up, so the restored layer builds its geometry when it is first drawn.
    EXPECT_TRUE(v->m_ShapesChanged);
    EXPECT_EQ(v->GetStyle().m_Transparancy, 0.3f);
    EXPECT_EQ(v->GetStyle().m_PointSize, 9.0f);
    EXPECT_NE(v->GetStyle().m_VelSpacing, 7);
    EXPECT_EQ(v->GetShapeFile()->GetLayerCount(), 2);
    EXPECT_EQ(v->GetBoundingBox().GetMaxY(), 30.0);
    FreeShapes(v);

    obj.remove("CRS");
    // A number in place of the style object: the restore must fall back to the default style and
    // carry on.
    obj.insert("Style", 3);
    auto plain = Restored(obj);
    auto *p = dynamic_cast<UIVectorLayer *>(plain.get());
    EXPECT_TRUE(p->GetProjection().IsGeneric()) << "no CRS: generic";
    EXPECT_EQ(p->GetStyle().m_Transparancy, KRZStyle().m_Transparancy) << "a style that is no object is ignored";
    FreeShapes(p);
}

TEST_F(UIVectorLayerFiles, MissingFileRestoresAsAnEmptyLayer)
{
    krztest::EnsureLog();
    GetMessages();
    QJsonObject obj;
    obj.insert("ShapeFile", "/no/such/file.shp");
    auto layer = Restored(obj);
    auto *v = dynamic_cast<UIVectorLayer *>(layer.get());
    // A failed load still counts as existing and leaves a shape file with no layers instead of
    // null, so code that walks the layers needs no special case. The stream raster layer, by
    // contrast, clears m_Exists.
    EXPECT_TRUE(v->Exists());
    ASSERT_NE(v->GetShapeFile(), nullptr);
    EXPECT_EQ(v->GetShapeFile()->GetLayerCount(), 0);
    EXPECT_EQ(v->GetName(), "");
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "Could not load vector file: /no/such/file.shp", 0));
    FreeShapes(v);
}
