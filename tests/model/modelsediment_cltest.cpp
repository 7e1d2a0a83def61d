// The erosion block's kernels as a run binds them: transport capacity and its threshold,
// settling in a pond, the sediment balance, hard cover, entrainment of the loose layer by solid
// flows, and the erosion block inside the flow family leaving the water as it was.

#include "model/kernelrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using krztest::CellValue;

// Govers (1990), as a mass concentration of grains of 2650 kg/m3: stream power in cm/s, D50 in um.
double GoversCapacity(double slope, double speed, double d50)
{
    // Stream power comes out in cm/s because the factor 100 turns m/s into cm/s: a slope of 0.05
    // at 0.5 m/s gives 2.5, a slope of 0.01 at 0.3 m/s gives 0.3.
    const double omega = 100.0 * slope * speed;
    if (omega <= 0.4) {
        // Besides being the physical threshold, this exit keeps the difference below from going
        // negative, where pow with a fractional exponent returns NaN.
        return 0.0;
    }
    const double c = std::pow((d50 + 5.0) / 0.32, -0.6);
    const double eta = std::pow((d50 + 5.0) / 300.0, 0.25);
    // For a slope of 0.05, 0.5 m/s and 100 um, c is about 0.031 and eta about 0.77, so 2.1 to the
    // power eta gives roughly 145 kg/m3.
    return 2650.0 * c * std::pow(omega - 0.4, eta);
}

// Fixture for the erosion kernels. A test binds a plane, sets grains and water, then either drives
// the two sediment kernels alone with Sediment, which keeps the prescribed flow fixed, or runs the
// flow family of the model, which moves the water as well.
class ModelSediment : public krztest::KernelRunTest
{
protected:
    // A plane falling `slope` per metre to the east, `rows` x `cols` cells of 10 m, with water
    // erosion bound.
    void SetUpPlane(int rows, int cols, double slope, const std::string &switches = "H+E")
    {
        // Elevation depends on the column only, so there is no cross slope: at 0.05 each cell lies
        // 0.5 m below its western neighbour.
        SetUpKernels(krztest::Grid(rows, cols, [=](int, int c) { return float(100.0 - slope * 10.0 * c); }),
                     switches);
        for (const char *name : {"T_SED", "T_DETTOT", "T_DEPTOT", "T_QSEDOUT", "T_HARDCOVER", "T_QFX1", "T_QFX2",
                                 "T_QFY1", "T_QFY2", "T_VX", "T_VY", "T_COH"}) {
            // The fields that exist depend on the switches: a run with "H" alone has no erosion
            // fields, so each name is looked up before it is cleared.
            if (Has(name)) {
                Set(name, 0.0f);
            }
        }
    }

    // Water of depth h moving east at u, steady: each face passes u h dx dt, the west edge
    // receives none and the east edge lets it out.
    void SteadyFlow(float h, float u, float dt)
    {
        // Volume through one face in one step, in m3: 0.5 m/s x 0.05 m x 10 m x 5 s = 1.25.
        const float q = u * h * 10.0f * dt;
        Set("T_H", h);
        Set("T_VX", u);
        Set("T_QFX2", q);
        // The west face carries the same volume with the opposite sign, since the sign is relative
        // to the cell: what enters is negative, what leaves is positive. Column 0 has no upstream
        // neighbour to supply it.
        Set("T_QFX1", [=](int, int c) { return c == 0 ? 0.0f : -q; });
    }

    // Runs n steps of the kernel pair without any flow kernel, so depth, velocity and face volumes
    // stay as the test set them. Argument 3 is the time step in both kernels, and ui is the
    // display code, which only the first one takes.
    void Sediment(int n, float dt, int ui = 0)
    {
        for (const char *k : {"sediment", "sediment2"}) {
            Program(k)->PlaceArgument(3, dt);
        }
        Program("sediment")->PlaceArgument(60, ui);
        for (int i = 0; i < n; i++) {
            // The order matters: the first kernel leaves its results in the fields ending in N, as
            // the display test reads them, and the tests look at T_SED and the totals only after
            // the second has run.
            Run("sediment");
            Run("sediment2");
        }
    }
};

