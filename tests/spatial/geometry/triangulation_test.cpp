/*
 * Checks polygon triangulation by properties of the result rather than by fixed triangle lists.
 * Fixtures of plain coordinates are turned into polygons, triangulated, and copied back into plain
 * arrays before the shapes are freed. The triangles must then add up to the exterior's area less
 * the holes, use input vertices, and stay out of holes; a denser sampling check looks for overlaps
 * on the harder rings. Some tests call the ear clipping directly and look at the indices it
 * returns, also for self-crossing rings and coordinates that are not finite. Random rings come
 * from seeded generators, so repeated runs see the same data.
 */
#include "spatial/geometry/earclipping.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Pt = std::array<double, 2>;
using RingPts = std::vector<Pt>;

// Rings may be open or closed and wound either way, and holes need not match the exterior in this.
// The name labels failures in the trace.
struct Fixture
{
    std::string name;
    RingPts exterior;
    std::vector<RingPts> holes;
};

RingPts Reversed(RingPts r)
{
    std::reverse(r.begin(), r.end());
    return r;
}

// Reads the first point, so the ring must not be empty.
RingPts Closed(RingPts r)
{
    r.push_back(r.front());
    return r;
}

// Open and counter-clockwise, with the lower left corner first. The arguments must be in ascending
// order for that winding.
RingPts Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Shoelace formula: positive for counter-clockwise rings, negative for clockwise ones. A closing
// duplicate adds a zero term, so open and closed forms agree; corners (0, 0), (2, 0), (2, 1), (0,
// 1) give 2. For an empty ring the size minus one wraps round, but the loop does not run and the
// result is 0.
double SignedArea(const RingPts &r)
{
    double a = 0.0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        a += r[j][0] * r[i][1] - r[i][0] * r[j][1];
    }
    return 0.5 * a;
}

// Even-odd crossing test in double precision.
bool InRing(const RingPts &r, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        const double xi = r[i][0], yi = r[i][1], xj = r[j][0], yj = r[j][1];
        // The half-open comparison counts a vertex shared by two edges once when the ray passes
        // through it. It also skips horizontal edges, so the division by yj - yi does not meet a
        // zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            in = !in;
        }
    }
    return in;
}

// The rings are created on the heap and handed to the polygon. An empty exterior still becomes a
// ring without vertices, which is not the same as a polygon that has no exterior ring.
std::unique_ptr<KRZPolygon> MakePolygon(const Fixture &f)
{
    auto p = std::make_unique<KRZPolygon>();
    Ring *ext = new Ring();
    for (const Pt &v : f.exterior) {
        ext->AddVertex(v[0], v[1]);
    }
    p->SetExtRing(ext);
    for (const RingPts &h : f.holes) {
        Ring *r = new Ring();
        for (const Pt &v : h) {
            r->AddVertex(v[0], v[1]);
        }
        p->AddIntRing(r);
    }
    return p;
}

// Holds copies of the coordinates, so a result stays usable after the polygons it came from have
// been freed.
struct Triangles
{
    std::vector<std::array<Pt, 3>> list;
};

// Expects each output polygon to be an open ring of three vertices without holes. The six doubles
// read below are x and y in turn, so fewer vertices would leave them out of range.
Triangles Collect(KRZMultiPolygon *mp)
{
    Triangles t;
    for (int i = 0; i < mp->GetPolygonCount(); i++) {
        Ring *r = mp->GetPolygon(i)->GetExtRing();
        EXPECT_EQ(r->GetVertexCount(), 3);
        EXPECT_EQ(mp->GetPolygon(i)->GetIntRingCount(), 0);
        const double *v = r->GetVertexData();
        t.list.push_back({Pt{v[0], v[1]}, Pt{v[2], v[3]}, Pt{v[4], v[5]}});
    }
    return t;
}

Triangles TriangulateFixture(const Fixture &f)
{
    auto p = MakePolygon(f);
    // The caller owns the returned multi-polygon: its parts are released by Destroy and the object
    // itself by delete, once the coordinates have been copied out.
    KRZMultiPolygon *mp = p->Triangulate();
    Triangles t = Collect(mp);
    mp->Destroy();
    delete mp;
    p->Destroy();
    return t;
}

