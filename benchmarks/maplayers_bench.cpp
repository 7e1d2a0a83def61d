// Tile choice and trimming of the web tile layer, and the host side of a
// large point cloud's preparation.
#include "interface/layer/geo/tileserverinfo.h"
#include "interface/layer/geo/uipointcloudlayer.h"
#include "interface/layer/geo/uiwebtilelayer.h"
#include "spatial/geo/pointcloud/pointcloud.h"

#include <benchmark/benchmark.h>


namespace
{

constexpr double Edge = 20037508.342789;

TileViewExtent View(double width, float pixels)
{
    TileViewExtent v;
    v.minx = -width / 2;
    v.maxx = width / 2;
    v.miny = -width / 4;
    v.maxy = width / 4;
    v.scr_pixwidth = pixels;
    return v;
}

// A view of `range(0)` kilometres on 1920 pixels: the choice must not grow
// with the zoomed-out extent (1e9 km is far beyond the world).
void BM_TileChoice(benchmark::State &state)
{
    const TileServerInfo info = GetDefaultTileServer(1);
    const TileViewExtent v = View(double(state.range(0)) * 1000.0, 1920.0f);
    for (auto _ : state) {
        TileChoice c = ChooseTiles(info, v);
        benchmark::DoNotOptimize(c.wanted.size());
    }
}
BENCHMARK(BM_TileChoice)->Arg(1)->Arg(100)->Arg(40075)->Arg(1000000000);

// One frame's trimming of held tiles, none wanted, down to a cache of 400.
void BM_Trimming(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QList<TileInfo> held;
        for (int i = 0; i < n; i++) {
            TileInfo t;
            t.x = i;
            t.is_done = true;
            held.append(t);
        }
        QList<TileInfo> removed;
        state.ResumeTiming();
        TrimTiles(held, 400, removed);
        benchmark::DoNotOptimize(removed.size());
    }
}
BENCHMARK(BM_Trimming)->Arg(500)->Arg(5000);

// The single-precision copies a point-cloud layer uploads, for 10^6 .. 10^7 points.
void BM_PointCloudCopies(benchmark::State &state)
{
    auto *cloud = new PointCloud();
    cloud->Resize(int(state.range(0)));
    cloud->SetHasColor(true);
    for (int i = 0; i < cloud->m_PointCount; i++) {
        cloud->m_PosX[size_t(i)] = 500000.0 + i * 0.01;
        cloud->m_PosY[size_t(i)] = 5000000.0 + i * 0.02;
    }
    UIPointCloudLayer layer(cloud, "bench", false, QString(), false);
    for (auto _ : state) {
        layer.CopyPoints();
        benchmark::DoNotOptimize(layer.m_PosX.data());
    }
    delete cloud;
}
BENCHMARK(BM_PointCloudCopies)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

} // namespace