TEST_F(ModelSediment, BelowTheCriticalStreamPowerNothingIsDetached)
{
    // Stream power is 100 x 0.01 x 0.3 = 0.3 cm/s, under the threshold of 0.4, so the detached
    // total has to be exactly zero and not merely small.
    SetUpPlane(3, 10, 0.01);
    Set("T_D50", 50.0f);
    SteadyFlow(0.1f, 0.3f, 1.0f);
    Sediment(20, 1.0f);
    for (float d : Get("T_DETTOT")) {
        ASSERT_EQ(d, 0.0f);
    }
}

TEST_F(ModelSediment, SteadyFlowOverALongPlaneCarriesGoversCapacityAndHardCoverStopsIt)
{
    for (float cover : {0.0f, 1.0f}) {
        SCOPED_TRACE(cover);
        // Binding the plane again for each cover clears the sediment and the totals, so the second
        // case doesn't inherit what the first one detached.
        SetUpPlane(3, 40, 0.05);
        Set("T_D50", 100.0f);
        Set("T_HARDCOVER", cover);
        const float dt = 5.0f, h = 0.05f, u = 0.5f;
        SteadyFlow(h, u, dt);
        // 400 steps of 5 s let the water travel 1000 m, two and a half times the 400 m plane, so
        // the outflow has become steady before it is measured.
        Sediment(400, dt);
        // T_QSEDOUT accumulates over the run, so the outflow of a single step is the difference
        // between two readings.
        const double before = Sum(Get("T_QSEDOUT"));
        Sediment(1, dt);
        const double out = Sum(Get("T_QSEDOUT")) - before;
        // Three rows leave through the east edge.
        const double concentration = out / (3.0 * u * h * 10.0 * dt);
        // The divisor above is 3 x 1.25 = 3.75 m3 of water, so at about 145 kg/m3 some 544 kg
        // should leave in the measured step.
        const double tc = GoversCapacity(0.05, u, 100.0);
        if (cover == 0.0f) {
            EXPECT_NEAR(concentration, tc, 0.05 * tc);
        } else {
            // Full hard cover shuts detachment off completely, hence exact zeros where the bare
            // case has a tolerance of five percent.
            EXPECT_EQ(out, 0.0);
            EXPECT_EQ(Sum(Get("T_DETTOT")), 0.0);
        }
    }
}

TEST_F(ModelSediment, SuspendedSedimentSettlesInAStillPond)
{
    SetUpPlane(3, 3, 0.0);
    Set("T_D50", 30.0f);
    Set("T_H", 0.1f);
    Set("T_SED", 1.0f);
    Sediment(100, 1.0f);
    // Stokes settling velocity for 30 um grains in water of viscosity 1e-3 Pa s: about 8.1e-4 m/s.
    const double vs = (2650.0 - 1000.0) * 9.81 * 30e-6 * 30e-6 / (18.0 * 1e-3);
    // Checks the hand value and not the kernel: in 100 s over 0.1 m of water the exponent is
    // -0.809, which leaves 0.445 of the load.
    EXPECT_NEAR(std::exp(-vs * 100.0 / 0.1), 0.445, 0.001);
    for (float s : Get("T_SED")) {
        // One percent leaves room for the time stepping: removing a fraction of 0.0081 in each of
        // 100 steps would give 0.444 instead of 0.445.
        EXPECT_NEAR(s, 0.445f, 0.01f * 0.445f);
    }
    // Flat ground and still water exchange nothing between cells, so whatever a cell's water has
    // lost must lie on its own bed.
    EXPECT_NEAR(At("T_DEPTOT", 1, 1), 1.0f - At("T_SED", 1, 1), 1e-6f);
}

