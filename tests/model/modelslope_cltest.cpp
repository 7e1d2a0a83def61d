// The slope kernels as a run binds them: the factor of safety of the infinite slope against hand
// values, the threshold of initial stability and the seismic load, failure into the flow with
// solids and water kept, the accumulation programs, retrogressive failure over passes, and bad
// input.

#include "model/kernelrun.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using krztest::CellValue;

constexpr double kPi = 3.14159265358979323846;

// Friction angles are given to the tests in degrees, but the kernels take radians.
float Rad(double degrees) { return float(degrees * kPi / 180.0); }

// A planar slope falling east at `beta` degrees on cells of 10 m.
CellValue Plane(double beta)
{
    // At 30 degrees the drop is 5.77 m per cell of 10 m.
    const double s = std::tan(beta * kPi / 180.0);
    return [s](int, int c) { return float(500.0 - s * 10.0 * c); };
}

// One uniform soil. Angles are in degrees, cohesion in Pa, depths in m and pga in m/s2. gws is a
// depth of water and not the height of the table: 0.4 m at a porosity of 0.4 fills 1 m of soil.
struct Soil
{
    double beta, phi, cohesion, sd, thetas, zf, gws, pga;
};

// Fixture for the slope kernels, run in the order stability, failure, accumulation: the first
// writes the factor of safety, the second the failed depth, and the third moves the failed soil
// and sums the depths. The helpers choose the kernel and argument positions that fit the switches.
class ModelSlope : public krztest::KernelRunTest
{
protected:
    void SetUpSlope(const std::string &switches = "H+SS+SF", int rows = 5, int cols = 5)
    {
        SetUpKernels(krztest::Grid(rows, cols, Plane(30.0)), switches);
        SetUpSlopeFields();
        Set("T_DENSITY_BOTTOM", 2650.0f);
    }

    // Dry soil of porosity 0.4 and no flow.
    void SetUpSlopeFields()
    {
        for (const char *name : {"T_INFIL", "T_GW_US", "T_GW_S", "T_H", "T_HS", "T_SIfa", "T_SDensity", "T_SRockSize",
                                 "T_SFC", "T_SFHCUM", "T_SFHCUMN"}) {
            Set(name, 0.0f);
        }
        Set("T_THETAS", 0.4f);
    }

    // A dry row profile on cells of 2 m: a 10 m cliff at the east edge below a 0.3 slope; the lowest
    // soil cell fails, and each failure steepens the cell above it to 0.8, beyond tan(phi) 0.6, up
    // to ground whose tan(phi) is 1 (columns 0 to 3).
    void SetUpStaircase()
    {
        // Columns 0 to 6 fall 0.6 m per 2 m cell. Once column 6 has dropped 2 m to 94.4, the slope
        // at column 5, taken between its neighbours, is (97.6 - 94.4) / 4 = 0.8.
        SetUpKernels(krztest::Grid(3, 8, [](int, int c) { return c == 7 ? 85.8f : float(100.0 - 0.6 * c); }, 2.0),
                     "H+SS+SF");
        SetUpSlopeFields();
        Set("T_COHESION", 0.0f);
        Set("T_DENSITY_BOTTOM", 2000.0f);
        // The foot of the cliff has no soil, so it can't fail itself.
        Set("T_SD", [](int, int c) { return c == 7 ? 0.0f : 2.0f; });
        // Stated through atan so that tan(phi) is 0.6 or 1: at a slope of 0.8 the weak soil has a
        // factor of safety of 0.75 and the strong soil 1.25, which is where the retreat ends.
        Set("T_IFA", [](int, int c) { return c <= 3 ? float(std::atan(1.0)) : float(std::atan(0.6)); });
    }


    // Spreads one soil over the grid. Surface flow, bottom density and T_GW_US aren't touched, so
    // a test that wants them different sets them separately, and T_PGA is set only where the
    // seismic switch has created it.
    void Apply(const Soil &s)
    {
        Set("T_DEM", Plane(s.beta));
        Set("T_IFA", Rad(s.phi));
        Set("T_COHESION", float(s.cohesion));
        Set("T_SD", float(s.sd));
        Set("T_THETAS", float(s.thetas));
        Set("T_INFIL", float(s.zf));
        Set("T_GW_S", float(s.gws));
        if (Has("T_PGA")) {
            Set("T_PGA", float(s.pga));
        }
    }

