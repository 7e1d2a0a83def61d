// The two-phase flow kernels of the particle family as a run binds them: without particles they
// are the water kernels; the grid solids stay where the particles put them and receive only the
// coupling with the fluid; and over the whole family with its particle sub-steps the fluid of the
// grid, of the particles, of the outflow and of the infiltration is kept.

#include "model/kernelrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using krztest::CellValue;

constexpr double G = 9.81;

class ModelFlowSolidParticle : public krztest::KernelRunTest
{
protected:
    // A run on a grid of `rows` x `cols` cells of `dx` with the particle family bound, as set up:
    // `solids` the initial solid height the particles are seeded from, `ifa` their friction angle.
    void SetUpParticleRun(int rows, int cols, double dx, const CellValue &z, const CellValue &solids, float ifa)
    {
        SetUpKernels(krztest::Grid(rows, cols, z, dx), "IS+PS+W", {}, [&](krztest::Catchment &c) {
            c.WriteMap(c.m_Table.GetParameterValueString("Initial Solid Height"), solids);
            c.WriteMap(c.m_Table.GetParameterValueString("Initial Solid IFA"), [ifa](int, int) { return ifa; });
        });
    }

    // The same without particles, every state field of the pair zero but the solid properties.
    void SetUpGrid(int rows, int cols, double dx, const CellValue &z, const std::string &switches = "IS+PS+W")
    {
        SetUpKernels(krztest::Grid(rows, cols, z, dx), switches, {}, [](krztest::Catchment &c) {
            c.WriteMap(c.m_Table.GetParameterValueString("Initial Solid Height"), [](int, int) { return 0.0f; });
        });
        for (const char *name : {"T_H", "T_VX", "T_VY", "T_HS", "T_VSX", "T_VSY", "T_VSXN", "T_VSYN", "T_QFOUT",
                                 "T_QSOUT", "T_HFMax", "T_VFMax", "T_HSMax", "T_VSMax", "T_F_INFILPOT",
                                 "T_F_INFILFLOWCUM", "T_N", "T_SFLUIDH", "T_SFLUIDHADD"}) {
            Set(name, 0.0f);
        }
        Set("T_SIfa", 0.3f);
        Set("T_SDensity", 2000.0f);
        Set("T_SRockSize", 0.1f);
        Set("T_SCohesionFrac", 1.0f);
    }

    void Pair(int n, float dt, int ui = 0) { Steps("flowsolidparticle", "flowsolidparticle2", n, dt, ui); }

};

TEST_F(ModelFlowSolidParticle, WithoutParticlesTheFluidIsTheWaterKernels)
{
    SetUpGrid(6, 30, 1.0, [](int r, int c) { return 0.02f * float(c) + 0.01f * float(r); }, "IS+PS+W+CH");
    ASSERT_EQ(m_model->m_NParticle, 0);
    ExpectTheWaterKernelsFluid("flowsolidparticle", "flowsolidparticle2");
    const std::vector<float> h = Get("T_H"), all = Get("T_HALL"), hs = Get("T_HSN");
    for (size_t i = 0; i < h.size(); i++) {
        ASSERT_EQ(hs[i], 0.0f) << "cell " << i;
        ASSERT_EQ(all[i], h[i]) << "cell " << i;
    }
}

// One sub-step of the pair on a grid of 3 x 40 cells of 1 m from a state the case sets, drag off
// unless the case keeps it; the checks look at the middle cell.
struct Coupling
{
    const char *name;
    CellValue z;
    std::function<void()> state;
    bool drag;
    // The expected solid velocity along x after the sub-step (empty: the case checks `also` alone).
    std::function<double()> us;
    // Further checks, given the fluid depth before the sub-step.
    std::function<void(const std::vector<float> &before)> also;
};

