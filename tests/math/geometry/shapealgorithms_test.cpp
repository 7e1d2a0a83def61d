/*
 * Exercises the shape algebra that cuts two sets of shapes against each other, both through the
 * layer and file operators and through the lower-level call that fills three lists: first operand
 * only, common, second operand only. Small helpers build closed rings, polygons and
 * one-shape-per-feature layers, run an operator, and pull the resulting shapes back out for
 * comparison by area, bounding box or type. Shapes are raw heap pointers that pass into a layer or
 * an owning wrapper, while the three lists are emptied by hand. Pointers taken from a result stay
 * usable only as long as the result file is held. The later tests check OR against an independent
 * union computed by Clipper and against sample points.
 */
#include "math/geometry/shapealgorithms.h"

#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/line.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/point.h"
#include "spatial/geometry/polygon.h"
#include "support/datamodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using Pts = std::vector<std::pair<double, double>>;

// Vertices are added exactly as given and the ring is not closed here, so the point list has to
// repeat its first point at the end. RingArea and Closed depend on that. The caller receives a
// heap object and must hand it to a polygon.
Ring *MakeRing(const Pts &pts)
{
    Ring *r = new Ring();
    for (const auto &p : pts) {
        r->AddVertex(p.first, p.second);
    }
    return r;
}

// Five points, the first repeated, so a ring built from them is closed. With x0 < x1 and y0 < y1
// they run counterclockwise.
Pts Box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// Holes are attached as given, without checking that they lie inside the outer ring; the
// stray-hole test near the end uses this. The caller must put the polygon into a layer, a
// multipolygon or an owner.
KRZPolygon *Polygon(const Pts &outer, const std::vector<Pts> &holes = {})
{
    KRZPolygon *p = new KRZPolygon();
    p->SetExtRing(MakeRing(outer));
    for (const Pts &h : holes) {
        p->AddIntRing(MakeRing(h));
    }
    return p;
}

KRZPolygon *Square(double x0, double y0, double x1, double y1)
{
    return Polygon(Box(x0, y0, x1, y1));
}

// Shoelace sum over consecutive vertex pairs. No edge is added from the last vertex back to the
// first, so the result is right only for a closed ring. For the unit square the four terms are 0,
// 1, 1 and 0, giving 2 * 0.5 = 1. The absolute value makes the winding direction irrelevant.
double RingArea(const Ring *r)
{
    double a = 0.0;
    for (int i = 0; i + 1 < r->GetVertexCount(); i++) {
        const KRZVector2 p = r->GetVertex(i);
        const KRZVector2 q = r->GetVertex(i + 1);
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(a) * 0.5;
}

// Exterior minus holes, so a 10 x 10 box with a 6 x 6 hole gives 64. Points, lines and other
// non-polygon types count as 0, and the type test must come before the cast.
double Area(const KRZShape *s)
{
    if (s->GetType() != SHAPE_POLYGON) {
        return 0.0;
    }
    const KRZPolygon *p = static_cast<const KRZPolygon *>(s);
    double a = RingArea(p->GetExtRing());
    for (int i = 0; i < p->GetIntRingCount(); i++) {
        a -= RingArea(p->GetIntRing(i));
    }
    return a;
}

// The end points are compared exactly, without a tolerance: a ring whose ends differ by a rounding
// step counts as open, as does one with fewer than two vertices.
bool Closed(const Ring *r)
{
    const int n = r->GetVertexCount();
    return n > 1 && r->GetVertex(0).x == r->GetVertex(n - 1).x && r->GetVertex(0).y == r->GetVertex(n - 1).y;
}

// Pieces come back through the single-precision grid of the pair's extent.
constexpr double GridTolerance = 1e-5;

void ExpectBox(const KRZShape *s, double x0, double y0, double x1, double y1)
{
    const BoundingBox b = s->GetBoundingBox();
    EXPECT_NEAR(b.GetMinX(), x0, GridTolerance);
    EXPECT_NEAR(b.GetMinY(), y0, GridTolerance);
    EXPECT_NEAR(b.GetMaxX(), x1, GridTolerance);
    EXPECT_NEAR(b.GetMaxY(), y1, GridTolerance);
}

// Destroy has to run before delete, while the object still exists. Clearing the list afterwards
// drops the dangling pointers and lets a test pass the same list to the next call.
void ReleaseAll(QList<KRZShape *> &list)
{
    for (KRZShape *s : list) {
        s->Destroy();
        delete s;
    }
    list.clear();
}

using krztest::Owned;
using OwnedFile = Owned<ShapeFile>;
using OwnedLayer = Owned<ShapeLayer>;

// A layer with one feature per shape.
OwnedLayer Layer(std::initializer_list<KRZShape *> shapes)
{
    OwnedLayer l(new ShapeLayer());
    for (KRZShape *s : shapes) {
        Feature *f = new Feature();
        f->AddShape(s);
        l->AddFeature(f);
    }
    return l;
}

// The shapes of the result's single layer, one per feature.
std::vector<KRZShape *> Pieces(const ShapeFile *f)
{
    std::vector<KRZShape *> pieces;
    EXPECT_EQ(f->GetLayerCount(), 1);
    if (f->GetLayerCount() != 1) {
        return pieces;
    }
    const ShapeLayer *l = f->GetLayer(0);
    for (int i = 0; i < l->GetFeatureCount(); i++) {
        EXPECT_EQ(l->GetFeature(i)->GetShapeCount(), 1);
        if (l->GetFeature(i)->GetShapeCount() == 1) {
            pieces.push_back(l->GetFeature(i)->GetShape(0));
        }
    }
    return pieces;
}

// Takes ownership of the file that the algebra returns, whereas the two layers stay with the
// caller. Either layer may be null, which gives a file without layers.
OwnedFile Apply(ShapeLayer *a, ShapeLayer *b, int op)
{
    return OwnedFile(ShapeLayerAlgebra(a, b, op));
}

} // namespace

