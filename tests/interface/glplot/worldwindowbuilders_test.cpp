/*
 * Checks the calls by which a WorldWindow turns files, maps, shape files, point clouds, web tile
 * servers and scene JSON into layers. A test makes a manager, then a window on it, calls a builder
 * and looks at the layer's name, path, flags and style; input that cannot be read must give null
 * or be skipped. Layers from the builders are raw pointers that the test takes over in a smart
 * pointer, while layers made by LoadFrom or the Add calls are looked up in the window.
 */
#include <gtest/gtest.h>

#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/pointcloudfixture.h"
#include "interface/layer/geo/rastertestfiles.h"
#include "interface/layer/geo/uipointcloudlayer.h"
#include "interface/layer/geo/uirasterlayer.h"
#include "interface/layer/geo/uistreamrasterlayer.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "interface/layer/geo/uiwebtilelayer.h"
#include "io/gdal/gdaltestsupport.h"
#include "io/gdal/iogdalshape.h"
#include "openglcl/openglclmanager.h"
#include "support/datamodel.h"
#include "support/messagelog.h"
#include "support/qtprint.h"
#include "support/vectorfixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using krztest::Own;
using krztest::PointsAndPolygonsFile;

// The save is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value. If it fails, the path still comes back and the caller's own null check stops the test.
QString WriteFile(const QTemporaryDir &dir, const QString &name = "two.gpkg")
{
    auto shapes = Own(PointsAndPolygonsFile());
    const QString path = dir.filePath(name);
    EXPECT_TRUE(SaveVector(shapes.get(), path, "GPKG"));
    return path;
}

// Calls Destroy on each shape file before deleting it, and passes over null entries. The layer is
// left with dangling pointers, so its shapes must not be read afterwards.
void FreeShapes(UILayer *l)
{
    for (ShapeFile *f : l->GetShapeFiles()) {
        if (f != nullptr) {
            f->Destroy();
            delete f;
        }
    }
}

class WorldWindowBuilders : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gdaltest::SetUpGDALOnce(); }
};

} // namespace

TEST_F(WorldWindowBuilders, BuildersGiveStyledLayersOrNull)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "areas.gpkg");
    OpenGLCLManager manager;
    WorldWindow window(&manager);

    std::unique_ptr<UILayer> fromFile(window.GetUIVectorLayerFromFile(path));
    ASSERT_NE(fromFile, nullptr);
    auto *v = dynamic_cast<UIVectorLayer *>(fromFile.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetName(), "areas.gpkg");
    EXPECT_EQ(v->GetFilePath(), path);
    EXPECT_TRUE(v->IsFile());
    EXPECT_EQ(v->GetStyle().m_PolygonFillStyle.m_Color1.a,
              GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR).m_PolygonFillStyle.m_Color1.a);
    EXPECT_FALSE(v->GetStyle().m_StyleSimpleGradient);
    EXPECT_EQ(v->GetBoundingBox().GetMaxX(), 20.0) << "an extent for the view to aim at";
    FreeShapes(v);

    // Declared before fromMap because locals die in reverse order: the map is freed after the
    // layer that was built from it. The same holds for shapes and fromShapes below.
    auto map = std::unique_ptr<cTMap>(krztest::FilledMap(2, 3, 1.0f));
    std::unique_ptr<UILayer> fromMap(window.GetUILayerFromMap(map.get(), "script map", false));
    ASSERT_NE(dynamic_cast<UIRasterLayer *>(fromMap.get()), nullptr);
    EXPECT_FALSE(fromMap->IsFile());
    EXPECT_EQ(fromMap->GetFilePath(), "");
    EXPECT_EQ(fromMap->GetName(), "script map");
    EXPECT_TRUE(fromMap->GetStyle().m_StyleSimpleGradient);
    EXPECT_EQ(fromMap->GetStyle().m_ColorGradientb1.m_Gradient_Stops,
              GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI).m_ColorGradientb1.m_Gradient_Stops);

    auto shapes = Own(PointsAndPolygonsFile());
    // The last argument sets the native flag, so the true given here comes back from IsNative.
    std::unique_ptr<UILayer> fromShapes(window.GetUILayerFromShapeFile(shapes.get(), "made", true));
    ASSERT_NE(dynamic_cast<UIVectorLayer *>(fromShapes.get()), nullptr);
    EXPECT_FALSE(fromShapes->IsFile());
    EXPECT_TRUE(fromShapes->IsNative());

    EXPECT_EQ(window.GetUILayerFromMap(nullptr, "x", false), nullptr);
    EXPECT_EQ(window.GetUILayerFromShapeFile(nullptr, "x", false), nullptr);
}