TEST_F(ModelSediment, SedimentIsBalancedInARunOfTheFlowFamily)
{
    SetUpPlane(6, 20, 0.1);
    Set("T_D50", 60.0f);
    // The water starts in columns 12 to 16, close enough to the east edge for sediment to leave
    // the grid within 50 s, which brings the outflow term into the balance.
    Set("T_H", [](int, int c) { return c >= 12 && c < 17 ? 0.2f : 0.0f; });
    const float dt = 0.5f;
    for (int i = 0; i < 100; i++) {
        m_model->ModelRunFlowFamily(dt, 1.0f, 0.0f, 0);
        m_model->ModelRunSwapFlowPairs();
    }
    const double det = Sum(Get("T_DETTOT"));
    // T_QSEDOUT is in kg while the other fields are in kg per m2, hence the division by the cell
    // area of 100 m2. The run starts without sediment, so the terms must cancel.
    const double balance = Sum(Get("T_SED")) + Sum(Get("T_DEPTOT")) - det + Sum(Get("T_QSEDOUT")) / 100.0;
    EXPECT_GT(det, 0.0);
    EXPECT_GT(Sum(Get("T_QSEDOUT")), 0.0) << "sediment leaves the grid";
    EXPECT_NEAR(balance, 0.0, 1e-4 * det);
    for (float s : Get("T_SED")) {
        // A balanced sum can hide negative cells offset by positive ones, so every cell is checked
        // as well.
        ASSERT_TRUE(std::isfinite(s) && s >= 0.0f);
    }
}

TEST_F(ModelSediment, ErosionWithNothingToErodeLeavesTheWaterAsWithout)
{
    auto run = [&](const std::string &switches) {
        SetUpPlane(5, 12, 0.05, switches);
        // Only the run with erosion has a hard cover to set. Covering the whole grid leaves
        // nothing to detach, so the sediment code runs but should have no effect on the flow.
        if (switches.find('E') != std::string::npos) {
            Set("T_HARDCOVER", 1.0f);
        }
        // Row 0 stays dry, so the water also spreads across the rows and T_VY is exercised along
        // with T_VX.
        Set("T_H", [](int r, int c) { return c < 4 && r > 0 ? 0.5f : 0.0f; });
        for (int i = 0; i < 10; i++) {
            m_model->ModelRunFlowFamily(0.1f, 1.0f, 0.0f, 0);
            m_model->ModelRunSwapFlowPairs();
        }
        return std::vector<std::vector<float>>{Get("T_H"), Get("T_VX"), Get("T_VY")};
    };
    const auto with = run("H+E");
    const auto without = run("H");
    // Compares every float exactly, so a rounding difference fails the test, and so does a NaN,
    // which never equals itself.
    EXPECT_EQ(with, without);
    EXPECT_GT(Sum(with[1]), 0.0) << "the water moved";
}

// A channel 2 m wide and 1 m deep along row `row`, draining east from column 0 to column `last`:
// at the grid's east edge an outlet, before it a dead end (the next cell has no channel).
class ModelSedimentChannel : public ModelSediment
{
protected:
    // Lays the channel on top of SetUpPlane, which has to run first because it binds the kernels
    // and with them the fields set here. Cells outside the channel get the missing value in the
    // mask.
    void SetUpChannel(int rows, int cols, double slope, int row, int last, const std::string &switches = "H+E+CH")
    {
        SetUpPlane(rows, cols, slope, switches);
        Set("T_CHMASK", [=](int r, int c) { return r == row && c <= last ? 6.0f : krztest::MissingCell(); });
        Set("T_CHWIDTH", 2.0f);
        Set("T_CHHEIGHT", 1.0f);
        for (const char *name : {"T_CHH", "T_CHVX", "T_CHSED", "T_H"}) {
            if (Has(name)) {
                Set(name, 0.0f);
            }
        }
        Set("T_N", 0.03f);
    }

    void Family(int n, float dt)
    {
        for (int i = 0; i < n; i++) {
            m_model->ModelRunFlowFamily(dt, 1.0f, 0.0f, 0);
            m_model->ModelRunSwapFlowPairs();
        }
    }

