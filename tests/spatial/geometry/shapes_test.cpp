/*
 * Exercises the shape classes through their common operations: nearest vertex or edge,
 * containment, moving, copying and destroying. Nearest-location queries can also hand back
 * addresses inside a shape's own coordinate storage, and MoveVertex takes those addresses to find
 * the vertex to shift, so a query comes before an edit. Shapes that find nothing answer with huge
 * sentinel coordinates, which lets a search over several rings or parts pass over them. Rings and
 * parts are handed over as raw pointers to the shape that will own them, while the helpers wrap
 * free-standing shapes in an owning pointer.
 */
#include "spatial/geometry/krztriangle.h"
#include "spatial/geometry/line.h"
#include "spatial/geometry/multiline.h"
#include "spatial/geometry/multipoint.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/point.h"
#include "spatial/geometry/polygon.h"
#include "support/datamodel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

// Shapes that own their rings or parts through raw pointers cannot be copied
// by value (a copy would free them twice); Copy() is the way.
template <typename T>
constexpr bool NotCopyable = !std::is_copy_constructible<T>::value && !std::is_copy_assignable<T>::value;
// The constant is true just when both copy construction and copy assignment are unavailable, so a
// type that regains one of them stops the build here.
static_assert(NotCopyable<KRZPolygon>, "a copied polygon frees its rings twice");
static_assert(NotCopyable<KRZMultiPoint>, "a copied multi-point frees its parts twice");
static_assert(NotCopyable<KRZMultiLine>, "a copied multi-line frees its parts twice");
static_assert(NotCopyable<KRZMultiPolygon>, "a copied multi-polygon frees its parts twice");

using krztest::Own;
using krztest::Owned;

// An empty list gives a line without vertices, which several tests use as an edge case. To put the
// result into a multi-line, release the pointer first, because the container takes over the part.
Owned<KRZLine> Line(std::initializer_list<std::pair<double, double>> pts)
{
    auto l = Own(new KRZLine());
    for (const auto &p : pts) {
        l->AddVertex(p.first, p.second);
    }
    return l;
}

// Returns a raw pointer meant to be passed straight to SetExtRing or AddIntRing. The ring is
// stored as given: a caller that wants it closed must repeat the first point.
Ring *MakeRing(std::initializer_list<std::pair<double, double>> pts)
{
    Ring *r = new Ring();
    for (const auto &p : pts) {
        r->AddVertex(p.first, p.second);
    }
    return r;
}

Owned<KRZPolygon> Square21()
{
    auto p = Own(new KRZPolygon());
    p->SetAsSquare(KRZVector2(0, 0), KRZVector2(2, 1));
    return p;
}

// The hole spans x 0.5..1.5 and y 0.25..0.75 and is closed by its fifth point. Other tests rely on
// the order: vertex 2 is (1.5, 0.75).
Owned<KRZPolygon> Square21WithHole()
{
    auto p = Square21();
    p->AddIntRing(MakeRing({{0.5, 0.25}, {0.5, 0.75}, {1.5, 0.75}, {1.5, 0.25}, {0.5, 0.25}}));
    return p;
}

// Compares as floats within a few units in the last place, which also suits the sentinels 1e30 and
// 1e31, as neither has an exact float form.
void ExpectAt(KRZVector2 v, float x, float y)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
}

void ExpectBox(const BoundingBox &b, double x0, double x1, double y0, double y1)
{
    EXPECT_DOUBLE_EQ(b.m_MinX, x0);
    EXPECT_DOUBLE_EQ(b.m_MaxX, x1);
    EXPECT_DOUBLE_EQ(b.m_MinY, y0);
    EXPECT_DOUBLE_EQ(b.m_MaxY, y1);
}

// A non-null marker that is compared but not dereferenced. It separates an out-parameter that the
// callee set to null from one that it left untouched.
const double *const kUnset = reinterpret_cast<const double *>(0x1);

