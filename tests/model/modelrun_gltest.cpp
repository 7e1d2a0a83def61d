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

#include <atomic>
#include <functional>
#include <memory>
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
