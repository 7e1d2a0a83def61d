// Lateral groundwater flow on PoCL against Dupuit's steady state and in a closed basin, the
// whole water part of a step (water balance, groundwater, flow) fed bad cell input, and the
// water kernels in both field forms.

#include "model/kernelharness.h"
#include "support/datamodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace {

using krztest::KernelHarness;
using krztest::ModelField;
using M = KRZModel;

// Fixture for tests that drive the groundwater, water-balance and flow kernels directly. Each test
// builds its own grid through Make and then fills the fields it needs. Some tests call Make
// repeatedly, and every call replaces the harness together with its field contents.
class Groundwater : public CopyModeTest
{
protected:
    void TearDown() override
    {
        // The harness was built on the base class's m_cl, so it has to go before the base tears
        // down.
        k.reset();
        CopyModeTest::TearDown();
    }

    void Make(int cols, int rows, float dx, const std::vector<float> &dem)
    {
        k = std::make_unique<KernelHarness>(m_cl, cols, rows, dx, dem);
    }

    // Advances the groundwater by dt seconds. The two kernels form one step and run in this order
    // with the same dt, passed as float argument 3; the second, empty list would hold integer
    // arguments.
    void GroundwaterStep(float dt)
    {
        k->Run("GroundWaterFlow", {{{3, dt}}, {}});
        k->Run("GroundWaterFlow2", {{{3, dt}}, {}});
    }

    std::unique_ptr<KernelHarness> k;
};

TEST_F(Groundwater, AStripBetweenHeldHeadsReachesDupuitsSteadyState)
{
    const int n = 22;
    const float dx = 10.0f, thetas = 0.4f, ks = 1e-3f, dt = 900.0f;
    // Measured between the centres of the two held cells: 21 x 10 m = 210 m.
    const double h0 = 5.0, h1 = 3.0, length = (n - 1) * dx;
    Make(n, 1, dx, std::vector<float>(n, 100.0f));
    k->Fill(&M::T_THETAS, thetas);
    k->Fill(&M::T_SD, 10.0f);
    k->Fill(&M::T_KSAT_B, ks);
    // T_GW_S holds water per area, the saturated height times the porosity. The start is a
    // straight line between the held heads, from 0.4 x 5 = 2.0 m to 0.4 x 3 = 1.2 m.
    std::vector<float> gs(n);
    for (int i = 0; i < n; ++i) {
        gs[static_cast<size_t>(i)] = thetas * static_cast<float>(h0 + (h1 - h0) * i / (n - 1));
    }
    double discharge = 0.0;
    // 4000 steps of 900 s make 3.6e6 s, about eight times the slowest decay time L² thetas / (pi²
    // ks h), some 4.5e5 s at h = 4 m, so hardly anything of the start is left.
    for (int s = 0; s < 4000; ++s) {
        k->Set(&M::T_GW_S, gs);
        GroundwaterStep(dt);
        gs = k->Get(&M::T_GW_S);
        // Must be taken before the ends are reset: what the first cell lost in this step is the
        // flow through the strip, in m² per second for each metre of width. The last step's value
        // is the one compared.
        discharge = (thetas * h0 - gs[0]) * dx / dt;
        gs[0] = static_cast<float>(thetas * h0);
        gs[n - 1] = static_cast<float>(thetas * h1);
    }
    for (int i = 1; i < n - 1; ++i) {
        const double x = i * dx;
        // In the steady state h² is linear in x, not h. At cell 10, x = 100 m, h² = 25 - 16 x 100
        // / 210 = 17.38 and h = 4.17 m. The starting line has 4.05 m there, outside the 0.5 %
        // tolerance, so an unmoved table fails.
        const double dupuit = std::sqrt(h0 * h0 + (h1 * h1 - h0 * h0) * x / length);
        EXPECT_NEAR(gs[static_cast<size_t>(i)] / thetas, dupuit, 0.005 * dupuit) << "cell " << i;
    }
    // 1e-3 x 16 / 420 = 3.8e-5 m²/s, which takes about 3.4 mm of water from the first cell per
    // step.
    const double q = ks * (h0 * h0 - h1 * h1) / (2.0 * length);
    EXPECT_NEAR(discharge, q, 0.01 * q);
}