TEST(Shapes, QueryTable)
{
    struct Case
    {
        std::string what;
        // Holding the query as a callable delays it until the loop has set the trace text. The
        // lambdas capture the shapes by reference, so the shapes must be declared before the table
        // and outlive it.
        std::function<KRZVector2()> query;
        float x, y;
    };
    auto line = Line({{0, 0}, {10, 0}});
    auto one = Line({{3, 4}});
    auto none = Line({});
    auto twoEqualVertices = Line({{-1, 0}, {1, 0}});
    auto twoEqualSegments = Line({{-1, 1}, {1, 1}, {1, -1}, {-1, -1}});
    // A perpendicular foot beyond a segment is clamped to its end: from (15, 0) the answer is (10,
    // 0). Of equally near candidates the first one stays. A line with fewer than two vertices has
    // no edge and gives 1e30, while a missing vertex gives 1e31.
    const std::vector<Case> cases = {
        {"line edge from (5,3)", [&] { return line->GetClosestEdgeLocation(KRZVector2(5, 3)); }, 5, 0},
        {"line edge from (-4,1)", [&] { return line->GetClosestEdgeLocation(KRZVector2(-4, 1)); }, 0, 0},
        {"line edge from (15,0)", [&] { return line->GetClosestEdgeLocation(KRZVector2(15, 0)); }, 10, 0},
        {"one-vertex line edge", [&] { return one->GetClosestEdgeLocation(KRZVector2(0, 0)); }, 1e30f, 1e30f},
        {"one-vertex line vertex", [&] { return one->GetClosestVertex(KRZVector2(0, 0)); }, 3, 4},
        {"empty line vertex", [&] { return none->GetClosestVertex(KRZVector2(0, 0)); }, 1e31f, 1e31f},
        {"empty line edge", [&] { return none->GetClosestEdgeLocation(KRZVector2(0, 0)); }, 1e30f, 1e30f},
        {"equal vertices: first", [&] { return twoEqualVertices->GetClosestVertex(KRZVector2(0, 0)); }, -1, 0},
        {"equal segments: first", [&] { return twoEqualSegments->GetClosestEdgeLocation(KRZVector2(0, 0)); }, 0, 1},
        {"zero-length segment", [&] { return Line({{2, 2}, {2, 2}})->GetClosestEdgeLocation(KRZVector2(0, 0)); }, 2, 2},
        {"point, whatever the position", [&] { return KRZPoint(1.5, -2).GetClosestEdgeLocation(KRZVector2(9, 9)); }, 1.5,
         -2},
        {"triangle keeps the base search", [&] { return KRZTriangle(1, 1, 3, 1, 1, 3).GetClosestVertex(KRZVector2(1, 1)); },
         0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectAt(c.query(), c.x, c.y);
    }

    EXPECT_DOUBLE_EQ(line->GetDistanceToPoint(KRZVector2(5, 2)), 2.0);
    // Distance is measured to edges, so a lone vertex counts as nothing found, even though the
    // vertex query on the same line succeeds.
    EXPECT_DOUBLE_EQ(one->GetDistanceToPoint(KRZVector2(0, 0)), 1e31);
    EXPECT_DOUBLE_EQ(none->GetDistanceToPoint(KRZVector2(0, 0)), 1e31);
    // The point is exactly 2 away and the limit is inclusive, so 2.0 accepts it and 1.99 does not.
    EXPECT_TRUE(line->Contains(KRZVector2(5, 2), 2.0));
    EXPECT_FALSE(line->Contains(KRZVector2(5, 2), 1.99));
    EXPECT_FALSE(none->Contains(KRZVector2(0, 0), 1e6));
    // Even its own vertex is not contained by a one-vertex line: the distance stays 1e31, far
    // above the tolerance of 1e6.
    EXPECT_FALSE(one->Contains(KRZVector2(3, 4), 1e6));

    KRZPoint p(1, 1);
    EXPECT_TRUE(p.Contains(KRZVector2(1, 1), 0.0));
    EXPECT_FALSE(p.Contains(KRZVector2(1, 1.5f), 0.0));
    // The offset (3, 4) has length 5, right on the inclusive limit.
    EXPECT_TRUE(p.Contains(KRZVector2(4, 5), 5.0));
}

TEST(Shapes, PointerFormsOfEmptyAndOneVertexShapes)
{
    auto one = Line({{3, 4}});
    auto none = Line({});
    double *x1 = const_cast<double *>(kUnset), *y1 = x1, *x2 = x1, *y2 = x1;
    ExpectAt(one->GetClosestEdgeLocationP(KRZVector2(0, 0), &x1, &y1, &x2, &y2), 1e30f, 1e30f);
    EXPECT_EQ(x1, nullptr);
    EXPECT_EQ(y2, nullptr);

    // The previous call set these to null, so the marker must be put back before the next check
    // can prove anything.
    x1 = y1 = const_cast<double *>(kUnset);
    ExpectAt(none->GetClosestVertexP(KRZVector2(0, 0), &x1, &y1), 1e31f, 1e31f);
    EXPECT_EQ(x1, nullptr);
    EXPECT_EQ(y1, nullptr);

    // Null out-parameters are allowed.
    ExpectAt(one->GetClosestVertexP(KRZVector2(0, 0), nullptr, nullptr), 3, 4);

    // Vertex access is range-checked at both ends; an index equal to the count and a negative one
    // both throw.
    EXPECT_THROW(none->GetVertex(0), std::out_of_range);
    EXPECT_THROW(one->GetVertex(1), std::out_of_range);
    EXPECT_THROW(one->GetVertex(-1), std::out_of_range);
}

TEST(Shapes, PolygonContainment)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    // Left and bottom edges are inside, right and top edges outside.
    const std::vector<Case> square = {{1, 0.5f, true}, {3, 0.5f, false}, {2.1f, 0.5f, false}, {0, 0.5f, true},
                                      {2, 0.5f, false}, {1, 1, false},     {1, 0, true}};
    // The hole covers x 0.5..1.5, so x = 1 falls in it, while 0.25 and 1.75 lie in the solid
    // strips at either side.
    const std::vector<Case> withHole = {{1, 0.5f, false}, {0.25f, 0.5f, true}, {1.75f, 0.5f, true}};
    auto plain = Square21();
    auto holed = Square21WithHole();
    // The answers are the same for each tolerance: a polygon's own containment test ignores it,
    // and (2.1, 0.5) stays outside even at 10.
    for (double tol : {0.0, 0.5, 10.0}) {
        for (const Case &c : square) {
            EXPECT_EQ(plain->Contains(KRZVector2(c.x, c.y), tol), c.inside) << c.x << "," << c.y << " tol " << tol;
        }
        for (const Case &c : withHole) {
            EXPECT_EQ(holed->Contains(KRZVector2(c.x, c.y), tol), c.inside) << c.x << "," << c.y << " tol " << tol;
        }
    }

    auto tri = Own(new KRZPolygon(0, 0, 2, 0, 0, 2));
    EXPECT_TRUE(tri->Contains(KRZVector2(0.5f, 0.5f), 0));
    // (1.5, 1.5) is within the bounding box 0..2 but beyond the slanted side x + y = 2, so a box
    // test alone would give the wrong answer.
    EXPECT_FALSE(tri->Contains(KRZVector2(1.5f, 1.5f), 0));
    ExpectBox(tri->GetBoundingBox(), 0, 2, 0, 2);
}