// Restores a layer from JSON alone: TypeName says which kind of layer to build, ShapeFile where
// its data is, and Name takes the place of the file name two.gpkg.
TEST_F(WorldWindowBuilders, SceneElementRestoresThroughTheRegistry)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir);
    OpenGLCLManager manager;
    WorldWindow window(&manager);
    QJsonObject element;
    element.insert("TypeName", "VectorLayer");
    element.insert("ShapeFile", path);
    element.insert("Name", "restored");
    QJsonObject scene;
    scene.insert("layers", QJsonArray({element}));
    window.LoadFrom(&scene);
    UILayer *l = window.GetUILayerFromName("restored");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->layertypeName(), "VectorLayer");
    EXPECT_EQ(l->GetFilePath(), path);
    FreeShapes(l);
}

using namespace gdaltest;

namespace {

// Deleter that gives a layer its OnDestroy before the delete. The manager passed is null, so the
// layers built here have to cope with that.
struct Destroyed
{
    void operator()(UIGeoLayer *l) const
    {
        if (l != nullptr) {
            l->OnDestroy(nullptr);
            delete l;
        }
    }
};
using Layer = std::unique_ptr<UIGeoLayer, Destroyed>;

class RasterBuilders : public RasterFiles
{
};

TEST_F(RasterBuilders, LayersFromFiles)
{
    OpenGLCLManager manager;
    WorldWindow w(&manager);
    const QString dem = Write("dem.tif", Grid());
    const QString rgb = Write("rgb.tif", Grid(true, 0.0f, 3));
    const QString s1 = Write("s.001", Grid());
    const QString s2 = Write("s.005", Grid(true, 10.0f));
    // This file exists and can be opened, so the null results further down come from its content
    // and not from a missing file.
    QFile text(Path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a raster");
    text.close();

    // One row per builder call. b1 to b3 are the band indices the style should end up with.
    // gradient1 and gradient2 are numbers for GetDefaultGradient, and -1 means the gradients are
    // not compared.
    struct Case
    {
        const char *what;
        std::function<UIGeoLayer *()> build;
        QString name, path;
        bool memory, editable, duo;
        int b1, b2, b3;
        int gradient1, gradient2;
    };
    const KRZStyle ui = GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI);
    // Rows hold lambdas instead of layers, so a layer is built when the loop reaches its row and
    // is gone before the next. Where a builder takes a list, the name and path expected are those
    // of the first file.
    const std::vector<Case> cases = {
        {"one band streamed", [&] { return w.GetUIStreamLayerFromFile(dem); }, "dem.tif", dem, false, false, false,
         ui.m_IndexB1, ui.m_IndexB2, ui.m_IndexB3, -1, -1},
        {"RGB", [&] { return w.GetUIStreamLayerFromFile(rgb); }, "rgb.tif", rgb, false, false, false, 0, 1, 2, -1,
         -1},
        {"in memory", [&] { return w.GetUILayerFromFile(dem); }, "dem.tif", dem, true, true, false, ui.m_IndexB1,
         ui.m_IndexB2, ui.m_IndexB3, -1, -1},
        {"series", [&] { return w.GetUITimeSeriesLayerFromFile({s1, s2}); }, "s.001", s1, false, false, false,
         ui.m_IndexB1, ui.m_IndexB2, ui.m_IndexB3, -1, -1},
        {"pair", [&] { return w.GetUIDuoLayerFromFile({s1, s2}); }, "s.001", s1, false, false, true, 0, 1, 2, 9, 10},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Layer l(k.build());
        ASSERT_NE(l, nullptr);
        auto *raster = dynamic_cast<UIStreamRasterLayer *>(l.get());
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(l->m_Name, k.name);
        EXPECT_EQ(l->m_File, k.path);
        EXPECT_TRUE(l->m_IsFile);
        EXPECT_FALSE(l->m_IsNative);
        EXPECT_EQ(raster->m_RDP->IsMemoryMap(), k.memory);
        EXPECT_EQ(l->m_Editable, k.editable);
        const KRZStyle s = l->GetStyle();
        EXPECT_EQ(s.m_HasDuoBand, k.duo);
        EXPECT_EQ(std::vector<int>({s.m_IndexB1, s.m_IndexB2, s.m_IndexB3}), std::vector<int>({k.b1, k.b2, k.b3}));
        if (k.gradient1 >= 0) {
            EXPECT_EQ(s.m_ColorGradientb1.m_Gradient_Stops, GetDefaultGradient(k.gradient1).m_Gradient_Stops);
            EXPECT_EQ(s.m_ColorGradientb2.m_Gradient_Stops, GetDefaultGradient(k.gradient2).m_Gradient_Stops);
        }
    }
    // The time range comes from the numbers in the file endings: s.001 gives 1 and s.005 gives 5.
    Layer series(w.GetUITimeSeriesLayerFromFile({s1, s2}));
    EXPECT_EQ(series->GetStyle().m_TimeMin, 1);
    EXPECT_EQ(series->GetStyle().m_TimeMax, 5);

    // Each result goes into a temporary Layer, so a layer returned where null is expected is still
    // freed.
    EXPECT_EQ(Layer(w.GetUITimeSeriesLayerFromFile({})), nullptr);
    EXPECT_EQ(Layer(w.GetUIDuoLayerFromFile({})), nullptr);
    EXPECT_EQ(Layer(w.GetUIStreamLayerFromFile(Path("notes.txt"))), nullptr);
    EXPECT_EQ(Layer(w.GetUILayerFromFile(Path("notes.txt"))), nullptr);
}

} // namespace