    // The acceleration field exists only with the seismic switch, so its presence tells which pair
    // of kernels is bound.
    bool Extended() { return Has("T_PGA"); }

    // The stability kernel with the first-step flag and display code, as the loop places them.
    void Stability(bool first, int ui = 0)
    {
        const bool e = Extended();
        const char *k = e ? "SlopeStabilityExtended" : "SlopeStability";
        // The extended kernels take these arguments three places later: 18 becomes 21 and 20
        // becomes 23, and likewise 34 and 35 become 37 and 38 in Failure.
        Program(k)->PlaceArgument(e ? 21 : 18, first ? 1 : 0);
        Program(k)->PlaceArgument(e ? 23 : 20, ui);
        Run(k);
    }

    // Compares the factor of safety left by the last Stability call with a threshold: the stored
    // T_SFC if initialStability is set, otherwise 1. It writes the failed depth to T_SFH.
    void Failure(bool initialStability, int ui = 0)
    {
        const bool e = Extended();
        const char *k = e ? "SlopeFailureExtended" : "SlopeFailure";
        Program(k)->PlaceArgument(e ? 37 : 34, ui);
        Program(k)->PlaceArgument(e ? 38 : 35, initialStability ? 1 : 0);
        Run(k);
    }

    // Applies the failed depth to terrain and soil and writes the running sum to T_SFHCUMN. With
    // particles the kernel is SlopeFailureP2, which takes the first-pass flag at the same
    // position.
    void Accumulate(bool firstPass, const char *k = "SlopeFailure2")
    {
        Program(k)->PlaceArgument(27, firstPass ? 1 : 0);
        Run(k);
    }

    // One whole pass of the loop: stability, failure, accumulation, and the loop's swap.
    void Pass(int pass, bool initialStability = false)
    {
        Stability(pass == 0);
        Failure(initialStability);
        Accumulate(pass == 0);
        // Swapping the members doesn't change what the kernel has bound, so both arguments are
        // placed again. The next pass then reads the sum just written, and after Pass the latest
        // sum is in T_SFHCUM.
        std::swap(m_model->T_SFHCUM, m_model->T_SFHCUMN);
        Program("SlopeFailure2")->PlaceArgument(25, m_model->T_SFHCUM);
        Program("SlopeFailure2")->PlaceArgument(26, m_model->T_SFHCUMN);
    }
};

TEST_F(ModelSlope, TheFactorOfSafetyIsThatOfTheInfiniteSlope)
{
    struct Row
    {
        const char *name;
        Soil soil;
        double fs;
    };
    // The dry value is tan 35 / tan 30 = 1.2128. Cohesion adds 5000 / (31196 x 0.433) = 0.370.
    // With 1 m of water table the weight is 35120 Pa and the uplift 9810 Pa, so 1.2128 x 25310 /
    // 35120 = 0.874. Without a slope or without soil the value is 1000.
    const Row rows[] = {
        {"dry", {30, 35, 0, 2, 0.4, 0, 0, 0}, 1.2128},
        {"dry with cohesion", {30, 35, 5000, 2, 0.4, 0, 0, 0}, 1.5829},
        {"water table at the surface", {30, 35, 0, 2, 0.4, 0, 0.8, 0}, 0.6034},
        {"water table 1 m", {30, 35, 0, 2, 0.4, 0, 0.4, 0}, 0.8740},
        {"wetting front 0.5 m", {35, 32, 2000, 1.5, 0.45, 0.5, 0, 0}, 1.0724},
        {"steep and saturated", {40, 30, 1000, 1, 0.4, 0, 0.4, 0}, 0.4463},
        {"flat", {0, 35, 0, 2, 0.4, 0, 0, 0}, 1000},
        {"no soil", {30, 35, 0, 0, 0.4, 0, 0, 0}, 1000},
    };
    SetUpSlope();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Apply(row.soil);
        Stability(true, 6);
        EXPECT_NEAR(At("T_SF", 2, 2), row.fs, 1e-3 * row.fs);
        EXPECT_FLOAT_EQ(At("T_UI", 2, 2), At("T_SF", 2, 2));
        // The first step stores a threshold 0.005 below the starting factor of safety, but never
        // above 1: 0.874 gives 0.869 and 1.2128 gives 1.
        EXPECT_NEAR(At("T_SFC", 2, 2), std::min(1.0, row.fs - 0.005), 1e-3);
    }
    SetUpSlope("H+SS+SF+Seismic");
    Apply({30, 35, 5000, 2, 0.4, 0, 0, 1.962});
    Stability(true, 6);
    // A horizontal load of 1.962 / 9.81 = 0.2 of the weight adds 0.2 cos² = 0.15 to the driving
    // term and takes 0.0606 off the friction: (0.6854 - 0.0606) / (0.4330 + 0.15) = 1.0717.
    EXPECT_NEAR(At("T_SF", 2, 2), 1.0717, 1e-3 * 1.0717);
    EXPECT_FLOAT_EQ(At("T_SFC", 2, 2), 1.0f) << "the threshold is the static one";
    // The seismic driving stress k W points downslope (east, along columns).
    const double w = 9.81 * 2650 * 0.6 * 2;
    EXPECT_NEAR(At("T_SFFX", 2, 2), 0.2 * w, 1e-3 * 0.2 * w);
    EXPECT_NEAR(At("T_SFFY", 2, 2), 0.0, 1e-3);
}

