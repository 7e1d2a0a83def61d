// 3D frames of the world window at 800 x 600 over an in-memory hill of
// 512 x 512 cells (elevation and colour), with the terrain alone (Arg 0) and
// with sky, clouds and ocean (Arg 1): frames per second, glFinish after each
// frame. The tessellation takes one step per 24 pixels of patch edge on
// screen, 1 to 16 steps. Goal on the CPU rasteriser: at least 4 frames per
// second with all scenery (measured 4.5 on a loaded machine; 5.9 terrain only).

#include "benchsupport.h"

#include "../tests/support/driveframe.h"
#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/uilayer.h"
#include "spatial/geo/raster/ctmap.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

std::unique_ptr<cTMap> Hill(int n)
{
    MaskedRaster<float> raster(n, n, n * 10.0, 0.0, 10.0, -10.0);
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            const double x = (c - n / 2.0) / (n / 2.0);
            const double y = (r - n / 2.0) / (n / 2.0);
            raster[r][c] = static_cast<float>(300.0 * std::exp(-2.0 * (x * x + y * y)) + 20.0 * std::sin(8 * x));
        }
    }
    return std::make_unique<cTMap>(std::move(raster), "", "hill", false);
}

void BM_SceneryFrame(benchmark::State &state)
{
    std::unique_ptr<OpenGLCLManager> m = krzbench::StartManager(state);
    if (!m) {
        return;
    }
    glfwMakeContextCurrent(m->window);
    krztest::SetWindowSize(*m, 800, 600);
    std::unique_ptr<cTMap> hill = Hill(512);
    {
        WorldWindow w(m.get());
        UILayer *dem = w.GetUILayerFromMap(hill.get(), "dem", false);
        dem->SetDrawAsDEM(true);
        w.AddUILayer(dem, false);
        w.AddUILayer(w.GetUILayerFromMap(hill.get(), "colour", false), false);
        if (state.range(0) == 1) {
            w.AddSkyBoxLayer();
            w.AddOceanLayer();
            w.AddCloudLayer();
        }
        w.SetDraw3D(true);
        w.m_Camera3D->SetPosition(2560.0, 1500.0, -500.0);
        w.m_Camera3D->m_ViewDir = KRZVector3(0.0f, -0.5f, 1.0f).Normalize();
        // The clouds print their height every pass.
        std::ostringstream quiet;
        std::streambuf *out = std::cout.rdbuf(quiet.rdbuf());
        for (int i = 0; i < 2; i++) {
            krztest::DriveFrame(*m, w);
        }
        glFinish();
        for (auto _ : state) {
            krztest::DriveFrame(*m, w);
            glFinish();
        }
        std::cout.rdbuf(out);
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    m->Destroy();
}

} // namespace

BENCHMARK(BM_SceneryFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