// Teeth of width 1 rise from y = 1 to y = 3 on a solid base, giving 2 + 4 * teeth vertices in
// counter-clockwise order. The notches between them supply the reflex vertices that rule out many
// candidate ears.
RingPts Comb(int teeth)
{
    RingPts r;
    r.push_back({0.0, 0.0});
    r.push_back({double(2 * teeth), 0.0});
    for (int k = teeth; k > 0; k--) {
        const double x = 2.0 * k;
        r.push_back({x, 3.0});
        r.push_back({x - 1.0, 3.0});
        r.push_back({x - 1.0, 1.0});
        r.push_back({x - 2.0, 1.0});
    }
    // Replaces the last notch point (0, 1), so the final tooth edge slants from (1, 1) to (0, 3)
    // and the ring then closes down the left side.
    r.back() = {0.0, 3.0};
    return r;
}

// The angles increase steadily and the radii stay between 0.5 and 1, so the ring cannot cross
// itself, however jagged it gets.
RingPts Star(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> radius(0.5, 1.0);
    RingPts r;
    for (int k = 0; k < n; k++) {
        const double a = 2.0 * M_PI * k / n;
        const double rr = radius(gen);
        r.push_back({rr * std::cos(a), rr * std::sin(a)});
    }
    return r;
}

// Mind the order when adding entries: another test picks the fixture at index 3 and needs one that
// has a hole.
std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> f;
    const RingPts square = {{0, 0}, {0, 1}, {2, 1}, {2, 0}};
    f.push_back({"closed square", Closed(square), {}});
    f.push_back({"open square", square, {}});
    f.push_back({"closed square other winding", Closed(Reversed(square)), {}});
    const RingPts outer = Square(0, 0, 4, 4);
    const RingPts hole = Square(1, 1, 3, 3);
    f.push_back({"square hole, opposite windings", Closed(outer), {Closed(Reversed(hole))}});
    f.push_back({"square hole, same windings", Closed(outer), {Closed(hole)}});
    f.push_back({"square hole, both reversed", Reversed(outer), {hole}});
    f.push_back({"concave comb", Comb(6), {}});
    f.push_back({"comb other winding", Closed(Reversed(Comb(5))), {}});
    f.push_back({"collinear points on edges",
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {1.5, 2}, {0, 2}, {0, 1}, {0, 0}},
                 {}});
    f.push_back({"two holes", Closed(Square(0, 0, 6, 3)), {Square(1, 1, 2, 2), Closed(Square(4, 1, 5, 2))}});
    f.push_back({"hole touching a convex exterior corner", Closed(outer), {{{4, 4}, {3, 2}, {2, 3}}}});
    // The shared vertex (1, 2) is a reflex corner of the exterior, so the hole's leftmost point
    // coincides with an outline vertex instead of lying inside.
    f.push_back({"hole whose leftmost vertex is an exterior vertex",
                 {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 2}},
                 {{{1, 2}, {2, 1.5}, {3, 2}, {2, 2.5}}}});
    // The triangle starts at (3, 3), a corner of the square hole, so the two holes meet in a
    // single point.
    f.push_back({"holes touching each other",
                 Closed(Square(0, 0, 6, 4)),
                 {Square(1, 1, 3, 3), {{3, 3}, {5, 2.5}, {5, 3.5}}}});
    f.push_back({"repeated vertices",
                 {{0, 0}, {0, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 2}, {1, 3}, {1, 3}, {0, 2}, {0, 0}},
                 {}});
    f.push_back({"hole with repeated vertices",
                 Closed(outer),
                 {{{1, 1}, {1, 1}, {1, 3}, {3, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 1}}}});
    f.push_back({"random star", Star(300, 7), {}});
    {
        Fixture s{"star with a grid of holes", Star(200, 11), {}};
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                // The nine holes together span -0.3 to 0.2 on both axes. Their farthest corner is
                // about 0.42 from the centre, inside the star's smallest radius of 0.5.
                const double x = -0.3 + 0.2 * i;
                const double y = -0.3 + 0.2 * j;
                // Alternates the winding like a chessboard, so the result cannot depend on the
                // holes sharing one direction.
                s.holes.push_back((i + j) % 2 ? Square(x, y, x + 0.1, y + 0.1)
                                              : Reversed(Square(x, y, x + 0.1, y + 0.1)));
            }
        }
        f.push_back(s);
    }
    {
        Fixture g{"many holes in rows", Closed(Square(0, 0, 21, 21)), {}};
        for (int i = 0; i < 10; i++) {
            for (int j = 0; j < 10; j++) {
                // A hundred unit squares with unit gaps, from 1..2 up to 19..20, leave an area of
                // 441 - 100 = 341. Their equal coordinates produce many ties in x and in y.
                g.holes.push_back(Square(1 + 2 * i, 1 + 2 * j, 2 + 2 * i, 2 + 2 * j));
            }
        }
        f.push_back(g);
    }
    return f;
}

