#include <gtest/gtest.h>

#include "interface/glplot/worldwindow.h"

// The frame clock: the first frame has the minimum step and no time yet;
// later steps below the minimum are raised to it.
TEST(WorldWindowFrameClock, ClampsTheStepAndCountsFromTheSecondFrame)
{
    struct Case
    {
        const char *what;
        bool first;
        qint64 delta;
        float dt;
        float t;
    };
    const Case cases[] = {
        {"first frame", true, 20000000, 1e-5f, 0.0f},
        {"20 ms", false, 20000000, 0.02f, 0.02f},
        {"5 us", false, 5000, 1e-5f, 1e-5f},
        {"no time", false, 0, 1e-5f, 1e-5f},
    };
    for (const Case &c : cases) {
        OpenGLCLManager m;
        WorldWindow w(&m);
        w.dt_first = c.first;
        w.m_GLT = 0.0f;
        w.m_timeold = 1000;
        w.AdvanceFrameClock(1000 + c.delta);
        EXPECT_FLOAT_EQ(w.m_GLDT, c.dt) << c.what;
        EXPECT_FLOAT_EQ(w.m_GLT, c.t) << c.what;
        EXPECT_FALSE(w.dt_first) << c.what;
    }
}