TEST_F(ModelSlope, InitialStabilityKeepsTheStartingStateAndWaterOrAnEarthquakeStillTriggers)
{
    SetUpSlope();
    Apply({30, 35, 0, 2, 0.4, 0, 0.4, 0});
    Stability(true);
    Failure(true);
    EXPECT_NEAR(At("T_SFC", 2, 2), 0.869f, 1e-3f);
    EXPECT_EQ(At("T_SFH", 2, 2), 0.0f) << "FS 0.874 is above its own threshold";
    // Reuses the factor of safety already computed: 0.874 is above the stored 0.869 but below 1,
    // so only the choice of threshold changes the outcome.
    Failure(false);
    EXPECT_EQ(At("T_SFH", 2, 2), 2.0f) << "without initial stability the threshold is 1";
    Set("T_GW_S", 0.8f);
    // No accumulation has run, so the 2 m of soil are still in place and can fail again. The
    // higher water table lowers the factor of safety to 0.603, while the flag keeps the stored
    // threshold.
    Stability(false);
    Failure(true);
    EXPECT_NEAR(At("T_SFC", 2, 2), 0.869f, 1e-3f) << "written only in the first step";
    EXPECT_EQ(At("T_SFH", 2, 2), 2.0f) << "the rising water table fails it";

    SetUpSlope("H+SS+SF+Seismic");
    // The threshold is 1 in both cases. The weaker shaking gives 1.07 and holds, the stronger one
    // gives about 0.82 and fails.
    for (const float pga : {1.962f, 3.5f}) {
        SCOPED_TRACE(pga);
        Apply({30, 35, 5000, 2, 0.4, 0, 0, pga});
        Stability(true);
        Failure(true);
        EXPECT_EQ(At("T_SFH", 2, 2), pga < 2.0f ? 0.0f : 2.0f);
    }
}