TEST_F(Groundwater, AMoundInAClosedBasinKeepsItsWaterAndLevelsOut)
{
    const int n = 6;
    const float dx = 5.0f, thetas = 0.35f, sd = 6.0f;
    // A base sloping by 0.3 m per cell along the columns; the grid's edges are closed.
    std::vector<float> dem(n * n), gs(n * n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            dem[static_cast<size_t>(r * n + c)] = 20.0f + 0.3f * static_cast<float>(c);
            // The mound's centre lies between rows 2 and 3, so eight cells get 4 m of saturated
            // height and the other 28 get 0.5 m.
            const float d = std::hypot(static_cast<float>(c) - 2.0f, static_cast<float>(r) - 2.5f);
            gs[static_cast<size_t>(r * n + c)] = thetas * (d < 1.6f ? 4.0f : 0.5f);
        }
    }
    Make(n, n, dx, dem);
    k->Fill(&M::T_THETAS, thetas);
    k->Fill(&M::T_SD, sd);
    k->Fill(&M::T_KSAT_B, 2e-4f);
    k->Set(&M::T_GW_S, gs);
    // The 0.0 start makes the sum run in double; rounding in a float sum could reach the tolerance
    // of 1e-6. Cells have equal area, so depths can be added directly.
    auto total = [](const std::vector<float> &v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const double before = total(gs);
    for (int s = 0; s < 10000; ++s) {
        GroundwaterStep(600.0f);
    }
    gs = k->Get(&M::T_GW_S);
    EXPECT_NEAR(total(gs), before, 1e-6 * before);
    double lo = 1e9, hi = -1e9;
    for (size_t i = 0; i < gs.size(); ++i) {
        ASSERT_GE(gs[i], 0.0f);
        const double hs = gs[i] / thetas;
        // A cell without water has no water table, and its base would distort the range. Here the
        // level should settle near (8 x 4 + 28 x 0.5) / 36 + 0.75 = 2.03 m above the lowest base,
        // over the highest base at 1.5 m.
        if (hs > 0.01) {
            const double head = dem[i] - sd + hs;
            lo = std::min(lo, head);
            hi = std::max(hi, head);
        }
    }
    EXPECT_LT(hi - lo, 1e-3) << "water table from " << lo << " to " << hi;
}

// The water of a cell: surface, storages and soil column, counting what is not a finite number as 0.
double Water(KernelHarness &k, size_t i)
{
    auto v = [&](ModelField f) {
        const float x = k.Get(f)[i];
        return std::isfinite(x) ? double(x) : 0.0;
    };
    // T_INFIL is the depth of the wetting front, so it takes the porosity to become water; the
    // other terms are water depths already. A NaN porosity therefore drops the front from the sum.
    const double thetas = v(&M::T_THETAS);
    return v(&M::T_H) + v(&M::T_SCANOPY) + v(&M::T_SSURFACE) + thetas * v(&M::T_INFIL) + v(&M::T_GW_US) +
           v(&M::T_GW_S);
}

