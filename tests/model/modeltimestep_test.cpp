// The time loop's host arithmetic: a step's rain, the flow sub-steps, the failure-pass stop rule,
// the bitonic sort's passes and the minimum of the required time step.

#include "model/catchment.h"
#include "model/modeltimestep.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace {

// Builds a series with one value per record and keeps the given order. The times are in seconds,
// as the time step functions take them.
TimeSeries Series(const std::vector<std::pair<float, float>> &records)
{
    TimeSeries s;
    for (const auto &rec : records) {
        TimeData d;
        d.t = rec.first;
        d.valuesf = {rec.second};
        s.m_Data.append(d);
    }
    return s;
}

TEST(ModelTimeStep, TheStepRainIsTheOverlapWeightedMeanIntensityTimesTheStep)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<float, float>> records; // time (s), intensity (mm/h)
        double t;
        float dt;
        double rain; // m
    };
    // Intensity in mm/h times seconds, divided by 3.6e6, gives metres: 36 mm/h for 10 s is 0.0001
    // m. In the fourth row 5 s at 0 and 5 s at 72 also average 36. In the last row the step from
    // 200 to 230 s lies wholly in the record that starts at 100 s, giving 60 x 30 / 3.6e6 = 0.0005
    // m.
    const Case cases[] = {
        {"an empty series", {}, 0.0, 10.0f, 0.0},
        {"one record applies before its time", {{600.0f, 36.0f}}, 0.0, 10.0f, 36.0 * 10.0 / 3.6e6},
        {"one record applies long after its time", {{0.0f, 36.0f}}, 1e6, 10.0f, 36.0 * 10.0 / 3.6e6},
        {"a record starting inside the step weighs its overlap", {{0.0f, 0.0f}, {5.0f, 72.0f}}, 0.0, 10.0f,
         36.0 * 10.0 / 3.6e6},
        {"the mean is not the sum", {{0.0f, 36.0f}, {5.0f, 36.0f}}, 0.0, 10.0f, 36.0 * 10.0 / 3.6e6},
        {"a step wholly inside a later record", {{0.0f, 10.0f}, {100.0f, 60.0f}}, 200.0, 30.0f,
         60.0 * 30.0 / 3.6e6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(KRZStepRainDepth(Series(c.records), c.t, c.dt), c.rain, 1e-9);
    }
}

// The sub-steps of one step as the loop takes them, from a constant required step m.
std::vector<float> SubSteps(float h0, float m, float dtflow, float dt, float *carried)
{
    std::vector<float> steps;
    // The first sub-step comes from the previous step and may be far too long, so it is cut to the
    // step plus the small overshoot.
    float h = std::min(h0, dt + KRZ_SUBSTEP_OVERSHOOT);
    // Two lengths are kept: h is the sub-step taken, perhaps cut at the end of the step, and hn
    // the uncut length that the next step starts from.
    float tf = 0.0f, hn = h;
    do {
        steps.push_back(h);
        tf += h;
        // This runs before the end test, so hn is also updated after the last sub-step, while the
        // h computed then is dropped.
        h = KRZNextSubStep(m, dtflow, dt, tf, &hn);
    } while (!KRZSubStepsEnd(dt, tf));
    *carried = hn;
    return steps;
}

