/*
 * Host-side arithmetic for a simulation step and its flow sub-steps, slope-failure passes and sort
 * dispatches, as free functions whose results depend on their arguments alone.
 */
#include "model/modeltimestep.h"

#include "spatial/geo/raster/ctmap.h"

#include <algorithm>
#include <cmath>

float KRZStepRainDepth(const TimeSeries &rain, double t, float dt)
{
    const double intensity = rain.fillValues(float(t), dt);
    // Millimetres per hour become metres per second by 1000 * 3600, so 36 mm/h over 10 s gives
    // 0.0001 m.
    return float(intensity * double(dt) / 3600000.0);
}

float KRZNextSubStep(float m, float dtflow, float dt, float tf, float *hn)
{
    *hn = std::max(m, dtflow);
    return std::min(*hn, dt - tf + KRZ_SUBSTEP_OVERSHOOT);
}

bool KRZSubStepsEnd(float dt, float tf) { return dt - tf < KRZ_SUBSTEP_END_MARGIN || tf >= dt; }

bool KRZFailurePassesEnd(int pass, double vol, double prev, float dx)
{
    const float area = dx * dx;
    // Stops when a pass adds less than 0.1 m of depth over one cell, or at pass 24, as passes
    // count from 0.
    return vol - prev < 0.1 * double(area) || pass >= KRZ_FAILURE_PASSES - 1;
}

std::vector<std::pair<int, int>> KRZBitonicPasses(int n)
{
    std::vector<std::pair<int, int>> passes;
    if (n <= 1) {
        return passes;
    }
    int stages = 0;
    // n = 8 halves three times, giving 3 stages and 1 + 2 + 3 = 6 pairs.
    for (int k = n; k > 1; k /= 2) {
        ++stages;
    }
    for (int stage = 0; stage < stages; ++stage) {
        for (int pass = 0; pass <= stage; ++pass) {
            passes.emplace_back(stage, pass);
        }
    }
    return passes;
}

float KRZMinimumOverValidCells(const cTMap &values, const cTMap &dem)
{
    float m = 1e30f;
    for (size_t i = 0; i < dem.data.nr_cells(); i++) {
        // A NaN cell compares false and so never becomes the minimum.
        if (!dem.data.is_mv(i) && values.data.cell(i) < m) {
            m = values.data.cell(i);
        }
    }
    return m;
}

double KRZStepCount(double ts, double te, double dt) { return std::floor((te - ts) / dt) + 1.0; }
