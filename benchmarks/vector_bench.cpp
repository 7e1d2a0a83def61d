/*
 * Times polygon triangulation on synthetic shapes, and the building of a layer's GL geometry list
 * from mixed features. Each benchmark builds its input before the timed loop and destroys it
 * afterwards, so only the operation and the release of its result are measured. The triangulation
 * cases differ only in the KRZPolygon they fill, and share one timed loop that also destroys that
 * polygon.
 */
#include "spatial/geo/shapes/glgeometrylist.h"
#include "spatial/geo/shapes/shapelayer.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/line.h"
#include "spatial/geometry/multipolygon.h"
#include "spatial/geometry/point.h"
#include "spatial/geometry/polygon.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

// A coastline-like ring: a circle whose radius wobbles at several
// frequencies, star-shaped about the centre so it never crosses itself.
Ring *Coastline(int n, double cx, double cy, double r)
{
    Ring *ring = new Ring();
    for (int i = 0; i < n; i++) {
        const double a = 2.0 * M_PI * i / n;
        // The amplitudes add up to 0.33, so rr stays between 0.67 r and 1.33 r and cannot reach
        // the centre.
        const double rr = r * (1.0 + 0.25 * std::sin(37.0 * a) + 0.08 * std::sin(613.0 * a));
        ring->AddVertex(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    // At i = 0 both sines are 0, so the first vertex is exactly (cx + r, cy); repeating it gives n
    // + 1 vertices.
    ring->AddVertex(cx + r, cy); // closed, as rings from files are
    return ring;
}

// For heap shapes only: it also deletes the object, which must not happen to the polygons the
// benchmarks keep on the stack.
void Release(KRZShape *s)
{
    s->Destroy();
    delete s;
}

// The timed loop of the triangulation benchmarks; releases p afterwards.
void TriangulateEachIteration(benchmark::State &state, KRZPolygon &p)
{
    for (auto _ : state) {
        KRZMultiPolygon *t = p.Triangulate();
        benchmark::DoNotOptimize(t->GetPolygonCount());
        Release(t);
    }
    p.Destroy();
}

void BM_TriangulateCoastline(benchmark::State &state)
{
    KRZPolygon p;
    p.SetExtRing(Coastline(int(state.range(0)), 0, 0, 1000));
    TriangulateEachIteration(state, p);
}
BENCHMARK(BM_TriangulateCoastline)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TriangulateManyHoles(benchmark::State &state)
{
    // The smallest square grid with enough room: 1000 holes give side 32, and the last column
    // takes only 8.
    const int side = int(std::ceil(std::sqrt(double(state.range(0)))));
    KRZPolygon p;
    p.SetAsSquare(KRZVector2(0, 0), KRZVector2(float(side * 10), float(side * 10)));
    int holes = 0;
    for (int i = 0; i < side && holes < state.range(0); i++) {
        for (int j = 0; j < side && holes < state.range(0); j++, holes++) {
            // A hole reaches at most 2.66 from its centre, so centres 10 apart keep the holes
            // clear of each other and of the square's edge.
            p.AddIntRing(Coastline(12, i * 10 + 5, j * 10 + 5, 2));
        }
    }
    TriangulateEachIteration(state, p);
}
BENCHMARK(BM_TriangulateManyHoles)->Arg(1000)->Unit(benchmark::kMillisecond);

// A lake: a coastline shore with islands of 5 to 40 vertices on a grid.
// Islands in every fifth column reach out to their right-hand neighbour,
// which reaches back: the two touch at a vertex, as islands in water data
// often do.
void BM_TriangulateManyIslands(benchmark::State &state)
{
    const int side = int(std::ceil(std::sqrt(double(state.range(0)))));
    const double radius = side * 10.0;
    KRZPolygon p;
    p.SetExtRing(Coastline(20000, 0, 0, radius));
    // For 1000 islands radius is 320 and step 7; the grid's farthest corner is about 158 from the
    // centre, inside the shore's minimum of 214.
    const double step = radius * 0.7 / side;
    int islands = 0;
    for (int i = 0; i < side && islands < state.range(0); i++) {
        for (int j = 0; j < side && islands < state.range(0); j++, islands++) {
            const int n = 5 + (i * 7 + j * 13) % 36;
            const double cx = -radius * 0.35 + i * step;
            const double cy = -radius * 0.35 + j * step;
            const bool reachRight = i % 5 == 0 && i + 1 < side;
            const bool reachLeft = i % 5 == 1;
            Ring *ring = new Ring();
            for (int k = 0; k < n; k++) {
                const double a = 2.0 * M_PI * k / n;
                // True once per ring, at the first vertex at or past angle pi, so the tip goes in
                // angular order: with n = 5, between k = 2 and k = 3.
                if (reachLeft && a >= M_PI && 2.0 * M_PI * (k - 1) / n < M_PI) {
                    ring->AddVertex(cx - 0.5 * step, cy);
                }
                // The tip replaces the vertex at angle 0. Both tips reach half a step: columns at
                // x = -112 and -105 meet at -108.5.
                if (k == 0 && reachRight) {
                    ring->AddVertex(cx + 0.5 * step, cy);
                    continue;
                }
                const double rr = step * (0.18 + 0.1 * std::fabs(std::sin(3.0 * k + i)));
                ring->AddVertex(cx + rr * std::cos(a), cy + rr * std::sin(a));
            }
            p.AddIntRing(ring);
        }
    }
    TriangulateEachIteration(state, p);
}
BENCHMARK(BM_TriangulateManyIslands)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LayerGeometryList(benchmark::State &state)
{
    ShapeLayer layer;
    for (int i = 0; i < state.range(0); i++) {
        Feature *f = new Feature();
        // Features fill rows of 100, spaced 10 apart: i = 257 lands at (570, 20).
        const double x = (i % 100) * 10.0;
        const double y = (i / 100) * 10.0;
        switch (i % 3) {
        case 0:
            f->AddShape(new KRZPoint(x, y));
            break;
        case 1: {
            KRZLine *l = new KRZLine();
            for (int k = 0; k < 8; k++) {
                l->AddVertex(x + k, y + (k % 2));
            }
            f->AddShape(l);
            break;
        }
        default: {
            KRZPolygon *p = new KRZPolygon();
            p->SetExtRing(Coastline(24, x, y, 4));
            f->AddShape(p);
            break;
        }
        }
        layer.AddFeature(f);
    }
    for (auto _ : state) {
        // The unique_ptr frees the list at the end of each iteration, so its deletion is timed
        // too.
        std::unique_ptr<GLGeometryList> g(layer.GetGLGeometryList());
        benchmark::DoNotOptimize(g->Polygon_Triangles_x.size());
    }
    layer.Destroy();
}
BENCHMARK(BM_LayerGeometryList)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