// Exact comparison is intended: triangle corners must be input points carried over unchanged, not
// newly computed ones.
bool IsInputVertex(const Fixture &f, const Pt &p)
{
    for (const Pt &v : f.exterior) {
        if (v == p) {
            return true;
        }
    }
    for (const RingPts &h : f.holes) {
        for (const Pt &v : h) {
            if (v == p) {
                return true;
            }
        }
    }
    return false;
}

TEST(Triangulation, FixturesCoverExactlyTheAreaWithInnerTriangles)
{
    for (const Fixture &f : Fixtures()) {
        SCOPED_TRACE(f.name);
        const Triangles t = TriangulateFixture(f);
        ASSERT_FALSE(t.list.empty());

        // Absolute values make the sum independent of winding. The 4 by 4 square with a 2 by 2
        // hole should give 16 - 4 = 12.
        double expected = std::abs(SignedArea(f.exterior));
        for (const RingPts &h : f.holes) {
            expected -= std::abs(SignedArea(h));
        }
        double sum = 0.0;
        for (const auto &tri : t.list) {
            const double a = SignedArea({tri[0], tri[1], tri[2]});
            EXPECT_NE(a, 0.0) << "zero-area triangle";
            sum += std::abs(a);
            for (const Pt &c : tri) {
                EXPECT_TRUE(IsInputVertex(f, c)) << c[0] << " " << c[1];
            }
            // The centroid of a triangle with area lies strictly inside it, which avoids the
            // undecided cases that corners on a ring would bring.
            const double cx = (tri[0][0] + tri[1][0] + tri[2][0]) / 3.0;
            const double cy = (tri[0][1] + tri[1][1] + tri[2][1]) / 3.0;
            EXPECT_TRUE(InRing(f.exterior, cx, cy)) << "centroid outside " << cx << " " << cy;
            for (const RingPts &h : f.holes) {
                EXPECT_FALSE(InRing(h, cx, cy)) << "centroid in a hole " << cx << " " << cy;
            }
        }
        // The margin is relative to the expected area. The sum alone would miss a triangle lying
        // in a hole if another were absent elsewhere, hence the centroid checks above.
        EXPECT_NEAR(sum, expected, 1e-9 * expected);
    }
}

TEST(Triangulation, SquareGivesTwoTrianglesAndTriangleItself)
{
    const Triangles sq = TriangulateFixture({"", Closed({{0, 0}, {0, 1}, {2, 1}, {2, 0}}), {}});
    // Four distinct corners give 4 - 2 = 2 triangles; the closing duplicate must not add a third.
    EXPECT_EQ(sq.list.size(), 2u);

    const Fixture tri{"", {{0, 0}, {2, 0}, {0, 2}}, {}};
    const Triangles one = TriangulateFixture(tri);
    ASSERT_EQ(one.list.size(), 1u);
    // A set ignores which corner comes first and which way round the triangle is listed.
    std::set<Pt> corners(one.list[0].begin(), one.list[0].end());
    EXPECT_EQ(corners, (std::set<Pt>{{0, 0}, {2, 0}, {0, 2}}));
}

