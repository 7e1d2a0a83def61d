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

RingPts Closed(RingPts r)
{
    r.push_back(r.front());
    return r;
}

RingPts Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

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
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            in = !in;
        }
    }
    return in;
}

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

struct Triangles
{
    std::vector<std::array<Pt, 3>> list;
};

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
    KRZMultiPolygon *mp = p->Triangulate();
    Triangles t = Collect(mp);
    mp->Destroy();
    delete mp;
    p->Destroy();
    return t;
}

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
    r.back() = {0.0, 3.0};
    return r;
}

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
    f.push_back({"hole whose leftmost vertex is an exterior vertex",
                 {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 2}},
                 {{{1, 2}, {2, 1.5}, {3, 2}, {2, 2.5}}}});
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
                const double x = -0.3 + 0.2 * i;
                const double y = -0.3 + 0.2 * j;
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
                g.holes.push_back(Square(1 + 2 * i, 1 + 2 * j, 2 + 2 * i, 2 + 2 * j));
            }
        }
        f.push_back(g);
    }
    return f;
}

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
            const double cx = (tri[0][0] + tri[1][0] + tri[2][0]) / 3.0;
            const double cy = (tri[0][1] + tri[1][1] + tri[2][1]) / 3.0;
            EXPECT_TRUE(InRing(f.exterior, cx, cy)) << "centroid outside " << cx << " " << cy;
            for (const RingPts &h : f.holes) {
                EXPECT_FALSE(InRing(h, cx, cy)) << "centroid in a hole " << cx << " " << cy;
            }
        }
        EXPECT_NEAR(sum, expected, 1e-9 * expected);
    }
}

TEST(Triangulation, SquareGivesTwoTrianglesAndTriangleItself)
{
    const Triangles sq = TriangulateFixture({"", Closed({{0, 0}, {0, 1}, {2, 1}, {2, 0}}), {}});
    EXPECT_EQ(sq.list.size(), 2u);

    const Fixture tri{"", {{0, 0}, {2, 0}, {0, 2}}, {}};
    const Triangles one = TriangulateFixture(tri);
    ASSERT_EQ(one.list.size(), 1u);
    std::set<Pt> corners(one.list[0].begin(), one.list[0].end());
    EXPECT_EQ(corners, (std::set<Pt>{{0, 0}, {2, 0}, {0, 2}}));
}

TEST(Triangulation, DegenerateInputGivesNothing)
{
    KRZPolygon none;
    KRZMultiPolygon *mp = none.Triangulate();
    EXPECT_EQ(mp->GetPolygonCount(), 0);
    mp->Destroy();
    delete mp;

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
    EXPECT_EQ(used.count(4), 0u) << "closing duplicate used instead of vertex 0";
    for (uint32_t i = 5; i < 9; i++) {
        EXPECT_EQ(used.count(i), 1u) << i;
    }
    EXPECT_LT(*used.rbegin(), 9u);
}

TEST(Triangulation, RunsAreEqualAndIndependent)
{
    const Fixture f = Fixtures()[3];
    auto p = MakePolygon(f);
    KRZMultiPolygon *a = p->Triangulate();
    KRZMultiPolygon *b = p->Triangulate();
    const Triangles ta = Collect(a);
    EXPECT_EQ(ta.list, Collect(b).list);
    ASSERT_GT(a->GetPolygonCount(), 0);
    EXPECT_NE(a->GetPolygon(0), b->GetPolygon(0));

    a->Move(KRZVector2(10.0f, 10.0f));
    a->Destroy();
    delete a;
    EXPECT_EQ(ta.list, Collect(b).list);
    b->Destroy();
    delete b;
    p->Destroy();
}

} // namespace