TEST_F(WorldWindowBuilders, PointCloudBuilderGivesAStyledLayerOrNull)
{
    krztest::EnsureLog();
    QTemporaryDir dir;
    const QString good = pointcloudtest::WriteLas(dir, "four.las", pointcloudtest::FourPoints());
    lastest::File packed = pointcloudtest::FourPoints();
    // 0x80 | 2 is 0x82: point format 2 with the high bit that LAZ uses to mark compressed points.
    // The file keeps the .las ending, so only its header can give it away.
    packed.formatByte = 0x80 | 2;
    const QString laz = pointcloudtest::WriteLas(dir, "packed.las", packed);
    OpenGLCLManager manager;
    WorldWindow window(&manager);

    std::unique_ptr<UILayer> layer(window.GetUIPointCloudLayerFromFile(good));
    ASSERT_NE(layer, nullptr);
    auto *cloud = dynamic_cast<UIPointCloudLayer *>(layer.get());
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->GetName(), "four.las");
    EXPECT_EQ(cloud->GetFilePath(), good);
    EXPECT_TRUE(cloud->IsFile());
    const KRZStyle style = cloud->GetStyle();
    EXPECT_TRUE(style.m_HasSingleBand);
    EXPECT_EQ(style.m_ColorGradientb1.m_Gradient_Stops, GetDefaultGradient(2).m_Gradient_Stops);
    // The test frees the cloud itself, so this has to stay after the last read through the layer.
    delete cloud->m_PointCloud;

    EXPECT_EQ(window.GetUIPointCloudLayerFromFile(dir.filePath("none.las")), nullptr);
    EXPECT_EQ(window.GetUIPointCloudLayerFromFile(laz), nullptr);
}