TEST(Shapes, PolygonWithEmptyRingsAnswersWithoutThrowing)
{
    // Two different kinds of missing outline: here an exterior ring exists but has no vertices,
    // and below there is no exterior ring at all.
    auto emptyExt = Own(new KRZPolygon());
    emptyExt->SetExtRing(new Ring());
    emptyExt->AddIntRing(MakeRing({{0, 0}, {1, 0}, {1, 1}}));
    auto noExt = Own(new KRZPolygon());
    for (KRZPolygon *p : {emptyExt.get(), noExt.get()}) {
        // Reading a vertex of an empty ring throws, so containment has to notice the empty ring
        // before it reads one.
        EXPECT_NO_THROW(EXPECT_FALSE(p->Contains(KRZVector2(0.5f, 0.2f), 0)));
        double *x1 = const_cast<double *>(kUnset), *y1 = x1, *x2 = x1, *y2 = x1;
        // The other polygon is left out because its hole has vertices and gives a real answer,
        // which is checked after the loop.
        if (p == noExt.get()) {
            ExpectAt(p->GetClosestVertexP(KRZVector2(0, 0), &x1, &y1), 1e31f, 1e31f);
            ExpectAt(p->GetClosestEdgeLocationP(KRZVector2(0, 0), &x1, &y1, &x2, &y2), 1e31f, 1e31f);
            EXPECT_EQ(x1, nullptr);
            EXPECT_EQ(y2, nullptr);
        }
    }
    // The empty exterior ring gives its sentinel, so the hole's answer wins.
    ExpectAt(emptyExt->GetClosestVertex(KRZVector2(5, 5)), 1, 1);

    auto emptyHole = Square21();
    // An empty hole cuts nothing out of the square, and its sentinel must not beat the exterior's
    // vertices or edges.
    emptyHole->AddIntRing(new Ring());
    EXPECT_NO_THROW(EXPECT_TRUE(emptyHole->Contains(KRZVector2(1, 0.5f), 0)));
    ExpectAt(emptyHole->GetClosestVertex(KRZVector2(2.2f, 1.1f)), 2, 1);
    ExpectAt(emptyHole->GetClosestEdgeLocation(KRZVector2(1, 1.5f)), 1, 1);

    Ring empty;
    ExpectAt(empty.GetClosestVertex(KRZVector2(0, 0)), 1e31f, 1e31f);
    // A ring reports 1e31 for a missing edge as well as for a missing vertex, unlike a line, whose
    // missing edge gives 1e30.
    ExpectAt(empty.GetClosestEdgeLocation(KRZVector2(0, 0)), 1e31f, 1e31f);
    EXPECT_THROW(empty.GetVertex(0), std::out_of_range);
}