TEST_F(ModelSlope, FailedColumnsJoinTheFlowWithSolidsAndWaterKept)
{
    SetUpSlope("H+SS+SF", 6, 6);
    Apply({30, 35, 0, 2, 0.4, 0.3, 0, 0});
    // Groundwater rising to the south; some cells already hold a flow.
    Set("T_GW_S", [](int r, int) { return 0.15f * float(r); });
    Set("T_GW_US", [](int r, int) { return r < 3 ? 0.1f : 0.0f; });
    Set("T_INFIL", [](int r, int) { return r < 3 ? 0.3f : 0.0f; });
    Set("T_H", [](int, int c) { return c == 2 ? 0.2f : 0.0f; });
    Set("T_HS", [](int, int c) { return c == 2 ? 0.5f : 0.0f; });
    Set("T_SIfa", 0.3f);
    Set("T_SDensity", 2000.0f);
    Set("T_SRockSize", [](int, int c) { return c == 2 ? 0.4f : 0.0f; });
    const std::vector<float> dem = Get("T_DEM"), sd = Get("T_SD");
    // Solids per unit area: the flow's solids plus the soil depth times 0.6, the part that isn't
    // pore space.
    auto solids = [&]() {
        double s = Sum(Get("T_HS"));
        for (float d : Get("T_SD")) {
            s += 0.6 * d;
        }
        return s;
    };
    // T_INFIL is the depth of the wetting front, so only its pore fraction of 0.4 counts as water.
    // The two groundwater fields are already depths of water.
    auto water = [&]() { return Sum(Get("T_H")) + 0.4 * Sum(Get("T_INFIL")) + Sum(Get("T_GW_US")) + Sum(Get("T_GW_S")); };
    const double solids0 = solids(), water0 = water();
    const std::vector<float> hs0 = Get("T_HS");

    Stability(true);
    const std::vector<float> fs = Get("T_SF");
    Failure(false, 7);
    const std::vector<float> sfh = Get("T_SFH"), ui = Get("T_UI");
    int failed = 0;
    for (size_t i = 0; i < fs.size(); i++) {
        EXPECT_EQ(sfh[i] > 0.0f, fs[i] < 1.0f) << "cell " << i;
        EXPECT_EQ(ui[i], sfh[i]);
        failed += sfh[i] > 0.0f ? 1 : 0;
    }
    EXPECT_GT(failed, 0);
    // Some cells must fail and some must hold, or the checks that follow would cover only one
    // branch.
    EXPECT_LT(failed, 36);
    Accumulate(true);
    const std::vector<float> demAfter = Get("T_DEM"), hs = Get("T_HS"), rock = Get("T_SRockSize");
    const std::vector<float> cum = Get("T_SFHCUMN");
    for (size_t i = 0; i < fs.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(demAfter[i], dem[i] - sfh[i], 1e-4f);
        EXPECT_EQ(cum[i], sfh[i]);
        if (sfh[i] > 0.0f) {
            EXPECT_EQ(Get("T_SD")[i], 0.0f);
            // A cell that already held solids keeps its rock size of 0.4, while a cell whose flow
            // starts with the failure gets 0.1.
            EXPECT_FLOAT_EQ(rock[i], hs0[i] > 0.0f ? 0.4f : 0.1f);
        }
    }
    EXPECT_NEAR(solids(), solids0, 1e-6 * solids0);
    EXPECT_NEAR(water(), water0, 1e-6 * water0);

    // A later pass adds its failures to the sum it reads.
    Set("T_SFHCUM", [&](int r, int c) { return cum[size_t(r * 6 + c)]; });
    // T_SFH still holds the same failures, so adding them to the copied sum must double it.
    // Doubling a float is exact, so equality is safe to test.
    Accumulate(false);
    const std::vector<float> twice = Get("T_SFHCUMN");
    for (size_t i = 0; i < fs.size(); i++) {
        EXPECT_EQ(twice[i], 2.0f * sfh[i]);
    }
}

TEST_F(ModelSlope, WithParticlesTheGridPhasesStayAndOnlyTheTerrainFalls)
{
    SetUpSlope("H+SS+SF+PS");
    Apply({30, 35, 0, 2, 0.4, 0, 0.8, 0});
    Set("T_H", 0.1f);
    Set("T_HS", 0.2f);
    Set("T_SIfa", 0.5f);
    const std::vector<float> dem = Get("T_DEM");
    Stability(true);
    Failure(false);
    // This kernel takes the place of SlopeFailure2 when particles are on: terrain and soil still
    // drop by the failed 2 m, but water and solids on the grid must not grow.
    Accumulate(true, "SlopeFailureP2");
    EXPECT_FLOAT_EQ(At("T_H", 2, 2), 0.1f);
    EXPECT_FLOAT_EQ(At("T_HS", 2, 2), 0.2f);
    EXPECT_FLOAT_EQ(At("T_SIfa", 2, 2), 0.5f);
    EXPECT_NEAR(At("T_DEM", 2, 2), dem[12] - 2.0f, 1e-4f);
    EXPECT_EQ(At("T_SD", 2, 2), 0.0f);
}

TEST_F(ModelSlope, FailureRetrogressesOneCellAPassUntilStrongerGroundStopsIt)
{
    SetUpStaircase();
    for (int pass = 0; pass < 4; pass++) {
        SCOPED_TRACE(pass);
        Pass(pass);
        const std::vector<float> sfh = Get("T_SFH");
        for (int c = 0; c < 8; c++) {
            // Row 1 of the 8 columns starts at index 8. Passes 0, 1 and 2 fail columns 6, 5 and 4
            // in turn, and pass 3 finds nothing because column 3 is strong enough.
            EXPECT_EQ(sfh[size_t(8 + c)], pass < 3 && c == 6 - pass ? 2.0f : 0.0f) << "column " << c;
        }
    }
    const std::vector<float> cum = Get("T_SFHCUM");
    for (int c = 0; c < 8; c++) {
        EXPECT_EQ(cum[size_t(8 + c)], c >= 4 && c <= 6 ? 2.0f : 0.0f) << "column " << c;
    }
}

