#pragma once

// The time loop's host arithmetic, kept apart from the GPU so that it can be checked alone.

#include "io/table/timeseries.h"

#include <utility>
#include <vector>

class cTMap;

// A flow sub-step that ends the step this close to its end (s) ends the sub-step loop.
constexpr float KRZ_SUBSTEP_END_MARGIN = 0.002f;
// How far a sub-step cut to the step's remaining time may overshoot it (s).
constexpr float KRZ_SUBSTEP_OVERSHOOT = 1e-7f;
// The most slope-failure passes of one step.
constexpr int KRZ_FAILURE_PASSES = 25;

// A step's length and the smallest flow and the particle sub-steps (s), each at most the step.
struct KRZStepTimes
{
    float dt, dtflow, dtpart;
};

// The step's rainfall depth (m): the series' mean intensity (mm/h) over [t, t + dt] times dt.
float KRZStepRainDepth(const TimeSeries &rain, double t, float dt);

// The sub-step after `tf` seconds of a step of `dt`: the kernels' required step `m`, never below
// `dtflow`, cut to the remaining time plus the overshoot. `hn` receives the uncut size.
float KRZNextSubStep(float m, float dtflow, float dt, float tf, float *hn);

// True when the sub-steps of a step of `dt` end after `tf` seconds.
bool KRZSubStepsEnd(float dt, float tf);

// True when failure pass `pass`, with the failed volume `vol` after it and `prev` before it, is the last.
bool KRZFailurePassesEnd(int pass, double vol, double prev, float dx);

// The (stage, pass) pairs of the bitonic sort of n entries, in dispatch order.
std::vector<std::pair<int, int>> KRZBitonicPasses(int n);

// The least value of `values` over the valid cells of `dem`, 1e30 when none compares.
float KRZMinimumOverValidCells(const cTMap &values, const cTMap &dem);

// The number of steps of a run from ts to te (s): floor((te - ts) / dt) + 1.
double KRZStepCount(double ts, double te, double dt);
