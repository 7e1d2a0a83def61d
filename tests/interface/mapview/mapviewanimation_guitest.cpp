/*
 * Tests how a playing layer's time step advances, by calling the tool's AnimationUpdate directly
 * and reading the layer's current time after each call. Player stops the tool's own timer and
 * gives one layer a speed and a time range, so the number of ticks is exact and does not depend on
 * the clock. StepTicks reduces a long run to the ticks at which the step changed.
 */
#include <gtest/gtest.h>

#include "support/mapviewhost.h"

#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

using krztest::FakeLayer;
using krztest::MapViewHost;

namespace {

// A tab whose animation runs only when the test calls it, over one playing layer.
struct Player
{
    Player(float speed, int min = 0, int max = 100, bool hasTime = true)
    {
        // Stopped before anything else, since a timer tick during ServeQueued would move the layer
        // before the test starts counting.
        h.tool->m_AnimateTimer->stop();
        layer = h.Add("playing");
        KRZStyle s = layer->GetStyle();
        s.m_HasTime = hasTime;
        s.m_Play = true;
        s.m_PlaySpeed = speed;
        s.m_TimeMin = min;
        s.m_TimeMax = max;
        s.m_CurrentTime = min;
        layer->SetStyle(s, true);
        // The rows look at the layers' time steps when they are built.
        emit h.window->OnMapsChanged();
        // Lets the queued rebuild of the rows finish before the first tick.
        krztest::ServeQueued();
    }
    // The current step after each of n ticks.
    std::vector<int> Ticks(int n)
    {
        std::vector<int> steps;
        for (int i = 0; i < n; i++) {
            h.tool->AnimationUpdate();
            steps.push_back(layer->GetStyle().m_CurrentTime);
        }
        return steps;
    }
    MapViewHost h;
    UILayer *layer = nullptr;
};

// The tick numbers (from 1) after which the step changed.
std::vector<int> StepTicks(const std::vector<int> &steps, int start)
{
    std::vector<int> at;
    // Comparing with the start value makes a change on the very first tick count as tick 1.
    int last = start;
    for (size_t i = 0; i < steps.size(); i++) {
        if (steps[i] != last) {
            at.push_back(static_cast<int>(i) + 1);
        }
        last = steps[i];
    }
    return at;
}

} // namespace

TEST(MapViewAnimation, StepsByTicks)
{
    {
        SCOPED_TRACE("1 s: one step per 101 ticks");
        Player p(1.0f);
        const std::vector<int> steps = p.Ticks(303);
        // Even gaps of 101 ticks show that nothing is carried over a step; a carried remainder
        // would bring the second change before tick 202.
        EXPECT_EQ(StepTicks(steps, 0), std::vector<int>({101, 202, 303}));
        EXPECT_EQ(steps.back(), 3);
    }
    {
        SCOPED_TRACE("0.01 s: two steps every second tick");
        Player p(0.01f);
        // The first tick does not reach a step; the second makes up for both, so the time goes 0,
        // 2, 2, 4.
        EXPECT_EQ(p.Ticks(6), std::vector<int>({0, 2, 2, 4, 4, 6}));
    }
    {
        SCOPED_TRACE("0.015 s: one step every second tick");
        Player p(0.015f);
        EXPECT_EQ(p.Ticks(6), std::vector<int>({0, 1, 1, 2, 2, 3}));
    }
    {
        SCOPED_TRACE("9 wraps to 0 in 0..9");
        Player p(0.015f, 0, 9);
        const std::vector<int> steps = p.Ticks(22);
        // At one step every second tick, step 9 comes at tick 18, which is index 17. The next
        // change is at tick 20, index 19, and goes back to 0.
        EXPECT_EQ(steps[17], 9);
        EXPECT_EQ(steps[19], 0);
    }
    // None of these is a usable interval. The range 0..3 is short enough for six ticks to pass its
    // end: 1, 2, 3, 0, 1, 2.
    for (float speed : {0.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f}) {
        SCOPED_TRACE(speed);
        Player p(speed, 0, 3);
        EXPECT_EQ(p.Ticks(6), std::vector<int>({1, 2, 3, 0, 1, 2})) << "one step per tick, in range";
    }
}

TEST(MapViewAnimation, WhatIsNotAdvanced)
{
    {
        SCOPED_TRACE("playing without time steps");
        Player p(0.0f, 0, 9, false);
        EXPECT_EQ(p.Ticks(3), std::vector<int>({0, 0, 0}));
    }
    {
        SCOPED_TRACE("a layer that is not a user layer");
        Player p(0.0f);
        // Cleared after the rows were built, so the layer still has its time steps and its playing
        // state and only this flag stops it.
        p.layer->m_IsUser = false;
        EXPECT_EQ(p.Ticks(3), std::vector<int>({0, 0, 0}));
    }
    {
        SCOPED_TRACE("the layer lock held elsewhere for 200 ms");
        Player p(0.0f);
        std::atomic<bool> held{false};
        std::unique_ptr<QThread> holder(QThread::create([&]() {
            QMutexLocker lock(&p.h.window->m_UILayerMutex);
            held = true;
            QThread::msleep(200);
        }));
        holder->start();
        // Goes on only when the other thread really has the lock; otherwise the update could get
        // it first and advance.
        while (!held) {
            QThread::msleep(1);
        }
        // At speed 0 a tick makes one step, so an update that waited for the lock would leave the
        // time at 1. It has to give up the tick at once.
        p.h.tool->AnimationUpdate();
        EXPECT_EQ(p.layer->GetStyle().m_CurrentTime, 0);
        // The skipped tick is not saved up for later either.
        EXPECT_FLOAT_EQ(p.layer->GetStyle().m_TimePassed, 0.0f);
        holder->wait();
        p.h.tool->AnimationUpdate();
        EXPECT_EQ(p.layer->GetStyle().m_CurrentTime, 1);
    }
}