TEST(ShapeAlgebra, IdenticalSquaresPerOperator)
{
    struct Case
    {
        int op;
        size_t pieces;
        double area;
    };
    // Equal squares have only a common part, so AND gives one piece of area 1 while SUB and XOR
    // give nothing. ADD does no cutting and returns both squares, hence two pieces with a total
    // area of 2.
    const Case cases[] = {
        {SHAPEALGEBRA_AND, 1, 1.0},
        {SHAPEALGEBRA_SUB, 0, 0.0},
        {SHAPEALGEBRA_XOR, 0, 0.0},
        {SHAPEALGEBRA_ADD, 2, 2.0},
    };
    OwnedLayer a = Layer({Square(0, 0, 1, 1)});
    OwnedLayer b = Layer({Square(0, 0, 1, 1)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        OwnedFile r = Apply(a.get(), b.get(), c.op);
        // The result is kept in a named variable because the pieces point into it and are read
        // after this statement.
        const std::vector<KRZShape *> pieces = Pieces(r.get());
        ASSERT_EQ(pieces.size(), c.pieces);
        double area = 0.0;
        for (const KRZShape *s : pieces) {
            area += Area(s);
        }
        EXPECT_NEAR(area, c.area, 1e-4);
    }
    // The operands stay as they were.
    EXPECT_EQ(a->GetFeatureCount(), 1);
    EXPECT_EQ(b->GetFeatureCount(), 1);
}

// The small square lies wholly in the large one: nothing is left for the first list, the common
// part is the small square, and the third list gets 4 - 1 = 3.
TEST(ShapeAlgebra, NestedSquares)
{
    Owned<KRZShape> small(Square(0, 0, 1, 1));
    Owned<KRZShape> large(Square(0, 0, 2, 2));
    QList<KRZShape *> a, b, c;
    ShapeAlgebra(small.get(), large.get(), &a, &b, &c);
    EXPECT_TRUE(a.isEmpty());
    ASSERT_EQ(b.size(), 1);
    EXPECT_NEAR(Area(b[0]), 1.0, 1e-4);
    ExpectBox(b[0], 0, 0, 1, 1);
    ASSERT_EQ(c.size(), 1);
    EXPECT_NEAR(Area(c[0]), 3.0, 1e-4);
    ReleaseAll(a);
    ReleaseAll(b);
    ReleaseAll(c);

    OwnedLayer ls = Layer({Square(0, 0, 1, 1)});
    OwnedLayer ll = Layer({Square(0, 0, 2, 2)});
    // Here the result file may be a temporary, since it lives to the end of the full expression
    // and only the emptiness of the list is looked at.
    EXPECT_TRUE(Pieces(Apply(ls.get(), ll.get(), SHAPEALGEBRA_SUB).get()).empty());
}

// A shared edge has no area, so the first square must come back uncut. Coordinates are compared
// exactly and in order, which would fail if the shape had been rotated to another start vertex or
// altered by rounding on the grid.
TEST(ShapeAlgebra, BoxesTouchingAlongAnEdgeDoNotInteract)
{
    OwnedLayer a = Layer({Square(0, 0, 1, 1)});
    OwnedLayer b = Layer({Square(1, 0, 2, 1)});
    OwnedFile r = Apply(a.get(), b.get(), SHAPEALGEBRA_SUB);
    const std::vector<KRZShape *> pieces = Pieces(r.get());
    ASSERT_EQ(pieces.size(), 1u);
    const Ring *ring = static_cast<KRZPolygon *>(pieces[0])->GetExtRing();
    const Pts expected = Box(0, 0, 1, 1);
    ASSERT_EQ(ring->GetVertexCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(ring->GetVertex(int(i)).x, expected[i].first);
        EXPECT_EQ(ring->GetVertex(int(i)).y, expected[i].second);
    }
    // The surviving shape must be a copy: the operand's layer and the result file each own what
    // they hold, so sharing one object would release it twice.
    EXPECT_NE(pieces[0], a->GetFeature(0)->GetShape(0));
}

TEST(ShapeAlgebra, HolesAndIslands)
{
    // A polygon with a hole, intersected with a square over all of it.
    Owned<KRZShape> holed(Polygon(Box(0, 0, 10, 10), {Box(2, 2, 8, 8)}));
    Owned<KRZShape> cover(Square(-1, -1, 11, 11));
    QList<KRZShape *> a, b, c;
    ShapeAlgebra(holed.get(), cover.get(), &a, &b, &c);
    ASSERT_EQ(b.size(), 1);
    const KRZPolygon *p = static_cast<KRZPolygon *>(b[0]);
    ASSERT_EQ(p->GetIntRingCount(), 1);
    EXPECT_TRUE(Closed(p->GetExtRing()));
    EXPECT_TRUE(Closed(p->GetIntRing(0)));
    // 100 for the exterior less 36 for the hole. The hole is also measured by itself, so that a
    // wrong exterior and a wrong hole cannot cancel out.
    EXPECT_NEAR(Area(p), 64.0, 1e-4);
    EXPECT_NEAR(RingArea(p->GetIntRing(0)), 36.0, 1e-4);
    ExpectBox(p, 0, 0, 10, 10);
    ReleaseAll(a);
    ReleaseAll(b);
    ReleaseAll(c);

    // An island inside the hole comes after the polygon whose hole holds it.
    KRZMultiPolygon *withIsland = new KRZMultiPolygon();
    withIsland->Add(Polygon(Box(0, 0, 10, 10), {Box(2, 2, 8, 8)}));
    withIsland->Add(Square(4, 4, 6, 6));
    Owned<KRZShape> island(withIsland);
    // The lists were emptied by ReleaseAll above, so the sizes checked below count this call's
    // output alone.
    ShapeAlgebra(island.get(), cover.get(), &a, &b, &c);
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(static_cast<KRZPolygon *>(b[0])->GetIntRingCount(), 1);
    EXPECT_NEAR(Area(b[0]), 64.0, 1e-4);
    EXPECT_EQ(static_cast<KRZPolygon *>(b[1])->GetIntRingCount(), 0);
    EXPECT_NEAR(Area(b[1]), 4.0, 1e-4);
    EXPECT_TRUE(Closed(static_cast<KRZPolygon *>(b[1])->GetExtRing()));
    ExpectBox(b[1], 4, 4, 6, 6);
    ReleaseAll(a);
    ReleaseAll(b);
    ReleaseAll(c);
}

// The two parts lie apart and only the first is under the covering square, so AND must return that
// part alone, with no trace of the square at x = 5 to 6.
TEST(ShapeAlgebra, MultiPolygonAgainstOneOfItsParts)
{
    KRZMultiPolygon *two = new KRZMultiPolygon();
    two->Add(Square(0, 0, 1, 1));
    two->Add(Square(5, 0, 6, 1));
    OwnedLayer a = Layer({two});
    OwnedLayer b = Layer({Square(-1, -1, 2, 2)});
    OwnedFile r = Apply(a.get(), b.get(), SHAPEALGEBRA_AND);
    const std::vector<KRZShape *> pieces = Pieces(r.get());
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(Area(pieces[0]), 1.0, 1e-4);
    ExpectBox(pieces[0], 0, 0, 1, 1);
}

// The order is part of the result: first operand only, common part, second operand only. The
// overlap is the unit box from (1, 1) to (2, 2), leaving 4 - 1 = 3 on either side. The L-shaped
// remainders still have the bounding boxes of their full squares.
TEST(ShapeAlgebra, OrOfOverlappingSquaresGivesThreePiecesInOrder)
{
    OwnedLayer a = Layer({Square(0, 0, 2, 2)});
    OwnedLayer b = Layer({Square(1, 1, 3, 3)});
    OwnedFile r = Apply(a.get(), b.get(), SHAPEALGEBRA_OR);
    const std::vector<KRZShape *> pieces = Pieces(r.get());
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NEAR(Area(pieces[0]), 3.0, 1e-4);
    ExpectBox(pieces[0], 0, 0, 2, 2);
    EXPECT_NEAR(Area(pieces[1]), 1.0, 1e-4);
    ExpectBox(pieces[1], 1, 1, 2, 2);
    EXPECT_NEAR(Area(pieces[2]), 3.0, 1e-4);
    ExpectBox(pieces[2], 1, 1, 3, 3);
    EXPECT_EQ(a->GetFeatureCount(), 1);
    EXPECT_EQ(b->GetFeatureCount(), 1);
}

// Only areas are cut: points and lines near a polygon pass through.
TEST(ShapeAlgebra, PointsAndLinesPassThrough)
{
    struct Case
    {
        const char *name;
        // A factory rather than a shape, because the layer built in the loop takes over the object
        // it is given.
        std::function<KRZShape *()> make;
        int type;
    };
    const Case cases[] = {
        {"point inside", [] { return new KRZPoint(0.5, 0.5); }, SHAPE_POINT},
        {"line across",
         [] {
             KRZLine *l = new KRZLine();
             l->AddVertex(-1, 0.5);
             l->AddVertex(2, 0.25);
             return l;
         },
         SHAPE_LINE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedLayer shapes = Layer({c.make()});
        OwnedLayer area = Layer({Square(0, 0, 1, 1)});

        OwnedFile subFile = Apply(shapes.get(), area.get(), SHAPEALGEBRA_SUB);
        const std::vector<KRZShape *> kept = Pieces(subFile.get());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0]->GetType(), c.type);

        // A point or line has no common part with the area even when it lies inside it or crosses
        // it.
        EXPECT_TRUE(Pieces(Apply(shapes.get(), area.get(), SHAPEALGEBRA_AND).get()).empty());

        OwnedFile xorFile = Apply(shapes.get(), area.get(), SHAPEALGEBRA_XOR);
        const std::vector<KRZShape *> both = Pieces(xorFile.get());
        ASSERT_EQ(both.size(), 2u);
        EXPECT_EQ(both[0]->GetType(), c.type);
        EXPECT_EQ(both[1]->GetType(), SHAPE_POLYGON);
        EXPECT_NEAR(Area(both[1]), 1.0, 1e-4);

        OwnedFile orFile = Apply(shapes.get(), area.get(), SHAPEALGEBRA_OR);
        EXPECT_EQ(Pieces(orFile.get()).size(), 2u);
    }
}

