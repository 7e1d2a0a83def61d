// The cost of building the model's 26 kernels at the start of a run, as ModelRunCompileCode
// builds them: cold (an empty compiler cache, the first iteration) and warm (cached).

#include "common/error/krzerror.h"
#include "model/model.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/openglclmanager.h"

#include <benchmark/benchmark.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <memory>

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "modelkernels_bench";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// An empty compiler cache of this process, set before the first OpenCL call.
const QTemporaryDir &Cache()
{
    static QTemporaryDir dir;
    qputenv("POCL_CACHE_DIR", dir.path().toUtf8());
    return dir;
}

void BuildKernels(benchmark::State &state)
{
    Cache();
    App();
    if (Messages == nullptr) {
        InitMessages();
        InitMessagesS();
    }
    std::unique_ptr<OpenGLCLManager> m(new OpenGLCLManager());
    if (m->CreateGLWindow(QPixmap()) != 0 || m->InitGLCL() != 0) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    ParameterManager parameters;
    KRZModel model(m.get(), &parameters);
    model.m_KernelDir = QString(KRZ_BENCH_BIN_DIR) + "/kernels/";
    for (auto _ : state) {
        model.ModelRunCompileCode();
        m->DeleteMGLCLModelObjects();
        GetMessages();
    }
    m->Destroy();
}

} // namespace

// The first iteration builds from an empty cache; later ones hit it.
BENCHMARK(BuildKernels)->Name("BuildKernels/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildKernels)->Name("BuildKernels/warm")->Iterations(5)->Unit(benchmark::kMillisecond);
