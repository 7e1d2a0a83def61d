// A real model run (PoCL, copy mode) drawn by the world window as the render loop draws it: the
// native model layers come with the first step, show each step's maps, and leave with the run.

#include "interface/glplot/worldwindow.h"
#include "interface/layer/uilayer.h"
#include "model/flowrun.h"

#include "support/gltestcontext.h"
#include "support/wait.h"
#include "support/worldframe.h"

#include <gtest/gtest.h>

#include <QMutexLocker>

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

using krztest::Catchment;
using krztest::FlowResult;
using krztest::FlowSetUp;

constexpr int Size = 200;
constexpr int Cells = 20;
constexpr double CellSize = 10.0;

// What one frame drew.
struct Shot
{
    QStringList names; // the user layers, in stack order
    krztest::RGBA8Image image;
    GeoWindowState view;
};

QStringList UserLayerNames(WorldWindow &w)
{
    QMutexLocker lock(&w.m_UILayerMutex);
    QStringList names;
    for (UILayer *l : w.m_UILayerList) {
        if (l->IsUser()) {
            names << l->GetName();
        }
    }
    return names;
}

// The pixel (bottom row first) under the centre of cell (row, col) of the catchment's grid.
const uint8_t *PixelOfCell(const Shot &s, const cTMap &dem, int row, int col)
{
    const double x = dem.west() + (col + 0.5) * dem.cellSize();
    const double y = dem.north() - (row + 0.5) * dem.cellSize();
    const GeoWindowState &v = s.view;
    const int px = int((x - v.tlx) / (v.brx - v.tlx) * s.image.width);
    const int fromTop = int((v.bry - y) / (v.bry - v.tly) * s.image.height);
    return s.image.At(px, s.image.height - 1 - fromTop);
}

class WorldWindowModelRun : public krztest::FlowRunTest
{
};

TEST_F(WorldWindowModelRun, ARunShowsInTheNativeLayersStepByStepAndTheLayersLeaveWithIt)
{
    // Falling 1 m per row to the south, 1 m of water on the north half: its front runs south.
    Catchment c(krztest::Grid(Cells, Cells, [](int r, int col) { return float(100.0 - r + 0.1 * col); }, CellSize));
    krztest::SetWindowSize(*s_m, Size, Size);
    glfwMakeContextCurrent(s_m->window);
    auto w = std::make_unique<WorldWindow>(s_m);
    glfwMakeContextCurrent(nullptr);

    std::mutex shotMutex;
    Shot latest;
    std::atomic<int> frames{0};
    std::vector<Shot> stepShots; // the first frame drawn after each step
    Shot afterRun;

    FlowSetUp s;
    s.water = [](int r, int) { return r < Cells / 2 ? 1.0f : 0.0f; };
    s.n = 0.05f;
    s.end = "0.25"; // 15 steps of 1 s
    KRZModel *running = nullptr;
    s.before = [&](KRZModel &model) {
        running = &model;
        w->SetModel(&model);
    };
    // The program's two frame callbacks: the model's display read-back, then the world window.
    s.frame = [&]() {
        glfwMakeContextCurrent(s_m->window);
        running->OnDraw();
        // The water height shows where the velocity layer does not lie over it.
        if (UILayer *velocity = w->GetUILayerFromName("Velocity")) {
            velocity->SetDraw(false);
        }
        krztest::DrawFrame(*s_m, *w);
        Shot shot{UserLayerNames(*w), krztest::ReadTextureRGBA8(s_m->GetFrameBuffer()->GetTexture(), Size, Size),
                  w->m_CurrentDrawWindowState};
        glfwMakeContextCurrent(nullptr);
        std::lock_guard<std::mutex> lock(shotMutex);
        latest = std::move(shot);
        ++frames;
    };
    s.after = [&](KRZModel &) {
        // The run has freed its maps and textures: this frame serves the end-of-run reset if no
        // frame of the pump did.
        krztest::DriveFrame(*s_m, *w);
        afterRun.names = UserLayerNames(*w);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        w->SetModel(nullptr);
        glfwMakeContextCurrent(nullptr);
    };
    // The model waits in its step callback until a frame that began after the step has drawn it.
    const FlowResult r = Run(c, s, [&](KRZModel &) {
        const int seen = frames;
        EXPECT_TRUE(krztest::WaitUntil([&]() { return frames >= seen + 2; }, 30000)) << "no frame drew the step";
        std::lock_guard<std::mutex> lock(shotMutex);
        stepShots.push_back(latest);
    });

    ASSERT_TRUE(r.stopped);
    EXPECT_TRUE(r.finished) << r.log.join("\n").toStdString();
    EXPECT_FALSE(r.error);
    ASSERT_GE(stepShots.size(), 3u);
    ASSERT_EQ(r.steps.size(), stepShots.size());

    const QStringList layers = {"Hillshade", "Water Height (m)", "Velocity", "User Map"};
    EXPECT_EQ(stepShots.front().names, layers) << "after step 1";
    EXPECT_EQ(stepShots.back().names, layers) << "after the last step";

    // Away from the border and the legends, the pixels over the cells wet at the end follow the
    // water, also where the front arrived.
    const krztest::FlowStep &first = r.steps.front();
    const krztest::FlowStep &last = r.steps.back();
    int wet = 0, changed = 0, reached = 0;
    for (int row = 2; row < Cells - 2; row++) {
        for (int col = 2; col < Cells - 6; col++) {
            const size_t cell = size_t(row) * Cells + col;
            if (!(last.hf[cell] > 0.01f)) {
                continue;
            }
            ++wet;
            reached += first.hf[cell] > 0.01f ? 0 : 1;
            const uint8_t *before = PixelOfCell(stepShots.front(), c.Dem(), row, col);
            const uint8_t *later = PixelOfCell(stepShots.back(), c.Dem(), row, col);
            changed += before[0] != later[0] || before[1] != later[1] || before[2] != later[2] ? 1 : 0;
        }
    }
    ASSERT_GT(wet, 0);
    ASSERT_GT(reached, 0) << "the front did not move";
    EXPECT_GE(changed, reached) << "pixels over wet cells that changed between step 1 and the last step";

    EXPECT_TRUE(afterRun.names.isEmpty()) << afterRun.names.join(", ").toStdString();

    glfwMakeContextCurrent(s_m->window);
    w.reset();
    glfwMakeContextCurrent(nullptr);
}

} // namespace