// Polygons without area cannot be put on the clipping grid; they pass
// through instead of reaching the clipping library.
TEST(ShapeAlgebra, DegeneratePolygonsPassThrough)
{
    // These rings run out and back along one line. They overlap between x = 1 and x = 2, yet the
    // overlap has no area, so SUB keeps the first, XOR keeps both and AND finds nothing.
    OwnedLayer a = Layer({Polygon({{0, 0}, {2, 0}, {0, 0}})});
    OwnedLayer b = Layer({Polygon({{1, 0}, {3, 0}, {1, 0}})});
    EXPECT_EQ(Pieces(Apply(a.get(), b.get(), SHAPEALGEBRA_SUB).get()).size(), 1u);
    EXPECT_EQ(Pieces(Apply(a.get(), b.get(), SHAPEALGEBRA_XOR).get()).size(), 2u);
    EXPECT_TRUE(Pieces(Apply(a.get(), b.get(), SHAPEALGEBRA_AND).get()).empty());

    struct Case
    {
        const char *name;
        Pts first;
        Pts second;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first two rows have collinear rings with a box of zero width or height. In the others a
    // sound unit box meets a ring with an infinite, NaN or huge coordinate; 1e300 is finite as a
    // double but exceeds the float range. In all rows the first shape must stay in the first list
    // and the second in the third.
    const Case cases[] = {
        {"zero width", {{1, 0}, {1, 2}, {1, 0}}, {{1, 1}, {1, 3}, {1, 1}}},
        {"zero height", {{0, 1}, {2, 1}, {0, 1}}, {{1, 1}, {3, 1}, {1, 1}}},
        {"infinite vertex", Box(0, 0, 1, 1), {{0, 0}, {inf, 0}, {0, 1}, {0, 0}}},
        {"not a number", Box(0, 0, 1, 1), {{0, 0}, {0.5, nan}, {1, 1}, {0, 0}}},
        {"beyond single precision", Box(0, 0, 1, 1), {{0, 0}, {1e300, 0}, {0, 1}, {0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Owned<KRZShape> p1(Polygon(c.first));
        Owned<KRZShape> p2(Polygon(c.second));
        QList<KRZShape *> ra, rb, rc;
        EXPECT_NO_THROW(ShapeAlgebra(QList<KRZShape *>{p1.get()}, QList<KRZShape *>{p2.get()}, &ra, &rb, &rc));
        EXPECT_EQ(ra.size(), 1);
        EXPECT_TRUE(rb.isEmpty());
        EXPECT_EQ(rc.size(), 1);
        ReleaseAll(ra);
        ReleaseAll(rb);
        ReleaseAll(rc);
        EXPECT_NO_THROW(ShapeAlgebra(p1.get(), p2.get(), &ra, &rb, &rc));
        EXPECT_TRUE(rb.isEmpty());
        ReleaseAll(ra);
        ReleaseAll(rb);
        ReleaseAll(rc);
    }
}

// The returned file itself must not be null, whichever operand is missing, since the layer count
// is read straight from it.
TEST(ShapeAlgebra, MissingLayerGivesFileWithoutLayers)
{
    OwnedLayer a = Layer({Square(0, 0, 1, 1)});
    EXPECT_EQ(Apply(a.get(), nullptr, SHAPEALGEBRA_AND)->GetLayerCount(), 0);
    EXPECT_EQ(Apply(nullptr, a.get(), SHAPEALGEBRA_OR)->GetLayerCount(), 0);
}

TEST(ShapeAlgebra, ResultCarriesNoAttributesNameOrType)
{
    OwnedLayer a = Layer({Square(0, 0, 2, 2)});
    a->SetName("fields");
    a->SetType(SHAPE_POLYGON);
    a->AddAttribute("v", 3);
    a->SetFeatureAttribute(0, "v", 2.5);
    OwnedLayer b = Layer({Square(1, 1, 3, 3)});
    b->AddAttribute("w", 5);
    // Runs up to one past SHAPEALGEBRA_ADD, so the bare result is also checked for the code that
    // follows the last operator used here.
    for (int op = SHAPEALGEBRA_AND; op <= SHAPEALGEBRA_ADD + 1; op++) {
        SCOPED_TRACE(op);
        OwnedFile r = Apply(a.get(), b.get(), op);
        ASSERT_EQ(r->GetLayerCount(), 1);
        const ShapeLayer *l = r->GetLayer(0);
        EXPECT_TRUE(l->GetName().isEmpty());
        EXPECT_EQ(l->GetType(), 0);
        EXPECT_EQ(l->GetNumberOfAttributes(), 0);
        EXPECT_FALSE(r->GetProjection().IsGeneric());
        EXPECT_TRUE(r->GetProjection().GetWKT().isEmpty());
        EXPECT_TRUE(r->AS_FileName.isEmpty());
    }
    // An unknown code adds.
    EXPECT_EQ(Pieces(Apply(a.get(), b.get(), 99).get()).size(), 2u);
}

TEST(ShapeAlgebra, GridCoordinatesStayWithinRange)
{
    Owned<KRZPolygon> p1(Polygon(Box(-100, 20, 300, 60), {Box(0, 30, 10, 40)}));
    Owned<KRZPolygon> p2(Square(250, 50, 400, 70));
    BoundingBox extent = p1->GetBoundingBox();
    extent.MergeWith(p2->GetBoundingBox());
    // The merged extent is -100 to 400 by 20 to 70. Widening it threefold places its corners at a
    // third of the grid's half-width, which leaves room around the shapes.
    extent.Scale(3.0);
    ClipperLib::Paths paths;
    // The last argument is the index of the first path to write, and the return value is the next
    // free index. Two rings starting at 0 give 2, then one ring starting at 2 gives 3.
    EXPECT_EQ(PolygonToClipperPath(p1.get(), &paths, extent, 0), 2);
    EXPECT_EQ(PolygonToClipperPath(p2.get(), &paths, extent, 2), 3);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].size(), 5u);
    EXPECT_EQ(paths[1].size(), 5u);
    for (const ClipperLib::Path &path : paths) {
        for (const ClipperLib::IntPoint &pt : path) {
            // Clipper refuses coordinates beyond about 4.6e18 in its 64-bit build, so staying near
            // 3e18 keeps the paths within its range.
            EXPECT_LE(std::fabs(double(pt.X)), 3.0001e18);
            EXPECT_LE(std::fabs(double(pt.Y)), 3.0001e18);
        }
    }
    // The combined extent's corners are the grid's thirds.
    EXPECT_NEAR(double(paths[0][0].X), -3e18, 1e12);
    // Vertex 2 of a box is its upper right corner, here (400, 70), which is also the maximum
    // corner of the merged extent.
    EXPECT_NEAR(double(paths[2][2].X), 3e18, 1e12);
    EXPECT_NEAR(double(paths[2][2].Y), 3e18, 1e12);
    KRZPolygon noRing;
    // A polygon without an exterior ring adds no path, so the index comes back unchanged.
    EXPECT_EQ(PolygonToClipperPath(&noRing, &paths, extent, 3), 3);
}

// Second layers sit far from the first ones, so using them by mistake would add pieces or change
// the areas. The files also carry a projection, to show that it is not passed on to the result.
TEST(ShapeAlgebra, ShapeFileOperatorsUseTheFirstLayers)
{
    auto fileOf = [](std::initializer_list<KRZShape *> first, std::initializer_list<KRZShape *> second) {
        OwnedFile f(new ShapeFile());
        f->AddLayer(Layer(first).release());
        f->AddLayer(Layer(second).release());
        f->SetProjection(GeoProjection::GetFromEPSG(4326));
        return f;
    };
    OwnedFile a = fileOf({Square(0, 0, 2, 2)}, {Square(10, 10, 11, 11)});
    OwnedFile b = fileOf({Square(1, 1, 3, 3)}, {Square(20, 20, 21, 21)});
    struct Case
    {
        const char *name;
        ShapeFile *(ShapeFile::*op)(ShapeFile *);
        std::vector<double> areas;
    };
    const Case cases[] = {
        {"and", &ShapeFile::AS_And, {1}},
        {"or", &ShapeFile::AS_Or, {3, 1, 3}},
        {"sub", &ShapeFile::AS_Sub, {3}},
        {"xor", &ShapeFile::AS_Xor, {3, 3}},
        {"add", &ShapeFile::AS_Add, {4, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The outer parentheses are required: a call binds tighter than .*, while c.op is resolved
        // before it.
        OwnedFile r(((*a).*c.op)(b.get()));
        const std::vector<KRZShape *> pieces = Pieces(r.get());
        ASSERT_EQ(pieces.size(), c.areas.size());
        for (size_t i = 0; i < pieces.size(); i++) {
            EXPECT_NEAR(Area(pieces[i]), c.areas[i], 1e-4);
        }
        EXPECT_TRUE(r->GetProjection().GetWKT().isEmpty());
    }
    ShapeFile empty;
    OwnedFile none(empty.AS_And(a.get()));
    EXPECT_EQ(none->GetLayerCount(), 0);
    OwnedFile none2(a->AS_Sub(&empty));
    EXPECT_EQ(none2->GetLayerCount(), 0);
}

namespace
{

// Even-odd parity of every ring of a polygon piece, in double precision.
bool Covers(const KRZShape *s, double x, double y)
{
    if (s->GetType() != SHAPE_POLYGON) {
        return false;
    }
    const KRZPolygon *p = static_cast<const KRZPolygon *>(s);
    std::vector<const Ring *> rings{p->GetExtRing()};
    for (int i = 0; i < p->GetIntRingCount(); i++) {
        rings.push_back(p->GetIntRing(i));
    }
    bool in = false;
    for (const Ring *r : rings) {
        const double *v = r->GetVertexData();
        const int n = r->GetVertexCount();
        // j trails i by one vertex and starts at the last, so the wrap-around edge is included. In
        // a closed ring that edge has zero length and cannot flip the state.
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const double xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
            // The first test lets through only edges whose ends lie on different sides of y, so yj
            // - yi is not zero in the division that follows.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
                in = !in;
            }
        }
    }
    return in;
}

struct SquareSpec
{
    double x0, y0, x1, y1;
};

// The area of the union of the squares, by the clipping library alone.
double UnionArea(const std::vector<SquareSpec> &squares)
{
    ClipperLib::Paths paths;
    for (const SquareSpec &q : squares) {
        // Clipper works on integers. With a scale of 1024, whole-number corners convert exactly,
        // and the area must be divided by 1024 twice.
        const auto c = [](double v) { return ClipperLib::cInt(std::llround(v * 1024.0)); };
        paths.push_back({{c(q.x0), c(q.y0)}, {c(q.x1), c(q.y0)}, {c(q.x1), c(q.y1)}, {c(q.x0), c(q.y1)}});
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths joined;
    // The squares all wind the same way, so non-zero filling merges overlaps; even-odd filling
    // would cut out places covered twice.
    clipper.Execute(ClipperLib::ctUnion, joined, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0.0;
    for (const ClipperLib::Path &path : joined) {
        // Areas are signed and Clipper winds holes opposite to outer paths, so gaps enclosed by
        // the squares subtract themselves from the sum.
        area += ClipperLib::Area(path);
    }
    return std::fabs(area) / (1024.0 * 1024.0);
}

// The union's pieces must add up to the area that the inputs cover together,
// and no sample point (off every grid line) may lie in two pieces.
void ExpectSoundUnion(ShapeLayer *a, ShapeLayer *b, double unionArea, double sampleMax)
{
    OwnedFile r = Apply(a, b, SHAPEALGEBRA_OR);
    const std::vector<KRZShape *> pieces = Pieces(r.get());
    double area = 0.0;
    for (const KRZShape *s : pieces) {
        area += Area(s);
    }
    EXPECT_NEAR(area, unionArea, 1e-6 * unionArea);
    int doubles = 0;
    for (double x = 0.125; x < sampleMax && doubles == 0; x += 0.25) {
        for (double y = 0.125; y < sampleMax; y += 0.25) {
            int n = 0;
            for (const KRZShape *s : pieces) {
                n += Covers(s, x, y) ? 1 : 0;
            }
            if (n > 1) {
                doubles++;
                ADD_FAILURE() << "(" << x << ", " << y << ") lies in " << n << " pieces";
                break;
            }
        }
    }
}

} // namespace

TEST(ShapeAlgebra, OrCoversEveryPointOnce)
{
    struct Case
    {
        const char *name;
        std::function<KRZShape *()> first;
        std::function<KRZShape *()> second;
        double area;
    };
    // In the last two rows the holed polygon covers 100 - 16 = 84, and the square from (2, 2) to
    // (6, 6) fills the hole's corner from (4, 4) to (6, 6), adding 4 to give 88. Both operand
    // orders are listed because the operands are not treated alike in the output.
    const Case cases[] = {
        {"small inside large", [] { return Square(1, 1, 2, 2); }, [] { return Square(0, 0, 4, 4); }, 16.0},
        {"large around small", [] { return Square(0, 0, 4, 4); }, [] { return Square(1, 1, 2, 2); }, 16.0},
        {"disjoint", [] { return Square(0, 0, 1, 1); }, [] { return Square(3, 3, 4, 4); }, 2.0},
        {"equal", [] { return Square(0, 0, 1, 1); }, [] { return Square(0, 0, 1, 1); }, 1.0},
        {"square inside a polygon whose hole cuts it",
         [] { return Square(2, 2, 6, 6); },
         [] { return Polygon(Box(0, 0, 10, 10), {Box(4, 4, 8, 8)}); },
         88.0},
        {"polygon whose hole cuts a square inside it",
         [] { return Polygon(Box(0, 0, 10, 10), {Box(4, 4, 8, 8)}); },
         [] { return Square(2, 2, 6, 6); },
         88.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedLayer a = Layer({c.first()});
        OwnedLayer b = Layer({c.second()});
        ExpectSoundUnion(a.get(), b.get(), c.area, 10.0);
    }
}

// Squares are dealt at random to two layers, so overlaps also occur within a layer and one layer
// may stay empty. The fixed seed makes a failing trial repeatable with the same standard library.
// The largest coordinate is 12 + 8 = 20, which is why sampling stops there.
TEST(ShapeAlgebra, OrOfRandomSquareLayersMatchesTheUnion)
{
    std::mt19937 gen(15);
    std::uniform_int_distribution<int> count(2, 6);
    std::uniform_int_distribution<int> corner(0, 12);
    std::uniform_int_distribution<int> side(1, 8);
    std::uniform_int_distribution<int> layer(0, 1);
    for (int trial = 0; trial < 200; trial++) {
        SCOPED_TRACE(trial);
        std::vector<SquareSpec> squares;
        OwnedLayer a(new ShapeLayer());
        OwnedLayer b(new ShapeLayer());
        const int n = count(gen);
        for (int i = 0; i < n; i++) {
            const double x = corner(gen), y = corner(gen), s = side(gen);
            squares.push_back({x, y, x + s, y + s});
            Feature *f = new Feature();
            f->AddShape(Square(x, y, x + s, y + s));
            (layer(gen) == 0 ? a : b)->AddFeature(f);
        }
        ExpectSoundUnion(a.get(), b.get(), UnionArea(squares), 20.0);
        // A failure stays set for the rest of the test, so going on would bury the first bad trial
        // under later ones.
        if (HasFailure()) {
            break;
        }
    }
}

TEST(ShapeAlgebra, HoleOutsideItsExteriorBoxStaysOnTheGrid)
{
    // A broken polygon whose hole lies far beyond its exterior's box (beyond
    // the widened extent of the two exteriors too): every ring must map
    // inside the grid, or the conversion overflows.
    OwnedLayer a = Layer({Polygon(Box(0, 0, 4, 4), {Box(20, 1, 22, 2)})});
    OwnedLayer b = Layer({Square(1, 1, 3, 3)});
    OwnedFile r = Apply(a.get(), b.get(), SHAPEALGEBRA_AND);
    const std::vector<KRZShape *> pieces = Pieces(r.get());
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(Area(pieces[0]), 4.0, 1e-4);
    ExpectBox(pieces[0], 1, 1, 3, 3);

    // Under even-odd filling the stray hole is an area of its own.
    OwnedFile u = Apply(a.get(), b.get(), SHAPEALGEBRA_OR);
    double area = 0.0;
    for (const KRZShape *s : Pieces(u.get())) {
        area += Area(s);
        const BoundingBox box = s->GetBoundingBox();
        EXPECT_GE(box.GetMinX(), -GridTolerance);
        EXPECT_LE(box.GetMaxX(), 22 + GridTolerance);
    }
    // The second square lies inside the first polygon's exterior, so the total is 16 for that
    // exterior plus 2 for the stray ring.
    EXPECT_NEAR(area, 18.0, 1e-4);
}