TEST(Triangulation, DegenerateInputGivesNothing)
{
    KRZPolygon none;
    KRZMultiPolygon *mp = none.Triangulate();
    // Even without an exterior ring the call returns an object, empty but still to be freed by the
    // caller.
    EXPECT_EQ(mp->GetPolygonCount(), 0);
    mp->Destroy();
    delete mp;

    // None of these exteriors encloses any area, whether through too few distinct points or
    // because they all lie on one line. In the last one a proper hole must not produce triangles
    // by itself.
    const std::vector<Fixture> degenerate = {
        {"empty exterior ring", {}, {}},
        {"one point", {{1, 1}}, {}},
        {"two distinct points", {{0, 0}, {1, 1}, {0, 0}, {1, 1}}, {}},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {}},
        {"spike with zero area", {{0, 0}, {2, 0}, {1, 0}, {0, 0}}, {}},
        {"collinear with a hole", {{0, 0}, {5, 0}, {9, 0}}, {Square(1, 1, 2, 2)}},
    };
    for (const Fixture &f : degenerate) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(TriangulateFixture(f).list.empty());
    }
}

TEST(Triangulation, BadInputEndsWithIndicesInRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // No correct triangulation is defined for these rings, so the loop below asks just that the
    // call returns, gives whole triples and keeps the indices in range.
    std::vector<std::vector<RingPts>> cases = {
        {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
        {{{0, 0}, {4, 0}, {1, 3}, {2, -1}, {3, 3}}},
        {{{0, 0}, {nan, 1}, {2, 0}, {2, 2}}},
        {{{nan, nan}, {nan, nan}, {nan, nan}}},
        {{{0, 0}, {inf, 0}, {1, 1}, {0, 1}}},
        {{{-inf, 0}, {inf, 0}, {0, inf}}},
        {Square(0, 0, 4, 4), {{5, 5}, {6, 5}, {6, 6}}, {{nan, 1}, {2, 2}, {1, 3}}},
        {Square(0, 0, 4, 4), Square(-1, -1, 5, 5)},
        {Square(0, 0, 4, 4), {}, {{1, 1}}},
    };
    // A long ring of random points crosses itself everywhere.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    RingPts random;
    for (int i = 0; i < 3000; i++) {
        random.push_back({u(gen), u(gen)});
    }
    cases.push_back({random, Square(-0.1, -0.1, 0.1, 0.1)});

    for (size_t c = 0; c < cases.size(); c++) {
        SCOPED_TRACE(c);
        size_t total = 0;
        for (const RingPts &r : cases[c]) {
            total += r.size();
        }
        // Indices count through the rings in order, exterior first, so the limit is the combined
        // size of all rings, empty ones adding nothing.
        const std::vector<uint32_t> idx = EarClipping::TriangulateRings(cases[c]);
        EXPECT_EQ(idx.size() % 3, 0u);
        for (uint32_t i : idx) {
            EXPECT_LT(i, total);
        }
    }
}

TEST(Triangulation, IndicesFollowTheFlatNumbering)
{
    // Exterior with a closing duplicate, an empty hole, then a real hole: the
    // real hole's vertices are numbered after all five exterior entries.
    const std::vector<RingPts> rings = {Closed(Square(0, 0, 4, 4)), {}, Square(1, 1, 2, 2)};
    const std::vector<uint32_t> idx = EarClipping::TriangulateRings(rings);
    ASSERT_FALSE(idx.empty());
    std::set<uint32_t> used(idx.begin(), idx.end());
    // Entry 4 repeats entry 0, and the result should refer to the first of the two.
    EXPECT_EQ(used.count(4), 0u) << "closing duplicate used instead of vertex 0";
    // The real hole has entries 5 to 8: five from the exterior come before it and none from the
    // empty hole.
    for (uint32_t i = 5; i < 9; i++) {
        EXPECT_EQ(used.count(i), 1u) << i;
    }
    // The set is sorted, so its last element is the largest index. The earlier assertion that the
    // result is not empty makes reading it valid.
    EXPECT_LT(*used.rbegin(), 9u);
}

TEST(Triangulation, RunsAreEqualAndIndependent)
{
    // Index 3 is the square with a square hole of opposite winding.
    const Fixture f = Fixtures()[3];
    auto p = MakePolygon(f);
    KRZMultiPolygon *a = p->Triangulate();
    KRZMultiPolygon *b = p->Triangulate();
    const Triangles ta = Collect(a);
    // Compares the order of triangles and corners too, not just the covered area.
    EXPECT_EQ(ta.list, Collect(b).list);
    ASSERT_GT(a->GetPolygonCount(), 0);
    EXPECT_NE(a->GetPolygon(0), b->GetPolygon(0));

    // Moving and then freeing the first result must leave the second unchanged, which would fail
    // if the two shared rings.
    a->Move(KRZVector2(10.0f, 10.0f));
    a->Destroy();
    delete a;
    EXPECT_EQ(ta.list, Collect(b).list);
    b->Destroy();
    delete b;
    p->Destroy();
}

} // namespace