    // kg of sediment in suspension, in the channels, deposited net and out of the grid (cells of 100 m2).
    double Balance()
    {
        // Detachment is subtracted, so the result stays constant however sediment moves between
        // bed, water, channel and outlet. It equals the sediment present at the start, or zero for
        // a run that starts clear.
        return 100.0 * (Sum(Get("T_SED")) + Sum(Get("T_CHSED")) + Sum(Get("T_DEPTOT")) - Sum(Get("T_DETTOT"))) +
               Sum(Get("T_QSEDOUT"));
    }
};

struct ChannelSedimentCase
{
    const char *name;
    // Last column holding the channel. In the grid of 20 columns, 19 reaches the east edge and 15
    // leaves four columns without a channel beyond it.
    int last;
    float water;
};

TEST_F(ModelSedimentChannel, ChannelSedimentRunsToTheOutletAndStaysInADeadEnd)
{
    const ChannelSedimentCase cases[] = {{"to the outlet", 19, 0.3f}, {"into a dead end", 15, 0.05f}};
    for (const ChannelSedimentCase &k : cases) {
        SCOPED_TRACE(k.name);
        SetUpChannel(3, 20, 0.01, 1, k.last);
        // Fine grains that hardly settle, and no detachment.
        Set("T_D50", 2.0f);
        Set("T_HARDCOVER", 1.0f);
        Set("T_CHH", [=](int r, int c) { return r == 1 && c <= k.last ? k.water : 0.0f; });
        // Seven cells with 0.5 kg per m2 on 100 m2 each make a starting mass of 350 kg.
        Set("T_CHSED", [=](int r, int c) { return r == 1 && c >= 2 && c <= 8 ? 0.5f : 0.0f; });
        const double mass = Balance();
        Family(200, 1.0f);
        EXPECT_NEAR(Balance(), mass, 1e-4 * mass);
        EXPECT_EQ(Sum(Get("T_DETTOT")), 0.0);
        for (const char *name : {"T_SED", "T_CHSED"}) {
            for (float v : Get(name)) {
                ASSERT_TRUE(std::isfinite(v) && v >= 0.0f) << name;
            }
        }
        if (k.last == 19) {
            EXPECT_GT(Sum(Get("T_QSEDOUT")), 0.5 * mass) << "most of it leaves through the outlet";
        } else {
            EXPECT_EQ(Sum(Get("T_QSEDOUT")), 0.0) << "nothing leaves a dead end";
            EXPECT_GT(100.0 * Sum(Get("T_CHSED")), 0.5 * mass) << "most of it stays in the channel's water";
            // Column 5 lies inside the starting patch and column 15 is the closed end, so this
            // shows that the sediment really travelled.
            EXPECT_GT(At("T_CHSED", 1, 15), At("T_CHSED", 1, 5)) << "and gathers towards its end";
        }
    }
}

TEST_F(ModelSedimentChannel, SurfaceSedimentEntersTheChannelAndTheBalanceHolds)
{
    std::vector<double> detached;
    for (float cohesion : {0.0f, 20.0f}) {
        SCOPED_TRACE(cohesion);
        SetUpChannel(6, 20, 0.1, 2, 19);
        Set("T_D50", 60.0f);
        Set("T_CHCOH", cohesion);
        // The water covers all rows, the channel's row 2 included, so the surface flow can carry
        // sediment into the channel.
        Set("T_H", [](int, int c) { return c >= 2 && c < 8 ? 0.2f : 0.0f; });
        Family(100, 0.5f);
        const double det = 100.0 * Sum(Get("T_DETTOT"));
        EXPECT_GT(det, 0.0);
        EXPECT_GT(Sum(Get("T_CHSED")) + Sum(Get("T_QSEDOUT")), 0.0) << "sediment reaches the channel";
        // Nothing is in suspension at the start, so the balance is zero and the tolerance is
        // scaled by the detached mass instead.
        EXPECT_NEAR(Balance(), 0.0, 1e-4 * det);
        detached.push_back(det);
    }
    EXPECT_LT(detached[1], detached[0]) << "a cohesive channel bed gives less";
}

