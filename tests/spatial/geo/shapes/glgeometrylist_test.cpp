/*
 * Builds GLGeometryList objects from points, lines and polygons and checks the flat float and int
 * arrays they end up with. Shapes enter either singly, through Feature::AddShapeToGlGeometryList
 * with an index given by the test, or through a ShapeLayer, which uses each feature's position as
 * the index. GroupsOf then views the arrays of a list as groups of parallel arrays, so that
 * ExpectConsistent and AllEmpty can check every group with one loop. The last test moves copies of
 * a filled list by a map projection and by a screen mapping, and compares them with the untouched
 * source.
 */
#include "spatial/geo/geoprojection.h"
#include "spatial/geo/shapes/glgeometrylist.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/krztriangle.h"
#include "spatial/geometry/line.h"
#include "spatial/geometry/multiline.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/point.h"
#include "spatial/geometry/polygon.h"
#include "support/datamodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Non-owning view of arrays that run in parallel. The pointers lead into the GLGeometryList given
// to GroupsOf, so a Group must not outlive that list.
struct Group
{
    std::string name;
    // Holds at least one array, because VertexCount takes its length from the first.
    std::vector<const std::vector<float> *> perVertex;
    const std::vector<int> *index;
    // Null exactly when index is null: ExpectConsistent tests only index before it reads both.
    const std::vector<float> *attr;
    // One flag per segment, that is per two vertices: 0 begins a new chain, 1 continues the
    // previous segment. Null for groups that are not made of segments.
    const std::vector<int> *connect;
};

// The seven groups; the point positions carry no index.
std::vector<Group> GroupsOf(const GLGeometryList &g)
{
    return {
        {"vertex markers", {&g.VertexPoint_x, &g.VertexPoint_y}, &g.Vertex_Point_index, &g.Vertex_Point_attr, nullptr},
        {"point positions", {&g.PointPoint_x, &g.PointPoint_y}, nullptr, nullptr, nullptr},
        {"point fill",
         {&g.Point_Triangles_x, &g.Point_Triangles_y, &g.Point_Triangles_rx, &g.Point_Triangles_ry},
         &g.Point_Triangles_index,
         &g.Point_Triangles_attr,
         nullptr},
        {"point outline",
         {&g.Point_Lines_x, &g.Point_Lines_y, &g.Point_Lines_rx, &g.Point_Lines_ry},
         &g.Point_Lines_index,
         &g.Point_Lines_attr,
         &g.Point_Lines_connect},
        {"lines", {&g.Line_Lines_x, &g.Line_Lines_y}, &g.Line_Lines_index, &g.Line_Lines_attr, &g.Line_Lines_connect},
        {"polygon fill",
         {&g.Polygon_Triangles_x, &g.Polygon_Triangles_y},
         &g.Polygon_Triangles_index,
         &g.Polygon_Triangles_attr,
         nullptr},
        {"polygon outline",
         {&g.Polygon_Lines_x, &g.Polygon_Lines_y},
         &g.Polygon_Lines_index,
         &g.Polygon_Lines_attr,
         &g.Polygon_Lines_connect},
    };
}

// The first array serves as the reference length, and ExpectConsistent measures the group's other
// arrays against it.
size_t VertexCount(const Group &gr)
{
    return gr.perVertex.front()->size();
}

// Equal lengths within each group, one connect flag per two vertices, and
// index and attr as given.
void ExpectConsistent(const GLGeometryList &g, const std::vector<int> &allowedIndices)
{
    for (const Group &gr : GroupsOf(g)) {
        SCOPED_TRACE(gr.name);
        const size_t n = VertexCount(gr);
        for (const std::vector<float> *a : gr.perVertex) {
            EXPECT_EQ(a->size(), n);
        }
        if (gr.index != nullptr) {
            // A failed ASSERT leaves this helper at once, so the loop below cannot read past the
            // end of a shorter array. The calling test still goes on.
            ASSERT_EQ(gr.index->size(), n);
            ASSERT_EQ(gr.attr->size(), n);
            for (size_t i = 0; i < n; i++) {
                EXPECT_NE(std::find(allowedIndices.begin(), allowedIndices.end(), (*gr.index)[i]),
                          allowedIndices.end());
                EXPECT_EQ((*gr.attr)[i], float((*gr.index)[i]));
            }
        }
        // Doubling the flag count, rather than halving n, makes an odd number of vertices fail
        // instead of being rounded away.
        if (gr.connect != nullptr) {
            EXPECT_EQ(gr.connect->size() * 2, n);
        }
    }
}

