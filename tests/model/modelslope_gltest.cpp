// Slope failure and erosion through the real time loop: a synthetic slope whose steep part fails
// in the first step, with the reported maps, and rain-free runoff from initial water that erodes
// the steep part of a slope ending in a flat, shown as the net soil loss.

#include "model/flowrun.h"

#include <gtest/gtest.h>

#include <QMutexLocker>

#include <cmath>

namespace {

using krztest::Catchment;
using krztest::FlowResult;
using krztest::FlowSetUp;

using ModelSlopeRun = krztest::FlowRunTest;

TEST_F(ModelSlopeRun, TheSteepPartOfASlopeFailsInTheFirstStepAndIsReported)
{
    // 20 x 20 cells of 10 m: rows 0-9 fall 10 m per row to the south, rows 10-19 0.2 m.
    Catchment c(krztest::Grid(20, 20, [](int r, int) { return float(r <= 9 ? 300.0 - 10.0 * r : 210.0 - 0.2 * (r - 9)); }));
    c.WriteMap(c.m_Table.GetParameterValueString("Cohesion Bottom"), [](int, int) { return 0.5f; });
    FlowSetUp s;
    s.end = "1";
    s.timestep = "60";
    s.timestepFlow = "10";
    s.extra = {{"Include Hydrology", "1"}, {"Include Slope Stability", "1"}, {"Include Slope Failure", "1"}};
    const FlowResult r = Run(c, s);
    ASSERT_TRUE(r.finished) << r.log.join("\n").toStdString();
    EXPECT_FALSE(r.error);
    ASSERT_EQ(r.steps.size(), 1u);

    const cTMap failed = readRaster(c.Res() + "slopefailure.map");
    const cTMap hs = readRaster(c.Res() + "hsfinal.map");
    const cTMap sf = readRaster(c.Res() + "safetyfactor.map");
    const cTMap sfc = readRaster(c.Res() + "safetyfactorc.map");
    const float sd = Catchment::DefaultValues()["Soil Depth"];
    for (int row = 0; row < 20; row++) {
        for (int col = 0; col < 20; col++) {
            SCOPED_TRACE(std::to_string(row) + " " + std::to_string(col));
            const float f = failed.data.cell(row, col);
            ASSERT_TRUE(std::isfinite(f) && f >= 0.0f);
            if (row >= 1 && row <= 8) {
                // The whole soil column fails; its solids are on the grid at the step's end.
                EXPECT_FLOAT_EQ(f, sd);
                EXPECT_GT(hs.data.cell(row, col), 0.3f * sd);
                EXPECT_LT(hs.data.cell(row, col), sd);
                EXPECT_EQ(sf.data.cell(row, col), 1000.0f) << "no soil left";
            } else if (row >= 11) {
                EXPECT_EQ(f, 0.0f);
                EXPECT_EQ(hs.data.cell(row, col), 0.0f);
                EXPECT_GT(sf.data.cell(row, col), 1.0f);
                EXPECT_LE(sfc.data.cell(row, col), 1.0f);
            }
        }
    }
}

TEST_F(ModelSlopeRun, RunoffErodesOnlyTheSteepPartOfASlopeEndingInAFlat)
{
    // Rows 0-9 fall 3 m per 10 m row to the south, rows 10-19 are flat; water on the top rows.
    Catchment c(krztest::Grid(20, 8, [](int r, int) { return float(r <= 9 ? 130.0 - 3.0 * r : 103.0); }));
    FlowSetUp s;
    s.water = [](int r, int) { return r <= 2 ? 0.3f : 0.0f; };
    s.n = 0.03f;
    s.end = "1";
    s.timestep = "10";
    s.timestepFlow = "0.5";
    s.extra = {{"Include Hydrology", "1"}, {"Include Erosion", "1"}};
    bool shown = false;
    const FlowResult r = Run(c, s, [&](KRZModel &m) {
        if (m.m_Step == 0) {
            QMutexLocker lock(&m.m_ModelDataMutex);
            m.m_InterfaceData.m_CurrentUIMap = m.m_UIMapNames.indexOf("Net Soil Loss (kg/m2)");
            return;
        }
        // The kernels write the chosen code from the step after the one that read the choice.
        if (m.m_Step < 2 || m.m_uimap != 25) {
            return;
        }
        shown = true;
        krztest::DrawFrame(m);
        int positive = 0;
        for (int row = 0; row < 20; row++) {
            for (int col = 0; col < 8; col++) {
                const float loss = m.MUI->data.cell(row, col);
                ASSERT_TRUE(std::isfinite(loss));
                if (loss > 0.0f) {
                    ++positive;
                    EXPECT_LE(row, 9) << "soil is lost only where the slope is steep, column " << col;
                }
            }
        }
        EXPECT_GT(positive, 0);
    });
    ASSERT_TRUE(r.finished) << r.log.join("\n").toStdString();
    EXPECT_TRUE(shown);
}

} // namespace
