/*
 * Checks when a vector layer builds, rebuilds and frees its OpenGL geometry, using a real manager
 * and reading the layer's lists directly. OnPrepare, OnDraw and OnCRSChanged turn shapes into
 * geometry, NotifyDataChange marks the shapes as changed, and OnDestroy empties the lists. The
 * lists run parallel to the shape layers, with null where a kind of geometry does not apply. The
 * shapes are declared before the layer that points to them, so they outlive it, and OnDestroy is
 * called while the manager still exists.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/uivectorlayer.h"
#include "openglcl/managertest.h"
#include "openglcl/models/openglgeometry.h"
#include "support/datamodel.h"
#include "support/vectorfixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

using krztest::Own;

class VectorGeometry : public krztest::ManagerSuite
{
protected:
    // Sets the projection and leaves sizes at their defaults, since these tests look at vertex
    // data and never at pixels.
    static GeoWindowState View(int epsg)
    {
        GeoWindowState s;
        s.projection = GeoProjection::GetFromEPSG(epsg);
        return s;
    }
};

// Which of the six geometries of shape layer i exist, in the order markers,
// point fill, point line, line, polygon fill, polygon line.
std::vector<bool> Present(const UIVectorLayer &l, int i)
{
    return {l.m_GLPointSimpleList.at(i) != nullptr, l.m_GLPointFillList.at(i) != nullptr,
            l.m_GLPointLineList.at(i) != nullptr,   l.m_GLLineLineList.at(i) != nullptr,
            l.m_GLPolygonFillList.at(i) != nullptr, l.m_GLPolygonLineList.at(i) != nullptr};
}

// Every vertex of every geometry, in list order.
std::vector<std::vector<float>> Vertices(const UIVectorLayer &l)
{
    std::vector<std::vector<float>> all;
    for (const QList<OpenGLGeometry *> *list : {&l.m_GLPointSimpleList, &l.m_GLPointFillList, &l.m_GLPointLineList,
                                                 &l.m_GLLineLineList, &l.m_GLPolygonFillList, &l.m_GLPolygonLineList}) {
        for (const OpenGLGeometry *g : *list) {
            // A null geometry becomes an empty entry, so positions stay aligned and a geometry
            // that appears or vanishes shows up as a difference.
            all.push_back(g == nullptr ? std::vector<float>() : g->m_vertexdata);
        }
    }
    return all;
}

} // namespace

TEST_F(VectorGeometry, OneEntryPerShapeLayerInEveryList)
{
    auto shapes = Own(krztest::PointsAndPolygonsFile());
    UIVectorLayer layer(shapes.get(), "v", false, "", false);
    layer.OnPrepare(manager, View(4326));
    layer.OnDraw(manager, View(4326));
    for (int n : {layer.m_GLGeometryList.size(), layer.m_GLTRGeometryList.size(), layer.m_GLPointSimpleList.size(),
                  layer.m_GLPointFillList.size(), layer.m_GLPointLineList.size(), layer.m_GLLineLineList.size(),
                  layer.m_GLPolygonFillList.size(), layer.m_GLPolygonLineList.size()}) {
        EXPECT_EQ(n, 2);
    }
    EXPECT_TRUE(layer.m_createdGeometry);
    EXPECT_FALSE(layer.m_ShapesChanged);
    EXPECT_EQ(Present(layer, 0), std::vector<bool>({true, true, true, false, false, false})) << "points";
    EXPECT_EQ(Present(layer, 1), std::vector<bool>({true, false, false, false, true, true})) << "polygons";
    // The length counts indices, so two points give 2.
    EXPECT_EQ(layer.m_GLPointSimpleList.at(0)->m_indexlength, 2) << "one marker per point";
    // The fill covers both rectangles, less the hole: 96 + 100.
    const std::vector<float> &t = layer.m_GLPolygonFillList.at(1)->m_vertexdata;
    double area = 0.0;
    // A triangle takes nine floats, x, y and z for three vertices. Half the absolute cross product
    // is its area whatever its winding: (0, 0), (10, 0), (0, 10) gives 50. Areas add up per
    // triangle, so a filled hole or a doubled triangle would push the sum above 196.
    for (size_t i = 0; i + 8 < t.size(); i += 9) {
        area += 0.5 * std::fabs((t[i + 3] - t[i]) * (t[i + 7] - t[i + 1]) - (t[i + 6] - t[i]) * (t[i + 4] - t[i + 1]));
    }
    EXPECT_DOUBLE_EQ(area, 196.0);

    // Frees the geometry and resets the flags too, so that the layer counts as unprepared and not
    // as up to date.
    layer.OnDestroy(manager);
    EXPECT_TRUE(layer.m_GLGeometryList.isEmpty());
    EXPECT_TRUE(layer.m_GLPolygonFillList.isEmpty());
    EXPECT_FALSE(layer.m_createdGeometry);
    EXPECT_FALSE(layer.IsPrepared());
}

// Transforming already projected vertices back would leave rounding errors. Exact equality after
// the return to 4326 therefore shows that the source coordinates were used again.
TEST_F(VectorGeometry, ReprojectionAlwaysStartsFromTheLayersOwnData)
{
    auto shapes = Own(krztest::PointsAndPolygonsFile());
    UIVectorLayer layer(shapes.get(), "v", false, "", false);
    // Builds at once, with no OnDraw before or after it.
    layer.OnCRSChanged(manager, View(4326), nullptr);
    EXPECT_FALSE(layer.m_ShapesChanged) << "the CRS change built the geometry";
    EXPECT_FALSE(layer.IsCRSChanged());
    const auto first = Vertices(layer);
    layer.OnCRSChanged(manager, View(3857), nullptr);
    const auto mercator = Vertices(layer);
    EXPECT_NE(mercator, first);
    // (20, 30) in web mercator.
    const std::vector<float> &markers = mercator.at(0);
    EXPECT_NEAR(markers.at(3), 2226389.8f, 1.0f);
    EXPECT_NEAR(markers.at(4), 3503549.8f, 1.0f);
    layer.OnCRSChanged(manager, View(4326), nullptr);
    EXPECT_EQ(Vertices(layer), first) << "bit-identical after going back";
    layer.OnDestroy(manager);
}

TEST_F(VectorGeometry, AChangeRebuildsOnceAtTheNextFrame)
{
    auto shapes = Own(krztest::PointsAndPolygonsFile());
    UIVectorLayer layer(shapes.get(), "v", false, "", false);
    layer.OnDraw(manager, View(4326));
    auto *f = new Feature();
    f->AddShape(new KRZPoint(40, 50));
    // Changes the shapes behind the layer's back: the next frame still shows two markers, and the
    // third appears after NotifyDataChange.
    shapes->GetLayer(0)->AddFeature(f);
    layer.OnDraw(manager, View(4326));
    EXPECT_EQ(layer.m_GLPointSimpleList.at(0)->m_indexlength, 2) << "no change announced, nothing rebuilt";
    layer.NotifyDataChange();
    layer.OnDraw(manager, View(4326));
    EXPECT_EQ(layer.m_GLPointSimpleList.at(0)->m_indexlength, 3);
    // The top of the extent moves from 30 to 50, the y of the new point, so the rebuild renews the
    // bounding box as well.
    EXPECT_EQ(layer.GetBoundingBox().GetMaxY(), 50.0) << "the extent follows the shapes";
    EXPECT_FALSE(layer.m_ShapesChanged);
    layer.OnDestroy(manager);
}

TEST_F(VectorGeometry, DefaultConstructedAndEmptyLayersBuildNothing)
{
    // No shape file at all: each call must cope with that and leave the lists empty.
    UIVectorLayer none;
    none.OnDraw(manager, View(4326));
    none.OnCRSChanged(manager, View(3857), nullptr);
    none.OnDestroy(manager);
    EXPECT_TRUE(none.m_GLPointSimpleList.isEmpty());
    EXPECT_TRUE(none.m_GLGeometryList.isEmpty());

    // Nothing drawable: an empty layer, a polygon of two vertices, NaN points.
    ShapeFile odd;
    odd.AddLayer(new ShapeLayer());
    auto *flat = new KRZPolygon();
    flat->SetExtRing(krztest::RingOf({{0, 0}, {1, 1}}));
    // The second shape is a point inside a polygon layer, with coordinates that are not numbers.
    // Such input must neither crash the build nor yield a fill.
    odd.AddLayer(krztest::LayerOf("flat", SHAPE_POLYGON, {flat, new KRZPoint(NAN, NAN)}, {"a", "b"}));
    UIVectorLayer layer(&odd, "odd", false, "", false);
    layer.OnCRSChanged(manager, View(3857), nullptr);
    layer.OnDraw(manager, View(3857));
    // Two entries although nothing was built: the lists keep one slot per shape layer, so an index
    // means the same layer in each of them.
    EXPECT_EQ(layer.m_GLPolygonFillList.size(), 2);
    EXPECT_EQ(layer.m_GLPointSimpleList.at(0), nullptr);
    EXPECT_EQ(layer.m_GLPolygonFillList.at(1), nullptr) << "no triangle from two vertices";
    layer.OnDestroy(manager);
    // Comes after OnDestroy, so the layer has dropped its geometry before the shapes go.
    odd.Destroy();
}

// OpenGL calls stay on the main thread, which has the context. The editor thread just sets flags,
// which may happen in the middle of a frame.
TEST_F(VectorGeometry, EditorFlagsFromAnotherThreadDuringFrames)
{
    auto shapes = Own(krztest::PointsAndPolygonsFile());
    UIVectorLayer layer(shapes.get(), "v", false, "", false);
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        bool on = false;
        while (!stop) {
            // The assignment inside the call flips the flag and passes its new value.
            layer.SetDrawPoints(on = !on);
            layer.NotifyDataChange();
        }
        // Runs after the hundred frames have finished, because stop is set after them. The frame
        // drawn after join therefore has a pending change to take up, whatever the timing before.
        layer.NotifyDataChange();
    });
    for (int frame = 0; frame < 100; frame++) {
        layer.OnDraw(manager, View(4326));
    }
    stop = true;
    editor.join();
    layer.OnDraw(manager, View(4326));
    EXPECT_FALSE(layer.m_ShapesChanged) << "the last change was drawn";
    EXPECT_EQ(layer.m_GLPointSimpleList.size(), 2);
    layer.OnDestroy(manager);
}