bool AllEmpty(const GLGeometryList &g)
{
    for (const Group &gr : GroupsOf(g)) {
        for (const std::vector<float> *a : gr.perVertex) {
            if (!a->empty()) {
                return false;
            }
        }
        // The point positions have null here, hence the pointer tests before each empty().
        if ((gr.index && !gr.index->empty()) || (gr.attr && !gr.attr->empty()) ||
            (gr.connect && !gr.connect->empty())) {
            return false;
        }
    }
    return true;
}

using OwnedShape = krztest::Owned<KRZShape>;

// Returns a raw pointer that the caller must pass on to an owner, either an OwnedShape, a
// multiline or a feature.
KRZLine *MakeLine(std::vector<std::pair<double, double>> pts)
{
    KRZLine *l = new KRZLine();
    for (const auto &p : pts) {
        l->AddVertex(p.first, p.second);
    }
    return l;
}

// A 4 x 4 square with a triangular hole. Neither ring repeats its first vertex, so there are 4 + 3
// = 7 vertices. Closing the rings gives 7 outline segments, hence 14 outline vertices; the tests
// below count on these numbers.
KRZPolygon *PolygonWithHole()
{
    KRZPolygon *p = new KRZPolygon();
    Ring *ext = new Ring();
    for (const auto &v : std::vector<std::pair<double, double>>{{0, 0}, {0, 4}, {4, 4}, {4, 0}}) {
        ext->AddVertex(v.first, v.second);
    }
    p->SetExtRing(ext);
    Ring *hole = new Ring();
    for (const auto &v : std::vector<std::pair<double, double>>{{1, 1}, {2, 3}, {3, 1}}) {
        hole->AddVertex(v.first, v.second);
    }
    p->AddIntRing(hole);
    return p;
}

// Starts from an empty list, so the arrays hold this one shape only. The shape stays with the
// caller and may be null, in which case the list stays empty.
GLGeometryList ListOf(KRZShape *s, int index)
{
    GLGeometryList g;
    Feature::AddShapeToGlGeometryList(&g, index, s);
    return g;
}

} // namespace

