// The run's GL hand-over on a real manager window: whatever way a run ends, the GL lock and the
// context are free for the next thread.

#include "model/modeltest.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/managertest.h"

#include "support/messagelog.h"
#include "support/wait.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

TEST(ModelRunGL, TheGLLockAndTheContextAreFreeAfterARun)
{
    std::unique_ptr<OpenGLCLManager> m(krztest::StartManager());
    ASSERT_NE(m, nullptr) << "no manager (tests run under xvfb-run)";
    // As at start-up: only a thread holding the GL lock makes the context current.
    glfwMakeContextCurrent(nullptr);

    struct Case
    {
        const char *what;
        bool fail;
        const char *message;
    };
    const Case cases[] = {
        {"a set-up that throws while it holds the GL lock and the context", true, "KELVAROZ ERROR, QUITTING MODEL!"},
        {"a set-up that completes", false, "Deleting all model related memory objects"},
    };
    ParameterManager parameters;
    {
        krztest::StubModel model(m.get(), &parameters);
        // Checked while the model thread still lives: a context it kept current could not move.
        std::atomic<bool> locked{false};
        std::atomic<bool> current{false};
        std::atomic<bool> releasedByTheModel{false};
        model.m_CallBack_ModelStopped = [&](bool error) {
            releasedByTheModel = glfwGetCurrentContext() == nullptr;
            std::thread other([&]() {
                locked = m->m_GLMutex.tryLock(20000);
                if (locked) {
                    glfwMakeContextCurrent(m->window);
                    current = glfwGetCurrentContext() == m->window;
                    glfwMakeContextCurrent(nullptr);
                    m->m_GLMutex.unlock();
                }
            });
            other.join();
            model.lastError = error;
            ++model.stopped;
        };
        auto pump = std::make_unique<krztest::RenderPump>(m.get(), &model);
        int ends = 0;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            std::atomic<bool> currentInSetUp{false};
            locked = false;
            current = false;
            releasedByTheModel = false;
            model.body = [&](krztest::StubModel &s) {
                s.LockForSetUp();
                currentInSetUp = glfwGetCurrentContext() == m->window;
                if (c.fail) {
                    throw 1;
                }
                s.UnlockAfterSetUp();
                s.StepLoop();
            };
            GetMessages();
            model.RequestStart({});
            ASSERT_TRUE(krztest::WaitUntil([&]() { return model.stopped > ends; }, 20000));
            ++ends;
            EXPECT_TRUE(currentInSetUp);
            EXPECT_EQ(model.lastError, c.fail);
            EXPECT_TRUE(krztest::HasMessage(GetMessages(), c.message, c.fail ? 0 : 2));

            EXPECT_TRUE(releasedByTheModel);
            EXPECT_TRUE(locked);
            EXPECT_TRUE(current);
        }
        pump.reset();
        model.Destroy();
    }
    m->Destroy();
}

// The render loop itself, with frames longer than the display period, so each frame follows the last
// at once: the run's set-up and its clean-up, which take the GL locks outside the time loop, still get
// them before the next frame, so a start and a stop are answered within a few frames, run after run.
TEST(ModelRunGL, RunsStartAndStopPromptlyWhileLongFramesFollowBackToBack)
{
    std::unique_ptr<OpenGLCLManager> m(krztest::StartManager());
    ASSERT_NE(m, nullptr) << "no manager (tests run under xvfb-run)";
    glfwMakeContextCurrent(nullptr);
    ParameterManager parameters;
    krztest::StubModel model(m.get(), &parameters);
    model.totalSteps = 1 << 30;
    model.body = [](krztest::StubModel &s) {
        s.LockForSetUp();
        s.UnlockAfterSetUp();
        s.StepLoop();
    };
    // As the world window's frame callback: the model's frame hook, then drawing that outlasts the period.
    struct LongFrame
    {
        KRZModel *model;
        std::atomic<int> count{0};
        void Run()
        {
            model->OnStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            ++count;
        }
    } frame{&model};
    m->SetCallBackFrame(&LongFrame::Run, &frame);
    std::thread render([&m]() { m->GLCLLoop(); });

    // Frames drawn while `done` did not hold yet; -1 when it never held.
    const auto framesUntil = [&](const std::function<bool()> &done) {
        const int before = frame.count;
        // Only a starved thread comes near this limit.
        return krztest::WaitUntil(done, 20000, 1) ? frame.count - before : -1;
    };
    // A thread that loses the race for the locks now and then gets them after some tens of frames;
    // one that asks through the hand-off gets them at the next frame.
    constexpr int mostFrames = 10;
    int worstStart = 0;
    int worstStop = 0;
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        model.steps = 0;
        model.RequestStart({});
        const int toStart = framesUntil([&]() { return model.steps >= 1; });
        model.RequestStop();
        const int toStop = framesUntil([&]() { return model.stopped >= run; });
        EXPECT_GE(toStart, 0) << "the set-up never got the GL lock";
        EXPECT_GE(toStop, 0) << "the clean-up never got the GL locks";
        EXPECT_LE(toStart, mostFrames);
        EXPECT_LE(toStop, mostFrames);
        EXPECT_FALSE(model.lastError);
        worstStart = std::max(worstStart, toStart);
        worstStop = std::max(worstStop, toStop);
        if (toStop < 0) {
            break;
        }
    }
    RecordProperty("most_frames_to_start", worstStart);
    RecordProperty("most_frames_to_stop", worstStop);

    m->SetWindowShouldClose();
    render.join();
    // The loop's queued exit, which no event loop here waits for.
    QCoreApplication::processEvents();
    model.Destroy();
    m->Destroy();
}
