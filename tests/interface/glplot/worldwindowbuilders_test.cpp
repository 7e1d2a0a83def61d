#include <gtest/gtest.h>

#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uirasterlayer.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "io/gdal/gdaltestsupport.h"
#include "io/gdal/iogdalshape.h"
#include "support/datamodel.h"
#include "support/qtprint.h"
#include "support/vectorfixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

using krztest::Own;
using krztest::PointsAndPolygonsFile;

QString WriteFile(const QTemporaryDir &dir, const QString &name = "two.gpkg")
{
    auto shapes = Own(PointsAndPolygonsFile());
    const QString path = dir.filePath(name);
    EXPECT_TRUE(SaveVector(shapes.get(), path, "GPKG"));
    return path;
}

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
    std::unique_ptr<UILayer> fromShapes(window.GetUILayerFromShapeFile(shapes.get(), "made", true));
    ASSERT_NE(dynamic_cast<UIVectorLayer *>(fromShapes.get()), nullptr);
    EXPECT_FALSE(fromShapes->IsFile());
    EXPECT_TRUE(fromShapes->IsNative());

    EXPECT_EQ(window.GetUILayerFromMap(nullptr, "x", false), nullptr);
    EXPECT_EQ(window.GetUILayerFromShapeFile(nullptr, "x", false), nullptr);
}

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