// A point is drawn as a ten-sided figure of radius 1 around it. Its outline has 10 segments of 2
// vertices, giving 20, and its fill has 10 triangles of 3 vertices, giving 30.
TEST(GLGeometryList, PointSymbol)
{
    OwnedShape p(new KRZPoint(3, 4));
    const GLGeometryList g = ListOf(p.get(), 6);
    ExpectConsistent(g, {6});
    EXPECT_EQ(g.PointPoint_x, (std::vector<float>{3}));
    EXPECT_EQ(g.PointPoint_y, (std::vector<float>{4}));
    EXPECT_EQ(g.VertexPoint_x.size(), 1u);
    ASSERT_EQ(g.Point_Lines_x.size(), 20u);
    EXPECT_EQ(g.Point_Lines_connect, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(g.Point_Triangles_x.size(), 30u);

    // The first corner lies straight above the centre, at (3, 4 + 1). The next is 36 degrees
    // further clockwise, at about (3 + sin 36°, 4 + cos 36°) = (3.58778, 4.80902).
    EXPECT_FLOAT_EQ(g.Point_Lines_x[0], 3.0f);
    EXPECT_FLOAT_EQ(g.Point_Lines_y[0], 5.0f);
    EXPECT_FLOAT_EQ(g.Point_Lines_x[1], 3.5877848f);
    EXPECT_FLOAT_EQ(g.Point_Lines_y[1], 4.8090173f);
    // The outline closes on its start, and every corner is one unit out.
    EXPECT_NEAR(g.Point_Lines_x[19], 3.0f, 1e-4);
    EXPECT_NEAR(g.Point_Lines_y[19], 5.0f, 1e-4);
    for (size_t i = 0; i < 20; i++) {
        EXPECT_NEAR(std::hypot(g.Point_Lines_x[i] - 3.0f, g.Point_Lines_y[i] - 4.0f), 1.0, 1e-5);
    }
    // Segments chain: each starts where the previous ended.
    for (size_t k = 1; k < 10; k++) {
        // Compared exactly, unlike the closing corner: vertex 2k - 1 ends segment k - 1 and vertex
        // 2k starts segment k, and both must be the same float.
        EXPECT_EQ(g.Point_Lines_x[2 * k], g.Point_Lines_x[2 * k - 1]);
        EXPECT_EQ(g.Point_Lines_y[2 * k], g.Point_Lines_y[2 * k - 1]);
    }
    // Fan triangles: the outline segment and the centre.
    for (size_t k = 0; k < 10; k++) {
        EXPECT_EQ(g.Point_Triangles_x[3 * k], g.Point_Lines_x[2 * k]);
        EXPECT_EQ(g.Point_Triangles_y[3 * k + 1], g.Point_Lines_y[2 * k + 1]);
        EXPECT_EQ(g.Point_Triangles_x[3 * k + 2], 3.0f);
        EXPECT_EQ(g.Point_Triangles_y[3 * k + 2], 4.0f);
    }
    // The rx and ry arrays repeat the point's own position for every vertex of its symbol.
    for (const std::vector<float> *origins : {&g.Point_Lines_rx, &g.Point_Triangles_rx}) {
        for (float v : *origins) {
            EXPECT_EQ(v, 3.0f);
        }
    }
    for (const std::vector<float> *origins : {&g.Point_Lines_ry, &g.Point_Triangles_ry}) {
        for (float v : *origins) {
            EXPECT_EQ(v, 4.0f);
        }
    }
}

TEST(GLGeometryList, LinesPolygonsAndNothing)
{
    struct Case
    {
        std::string what;
        KRZShape *shape;
        // One marker per vertex of the shape, even where the vertex belongs to no segment, as in
        // the line of one vertex.
        size_t markers;
        // An open line of n vertices has n - 1 segments, so three vertices give {0, 1}.
        std::vector<int> lineConnect;
        // Rings are closed, so a ring of n vertices has n segments, and each ring begins with a 0
        // of its own.
        std::vector<int> outlineConnect;
    };
    // The parts give {0, 1} and {0}. The 0 in third place keeps the end of the first line, (1, 1),
    // from being joined to (5, 5).
    KRZMultiLine *ml = new KRZMultiLine();
    ml->Add(MakeLine({{0, 0}, {1, 0}, {1, 1}}));
    ml->Add(MakeLine({{5, 5}, {6, 6}}));
    const std::vector<Case> cases = {
        {"line of one vertex", MakeLine({{1, 1}}), 1, {}, {}},
        {"line of three vertices", MakeLine({{0, 0}, {1, 0}, {1, 1}}), 3, {0, 1}, {}},
        {"multiline of 3 + 2 vertices", ml, 5, {0, 1, 0}, {}},
        {"polygon with a hole", PolygonWithHole(), 7, {}, {0, 1, 1, 1, 0, 1, 1}},
        {"empty polygon", new KRZPolygon(), 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OwnedShape owned(c.shape);
        const GLGeometryList g = ListOf(c.shape, 2);
        ExpectConsistent(g, {2});
        EXPECT_EQ(g.VertexPoint_x.size(), c.markers);
        EXPECT_EQ(g.Line_Lines_connect, c.lineConnect);
        EXPECT_EQ(g.Polygon_Lines_connect, c.outlineConnect);
        EXPECT_TRUE(g.PointPoint_x.empty());
    }

    // The polygon: closed loops per ring, and one fill triangle per triangle
    // of its triangulation, with the triangulation's corners.
    OwnedShape p(PolygonWithHole());
    const GLGeometryList g = ListOf(p.get(), 0);
    // The exterior's four segments fill vertices 0 to 7 and the hole's three fill 8 to 13, so 6
    // and 7 are the closing segment from (4, 0) to (0, 0).
    EXPECT_EQ(g.Polygon_Lines_x[6], 4.0f); // exterior: last vertex back to the first
    EXPECT_EQ(g.Polygon_Lines_y[6], 0.0f);
    EXPECT_EQ(g.Polygon_Lines_x[7], 0.0f);
    EXPECT_EQ(g.Polygon_Lines_y[7], 0.0f);
    EXPECT_EQ(g.Polygon_Lines_x[13], 1.0f); // hole: last segment ends on its first vertex
    EXPECT_EQ(g.Polygon_Lines_y[13], 1.0f);
    // Triangulates the same polygon a second time. Comparing corner by corner relies on both runs
    // giving the same triangles in the same order.
    krztest::Owned<KRZMultiPolygon> t(static_cast<KRZPolygon *>(p.get())->Triangulate());
    // Without this, a triangulation of nothing would let the loop below pass without a single
    // comparison.
    ASSERT_GT(t->GetPolygonCount(), 0);
    ASSERT_EQ(g.Polygon_Triangles_x.size(), size_t(3 * t->GetPolygonCount()));
    for (int k = 0; k < t->GetPolygonCount(); k++) {
        const Ring *r = t->GetPolygon(k)->GetExtRing();
        for (int c = 0; c < 3; c++) {
            // Ring vertex data is interleaved as x, y, so corner c sits at 2c and 2c + 1.
            EXPECT_EQ(g.Polygon_Triangles_x[size_t(3 * k + c)], float(r->GetVertexData()[2 * c]));
            EXPECT_EQ(g.Polygon_Triangles_y[size_t(3 * k + c)], float(r->GetVertexData()[2 * c + 1]));
        }
    }

    // A KRZTriangle given as a shape of its own adds nothing to the list, just like a null shape.
    OwnedShape triangle(new KRZTriangle(0, 0, 1, 0, 0, 1));
    EXPECT_TRUE(AllEmpty(ListOf(triangle.get(), 0)));
    EXPECT_TRUE(AllEmpty(ListOf(nullptr, 0)));
}

TEST(GLGeometryList, LayerListUsesFeaturePositions)
{
    ShapeLayer layer;
    for (int i = 0; i < 3; i++) {
        Feature *f = new Feature();
        f->AddShape(new KRZPoint(i, i));
        f->AddShape(MakeLine({{0, double(i)}, {1, double(i)}}));
        f->AddShape(PolygonWithHole());
        layer.AddFeature(f);
    }
    std::unique_ptr<GLGeometryList> g(layer.GetGLGeometryList());
    ExpectConsistent(*g, {0, 1, 2});
    EXPECT_EQ(g->PointPoint_x, (std::vector<float>{0, 1, 2}));
    // Each line has one segment, hence two vertices carrying its feature's position.
    EXPECT_EQ(g->Line_Lines_index, (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(g->Polygon_Lines_index.size(), 3u * 14u);
    EXPECT_EQ(g->Polygon_Lines_index.front(), 0);
    EXPECT_EQ(g->Polygon_Lines_index.back(), 2);
    // A point's outline takes 20 vertices, so entry 20 is the first one of the second feature.
    EXPECT_EQ(g->Point_Lines_index[20], 1);
    // One marker per point, per line vertex and per ring vertex.
    EXPECT_EQ(g->VertexPoint_x.size(), 3u * (1 + 2 + 7));
    layer.Destroy();
}

TEST(GLGeometryList, TransformsAndCopies)
{
    OwnedShape p(new KRZPoint(10, 20));
    OwnedShape l(MakeLine({{0, 0}, {100, 50}, {50, 25}}));
    OwnedShape poly(PolygonWithHole());
    GLGeometryList g;
    // Three calls on the same list append to it, and together they fill all seven groups. The
    // shared index 4 does not matter here.
    Feature::AddShapeToGlGeometryList(&g, 4, p.get());
    Feature::AddShapeToGlGeometryList(&g, 4, l.get());
    Feature::AddShapeToGlGeometryList(&g, 4, poly.get());

    // Copies are independent of the source.
    std::unique_ptr<GLGeometryList> copy(g.CopyGeomOnly());
    GLGeometryList other;
    other.CopyGeomOnlyFrom(&g);
    EXPECT_EQ(other.Point_Lines_connect, g.Point_Lines_connect);

    // Neither a generic transformer nor a null one changes the coordinates.
    std::unique_ptr<GeoCoordTransformer> generic(GeoCoordTransformer::GetCoordTransformerGeneric());
    copy->Transform(generic.get());
    copy->Transform(nullptr);
    EXPECT_EQ(copy->Line_Lines_x, g.Line_Lines_x);
    EXPECT_EQ(copy->Point_Triangles_ry, g.Point_Triangles_ry);
    EXPECT_EQ(copy->Polygon_Triangles_y, g.Polygon_Triangles_y);

    std::unique_ptr<GeoCoordTransformer> merc(
        GeoCoordTransformer::GetCoordTransformer(GeoProjection::GetFromEPSG(4326), GeoProjection::GetFromEPSG(3857)));
    // With a generic transformer nothing would move, and the checks below would only report
    // misleading numbers.
    ASSERT_FALSE(merc->IsGeneric());
    copy->Transform(merc.get());
    // Longitude 10 degrees is 10 * pi / 180 earth radii east.
    const float x10 = float(6378137.0 * 10.0 * M_PI / 180.0);
    // x10 is about 1113195 metres, where neighbouring floats lie 0.125 apart, so a tolerance of 1
    // leaves room for rounding.
    EXPECT_NEAR(copy->PointPoint_x[0], x10, 1.0);
    EXPECT_NEAR(copy->VertexPoint_x[0], x10, 1.0);
    EXPECT_NEAR(copy->Point_Lines_rx[5], x10, 1.0);
    EXPECT_NEAR(copy->Point_Triangles_rx[5], x10, 1.0);
    // Latitude 20 degrees maps to about 2.27 million metres north.
    EXPECT_GT(copy->Point_Lines_ry[0], 2.0e6f);
    EXPECT_GT(copy->Point_Triangles_y[0], 2.0e6f);
    EXPECT_NEAR(copy->Line_Lines_x[2], float(6378137.0 * 100.0 * M_PI / 180.0), 10.0);
    // Vertex 4 starts the third exterior segment at (4, 4), and 4 degrees of longitude are about
    // 445000 metres.
    EXPECT_GT(copy->Polygon_Lines_x[4], 4.0e5f);
    EXPECT_GT(copy->Polygon_Triangles_y.back(), 1.0e5f);
    // A transform changes coordinates only. GroupsOf returns the groups in a fixed order, so equal
    // positions in both vectors name the same group.
    const std::vector<Group> before = GroupsOf(g);
    const std::vector<Group> after = GroupsOf(*copy);
    for (size_t i = 0; i < before.size(); i++) {
        SCOPED_TRACE(before[i].name);
        if (before[i].index != nullptr) {
            EXPECT_EQ(*after[i].index, *before[i].index);
            EXPECT_EQ(*after[i].attr, *before[i].attr);
        }
        if (before[i].connect != nullptr) {
            EXPECT_EQ(*after[i].connect, *before[i].connect);
        }
    }
    // The source is untouched by the copy's transform.
    EXPECT_EQ(g.PointPoint_x[0], 10.0f);

    // Screen mapping of 0..100 x 0..50 onto 200 x 100 pixels, y not flipped.
    GLGeometryList s;
    s.CopyGeomOnlyFrom(&g);
    // The box is given as x from 0 to 100, then y from 0 to 50, so both axes scale by 2. The
    // line's (100, 50) becomes (200, 100), its last vertex (50, 25) becomes (100, 50), and the
    // point (10, 20) becomes (20, 40), as do its symbol's origins.
    s.TransformToScreen(BoundingBox(0, 100, 0, 50), 200, 100);
    EXPECT_EQ(s.Line_Lines_x[0], 0.0f);
    EXPECT_EQ(s.Line_Lines_y[0], 0.0f);
    EXPECT_EQ(s.Line_Lines_x[1], 200.0f);
    EXPECT_EQ(s.Line_Lines_y[1], 100.0f);
    EXPECT_EQ(s.Line_Lines_x[3], 100.0f);
    EXPECT_EQ(s.Line_Lines_y[3], 50.0f);
    EXPECT_EQ(s.PointPoint_x[0], 20.0f);
    EXPECT_EQ(s.PointPoint_y[0], 40.0f);
    EXPECT_EQ(s.Point_Lines_rx[0], 20.0f);
    EXPECT_EQ(s.Point_Triangles_ry[0], 40.0f);
    EXPECT_EQ(s.Line_Lines_connect, g.Line_Lines_connect);
    EXPECT_EQ(s.Vertex_Point_attr, g.Vertex_Point_attr);
}