TEST_F(WorldWindowBuilders, WebLayersFromTheBuiltInServers)
{
    OpenGLCLManager manager;
    WorldWindow window(&manager);
    std::unique_ptr<UILayer> imagery(window.GetGoogleLayer());
    std::unique_ptr<UILayer> elevation(window.GetGoogleDEMLayer());
    auto *i = dynamic_cast<UIWebTileLayer *>(imagery.get());
    auto *e = dynamic_cast<UIWebTileLayer *>(elevation.get());
    ASSERT_NE(i, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(i->GetName(), "Google Sattelite Layer");
    EXPECT_EQ(e->GetName(), "Google Elevation Layer");
    // Both layers have the same class; this flag is what lets only the elevation one act as height
    // data.
    EXPECT_FALSE(i->CouldBeDEM());
    EXPECT_TRUE(e->CouldBeDEM());
    EXPECT_EQ(e->GetStyle().m_ColorGradientb1.m_Gradient_Stops, GetDefaultGradient(2).m_Gradient_Stops);
    // Both sizes are pinned as exact numbers, so a change to the m_Data of either built-in server
    // has to be made here too.
    EXPECT_EQ(i->m_TileServerInfo.m_Data.size(), 19);
    EXPECT_EQ(e->m_TileServerInfo.m_Data.size(), 15);
    EXPECT_TRUE(i->HasLegend());
    EXPECT_FALSE(i->IsNative());
}

TEST_F(WorldWindowBuilders, UnreadablePointCloudElementsAreSkipped)
{
    krztest::EnsureLog();
    QTemporaryDir dir;
    OpenGLCLManager manager;
    WorldWindow window(&manager);
    const int before = window.GetUILayerCount();
    QJsonObject element;
    element.insert("TypeName", "PointCloudLayer");
    element.insert("PointCloudFile", dir.filePath("none.las"));
    element.insert("Name", "gone");
    QJsonObject scene;
    scene.insert("layers", QJsonArray({element}));
    // Takes and drops the messages gathered so far, so that the check after LoadFrom looks at what
    // the restore itself logged.
    GetMessages();
    window.LoadFrom(&scene);
    EXPECT_EQ(window.GetUILayerCount(), before);
    // The message counts scene layers from 1, so the element at index 0 is reported as layer 1.
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "Scene layer 1 (\"PointCloudLayer\") could not be restored; skipped", 0));
}

// Each scenery builder adds one user layer at once and announces it once.
TEST(SceneryBuilders, EachAddsOneUserLayerAndAnnouncesIt)
{
    struct Case
    {
        const char *name;
        std::function<void(WorldWindow &)> add;
        const char *layerName;
        const char *type;
    };
    const Case cases[] = {
        {"ocean", [](WorldWindow &w) { w.AddOceanLayer(); }, "Ocean", "OceanLayer"},
        {"sky", [](WorldWindow &w) { w.AddSkyBoxLayer(); }, "SkyLayer", "SkyLayer"},
        {"clouds", [](WorldWindow &w) { w.AddCloudLayer(); }, "CloudLayer", "CloudLayer"},
    };
    for (const Case &c : cases) {
        OpenGLCLManager manager;
        WorldWindow w(&manager);
        const int before = w.GetUILayerCount();
        int announced = 0;
        // The lambda runs inside the call that emits the signal, so the count is complete as soon
        // as add returns.
        QObject::connect(&w, &WorldWindow::OnMapsChanged, [&] { announced++; });
        c.add(w);
        EXPECT_EQ(announced, 1) << c.name;
        // Must stop the test on failure, because the next line reads the index that exists only if
        // a layer was added. With 4 layers before, the new one has index 4.
        ASSERT_EQ(w.GetUILayerCount(), before + 1) << c.name;
        UILayer *l = w.GetUILayer(before);
        EXPECT_EQ(l->GetName(), c.layerName) << c.name;
        EXPECT_EQ(l->layertypeName(), c.type) << c.name;
        EXPECT_TRUE(l->IsUser()) << c.name;
        EXPECT_FALSE(l->IsNative()) << c.name;
        EXPECT_TRUE(l->IsLayerSaveAble()) << c.name;
        // One entry is expected whatever `before` was, so layers the window started with are not
        // in this list.
        EXPECT_EQ(w.GetUILayers().size(), 1) << c.name;
    }
}