TEST(ModelTimeStep, SubStepsFollowTheRequiredStepAboveTheFloorAndEndAtTheStep)
{
    struct Case
    {
        const char *what;
        float h0, m, dtflow, dt;
        std::vector<float> steps;
        float carried;
    };
    // In the first row 0.4 + 0.4 leaves 0.2, so the last sub-step is cut but 0.4 is carried on. In
    // the third, 2 x 0.4995 = 0.999 leaves 0.001 s, which is below the limit. The overshoot of
    // 1e-7 shows only in the first row, as a float near 10 is too coarse to hold it.
    const Case cases[] = {
        {"the required step sets the sub-steps, the last one cut", 0.4f, 0.4f, 0.001f, 1.0f,
         {0.4f, 0.4f, 0.2f + 1e-7f}, 0.4f},
        {"a required step below the floor gives the floor", 0.25f, 0.01f, 0.25f, 1.0f,
         {0.25f, 0.25f, 0.25f, 0.25f}, 0.25f},
        {"a remaining time below 0.002 s ends without a short sub-step", 0.4995f, 0.4995f, 0.001f, 1.0f,
         {0.4995f, 0.4995f}, 0.4995f},
        {"a dry previous step's first sub-step is cut to the step", 1e30f, 1e30f, 0.001f, 10.0f,
         {10.0f + 1e-7f}, 1e30f},
        {"a floor at the step gives one sub-step", 1.0f, 0.001f, 1.0f, 1.0f, {1.0f}, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float carried = 0.0f;
        const std::vector<float> steps = SubSteps(c.h0, c.m, c.dtflow, c.dt, &carried);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(steps.size(), c.steps.size());
        for (size_t i = 0; i < steps.size(); i++) {
            EXPECT_FLOAT_EQ(steps[i], c.steps[i]) << "sub-step " << i;
        }
        EXPECT_FLOAT_EQ(carried, c.carried);
    }
}

TEST(ModelTimeStep, FailurePassesStopOnASmallNewVolumeOrAfterTheLastPass)
{
    const float dx = 10.0f; // 0.1 x area = 10 m3
    struct Case
    {
        int pass;
        double vol, prev;
        bool end;
    };
    // The new volume is the difference from the previous pass: 110 - 100.5 = 9.5 m3 is below 10
    // and ends the passes, 10.1 does not. Passes count from 0, so pass 24 is the twenty-fifth and
    // last, however large its volume.
    const Case cases[] = {
        {0, 9.9, 0.0, true}, {0, 10.1, 0.0, false}, {5, 110.0, 100.5, true},
        {23, 1e6, 0.0, false}, {24, 1e6, 0.0, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KRZFailurePassesEnd(c.pass, c.vol, c.prev, dx), c.end) << "pass " << c.pass << " vol " << c.vol;
    }
}

TEST(ModelTimeStep, TheBitonicSortRunsEveryPassOfEveryStageInOrder)
{
    using Passes = std::vector<std::pair<int, int>>;
    // Fewer than two elements need no pass.
    EXPECT_EQ(KRZBitonicPasses(0), Passes{});
    EXPECT_EQ(KRZBitonicPasses(1), Passes{});
    EXPECT_EQ(KRZBitonicPasses(2), (Passes{{0, 0}}));
    // Each pair is a stage and a pass within it, and stage k has k + 1 passes. Eight elements are
    // 2 to the power 3, so there are 3 stages with 1 + 2 + 3 = 6 passes.
    EXPECT_EQ(KRZBitonicPasses(8), (Passes{{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}}));
}

TEST(ModelTimeStep, TheRequiredStepIsTheLeastOverTheValidCells)
{
    // The first cell has no elevation, so the value a of each case lies on a cell that must not
    // count.
    const cTMap dem = krztest::Grid(2, 2, [](int r, int c) { return r == 0 && c == 0 ? krztest::MissingCell() : 1.0f; });
    struct Case
    {
        const char *what;
        float a, b, c, d; // row-major
        float least;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The excluded first value is the smallest number in each row, so counting it by mistake would
    // change the result. In the last row only NaN is left and the start value 1e30 remains.
    const Case cases[] = {
        {"a missing DEM cell does not count", 0.001f, 0.5f, 0.2f, 0.3f, 0.2f},
        {"a NaN leaves the least unchanged", 0.001f, nan, 0.4f, 0.3f, 0.3f},
        {"no value that compares gives 1e30", 0.0f, nan, nan, nan, 1e30f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const float v[4] = {c.a, c.b, c.c, c.d};
        const cTMap values = krztest::Grid(2, 2, [&](int r, int col) { return v[r * 2 + col]; });
        EXPECT_EQ(KRZMinimumOverValidCells(values, dem), c.least);
    }
}

TEST(ModelTimeStep, TheStepCountIsTheFloorOfTheSpanOverTheStepPlusOne)
{
    EXPECT_EQ(KRZStepCount(0.0, 600.0, 10.0), 61.0);
    // 605 / 10 = 60.5 is rounded down to 60 before one is added, so a part step adds nothing. An
    // empty span still counts as one.
    EXPECT_EQ(KRZStepCount(0.0, 605.0, 10.0), 61.0);
    EXPECT_EQ(KRZStepCount(60.0, 60.0, 10.0), 1.0);
}

} // namespace