TEST_F(Groundwater, BadCellInputCreatesNoWaterAndSpreadsNoNonFiniteValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int n = 7;
    struct Case
    {
        const char *name;
        ModelField field;
        float value;
    } cases[] = {
        {"negative conductivity", &M::T_KSAT_B, -1e-4f},
        {"NaN conductivity", &M::T_KSAT_T, nan},
        {"NaN deep conductivity", &M::T_KSAT_B, nan},
        {"porosity 0", &M::T_THETAS, 0.0f},
        {"porosity 1", &M::T_THETAS, 1.0f},
        {"porosity 1.5", &M::T_THETAS, 1.5f},
        {"NaN porosity", &M::T_THETAS, nan},
        {"negative soil depth", &M::T_SD, -1.0f},
        {"negative canopy storage", &M::T_SMAX_CANOPY, -0.01f},
        {"negative depression storage", &M::T_SMAX_SURFACE, -0.01f},
        {"NaN water", &M::T_H, nan},
        {"NaN groundwater", &M::T_GW_S, nan},
        {"NaN front", &M::T_INFIL, nan},
        {"NaN retention", &M::T_SWR_B, nan},
        {"NaN field capacity", &M::T_THETAR, nan},
    };
    // A ring 10 m high around a floor that rises from 0.1 to 0.5 m along the columns, so that
    // water moves between the bad cell and its neighbours.
    std::vector<float> dem(n * n, 10.0f);
    for (int r = 1; r < n - 1; ++r) {
        for (int c = 1; c < n - 1; ++c) {
            dem[static_cast<size_t>(r * n + c)] = 0.1f * static_cast<float>(c);
        }
    }
    // The same cell as column 3, row 3 in SetCell below.
    const size_t bad = 3 * n + 3;
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        Make(n, n, 2.0f, dem);
        k->Fill(&M::T_THETAS, 0.4f);
        k->Fill(&M::T_THETAR, 0.2f);
        k->Fill(&M::T_SD, 2.0f);
        k->Fill(&M::T_KSAT_T, 1e-5f);
        k->Fill(&M::T_KSAT_B, 1e-5f);
        k->Fill(&M::T_SWR_A, 0.01f);
        k->Fill(&M::T_SWR_B, 5.0f);
        k->Fill(&M::T_SMAX_CANOPY, 0.001f);
        k->Fill(&M::T_SMAX_SURFACE, 0.002f);
        k->Fill(&M::T_GW_S, 0.3f);
        k->Fill(&M::T_GW_US, 0.1f);
        // Water on the basin only: none reaches the open grid edge.
        std::vector<float> h(dem.size(), 0.0f);
        for (size_t i = 0; i < dem.size(); ++i) {
            h[i] = dem[i] < 10.0f ? 0.02f : 0.0f;
        }
        k->Set(&M::T_H, h);
        // Comes after the fills, which would overwrite it, and before the first total, so that the
        // balance starts from the water really left in the bad cell.
        k->SetCell(cs.field, 3, 3, cs.value);
        double before = 0.0;
        for (size_t i = 0; i < dem.size(); ++i) {
            before += Water(*k, i);
        }
        const float dt = 30.0f, rain = 0.001f;
        for (int s = 0; s < 5; ++s) {
            k->Run("hydrology", {{{3, dt}, {38, rain}}, {{37, 0}}});
            k->Run("hydrology2");
            GroundwaterStep(dt);
            // 30 sub-steps of 1 s cover the 30 s step; flow takes the sub-step as argument 3 and
            // the whole step as argument 25.
            for (int sub = 0; sub < 30; ++sub) {
                k->Run("flow", {{{3, 1.0f}, {25, dt}, {36, 0.0f}}, {{24, 0}}});
                k->Run("flow2");
            }
        }
        double after = 0.0, infiltrated = 0.0;
        for (size_t i = 0; i < dem.size(); ++i) {
            after += Water(*k, i);
            // Read without the filter in Water: a non-finite infiltration in any cell, the bad one
            // included, makes the balance below fail.
            infiltrated += k->Get(&M::T_F_INFILACT)[i];
        }
        // The last step's infiltration is booked into the soil by the next step's balance.
        const double rainVolume = 5.0 * rain * static_cast<double>(dem.size());
        EXPECT_NEAR(after + infiltrated, before + rainVolume, 1e-5 * (before + rainVolume));
        for (ModelField f : {&M::T_H, &M::T_SCANOPY, &M::T_SSURFACE, &M::T_INFIL, &M::T_GW_US, &M::T_GW_S,
                             &M::T_F_INFILPOT, &M::T_F_INFILACT, &M::T_VX, &M::T_VY}) {
            const std::vector<float> v = k->Get(f);
            for (size_t i = 0; i < v.size(); ++i) {
                // The bad cell may keep its own non-finite input; its neighbours must not take it
                // over.
                if (i != bad) {
                    EXPECT_TRUE(std::isfinite(v[i])) << "cell " << i;
                }
            }
        }
    }
}