namespace
{

// A star-shaped ring of k vertices about (cx, cy), radii in [0.6 r, outer r],
// counter-clockwise, starting at angle a0; vertex 0 lies at radius r exactly,
// so it is the ring's extreme point in that direction.
RingPts Island(double cx, double cy, double r, int k, double a0, std::mt19937 &gen, double outer = 1.0)
{
    std::uniform_real_distribution<double> radius(0.6, outer);
    RingPts ring;
    for (int i = 0; i < k; i++) {
        const double a = a0 + 2.0 * M_PI * i / k;
        // Vertex 0 uses the full radius and draws no random number; the rest are scaled by a
        // factor from 0.6 up to the outer limit.
        const double rr = (i == 0) ? r : r * radius(gen);
        ring.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return ring;
}

// A lake: a wobbly shore of 2000 vertices, 300 islands of 5 to 40 vertices.
// Ten islands touch the shore at one of its vertices, and 60 pairs of islands
// touch each other at a vertex (side by side, one above the other, and along
// both diagonals). Island windings alternate.
Fixture Lake()
{
    std::mt19937 gen(300);
    std::uniform_int_distribution<int> vertices(5, 40);
    Fixture lake{"lake with 300 islands", {}, {}};
    const int shoreVertices = 2000;
    for (int i = 0; i < shoreVertices; i++) {
        const double a = 2.0 * M_PI * i / shoreVertices;
        // The radius swings between 194 and 206 in five waves, which makes the shore partly
        // concave.
        const double r = 200.0 * (1.0 + 0.03 * std::sin(5.0 * a));
        lake.exterior.push_back({r * std::cos(a), r * std::sin(a)});
    }
    lake.exterior.push_back(lake.exterior.front());
    auto add = [&lake](RingPts ring) {
        // The count before insertion decides, so the rings stored at odd positions are the
        // reversed ones.
        if (lake.holes.size() % 2 == 1) {
            ring = Reversed(ring);
        }
        lake.holes.push_back(ring);
    };
    for (int i = 0; i < 10; i++) {
        // Picks vertices 17, 217 and so on up to 1817, so both neighbours read below are valid
        // entries of the shore.
        const size_t k = size_t(i * 200 + 17);
        const Pt v = lake.exterior[k];
        // Centred inward from the shore vertex along the shore's normal there,
        // with vertex 0 on it; the others keep clear of the shore.
        const Pt &before = lake.exterior[k - 1];
        const Pt &after = lake.exterior[k + 1];
        // The shore runs counter-clockwise, so a tangent (dx, dy) has the outward normal (dy,
        // -dx). Stepping back from the vertex by the radius along it puts the island's centre
        // inside the lake.
        const double a = std::atan2(before[0] - after[0], after[1] - before[1]);
        const double r = 2.0;
        RingPts ring = Island(v[0] - r * std::cos(a), v[1] - r * std::sin(a), r, vertices(gen), a, gen, 0.85);
        // Vertex 0 computed through sine and cosine may miss the shore vertex by rounding.
        // Overwriting it makes the two points exactly equal, as a true contact requires.
        ring[0] = v;
        add(ring);
    }
    const double directions[4][2] = {{1, 0}, {0, 1}, {M_SQRT1_2, M_SQRT1_2}, {M_SQRT1_2, -M_SQRT1_2}};
    int pairs = 0;
    // The ten shore islands, 60 pairs and 170 single islands make 300, so the loops stop long
    // before the 625 grid cells run out.
    for (int cy = -12; cy <= 12 && lake.holes.size() < 300; cy++) {
        for (int cx = -12; cx <= 12 && lake.holes.size() < 300; cx++) {
            const double x = cx * 10.0;
            const double y = cy * 10.0;
            // A pair reaches 4.4 from its cell's centre and single islands reach 3, so with cells
            // 10 apart, islands of different cells cannot meet.
            const double r = 2.2;
            if ((cx + cy) % 3 == 0 && pairs < 60) {
                const double *d = directions[pairs % 4];
                const Pt touch{x, y};
                // The two centres lie on opposite sides of the touch point, and each start angle
                // aims vertex 0 back at it.
                RingPts one = Island(x - r * d[0], y - r * d[1], r, vertices(gen), std::atan2(d[1], d[0]), gen);
                RingPts two = Island(x + r * d[0], y + r * d[1], r, vertices(gen), std::atan2(-d[1], -d[0]), gen);
                one[0] = touch;
                two[0] = touch;
                add(one);
                add(two);
                pairs++;
            } else {
                add(Island(x, y, 3.0, vertices(gen), 0.3 * cx, gen));
            }
        }
    }
    return lake;
}

// Rings with repeated, collinear and self-tangent vertices, rings that touch
// themselves, and holes that touch the outline.
std::vector<Fixture> AwkwardFixtures()
{
    std::vector<Fixture> f;
    f.push_back(Lake());
    f.push_back({"repeated vertices, also apart from each other",
                 {{0, 0}, {0, 0}, {3, 0}, {3, 0}, {6, 0}, {6, 6}, {6, 6}, {3, 6}, {0, 6}, {0, 6}, {0, 0}},
                 {{{2, 2}, {2, 2}, {2, 4}, {4, 4}, {4, 2}, {4, 2}}}});
    f.push_back({"collinear runs and a spike",
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {2, 6}, {2, 4},
                  {1, 4}, {0, 4}, {0, 3}, {0, 2}, {0, 1}},
                 {{{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}}});
    f.push_back({"ring touching itself at a vertex",
                 {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}},
                 {}});
    f.push_back({"self-tangent ring with a pocket",
                 {{0, 0}, {6, 0}, {6, 6}, {3, 6}, {4, 4}, {2, 4}, {3, 6}, {0, 6}},
                 {}});
    f.push_back({"ring touching itself twice, with a hole",
                 {{0, 0}, {8, 0}, {8, 8}, {4, 8}, {5, 6}, {3, 6}, {4, 8}, {0, 8}, {0, 4}, {2, 5}, {2, 3}, {0, 4}},
                 {Square(4, 2, 6, 4)}});
    f.push_back({"hole touching an outline vertex with its leftmost vertex",
                 Closed(Square(0, 0, 4, 4)),
                 {{{0, 2}, {2, 1}, {2, 3}}, {{{4, 4}, {3, 3}, {3.5, 2}}}}});
    f.push_back({"hole touching the middle of an outline edge",
                 {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
                 {{{0, 2}, {2, 1}, {2, 3}}}});
    f.push_back({"three holes meeting at one point",
                 Closed(Square(0, 0, 6, 6)),
                 {{{3, 3}, {1, 2}, {1, 4}}, {{{3, 3}, {5, 4}, {5, 2}}}, {{{3, 3}, {4, 5}, {2, 5}}}}});
    return f;
}

// Quarter turns just swap and negate coordinates, so they are exact; the extra angle, in radians,
// brings rounding. Equal input points still give equal results, so touching vertices stay in
// contact, while collinear points may end up slightly off their line.
Pt Rotated(const Pt &p, int quarter, double extra)
{
    Pt q = p;
    for (int i = 0; i < quarter; i++) {
        q = {-q[1], q[0]};
    }
    if (extra != 0.0) {
        const double c = std::cos(extra), s = std::sin(extra);
        q = {c * q[0] - s * q[1], s * q[0] + c * q[1]};
    }
    return q;
}

Fixture RotatedFixture(const Fixture &f, int quarter, double extra)
{
    Fixture r{f.name, {}, {}};
    for (const Pt &p : f.exterior) {
        r.exterior.push_back(Rotated(p, quarter, extra));
    }
    for (const RingPts &h : f.holes) {
        RingPts ring;
        for (const Pt &p : h) {
            ring.push_back(Rotated(p, quarter, extra));
        }
        r.holes.push_back(ring);
    }
    return r;
}

// Twice the area that a ring encloses, counting each loop of a ring that
// touches itself by its own winding.
double AbsArea(const RingPts &r)
{
    return std::abs(SignedArea(r));
}

struct Box2
{
    double x0, y0, x1, y1;
};

// Starts from the first point, so the ring must not be empty.
Box2 BoxOf(const RingPts &r)
{
    Box2 b{r[0][0], r[0][1], r[0][0], r[0][1]};
    for (const Pt &p : r) {
        b = {std::min(b.x0, p[0]), std::min(b.y0, p[1]), std::max(b.x1, p[0]), std::max(b.y1, p[1])};
    }
    return b;
}

// Accepts both windings by asking that the three side values share a sign. Points on an edge are
// excluded, so a sample on an edge shared by two triangles is not taken for an overlap.
bool StrictlyInTriangle(const std::array<Pt, 3> &t, double x, double y)
{
    auto side = [x, y](const Pt &a, const Pt &b) { return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]); };
    const double s0 = side(t[0], t[1]);
    const double s1 = side(t[1], t[2]);
    const double s2 = side(t[2], t[0]);
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

// Samples a grid of points: none may lie in two triangles or in a hole; no
// triangle's centre lies outside the exterior ring. Returns a description of
// the first fault.
std::string SampledFault(const Fixture &f, const Triangles &t, int samples)
{
    const Box2 box = BoxOf(f.exterior);
    const double dx = (box.x1 - box.x0) / samples;
    const double dy = (box.y1 - box.y0) / samples;
    // Counts, for each grid sample, how many triangles strictly contain it. A count above 1 is an
    // overlap, and any count above 0 within a hole is a misplaced triangle.
    std::vector<int> cover(size_t(samples) * size_t(samples), 0);
    // The offsets are slightly off the cell centre and differ between x and y, so samples are
    // unlikely to land on the straight or diagonal edges of the fixtures.
    auto sampleX = [&](int i) { return box.x0 + (i + 0.5037) * dx; };
    auto sampleY = [&](int j) { return box.y0 + (j + 0.4961) * dy; };
    for (const auto &tri : t.list) {
        const Box2 tb = BoxOf({tri[0], tri[1], tri[2]});
        // Limits the work to samples near the triangle. One spare cell on each side covers the
        // rounding down, and the clamps keep the indices within the grid.
        const int i0 = std::max(0, int((tb.x0 - box.x0) / dx) - 1);
        const int i1 = std::min(samples - 1, int((tb.x1 - box.x0) / dx) + 1);
        const int j0 = std::max(0, int((tb.y0 - box.y0) / dy) - 1);
        const int j1 = std::min(samples - 1, int((tb.y1 - box.y0) / dy) + 1);
        for (int i = i0; i <= i1; i++) {
            for (int j = j0; j <= j1; j++) {
                if (StrictlyInTriangle(tri, sampleX(i), sampleY(j))) {
                    cover[size_t(i) * size_t(samples) + size_t(j)]++;
                }
            }
        }
    }
    auto at = [](double x, double y) { return " at (" + std::to_string(x) + ", " + std::to_string(y) + ")"; };
    for (int i = 0; i < samples; i++) {
        for (int j = 0; j < samples; j++) {
            if (cover[size_t(i) * size_t(samples) + size_t(j)] > 1) {
                return "triangles overlap" + at(sampleX(i), sampleY(j));
            }
        }
    }
    for (size_t h = 0; h < f.holes.size(); h++) {
        const Box2 hb = BoxOf(f.holes[h]);
        // Sample i lies between i * dx and (i + 1) * dx, so truncating the hole's limits already
        // takes in the samples that can fall inside it.
        const int i0 = std::max(0, int((hb.x0 - box.x0) / dx));
        const int i1 = std::min(samples - 1, int((hb.x1 - box.x0) / dx));
        const int j0 = std::max(0, int((hb.y0 - box.y0) / dy));
        const int j1 = std::min(samples - 1, int((hb.y1 - box.y0) / dy));
        for (int i = i0; i <= i1; i++) {
            for (int j = j0; j <= j1; j++) {
                // Tests the cheap counter first, so the crossing test runs just for samples that a
                // triangle covers.
                if (cover[size_t(i) * size_t(samples) + size_t(j)] > 0 && InRing(f.holes[h], sampleX(i), sampleY(j))) {
                    return "triangle in hole " + std::to_string(h) + at(sampleX(i), sampleY(j));
                }
            }
        }
    }
    // Nearly collinear input gives slivers whose centre may round to either
    // side of the ring; they have no inside to misplace.
    const double sliver = 1e-12 * (box.x1 - box.x0) * (box.y1 - box.y0);
    for (const auto &tri : t.list) {
        if (std::abs(SignedArea({tri[0], tri[1], tri[2]})) <= sliver) {
            continue;
        }
        const double cx = (tri[0][0] + tri[1][0] + tri[2][0]) / 3.0;
        const double cy = (tri[0][1] + tri[1][1] + tri[2][1]) / 3.0;
        if (!InRing(f.exterior, cx, cy)) {
            return "triangle outside the exterior" + at(cx, cy);
        }
    }
    return {};
}

} // namespace