TEST(Shapes, TiesKeepTheFirstCandidate)
{
    // Exterior ring and hole equally near: the exterior ring wins.
    auto p = Own(new KRZPolygon());
    // From (1, 1) both (0, 0) and hole vertex (2, 2) are at distance √2, a true tie. The second
    // hole's nearest corner, (2.5, 0.5), is farther at about 1.58.
    p->SetExtRing(MakeRing({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}));
    p->AddIntRing(MakeRing({{2, 2}, {3, 2}, {3, 3}, {2, 2}}));
    p->AddIntRing(MakeRing({{2.5, 0.5}, {3.5, 0.5}, {3.5, 1}, {2.5, 0.5}}));
    double *x = nullptr, *y = nullptr;
    ExpectAt(p->GetClosestVertexP(KRZVector2(1, 1), &x, &y), 0, 0);
    // The address points into the ring's own storage, where x and y alternate, so vertex 0 has its
    // x at the very start.
    EXPECT_EQ(x, p->GetExtRing()->GetVertexData());
    // Hole 2's edge is nearer than the exterior's: its addresses come back.
    double *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    // The exterior edge y = 0 is 0.3 away and the hole edge y = 0.5 only 0.2. The four addresses
    // are the x and y of both edge ends, so the last one is element 3 of the ring's data.
    ExpectAt(p->GetClosestEdgeLocationP(KRZVector2(3, 0.3f), &a, &b, &c, &d), 3, 0.5f);
    EXPECT_EQ(a, p->GetIntRing(1)->GetVertexData());
    EXPECT_EQ(d, p->GetIntRing(1)->GetVertexData() + 3);

    // Two parts equally near: the first part wins.
    KRZMultiPoint mp;
    mp.Add(new KRZPoint(-1, 0));
    mp.Add(new KRZPoint(1, 0));
    ExpectAt(mp.GetClosestVertex(KRZVector2(0, 0)), -1, 0);
    KRZMultiLine ml;
    ml.Add(Line({{-1, -1}, {-1, 1}}).release());
    ml.Add(Line({{1, -1}, {1, 1}}).release());
    ExpectAt(ml.GetClosestEdgeLocation(KRZVector2(0, 0)), -1, 0);
    // A part that finds nothing gives way to the others.
    KRZMultiLine withEmpty;
    // The empty line goes in first, so its sentinel is the first candidate and a later part has to
    // replace it.
    withEmpty.Add(new KRZLine());
    withEmpty.Add(Line({{7, 7}, {8, 8}}).release());
    ExpectAt(withEmpty.GetClosestVertex(KRZVector2(0, 0)), 7, 7);
    for (KRZShape *s : std::vector<KRZShape *>{&mp, &ml, &withEmpty}) {
        s->Destroy();
    }

    KRZMultiPolygon empty;
    ExpectAt(empty.GetClosestEdgeLocation(KRZVector2(0, 0)), 1e31f, 1e31f);
    EXPECT_FALSE(empty.Contains(KRZVector2(0, 0), 1));
}

