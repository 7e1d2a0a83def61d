// The cost of a running window with nothing to draw: frames per second and the
// process's CPU time per second of an idle render loop, and how long another
// thread waits for the two GL locks while the loop runs.

#include "benchsupport.h"

#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct FrameCount
{
    std::atomic<int> frames{0};
    void OnFrame() { ++frames; }
};

// The shared manager with `count` as its frame callback.
std::unique_ptr<OpenGLCLManager> StartManager(benchmark::State &state, FrameCount &count)
{
    std::unique_ptr<OpenGLCLManager> m = krzbench::StartManager(state);
    if (m) {
        m->SetCallBackFrame(&FrameCount::OnFrame, &count);
    }
    return m;
}

// Runs the render loop and the GUI event loop with the event hook armed for
// `seconds` (until `during` ends it when 0), with `during` on a thread of its
// own meanwhile.
void RunFor(OpenGLCLManager &m, double seconds, const std::function<void()> &during = {})
{
    std::thread render([&m]() { m.GLCLLoop(); });
    std::thread other;
    if (during) {
        other = std::thread(during);
    }
    m.ProcessEvents();
    if (seconds > 0) {
        QTimer::singleShot(static_cast<int>(seconds * 1000), []() { QCoreApplication::exit(0); });
    }
    QCoreApplication::exec();
    if (other.joinable()) {
        other.join();
    }
    m.SetWindowShouldClose();
    m.RefuseDialogs();
    render.join();
    QCoreApplication::processEvents();
    m.Destroy();
}

void BM_IdleRenderLoop(benchmark::State &state)
{
    FrameCount count;
    std::unique_ptr<OpenGLCLManager> m = StartManager(state, count);
    if (!m) {
        return;
    }
    const double seconds = 5.0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        RunFor(*m, seconds);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = ProcessCpuSeconds() - cpu0;
        state.SetIterationTime(wall);
        state.counters["frames_per_s"] = count.frames.load() / wall;
        state.counters["cpu_s_per_s"] = cpu / wall;
        state.counters["refresh_hz"] = m->RefreshRate();
    }
}
BENCHMARK(BM_IdleRenderLoop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_GLLockWait(benchmark::State &state)
{
    FrameCount count;
    std::unique_ptr<OpenGLCLManager> m = StartManager(state, count);
    if (!m) {
        return;
    }
    for (auto _ : state) {
        double total = 0.0;
        double worst = 0.0;
        const int takes = 200;
        RunFor(*m, 0, [&]() {
            // Let the loop run before the first request.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (int i = 0; i < takes; ++i) {
                const auto t0 = Clock::now();
                m->TakeGLLocks();
                const double waited = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                m->ReleaseGLLocks();
                total += waited;
                worst = std::max(worst, waited);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            QMetaObject::invokeMethod(QCoreApplication::instance(), []() { QCoreApplication::exit(0); },
                                      Qt::QueuedConnection);
        });
        state.counters["mean_wait_ms"] = total / takes;
        state.counters["worst_wait_ms"] = worst;
    }
}
BENCHMARK(BM_GLLockWait)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