TEST_F(ModelSedimentChannel, TheErosionBlockLeavesTheChannelSolidsAsTheFlowMovedThem)
{
    auto run = [&](const std::string &switches) {
        SetUpChannel(3, 20, 0.1, 1, 19, switches);
        for (const char *name : {"T_HS", "T_VSX", "T_VSY", "T_CHVS", "T_QSOUT", "T_QFOUT"}) {
            Set(name, 0.0f);
        }
        // The loose layer exists only in the run whose switches include L. Emptied, it gives the
        // erosion block nothing to entrain.
        if (Has("T_MD")) {
            Set("T_MD", 0.0f);
        }
        Set("T_CHHS", [](int r, int c) { return r == 1 && c >= 3 && c <= 6 ? 0.4f : 0.0f; });
        Set("T_CHH", [](int r, int c) { return r == 1 ? 0.1f : 0.0f; });
        Set("T_CHSIfa", 0.02f);
        Set("T_CHSDensity", 2000.0f);
        Set("T_CHSRockSize", 0.1f);
        Family(20, 0.2f);
        return std::vector<std::vector<float>>{Get("T_CHHS"), Get("T_CHVS"), Get("T_CHH")};
    };
    const auto with = run("IS+L+I+CH");
    const auto without = run("IS+I+CH");
    EXPECT_EQ(with, without);
    EXPECT_GT(Sum(with[1]), 0.0) << "the channel solids moved";
}

struct EntrainmentCase
{
    const char *name;
    double slope;
    // Kept as an int because it is placed directly as argument 61 of the sediment kernel.
    int solidsOnGrid;
    bool entrains;
};

TEST_F(ModelSediment, SolidFlowsEntrainTheLooseLayerAboveTheEquilibriumSlope)
{
    const EntrainmentCase cases[] = {{"gentle bed, saturated flow", 0.1, 1, false},
                                     {"steep bed", 0.3, 1, true},
                                     {"steep bed, solids not on the grid", 0.3, 0, false}};
    for (const EntrainmentCase &k : cases) {
        SCOPED_TRACE(k.name);
        SetUpKernels(krztest::Grid(5, 5, [=](int, int c) { return float(50.0 - k.slope * 10.0 * c); }), "IS+L+I");
        Set("T_HS", 1.0f);
        Set("T_H", 1.0f);
        Set("T_VSX", 2.0f);
        Set("T_VSY", 0.0f);
        Set("T_SIfa", 0.4f);
        Set("T_SDensity", 2500.0f);
        Set("T_SRockSize", 0.2f);
        Set("T_MD", 0.3f);
        Set("T_MIFA", 0.61f);
        Set("T_MDENSITY", 2000.0f);
        Set("T_MROCKSIZE", 0.05f);
        Set("T_ENTRAINMENTTOT", 0.0f);
        // Taken before the run, since entrainment lowers the terrain. Cell (2, 2) of the 5 x 5
        // grid is index 2 x 5 + 2 = 12.
        const std::vector<float> dem = Get("T_DEM");
        Program("sediment")->PlaceArgument(61, k.solidsOnGrid);
        Set("T_UI", -7.0f);
        Sediment(1, 1.0f, 28);
        const float e = At("T_ENTRAINMENTTOT", 2, 2);
        // The display was filled with -7, so in the cases without entrainment this also requires
        // the kernel to write a zero.
        EXPECT_EQ(At("T_UI", 2, 2), e) << "display code 28 shows the entrained total";
        if (!k.entrains) {
            EXPECT_EQ(e, 0.0f);
            EXPECT_EQ(At("T_MD", 2, 2), 0.3f);
            continue;
        }
        EXPECT_GT(e, 0.0f);
        EXPECT_LE(e, 0.3f);
        EXPECT_NEAR(At("T_MD", 2, 2), 0.3f - e, 1e-6f);
        EXPECT_NEAR(At("T_DEM", 2, 2), dem[12] - e, 1e-4f);
        EXPECT_NEAR(At("T_HS", 2, 2), 1.0f + e, 1e-6f);
        EXPECT_NEAR(At("T_HS", 2, 2) + At("T_MD", 2, 2), 1.3f, 1e-6f);
        // The layer joins at rest, so momentum is shared over the greater depth: with e = 0.1 the
        // speed drops from 2 to about 1.82 m/s.
        EXPECT_NEAR(At("T_VSX", 2, 2), 2.0f / (1.0f + e), 1e-5f);
        // Density and friction angle become means weighted by thickness: with e = 0.1 the density
        // is (2500 + 200) / 1.1, about 2454.5.
        EXPECT_NEAR(At("T_SDensity", 2, 2), (2500.0f + 2000.0f * e) / (1.0f + e), 0.01f);
        EXPECT_NEAR(At("T_SIfa", 2, 2), (0.4f + 0.61f * e) / (1.0f + e), 1e-5f);
        // A thin loose layer is taken whole and no deeper.
        Set("T_MD", 1e-5f);
        Sediment(1, 1.0f);
        EXPECT_EQ(At("T_MD", 2, 2), 0.0f);
    }
}