TEST_F(ModelFlowSolidParticle, TheGridSolidsStayAndReceiveOnlyTheCouplingWithTheFluid)
{
    const float dt = 0.01f;
    const double beta = std::atan(0.2);
    const size_t mid = 40 + 20;
    const CellValue flat = [](int, int) { return 5.0f; };
    const CellValue incline = [](int, int c) { return float(20.0 - 0.2 * c); };
    const Coupling cases[] = {
        {"dry solids keep their velocity", incline,
         [&]() {
             Set("T_HS", [](int, int) { return 1.0f; });
             Set("T_VSX", [](int, int) { return 0.5f; });
         },
         true, []() { return 0.5; }, {}},
        {"still water over solids on an incline: buoyancy takes its share off the pull along the bed",
         incline,
         [&]() {
             Set("T_HS", [](int, int) { return 0.5f; });
             // A level surface at 21 m; the solids (2000 kg/m3) are submerged: half their weight.
             Set("T_H", [](int, int c) { return float(21.0 - (20.0 - 0.2 * c)); });
         },
         false,
         [&]() {
             return -0.5 * G * std::cos(beta) * std::cos(beta) * std::tan(beta) * dt;
         },
         {}},
        {"a sloping fluid surface on flat ground pushes the submerged solids down it", flat,
         [&]() {
             Set("T_HS", [](int, int) { return 0.5f; });
             Set("T_H", [](int, int c) { return float(1.0 + 0.01 * c); });
         },
         false, [&]() { return -0.5 * G * 0.01 * dt; }, {}},
        {"drag brings the phases together and keeps their momentum", flat,
         [&]() {
             Set("T_HS", [](int, int) { return 0.5f; });
             Set("T_H", [](int, int) { return 0.5f; });
             Set("T_VX", [](int, int) { return 1.0f; });
             Set("T_SFLUIDH", [](int, int) { return 0.2f; });
         },
         true, {},
         [&](const std::vector<float> &) {
             const double u = Get("T_VXN")[mid], us = Get("T_VSXN")[mid];
             EXPECT_GT(us, 0.0);
             EXPECT_LT(u, 1.0);
             EXPECT_NEAR(2000.0 * 0.5 * us + 1000.0 * 0.5 * u, 1000.0 * 0.5, 1e-4 * 500.0);
             EXPECT_FLOAT_EQ(Get("T_HALL")[mid], Get("T_HN")[mid] + 0.5f + 0.2f);
         }},
        {"fluid the particles release joins the surface water", flat,
         [&]() {
             Set("T_H", [](int, int) { return 0.5f; });
             Set("T_VX", [](int, int) { return 1.0f; });
             Set("T_SFLUIDHADD", [](int r, int c) { return r == 1 && c == 20 ? 0.25f : 0.0f; });
         },
         true, []() { return 0.0; },
         [&](const std::vector<float> &before) {
             const std::vector<float> h = Get("T_HN");
             EXPECT_NEAR(h[mid], 0.75, 0.01);
             double added = 0.0;
             for (size_t i = 0; i < h.size(); i++) {
                 added += h[i] - before[i];
             }
             const double out = Sum(Get("T_QFOUTN"));
             EXPECT_NEAR(added + out, 0.25, 1e-5);
             // Its momentum is that of the water it joins, at rest.
             EXPECT_NEAR(h[mid] * Get("T_VXN")[mid], 0.5, 0.02);
         }},
    };
    for (const Coupling &c : cases) {
        SCOPED_TRACE(c.name);
        SetUpGrid(3, 40, 1.0, c.z);
        c.state();
        if (!c.drag) {
            Program("flowsolidparticle")->PlaceArgument(59, 0.0f);
        }
        const std::vector<std::vector<float>> before = {Get("T_H"), Get("T_HS"), Get("T_VSX"), Get("T_VSY")};
        Pair(1, dt);
        if (c.us) {
            EXPECT_NEAR(At("T_VSXN", 1, 20), c.us(), 1e-4 * std::max(1.0, std::fabs(c.us())));
            EXPECT_NEAR(At("T_VSYN", 1, 20), 0.0f, 1e-6f);
        }
        if (c.also) {
            c.also(before[0]);
        }
        // The solids stay, and the second kernel leaves the sub-step's starting velocity.
        EXPECT_EQ(Get("T_HSN"), before[1]);
        EXPECT_EQ(Get("T_HS"), before[1]);
        EXPECT_EQ(Get("T_VSX"), before[2]);
        EXPECT_EQ(Get("T_VSY"), before[3]);
        EXPECT_EQ(Get("T_H"), Get("T_HN"));
    }
}

