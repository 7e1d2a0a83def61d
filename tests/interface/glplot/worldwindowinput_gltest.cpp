/*
 * Sends real pointer and key input through the X server to a shown window and waits until the
 * world window's mouse state holds it. The manager must be started and its events processed before
 * the first X11 call, because the window is found by its title and must already be shown. Input
 * arrives asynchronously, so the test polls with a time limit.
 */
#include <gtest/gtest.h>

#include "interface/glplot/worldwindow.h"
#include "openglcl/managertest.h"
#include "support/wait.h"
#include "support/x11windowclient.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QMutexLocker>

#include <memory>

// Input from the X server reaches the world window's input state through the
// manager's window and its armed event hook, on the GUI thread.
TEST(WorldWindowRealInput, PointerAndKeysReachTheInputState)
{
    std::unique_ptr<OpenGLCLManager> m(krztest::StartManager());
    ASSERT_NE(m, nullptr) << "no manager (tests run under xvfb-run)";
    glfwMakeContextCurrent(nullptr);
    WorldWindow w(m.get());
    m->ProcessEvents();
    ASSERT_TRUE(krztest::WaitUntil([]() { return krztest::X11OwnWindow({"size", "Trevalune"}) == 0; }, 10000))
        << "the window is not shown";

    // Takes the lock anew for each poll and drops it on return, so the thread that writes the
    // input can get in between two polls.
    const auto state = [&w](const std::function<bool(const World2DMouseState &)> &test) {
        QMutexLocker lock(&w.MouseStateMutex);
        return test(w.m_MouseState);
    };
    ASSERT_EQ(krztest::X11OwnWindow({"warp", "Trevalune", "100", "50"}), 0);
    EXPECT_TRUE(krztest::WaitUntil(
        [&]() { return state([](const World2DMouseState &s) { return s.Pos_x == 100 && s.Pos_y == 50; }); }, 5000));

    ASSERT_EQ(krztest::X11OwnWindow({"key", "Trevalune", "w"}), 0);
    // Waits for two entries, the press and the release; stopping at one could compare the lists
    // half filled.
    EXPECT_TRUE(krztest::WaitUntil(
        [&]() { return state([](const World2DMouseState &s) { return s.KeyEvents.size() >= 2; }); }, 5000));
    QMutexLocker lock(&w.MouseStateMutex);
    EXPECT_EQ(w.m_MouseState.KeyEvents, QList<int>({GLFW_KEY_W, GLFW_KEY_W}));
    EXPECT_EQ(w.m_MouseState.KeyAction, QList<int>({GLFW_PRESS, GLFW_RELEASE}));
    EXPECT_EQ(w.m_MouseState.KeyEventShift, QList<bool>({false, false}));
    // Entry i of the three lists describes one event, so they are compared under one lock, which
    // is released before the manager is destroyed.
    lock.unlock();
    m->Destroy();
}