TEST(Triangulation, AwkwardRingsAtFourRotationsCoverTheirAreaOnce)
{
    // Three exact orientations change which vertices are leftmost or lowest, and the turn by 0.61
    // radians tilts the axis-parallel edges and adds rounding.
    const struct
    {
        int quarter;
        double extra;
    } rotations[] = {{0, 0.0}, {1, 0.0}, {2, 0.0}, {0, 0.61}};
    for (const Fixture &base : AwkwardFixtures()) {
        for (const auto &rot : rotations) {
            SCOPED_TRACE(base.name + ", rotation " + std::to_string(rot.quarter * 90) + "+" +
                         std::to_string(rot.extra));
            const Fixture f = RotatedFixture(base, rot.quarter, rot.extra);
            const Triangles t = TriangulateFixture(f);
            double expected = AbsArea(f.exterior);
            for (const RingPts &h : f.holes) {
                expected -= AbsArea(h);
            }
            double sum = 0.0;
            for (const auto &tri : t.list) {
                sum += std::abs(SignedArea({tri[0], tri[1], tri[2]}));
            }
            // The expected area is computed from the rotated rings, so rounding in the rotation
            // affects both sides alike.
            EXPECT_NEAR(sum, expected, 1e-9 * expected);
            // The area sum could hide an overlap that makes up for a gap of equal size; the 600 by
            // 600 samples are there to catch it.
            EXPECT_EQ(SampledFault(f, t, 600), "");
        }
    }
}

TEST(Triangulation, ZeroAreaPolygonsGiveNoTriangle)
{
    // Here the rings have several distinct points but their area cancels out. In the last case the
    // hole removes the whole exterior: 4 - 4 = 0.
    const std::vector<Fixture> flat = {
        {"out and back", {{0, 0}, {1, 0}, {3, 0}, {1, 0}}, {}},
        {"collinear with repeats", {{0, 0}, {1, 1}, {1, 1}, {2, 2}, {1, 1}, {0, 0}}, {}},
        {"spike pair", {{0, 0}, {2, 0}, {0, 0}, {0, 2}}, {}},
        {"hole equal to its exterior", Closed(Square(0, 0, 2, 2)), {Reversed(Square(0, 0, 2, 2))}},
    };
    for (const Fixture &base : flat) {
        for (int quarter = 0; quarter < 4; quarter++) {
            SCOPED_TRACE(base.name + ", rotation " + std::to_string(quarter * 90));
            // The fourth run adds 0.61 radians to its three quarter turns, so flat input must also
            // give nothing when rounding leaves its points not quite collinear.
            EXPECT_TRUE(TriangulateFixture(RotatedFixture(base, quarter, quarter == 3 ? 0.61 : 0.0)).list.empty());
        }
    }
}