TEST_F(ModelFlowSolidParticle, TheDisplayShowsItsOwnCodesAndLeavesOthers)
{
    SetUpGrid(4, 4, 1.0, [](int, int) { return 1.0f; });
    SetMovingMixture();
    Set("T_SCohesionFrac", [](int r, int c) { return 0.1f * float(r + c); });
    auto filled = [this](float v) { return std::vector<float>(Get("T_UI").size(), v); };
    ExpectDisplayCodes("flowsolidparticle", {
        {0, [&]() { return filled(0.0f); }},
        {1, [this]() { return Get("T_HN"); }},
        {8, [&]() { return filled(0.4f); }},
        {10, [this]() { return Speed("T_VSXN", "T_VSYN"); }},
        {14, [this]() { return Speed("T_VXN", "T_VYN"); }},
        {17, [&]() { return filled(0.6f); }},
        {18, [&]() { return filled(0.3f); }},
        {19, [&]() { return filled(2200.0f); }},
        {20, [this]() { return Get("T_SCohesionFrac"); }},
        {3, {}},
        {25, {}},
    });
}

TEST_F(ModelFlowSolidParticle, TheFluidOfGridParticlesOutflowAndInfiltrationIsKept)
{
    // A slope open to the east edge, a block of solids carrying their pore water (initial water on
    // cells with solids goes to the particles), water around it and infiltration on the west half.
    const int rows = 10, cols = 16;
    const double dx = 1.0;
    SetUpParticleRun(
        rows, cols, dx, [](int, int c) { return float(10.0 - 0.3 * c); },
        [](int r, int c) { return r >= 3 && r < 6 && c >= 4 && c < 7 ? 1.0f : 0.0f; }, 0.1f);
    ASSERT_EQ(m_model->m_NParticle, 45);
    Set("T_F_INFILPOT", [](int, int c) { return c < 8 ? 0.05f : 0.0f; });
    Set("T_F_INFILFLOWCUM", 0.0f);
    Set("T_QFOUT", 0.0f);
    auto particleFluid = [this]() {
        m_model->m_DataFluidProps->UpdateDataFromBuffer(s_m->q);
        double w = 0.0;
        for (int i = 0; i < m_model->m_NParticle; i++) {
            w += m_model->m_DataFluidProps->m_Data[5 * static_cast<size_t>(i)];
        }
        return w;
    };
    const double area = dx * dx;
    const double grid0 = Sum(Get("T_H")) * area, w0 = particleFluid();
    ASSERT_GT(w0, 0.0);
    ASSERT_GT(grid0, 0.0);
    m_model->m_DataPos->UpdateDataFromBuffer(s_m->q);
    const std::vector<float> pos0 = m_model->m_DataPos->m_Data;

    const float h = 0.01f;
    bool firstSort = true;
    for (int i = 0; i < 100; i++) {
        ASSERT_TRUE(m_model->ModelRunParticleSolids(h, h, &firstSort));
        m_model->ModelRunFlowFamily(h, 1.0f, 0.0f, 0);
        m_model->ModelRunSwapFlowPairs();
    }
    const double grid = Sum(Get("T_H")) * area, w = particleFluid();
    const double out = Sum(Get("T_QFOUT")), infil = Sum(Get("T_F_INFILFLOWCUM")) * area;
    EXPECT_GT(out, 0.0) << "water leaves through the open edge";
    EXPECT_GT(infil, 0.0) << "and infiltrates";
    const double total0 = grid0 + w0;
    EXPECT_NEAR(grid + w + out + infil, total0, 1e-5 * total0)
        << "grid " << grid << ", particles " << w << ", out " << out << ", infiltrated " << infil;

    // The particles moved down the slope, and the grid solids follow them.
    m_model->m_DataPos->UpdateDataFromBuffer(s_m->q);
    double moved = 0.0;
    for (int i = 0; i < m_model->m_NParticle; i++) {
        moved += m_model->m_DataPos->m_Data[2 * static_cast<size_t>(i)] - pos0[2 * static_cast<size_t>(i)];
    }
    EXPECT_GT(moved, 0.0);
    EXPECT_NEAR(Sum(Get("T_HS")) * area, 45 * dx * dx * dx / 5.0, 1e-4);
}

} // namespace