// The image form, where OpenCL shares the textures with OpenGL, and the buffer form of copy mode
// make the same step from the same state, at the grid's edges and beside missing cells too.
TEST_F(Groundwater, BothFieldFormsMakeTheSameStep)
{
    const int cols = 6, rows = 5;
    std::vector<float> dem(cols * rows);
    for (int i = 0; i < cols * rows; ++i) {
        dem[static_cast<size_t>(i)] = 5.0f + 0.37f * static_cast<float>((i * 7) % 11);
    }
    // One missing cell in the corner and one inside the grid, at column 3, row 2.
    dem[0] = KernelHarness::kOutside;
    dem[2 * cols + 3] = KernelHarness::kOutside;
    Make(cols, rows, 4.0f, dem);
    // A varied state: every field its own pattern, in a plausible range.
    auto pattern = [&](float base, float spread, int seed) {
        std::vector<float> v(dem.size());
        for (size_t i = 0; i < v.size(); ++i) {
            // Values run from base up to at most base + 12/13 of spread. With base 0.3, spread 0.2
            // and seed 2, cell 1 gets (5 + 2) % 13 = 7, so 0.3 + 0.2 x 7 / 13 = 0.408.
            v[i] = base + spread * static_cast<float>((static_cast<int>(i) * (seed + 3) + seed) % 13) / 13.0f;
        }
        return v;
    };
    k->Set(&M::T_H, pattern(0.0f, 0.05f, 1));
    k->Set(&M::T_THETAS, pattern(0.3f, 0.2f, 2));
    k->Set(&M::T_THETAR, pattern(0.1f, 0.1f, 3));
    k->Set(&M::T_SD, pattern(1.0f, 2.0f, 4));
    k->Set(&M::T_KSAT_T, pattern(1e-6f, 1e-5f, 5));
    k->Set(&M::T_KSAT_B, pattern(1e-6f, 1e-4f, 6));
    k->Set(&M::T_SWR_A, pattern(0.005f, 0.03f, 7));
    k->Set(&M::T_SWR_B, pattern(3.0f, 4.0f, 8));
    k->Set(&M::T_SMAX_CANOPY, pattern(0.0f, 0.003f, 9));
    k->Set(&M::T_SMAX_SURFACE, pattern(0.0f, 0.005f, 10));
    k->Set(&M::T_INFIL, pattern(0.0f, 0.3f, 11));
    k->Set(&M::T_GW_US, pattern(0.0f, 0.1f, 12));
    k->Set(&M::T_GW_S, pattern(0.0f, 0.5f, 13));
    k->Set(&M::T_F_INFILACT, pattern(0.0f, 0.002f, 14));
    k->Set(&M::T_KSATTOPSIMPLE, pattern(0.0f, 1e-5f, 15));
    // Runs from below zero to above it, so the grid has cells of both signs.
    k->Set(&M::T_CHMASK, pattern(-0.5f, 1.5f, 16));
    k->Set(&M::T_CHWIDTH, pattern(0.5f, 2.0f, 17));
    struct Case
    {
        const char *entry;
        krztest::StepArguments step;
    } cases[] = {
        {"InfilOnly", {{{3, 60.0f}, {17, 0.001f}}, {{16, 2}}}},
        {"hydrology", {{{3, 60.0f}, {38, 0.002f}}, {{37, 3}}}},
        {"GroundWaterFlow", {{{3, 3600.0f}}, {}}},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.entry);
        // The fields the kernel takes as textures, saved before the run so that both forms start
        // from the same values. The image form's result stays in place, so the next entry starts
        // from it.
        std::vector<std::pair<ModelField, std::vector<float>>> state;
        for (const KRZKernelArgument &a : KRZKernel(cs.entry).arguments) {
            if (a.kind == KRZKernelArgument::Kind::Texture) {
                state.emplace_back(a.texture, k->Get(a.texture));
            }
        }
        k->Run(cs.entry, cs.step);
        std::vector<std::vector<float>> buffers;
        bool changed = false;
        for (auto &f : state) {
            buffers.push_back(k->Get(f.first));
            changed = changed || buffers.back() != f.second;
            // Restores the input only after the buffer form's result has been read.
            k->Set(f.first, f.second);
        }
        // Without this, two forms that both did nothing would agree and pass.
        EXPECT_TRUE(changed) << "the step changes the state";
        k->RunImages(cs.entry, cs.step);
        for (size_t i = 0; i < state.size(); ++i) {
            const std::vector<float> images = k->Get(state[i].first);
            for (size_t c = 0; c < images.size(); ++c) {
                // No tolerance: the forms must agree exactly. The field number in the message
                // counts texture arguments only, not the kernel's argument index.
                EXPECT_EQ(krztest::Bits(images[c]), krztest::Bits(buffers[i][c])) << "argument field " << i << " cell " << c;
            }
        }
    }
}

} // namespace