TEST(Shapes, TriangleSegmentsAndCircles)
{
    const KRZVector2 a(0, 0), b(4, 0), c(0, 4);
    const std::vector<KRZVector2> inside = {a, b, c, {2, 0}, {0, 2}, {2, 2}, {1, 1}};
    // The same triangle in both windings; corners and points on the sides count as inside in
    // either.
    for (const KRZTriangle &t : {KRZTriangle(0, 0, 4, 0, 0, 4), KRZTriangle(0, 0, 0, 4, 4, 0)}) {
        for (const KRZVector2 &p : inside) {
            EXPECT_TRUE(t.Contains(p, 0)) << p.x << " " << p.y;
        }
        // 2.1 + 2.1 = 4.2 exceeds 4, so the point is just past the slanted side. The tolerance of
        // 100 makes no difference.
        EXPECT_FALSE(t.Contains(KRZVector2(2.1f, 2.1f), 100));
        EXPECT_FALSE(t.Contains(KRZVector2(-0.1f, 1), 100));
    }
    KRZTriangle moved(0, 0, 4, 0, 0, 4);
    moved.Move(KRZVector2(10, 10));
    EXPECT_TRUE(moved.Contains(KRZVector2(1, 1), 0));
    EXPECT_EQ(moved.Buffer(1.0), nullptr);

    struct Seg
    {
        std::string what;
        KRZVector2 p1, p2, p3, p4;
        bool meet;
    };
    // Touching at an end point counts as meeting. For collinear segments the extents decide: 0..2
    // and 1..3 share a stretch, 0..1 and 2..3 do not.
    const std::vector<Seg> segs = {
        {"shared end point", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true},
        {"collinear, disjoint", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"collinear, overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
    };
    for (const Seg &s : segs) {
        EXPECT_EQ(KRZPolygon::segmentIntersect(s.p1, s.p2, s.p3, s.p4), s.meet) << s.what;
    }

    auto square = Own(new KRZLine());
    square->SetAsSquare(KRZVector2(0, 0), KRZVector2(2, 1));
    // The square comes out closed: four corners plus a repeat of the first. It goes up the left
    // side first, hence (0, 1) at index 1.
    ASSERT_EQ(square->GetVertexCount(), 5);
    ExpectAt(square->GetVertex(1), 0, 1);
    ExpectAt(square->GetVertex(4), 0, 0);
    ExpectBox(square->GetBoundingBox(), 0, 2, 0, 1);

    auto ngon = Own(new KRZPolygon());
    ngon->SetAsRegularNGon(KRZVector2(0, 0), 1, 4);
    auto nline = Own(new KRZLine());
    nline->SetAsRegularNGon(KRZVector2(0, 0), 1, 4);
    // Unlike the square, the regular shape is left open, with one vertex per corner. It starts at
    // the top and runs clockwise.
    ASSERT_EQ(ngon->GetExtRing()->GetVertexCount(), 4);
    ASSERT_EQ(nline->GetVertexCount(), 4);
    const float expect[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    for (int i = 0; i < 4; i++) {
        // The shortened pi makes the angles drift by at most about 4e-6 by the last vertex, which
        // the margin of 1e-5 covers.
        EXPECT_NEAR(ngon->GetExtRing()->GetVertex(i).x, expect[i][0], 1e-5);
        EXPECT_NEAR(ngon->GetExtRing()->GetVertex(i).y, expect[i][1], 1e-5);
        EXPECT_EQ(nline->GetVertex(i).x, ngon->GetExtRing()->GetVertex(i).x);
    }
    // Pi is taken as 3.14159, so the second vertex is not exactly (1, 0).
    EXPECT_NE(ngon->GetExtRing()->GetVertexData()[3], std::cos(3.14159265358979 / 2));
}

TEST(Shapes, MultiPolygonToleranceOnlyWidensTheBoxTest)
{
    KRZMultiPolygon mp;
    mp.Add(Square21().release());
    // (2.1, 0.5) passes the box test once the box is widened by 0.5, but then the square itself
    // rejects it. For points, below, the tolerance is a real distance.
    EXPECT_FALSE(mp.Contains(KRZVector2(2.1f, 0.5f), 0.5));
    EXPECT_TRUE(mp.Contains(KRZVector2(1, 0.5f), 0));
    KRZMultiPoint pts;
    pts.Add(new KRZPoint(5, 5));
    EXPECT_TRUE(pts.Contains(KRZVector2(5.5f, 5), 0.5));
    EXPECT_FALSE(pts.Contains(KRZVector2(5.6f, 5), 0.5));
    mp.Destroy();
    pts.Destroy();
}

TEST(Shapes, MoveVertexMovesExactlyTheAddressedVertex)
{
    // Line vertex 2.
    auto line = Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    double *x = nullptr, *y = nullptr;
    // An inner vertex is chosen so that an index that is off by one would show up in the
    // neighbours checked below.
    ExpectAt(line->GetClosestVertexP(KRZVector2(2.1f, 0.2f), &x, &y), 2, 0);
    // The vector is an offset, not a destination: (2, 0) plus (0.5, 5) gives (2.5, 5), and the box
    // grows to y 5.
    line->MoveVertex(x, y, KRZVector2(0.5f, 5));
    ExpectAt(line->GetVertex(1), 1, 0);
    ExpectAt(line->GetVertex(2), 2.5f, 5);
    ExpectAt(line->GetVertex(3), 3, 0);
    ExpectBox(line->GetBoundingBox(), 0, 3, 0, 5);

    // A hole's vertex: the polygon's box stays that of the exterior ring.
    auto holed = Square21WithHole();
    ExpectAt(holed->GetClosestVertexP(KRZVector2(1.4f, 0.7f), &x, &y), 1.5f, 0.75f);
    // Element 4 is the x of vertex 2, since each vertex takes two doubles.
    EXPECT_EQ(x, holed->GetIntRing(0)->GetVertexData() + 4);
    holed->MoveVertex(x, y, KRZVector2(10, 10));
    ExpectAt(holed->GetIntRing(0)->GetVertex(2), 11.5f, 10.75f);
    ExpectBox(holed->GetBoundingBox(), 0, 2, 0, 1);
    for (int i = 0; i < 5; i++) {
        EXPECT_LE(holed->GetExtRing()->GetVertex(i).x, 2.0f);
    }

    // The nearest point of a multi-point; the set's box follows.
    KRZMultiPoint mp;
    mp.Add(new KRZPoint(0, 0));
    mp.Add(new KRZPoint(4, 4));
    ExpectAt(mp.GetClosestVertexP(KRZVector2(3, 3), &x, &y), 4, 4);
    mp.MoveVertex(x, y, KRZVector2(1, 2));
    // A point returns its own position whatever the query, so this is a way to read its
    // coordinates: (4, 4) plus (1, 2).
    ExpectAt(mp.GetPoint(1)->GetClosestVertex(KRZVector2()), 5, 6);
    ExpectAt(mp.GetPoint(0)->GetClosestVertex(KRZVector2()), 0, 0);
    ExpectBox(mp.GetBoundingBox(), 0, 5, 0, 6);

    // Foreign and null addresses move nothing.
    double foreign[2] = {0, 0};
    for (KRZShape *s : std::vector<KRZShape *>{line.get(), holed.get(), &mp}) {
        // The copy is taken before the attempts and serves as the reference; queries from two
        // opposite sides then compare the shape with it.
        auto copy = Own(s->Copy());
        s->MoveVertex(&foreign[0], &foreign[1], KRZVector2(7, 7));
        s->MoveVertex(nullptr, nullptr, KRZVector2(7, 7));
        s->MoveVertex(KRZVector2(7, 7));
        ExpectAt(s->GetClosestVertex(KRZVector2(0, 0)), copy->GetClosestVertex(KRZVector2(0, 0)).x,
                 copy->GetClosestVertex(KRZVector2(0, 0)).y);
        ExpectAt(s->GetClosestVertex(KRZVector2(9, 9)), copy->GetClosestVertex(KRZVector2(9, 9)).x,
                 copy->GetClosestVertex(KRZVector2(9, 9)).y);
    }
    EXPECT_EQ(foreign[0], 0.0);

    KRZPoint p(1, 1);
    p.GetClosestVertexP(KRZVector2(), &x, &y);
    p.MoveVertex(x, y, KRZVector2(1, -1));
    ExpectAt(p.GetClosestVertex(KRZVector2()), 2, 0);
    mp.Destroy();
}

TEST(Shapes, CopiesAreIndependentAndBoxesFollowMoves)
{
    auto holed = Square21WithHole();
    // Copy returns the base type, and the cast is valid because the source is a polygon.
    auto copy = Own(static_cast<KRZPolygon *>(holed->Copy()));
    // The outline, the hole and the box must shift together: the hole's first vertex goes from
    // (0.5, 0.25) to (1.5, 2.25).
    holed->Move(KRZVector2(1, 2));
    ExpectBox(holed->GetBoundingBox(), 1, 3, 2, 3);
    ExpectAt(holed->GetIntRing(0)->GetVertex(0), 1.5f, 2.25f);
    ExpectBox(copy->GetBoundingBox(), 0, 2, 0, 1);
    ExpectAt(copy->GetIntRing(0)->GetVertex(0), 0.5f, 0.25f);
    EXPECT_NE(copy->GetExtRing(), holed->GetExtRing());

    // A polygon without an exterior ring moves only its box.
    KRZPolygon bare;
    bare.AddIntRing(MakeRing({{0, 0}, {1, 0}, {1, 1}}));
    bare.Move(KRZVector2(1, 1));
    ExpectBox(bare.GetBoundingBox(), 1, 1, 1, 1);
    ExpectAt(bare.GetIntRing(0)->GetVertex(0), 0, 0);
    bare.Destroy();

    KRZMultiLine ml;
    ml.Add(Line({{2, 4}, {3, 5}}).release());
    // The box is that of the added line. Had it been merged with the zero box of an empty set, it
    // would reach back to the origin.
    ExpectBox(ml.GetBoundingBox(), 2, 3, 4, 5);
    ml.Move(KRZVector2(1, 1));
    auto mlCopy = Own(ml.Copy());
    ExpectBox(mlCopy->GetBoundingBox(), 3, 4, 5, 6);
    // Destroying the source after copying shows that the copy holds its own line.
    ml.Destroy();
    EXPECT_EQ(static_cast<KRZMultiLine *>(mlCopy.get())->GetLineCount(), 1);

    KRZMultiPoint emptySet;
    emptySet.Move(KRZVector2(1, 1));
    ExpectBox(emptySet.GetBoundingBox(), 1, 1, 1, 1);
    // The moved box is not carried over: the copy of an empty set has a box of zeros again.
    ExpectBox(Own(emptySet.Copy())->GetBoundingBox(), 0, 0, 0, 0);
}

// Shared by all CountingShape objects, so it must be reset just before the step whose deletions
// are counted.
int g_Destroyed = 0;
struct CountingShape : KRZPoint
{
    ~CountingShape() override { g_Destroyed++; }
};

TEST(Shapes, DestroyEmptiesAndDeletionThroughTheBaseIsClean)
{
    auto line = Line({{0, 0}, {1, 1}});
    // Destroy releases the contents but leaves the object alive, so it can still be queried and
    // must still be deleted by its owner.
    line->Destroy();
    EXPECT_EQ(line->GetVertexCount(), 0);

    auto holed = Square21WithHole();
    holed->Destroy();
    EXPECT_EQ(holed->GetExtRing(), nullptr);
    EXPECT_EQ(holed->GetIntRingCount(), 0);
    EXPECT_FALSE(holed->Contains(KRZVector2(1, 0.5f), 0));

    KRZMultiPolygon mp;
    mp.Add(Square21().release());
    KRZMultiPoint pts;
    pts.Add(new CountingShape());
    KRZMultiLine lines;
    lines.Add(Line({{0, 0}, {1, 1}}).release());
    mp.Destroy();
    lines.Destroy();
    g_Destroyed = 0;
    pts.Destroy();
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(mp.GetPolygonCount(), 0);
    EXPECT_EQ(pts.GetPointCount(), 0);
    EXPECT_EQ(lines.GetLineCount(), 0);

    g_Destroyed = 0;
    KRZShape *s = new CountingShape();
    // On a single point Destroy must not delete the object itself; the delete that follows
    // accounts for the one counted destruction and reaches the derived destructor through the base
    // pointer.
    s->Destroy();
    delete s;
    EXPECT_EQ(g_Destroyed, 1);
}

} // namespace