TEST_F(ModelSediment, WaterErosionOffLeavesTheSedimentAlone)
{
    SetUpPlane(3, 20, 0.1);
    Set("T_D50", 60.0f);
    SteadyFlow(0.1f, 1.0f, 1.0f);
    Set("T_SED", 0.5f);
    // Argument 85 turns water erosion off in kernels built with it. The flow set above has a
    // stream power of 10 cm/s, far over the threshold, so it would otherwise detach and carry
    // sediment.
    Program("sediment")->PlaceArgument(85, 0);
    Sediment(5, 1.0f);
    for (float s : Get("T_SED")) {
        ASSERT_EQ(s, 0.5f);
    }
    EXPECT_EQ(Sum(Get("T_DETTOT")), 0.0);
}

TEST_F(ModelSediment, TheDisplayShowsItsOwnCodesAndLeavesOthers)
{
    SetUpPlane(3, 4, 0.0);
    Set("T_D50", 30.0f);
    // Column 0 holds 5e-5 m, less than the 1e-4 m under which a cell shows no concentration.
    // Dividing there would give 0.4 / 5e-5 = 8000 kg/m3.
    Set("T_H", [](int, int c) { return c == 0 ? 5e-5f : 0.2f; });
    Set("T_SED", 0.4f);
    Set("T_DETTOT", 3.0f);
    Set("T_DEPTOT", 1.0f);
    struct Code
    {
        int code;
        const char *what;
    };
    for (const Code &k : {Code{25, "net loss"}, Code{26, "concentration"}, Code{27, "sediment"}, Code{1, "other"},
                          Code{14, "other"}}) {
        SCOPED_TRACE(k.code);
        // Refilled for every code, so a value written for the previous code can't pass as this
        // one's.
        Set("T_UI", -7.0f);
        Program("sediment")->PlaceArgument(3, 1.0f);
        Program("sediment")->PlaceArgument(60, k.code);
        // Only the first kernel runs, so the display is compared with the N fields written by that
        // same call.
        Run("sediment");
        const std::vector<float> ui = Get("T_UI"), sed = Get("T_SEDN"), h = Get("T_H");
        const std::vector<float> det = Get("T_DETTOTN"), dep = Get("T_DEPTOTN");
        for (size_t i = 0; i < ui.size(); i++) {
            float want = -7.0f;
            if (k.code == 25) {
                want = det[i] - dep[i];
            } else if (k.code == 26) {
                want = h[i] < 1e-4f ? 0.0f : sed[i] / h[i];
            } else if (k.code == 27) {
                want = sed[i];
            }
            ASSERT_FLOAT_EQ(ui[i], want) << "cell " << i;
        }
    }
}

} // namespace
