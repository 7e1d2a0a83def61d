// Surface-water flow on a 1000 x 1000 grid, every cell wet: cell updates per second of the flow
// kernel pair alone, and of whole sub-steps with the required-step read-back and its minimum.
// Thread count: PoCL's own setting (POCL_MAX_PTHREAD_COUNT=1 for one thread).

#include "common/error/krzerror.h"
#include "model/model.h"
#include "model/modelkernels.h"
#include "model/modeltimestep.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/kernels/openclprogram.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include "benchsupport.h"

#include <benchmark/benchmark.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <memory>

namespace {

// Edge of the square grid, used for both rows and columns, so each pass updates 1,000,000 cells.
// ListedCell depends on the grid being square.
constexpr int kSize = 1000;
constexpr int kSubSteps = 100;

// The caller owns the returned map. The parameter is a plain function pointer, so only lambdas
// without captures can be passed.
cTMap *Map(float (*value)(int r, int c))
{
    MaskedRaster<float> grid(kSize, kSize, 0.0, 0.0, 1.0, -1.0);
    for (int r = 0; r < kSize; r++) {
        for (int c = 0; c < kSize; c++) {
            grid.cell(r, c) = value(r, c);
        }
    }
    return new cTMap(std::move(grid), QString(), QString(), false);
}

// Cell n (from 1) is row (n - 1) / size, column (n - 1) % size, listed at position n mod cells.
int ListedCell(int r, int c)
{
    // Positions count down the columns, with the row changing fastest. Row 2, column 1 is position
    // 1002, which lists cell 1002 and returns the zero-based 1001. Position 0 holds the last cell,
    // so it returns 999999 instead of -1.
    const int p = c * kSize + r;
    return p == 0 ? kSize * kSize - 1 : p - 1;
}

// The flow pair bound as a run binds it, on a wet tilted plane with bumps.
struct FlowSetUp
{
    // Members are destroyed in reverse order, so the model goes before the parameters and the
    // manager whose raw pointers it was given.
    std::unique_ptr<OpenGLCLManager> manager;
    std::unique_ptr<ParameterManager> parameters;
    std::unique_ptr<KRZModel> model;
    std::unique_ptr<cTMap> dem, locr, locc, dtreq;

    bool Start(benchmark::State &state)
    {
        // Set before StartManager initialises OpenCL, so that PoCL sees the cache folder from its
        // first use.
        qputenv("POCL_CACHE_DIR", QByteArray(KRZ_BENCH_BIN_DIR) + "/../pocl-cache");
        manager = krzbench::StartManager(state);
        if (!manager) {
            return false;
        }
        // StartManager returns with no context current, and the textures created below need one.
        glfwMakeContextCurrent(manager->window);
        parameters = std::make_unique<ParameterManager>();
        model = std::make_unique<KRZModel>(manager.get(), parameters.get());
        KRZModel &m = *model;
        m.m_KernelDir = QString(KRZ_BENCH_BIN_DIR) + "/kernels/";
        m.ModelRunCompileCode();
        // The plane rises 0.01 per column and the bumps add 0 to 0.01, so heights run from 100 to
        // about 110.
        dem.reset(Map([](int r, int c) { return float(100.0 + 0.01 * c + 0.001 * ((r * 7 + c * 3) % 11)); }));
        // These two maps split one listed index into row and column: 1001 becomes row 1, column 1,
        // and 999999 becomes row 999, column 999.
        locr.reset(Map([](int r, int c) { return float(ListedCell(r, c) / kSize); }));
        locc.reset(Map([](int r, int c) { return float(ListedCell(r, c) % kSize); }));
        dtreq.reset(Map([](int, int) { return 0.0f; }));
        m.DEM = dem.get();
        m.m_NCells = kSize * kSize;
        m.T_DEM = manager->ModelGetMCLGLTexture(dem.get(), false, false, true);
        m.T_LOCR = manager->ModelGetMCLGLTexture(locr.get(), false, false, true);
        m.T_LOCC = manager->ModelGetMCLGLTexture(locc.get(), false, false, true);
        for (const char *entry : {"flow", "flow2"}) {
            for (const KRZKernelArgument &a : KRZKernel(entry).arguments) {
                // Only textures still null are created, which keeps the three set above and lets
                // flow2 share those already made for flow.
                if (a.kind == KRZKernelArgument::Kind::Texture && m.*(a.texture) == nullptr) {
                    const float fill = a.texture == &KRZModel::T_H ? 0.5f : a.texture == &KRZModel::T_N ? 0.03f : 0.0f;
                    m.*(a.texture) = manager->ModelGetMCLGLTexture(kSize, kSize, fill, false, true);
                }
            }
        }
        m.SetKernelInput();
        // These go by position in the flow kernel's argument list, so a change to that list must
        // be matched here. Pair places no arguments, so every sub-step runs with the same values.
        m.m_CLProgram_Flow->PlaceArgument(3, 0.05f);
        m.m_CLProgram_Flow->PlaceArgument(24, 0);
        m.m_CLProgram_Flow->PlaceArgument(25, 1.0f);
        m.m_CLProgram_Flow->PlaceArgument(36, 0.0f);
        m.DEM = nullptr; // not the model's to free
        return true;
    }
    void Pair()
    {
        model->m_CLProgram_Flow->Run(manager->context, manager->q);
        model->m_CLProgram_Flow2->Run(manager->context, manager->q);
    }
    // This body runs before the members are destroyed, while the manager still exists. The context
    // is released last because deleting the model's objects comes first. The manager is null when
    // Start found no display.
    ~FlowSetUp()
    {
        if (manager) {
            manager->DeleteMGLCLModelObjects();
            glfwMakeContextCurrent(nullptr);
        }
    }
};

void BM_FlowPair(benchmark::State &state)
{
    FlowSetUp s;
    if (!s.Start(state)) {
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kSubSteps; i++) {
            s.Pair();
        }
    }
    // The rate multiplies this count by the iterations and divides by elapsed time: 100 sub-steps
    // make 1e8 updates, so 2 s would give 5e7 per second.
    state.counters["cell_updates_per_s"] =
        benchmark::Counter(double(kSize) * kSize * kSubSteps, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FlowSubStep(benchmark::State &state)
{
    FlowSetUp s;
    if (!s.Start(state)) {
        return;
    }
    float least = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < kSubSteps; i++) {
            s.Pair();
            // The copy must follow the pair and precede the minimum, which reads the host map and
            // not the texture.
            s.manager->CopyTextureToMap(s.model->T_DTREQ, s.dtreq.get());
            least = KRZMinimumOverValidCells(*s.dtreq, *s.dem);
        }
    }
    state.counters["cell_updates_per_s"] =
        benchmark::Counter(double(kSize) * kSize * kSubSteps, benchmark::Counter::kIsIterationInvariantRate);
    std::printf("required step after the last sub-step: %g s\n", double(least));
}

} // namespace

// One iteration already holds 100 sub-steps. Wall time is used because kernel work on PoCL's
// threads would not show in the main thread's CPU time.
BENCHMARK(BM_FlowPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FlowSubStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