TEST_F(ModelSlope, TheLoopsPassesStopWhenNothingMoreFailsAndTheStepReportsWhatFailedOnce)
{
    SetUpStaircase();
    for (int step = 0; step < 2; step++) {
        SCOPED_TRACE(step);
        // Runs the model's own loop over passes in place of the fixture's Pass, so the end of the
        // loop is tested too.
        m_model->ModelRunSlopeStability(step == 0, 0);
        // OpenGL calls act on the context current in the calling thread, so the window's context
        // is made current before the output is fetched.
        glfwMakeContextCurrent(s_m->window);
        m_model->GetOutput();
        for (int c = 0; c < 8; c++) {
            const float failed = c >= 4 && c <= 6 ? 2.0f : 0.0f;
            // The second step finds the slope stable: its own failure map returns to zero while
            // the total keeps the 2 m from the first step, neither lost nor counted twice.
            EXPECT_EQ(m_model->SLOPEFAILURE->data.cell(1, c), step == 0 ? failed : 0.0f) << "column " << c;
            EXPECT_EQ(m_model->SLOPEFAILURETOTAL->data.cell(1, c), failed) << "column " << c;
        }
    }
    // 2 m of failed soil with a porosity of 0.4 leave 1.2 m of solids.
    EXPECT_NEAR(At("T_HS", 1, 5), 1.2f, 1e-5f) << "the failed solids are on the grid";
}

TEST_F(ModelSlope, BadInputFailsNoCellWithoutSoilAndSpreadsNoNaN)
{
    SetUpSlope("H+SS+SF", 6, 6);
    Apply({40, 30, 0, 2, 0.4, 0, 0.8, 0});
    // Each kind of bad value gets its own row or column, so they also meet in single cells:
    // negative depth in row 1, NaN depth in column 1, zero density in row 3, NaN density in column
    // 3.
    Set("T_SD", [](int r, int c) { return r == 1 ? -2.0f : (c == 1 ? NAN : 2.0f); });
    Set("T_COHESION", [](int r, int) { return r == 2 ? -5000.0f : 0.0f; });
    Set("T_DENSITY_BOTTOM", [](int r, int c) { return r == 3 ? 0.0f : (c == 3 ? NAN : 2650.0f); });
    // Row 4 holds 30 as if degrees had been passed where radians are expected.
    Set("T_IFA", [](int r, int) { return r == 4 ? 30.0f : 0.5f; });
    Set("T_THETAS", [](int, int c) { return c == 4 ? NAN : 0.4f; });
    Stability(true, 6);
    Failure(false);
    Accumulate(true);
    const std::vector<float> sf = Get("T_SF"), sfh = Get("T_SFH"), sd = Get("T_SD");
    for (int r = 0; r < 6; r++) {
        for (int c = 0; c < 6; c++) {
            const size_t i = size_t(r * 6 + c);
            SCOPED_TRACE(std::to_string(r) + " " + std::to_string(c));
            EXPECT_TRUE(std::isfinite(sf[i]) && sf[i] >= 0.0f);
            EXPECT_TRUE(std::isfinite(sfh[i]) && sfh[i] >= 0.0f);
            // Column 4 has a valid soil depth but a NaN porosity, and it counts as having no soil,
            // like the negative and NaN depths.
            if (r == 1 || c == 1 || c == 4) {
                EXPECT_EQ(sfh[i], 0.0f) << "no soil, no failure";
            }
        }
    }
    for (const char *name : {"T_H", "T_HS", "T_SIfa", "T_SDensity", "T_DEM", "T_SFHCUMN"}) {
        for (float v : Get(name)) {
            ASSERT_TRUE(std::isfinite(v)) << name;
        }
    }
    for (float v : Get("T_SIfa")) {
        EXPECT_LE(v, 1.4f) << "an angle in degrees is clamped";
    }
}

TEST_F(ModelSlope, OtherDisplayCodesLeaveTheDisplayAlone)
{
    SetUpSlope();
    Apply({40, 30, 0, 2, 0.4, 0, 0.8, 0});
    Set("T_UI", -7.0f);
    // The codes are crossed on purpose: 6 belongs to the stability kernel and 7 to the failure
    // kernel, so neither may write although this steep, wet slope gives both something to show.
    Stability(true, 7);
    Failure(false, 6);
    for (float v : Get("T_UI")) {
        ASSERT_EQ(v, -7.0f);
    }
}

} // namespace
