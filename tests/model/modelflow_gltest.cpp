// Surface-water physics through the real time loop: a dam break against the analytic solution, a
// lake at rest over bumps and islands, mass in a closed bowl, a steep wet/dry slope with short
// and overlong sub-steps, and rain on a plane.

#include "model/flowrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using krztest::Catchment;
using krztest::FlowResult;
using krztest::FlowSetUp;
using krztest::FlowStep;

constexpr double G = 9.81;

using ModelFlow = krztest::FlowRunTest;

double Sum(const std::vector<float> &v) { return std::accumulate(v.begin(), v.end(), 0.0); }

bool AllFinite(const std::vector<float> &v)
{
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// The dam break over a flat bed at `bed`: the L1 error of the depth at 15 s against the analytic
// solution over the rarefaction and the dry front, normalised; `depths` gets row 1.
double DamBreakError(float bed, double dx, std::vector<float> *depths)
{
    const int cols = int(std::lround(170.0 / dx));
    const double x0 = -60.0, h0 = 1.0, t = 15.0, c0 = std::sqrt(G * h0);
    Catchment c(krztest::Grid(4, cols, [=](int, int) { return bed; }, dx));
    FlowSetUp s;
    s.water = [=](int, int col) { return x0 + (col + 0.5) * dx < 0.0 ? float(h0) : 0.0f; };
    s.end = "0.25";
    const FlowResult r = ModelFlow::Run(c, s);
    EXPECT_TRUE(r.finished);
    EXPECT_FALSE(r.error);
    if (r.steps.empty()) {
        return 1e9;
    }
    const FlowStep &last = r.steps.back();
    EXPECT_FLOAT_EQ(last.t, 14.0f) << "the last step starts at 14 s and ends at 15 s";
    double err = 0.0;
    depths->clear();
    for (int col = 0; col < cols; col++) {
        const double x = x0 + (col + 0.5) * dx;
        const float h = last.hf[size_t(cols) + size_t(col)];
        depths->push_back(h);
        if (x < -c0 * t || x > 2.0 * c0 * t) {
            continue;
        }
        const double a = 2.0 * c0 - x / t;
        err += std::fabs(h - a * a / (9.0 * G)) * dx;
    }
    return err / (h0 * 3.0 * c0 * t);
}



TEST_F(ModelFlow, ADamBreakSpreadsAsTheAnalyticSolutionAtAnyBedLevel)
{
    std::vector<float> low, high, fine;
    const double coarse = DamBreakError(0.0f, 0.5, &low);
    const double error1000 = DamBreakError(1000.0f, 0.5, &high);
    const double finer = DamBreakError(0.0f, 0.25, &fine);
    std::printf("dam break L1 error: %.4f (0.5 m cells), %.4f (0.25 m cells), %.4f (bed at 1000 m)\n", coarse, finer,
                error1000);
    EXPECT_LT(coarse, 0.05);
    EXPECT_LT(finer, coarse);
    ASSERT_EQ(low.size(), high.size());
    for (size_t i = 0; i < low.size(); i++) {
        EXPECT_NEAR(high[i], low[i], 1e-5) << "column " << i;
    }
}

TEST_F(ModelFlow, ALakeAtRestOverBumpsIslandsAndMissingCellsStaysStill)
{
    const int n = 64;
    auto missing = [](int r, int c) { return r + c < 5; };
    auto bed = [&](int r, int c) -> float {
        if (missing(r, c)) {
            return krztest::MissingCell();
        }
        // Bumps of whole 1/64 m, and islands above the 1002 m level.
        const bool island = (std::abs(r - 20) <= 2 && std::abs(c - 40) <= 3) || (r == 50 && c == 10);
        const int k = island ? 160 : ((r * 7 + c * 13) % 9) * 8;
        return 1000.0f + float(k) / 64.0f;
    };
    Catchment c(krztest::Grid(n, n, bed, 1.0));
    FlowSetUp s;
    s.water = [&](int r, int col) { return missing(r, col) ? krztest::MissingCell() : std::max(0.0f, 1002.0f - bed(r, col)); };
    s.n = 0.03f;
    s.end = "1";
    const FlowResult res = Run(c, s);
    EXPECT_TRUE(res.finished);
    ASSERT_EQ(res.steps.size(), 60u);
    const FlowStep &last = res.steps.back();
    for (int r = 0; r < n; r++) {
        for (int col = 0; col < n; col++) {
            if (missing(r, col)) {
                continue;
            }
            const size_t i = size_t(r) * n + col;
            const float z = bed(r, col);
            EXPECT_LT(std::hypot(last.vx[i], last.vy[i]), 1e-6) << r << "," << col;
            if (z >= 1002.0f) {
                EXPECT_EQ(last.hf[i], 0.0f) << "island " << r << "," << col;
            } else {
                EXPECT_LT(std::fabs(double(last.hf[i]) + double(z) - 1002.0), 1e-6) << r << "," << col;
            }
        }
    }
}

TEST_F(ModelFlow, AColumnReleasedInAClosedBowlKeepsItsMass)
{
    const int n = 100;
    const double dx = 2.0;
    auto bed = [&](int r, int c) {
        const double x = (c - 49.5) * dx, y = (r - 49.5) * dx;
        return float(0.001 * (x * x + y * y));
    };
    Catchment c(krztest::Grid(n, n, bed, dx));
    FlowSetUp s;
    s.water = [](int r, int col) { return r >= 30 && r < 40 && col >= 55 && col < 65 ? 2.0f : 0.0f; };
    s.n = 0.02f;
    s.end = "2";
    const FlowResult res = Run(c, s);
    EXPECT_TRUE(res.finished);
    ASSERT_EQ(res.steps.size(), 120u);
    const double initial = 100.0 * 2.0;
    for (const FlowStep &st : res.steps) {
        EXPECT_LT(std::fabs(Sum(st.hf) - initial) / initial, 1e-5) << "step " << st.step;
        EXPECT_EQ(Sum(st.qf), 0.0) << "step " << st.step;
    }
    // The water has moved: the column's cells are no longer all 2 m.
    EXPECT_LT(res.steps.back().hf[size_t(35) * n + 60], 1.5f);
}

TEST_F(ModelFlow, ASteepDrySlopeStaysPositiveFiniteAndConservativeForAnySubStep)
{
    const int cols = 60;
    for (const char *floor : {"0.001", "0.5"}) {
        SCOPED_TRACE(std::string("Timestep Flow ") + floor);
        Catchment c(krztest::Grid(4, cols, [](int, int col) { return float(0.3 * (cols - 1 - col)); }, 1.0));
        FlowSetUp s;
        s.water = [](int, int col) { return col < 5 ? 1.0f : 0.0f; };
        s.n = 0.05f;
        s.end = "0.5";
        s.timestepFlow = floor;
        const FlowResult res = Run(c, s);
        EXPECT_TRUE(res.finished);
        EXPECT_FALSE(res.error);
        ASSERT_EQ(res.steps.size(), 30u);
        const double initial = 20.0;
        double out = 0.0;
        for (const FlowStep &st : res.steps) {
            out += Sum(st.qf);
            EXPECT_GE(*std::min_element(st.hf.begin(), st.hf.end()), 0.0f) << "step " << st.step;
            EXPECT_TRUE(AllFinite(st.hf) && AllFinite(st.vx) && AllFinite(st.vy)) << "step " << st.step;
            EXPECT_NEAR((Sum(st.hf) + out) / initial, 1.0, 1e-5) << "step " << st.step;
        }
        EXPECT_GT(out, 0.0) << "water leaves at the open foot";
    }
}

// Rain on a 200 m plane of slope S with cells of dx: the depth at the last step over the Manning
// depth (n i x / sqrt(S))^(3/5) at x = 20, 21, ... 180 m, and the depths; `outflow` gets the last
// step's outflow over the rain that falls on the plane in a step.
std::vector<double> RainPlaneDepthRatios(double dx, double *outflow, std::vector<float> *depths)
{
    const int cols = int(std::lround(200.0 / dx));
    const double S = 0.01, n = 0.05, i = 0.1 / 3600.0, dt = 30.0;
    Catchment c(krztest::Grid(4, cols, [=](int, int col) { return float(S * dx * (cols - 1 - col)); }, dx));
    FlowSetUp s;
    s.n = float(n);
    s.rain = "rain\n2\ntime\nrain\n0 100\n";
    s.end = "40";
    s.timestep = "30";
    const FlowResult res = ModelFlow::Run(c, s);
    EXPECT_TRUE(res.finished);
    EXPECT_EQ(res.steps.size(), 80u);
    if (res.steps.empty()) {
        return {};
    }
    const FlowStep &last = res.steps.back();
    std::vector<double> ratios;
    for (int x = 20; x <= 180; x++) {
        const int col = int(x / dx);
        const double xc = (col + 0.5) * dx;
        depths->push_back(last.hf[size_t(cols) + col]);
        ratios.push_back(depths->back() / std::pow(n * i * xc / std::sqrt(S), 0.6));
    }
    *outflow = Sum(last.qf) / (i * 4.0 * 200.0 * dx * dt);
    return ratios;
}

TEST_F(ModelFlow, RainOnAPlaneReachesASteadyOutflowAndDepthsThatApproachManningsWithFinerCells)
{
    // The first-order scheme with the hydrostatic reconstruction carries an error of order
    // dx S / h: with 1 m cells the bed step (0.01 m) is about the depth, and the depths stay below
    // Manning's (0.56 of it at x = 20 m, 0.90 at 180 m); halving the cells halves the error.
    double out1 = 0.0, out05 = 0.0;
    std::vector<float> depths, fineDepths;
    const std::vector<double> coarse = RainPlaneDepthRatios(1.0, &out1, &depths);
    const std::vector<double> fine = RainPlaneDepthRatios(0.5, &out05, &fineDepths);
    ASSERT_EQ(coarse.size(), 161u);
    ASSERT_EQ(fine.size(), 161u);
    std::printf("depth / Manning depth at x = 20, 100, 180 m: %.3f %.3f %.3f (1 m cells), %.3f %.3f %.3f (0.5 m)\n",
                coarse[0], coarse[80], coarse[160], fine[0], fine[80], fine[160]);
    EXPECT_NEAR(out1, 1.0, 0.02);
    EXPECT_NEAR(out05, 1.0, 0.02);
    for (size_t k = 0; k < coarse.size(); k++) {
        const int x = 20 + int(k);
        EXPECT_GT(coarse[k], 0.4) << "x " << x;
        EXPECT_LT(coarse[k], 1.05) << "x " << x;
        if (k >= 10) {
            EXPECT_GT(depths[k], depths[k - 10]) << "depth rising downstream, x " << x;
        }
        if (x >= 100) {
            EXPECT_GT(fine[k], coarse[k]) << "x " << x;
            EXPECT_GT(fine[k], 0.88) << "x " << x;
            EXPECT_LT(fine[k], 1.05) << "x " << x;
        }
    }
}

} // namespace
