// The two-phase flow kernels as a run binds them: without solids they are the water kernels; a
// solid layer slides, stops and rests by its Coulomb friction, the phases exchange momentum by
// drag, and both volumes are kept.

#include "model/kernelrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using krztest::CellValue;

constexpr double kPi = 3.14159265358979323846;
constexpr double G = 9.81;

double Rad(double degrees) { return degrees * kPi / 180.0; }

// Fixture for the solids tests. SetUpGrid binds the kernels and writes a dry, frictionless default
// state; a test then sets the fields it needs and calls Solids to run the sub-steps. Fields must
// be set after SetUpGrid, which would overwrite them.
class ModelFlowSolid : public krztest::KernelRunTest
{
protected:
    // A grid of `rows` x `cols` cells of `dx` with the solids family bound (initial solids, water).
    void SetUpGrid(int rows, int cols, double dx, const CellValue &z, const std::string &switches = "IS+W")
    {
        SetUpKernels(krztest::Grid(rows, cols, z, dx), switches);
        m_dx = dx;
        // Several tests call SetUpGrid once per case, so depths, velocities, outflow and maxima go
        // back to zero here; otherwise a case could start from what the previous one left.
        for (const char *name : {"T_H", "T_VX", "T_VY", "T_HS", "T_VSX", "T_VSY", "T_QFOUT", "T_QSOUT", "T_HFMax",
                                 "T_VFMax", "T_HSMax", "T_VSMax", "T_F_INFILPOT", "T_F_INFILFLOWCUM", "T_N"}) {
            Set(name, 0.0f);
        }
        // Angles are in radians. Zero gives no Coulomb friction, so a test that relies on friction
        // has to set its own angle afterwards.
        Set("T_SIfa", 0.0f);
        Set("T_SDensity", 2000.0f);
        Set("T_SRockSize", 0.1f);
    }

    // Tests add up outflow inside `each`, so their balances depend on it being called once per
    // sub-step. The 0 is the display code.
    void Solids(int n, float dt, const std::function<void()> &each = {}) { Steps("flowsolid", "flowsolid2", n, dt, 0, each); }

    // Every cell: depths (of the channel too) not negative, the required step finite and positive.
    void ExpectSound()
    {
        for (const char *name : {"T_HN", "T_HSN", "T_CHHN", "T_CHHSN"}) {
            if (!Has(name)) {
                // The channel depths may be absent from a run, so a missing field is skipped and
                // not counted as a failure.
                continue;
            }
            for (float v : Get(name)) {
                // A NaN depth fails here as well, because comparing NaN with 0 is false. ASSERT
                // returns from this helper alone, so the calling test continues.
                ASSERT_TRUE(v >= 0.0f) << name << " " << v;
            }
        }
        for (float v : Get("T_DTREQ")) {
            ASSERT_TRUE(std::isfinite(v) && v > 0.0f) << "T_DTREQ " << v;
        }
    }

    double m_dx = 1.0;
};

TEST_F(ModelFlowSolid, WithoutSolidsTheFluidIsTheWaterKernels)
{
    // The bed rises along both axes, up to 0.58 + 0.05 = 0.63 at the far corner, so both velocity
    // components take part. The solid depth stays at the zero SetUpGrid gave it.
    SetUpGrid(6, 30, 1.0, [](int r, int c) { return 0.02f * float(c) + 0.01f * float(r); }, "IS+W+CH");
    ExpectTheWaterKernelsFluid("flowsolid", "flowsolid2");
}

// A uniform layer 2 m thick over an incline falling east; the speed along the slope of a cell far
// from both edges.
struct Incline
{
    // Slope and friction angle in degrees, converted with Rad where they are used.
    double beta, phi;
    bool slides;
};

TEST_F(ModelFlowSolid, ADryLayerSlidesDownASteepInclineAndRestsOnAGentleOne)
{
    const double dx = 0.025;
    // The layer slides when tan(beta) exceeds tan(phi): 0.577 against 0.364 in the first case. In
    // the second, 0.268 against 0.577, friction can hold it.
    for (const Incline &k : {Incline{30.0, 20.0, true}, Incline{15.0, 30.0, false}}) {
        SCOPED_TRACE(k.beta);
        const double s = std::tan(Rad(k.beta));
        SetUpGrid(3, 240, dx, [=](int, int c) { return float(100.0 - s * dx * c); });
        Set("T_HS", 2.0f);
        Set("T_SIfa", float(Rad(k.phi)));
        const float dt = 0.002f;
        if (k.slides) {
            // 200 sub-steps make 0.4 s. A shallow-water wave in 2 m depth runs at about sqrt(9.81
            // * 2) = 4.4 m/s and so covers some 1.8 m, less than the 2 m between column 160 and
            // the east edge. The cell still moves as if the layer had no end.
            Solids(200, dt, [&]() { ExpectSound(); });
            const double t = 200 * dt;
            // The kernel's velocity is taken as the horizontal component, so dividing by the
            // cosine of the slope gives the speed along the bed.
            const double along = At("T_VSX", 1, 160) / std::cos(Rad(k.beta));
            // Gravity along the bed less Coulomb friction: 9.81 * (0.5 - 0.866 * 0.364) = 1.813
            // m/s2. Starting from rest, the speed divided by the time must match it.
            const double expected = G * (std::sin(Rad(k.beta)) - std::cos(Rad(k.beta)) * std::tan(Rad(k.phi)));
            EXPECT_NEAR(along / t, 1.813, 0.03 * 1.813);
            // Ties the literal used in the line above to the formula, so changing an angle in the
            // table without the literal fails here.
            EXPECT_NEAR(expected, 1.813, 1e-3);
            EXPECT_NEAR(At("T_VSY", 1, 160), 0.0f, 1e-6f);
        } else {
            // 60 s in sub-steps of 0.01 s.
            Solids(6000, 0.01f);
            for (const char *v : {"T_VSX", "T_VSY"}) {
                // Covers the edge cells too, so the grid boundary must not set the layer moving
                // either.
                for (float x : Get(v)) {
                    ASSERT_LT(std::fabs(x), 1e-6f) << v;
                }
            }
            for (float h : Get("T_HS")) {
                ASSERT_FLOAT_EQ(h, 2.0f) << "a resting layer does not creep";
            }
        }
    }
}

TEST_F(ModelFlowSolid, FrictionBrakesASlidingLayerOnFlatGroundToRest)
{
    SetUpGrid(3, 40, 1.0, [](int, int) { return 10.0f; });
    Set("T_HS", 0.1f);
    Set("T_VSX", 5.0f);
    Set("T_SIfa", float(Rad(30.0)));
    const float dt = 0.01f;
    // Depth times velocity summed over the 11 cells of columns 15 to 25, which is 5.5 at the
    // start.
    const double m0 = 11 * 0.1 * 5.0;
    Solids(40, dt);
    double m = 0.0;
    const std::vector<float> hs = Get("T_HS"), u = Get("T_VSX");
    for (int c = 15; c <= 25; c++) {
        // The index 40 + c is row 1 of the 40-column grid. In 0.4 s the layer travels about 1.5 m,
        // so the edges do not reach this window.
        m += double(hs[size_t(40 + c)]) * u[size_t(40 + c)];
    }
    // Friction on flat ground brakes by g * tan(30 degrees) = 5.664 m/s2. After 0.4 s the speed is
    // 5 - 2.27 = 2.73 m/s, which leaves a sum of about 3.01.
    EXPECT_NEAR(m, m0 * (5.0 - 5.664 * 0.4) / 5.0, 0.03 * m);
    // Brings the total to 1 s, past the stopping time of 5 / 5.664 = 0.88 s. Friction must then
    // hold the layer and not push it backwards.
    Solids(60, dt);
    for (float x : Get("T_VSX")) {
        ASSERT_LT(std::fabs(x), 1e-6f);
    }
}

TEST_F(ModelFlowSolid, AUniformMixtureAtRestStaysAtRest)
{
    // Flat ground under uniform depths leaves no gradient to drive either phase, so velocity in
    // any cell would come from the scheme or from the grid edge.
    SetUpGrid(5, 5, 1.0, [](int, int) { return 3.0f; });
    Set("T_HS", 1.0f);
    Set("T_H", 0.5f);
    Set("T_SIfa", 0.3f);
    Solids(100, 0.05f, [&]() { ExpectSound(); });
    for (const char *v : {"T_VX", "T_VY", "T_VSX", "T_VSY"}) {
        for (float x : Get(v)) {
            ASSERT_LT(std::fabs(x), 1e-9f) << v;
        }
    }
}

TEST_F(ModelFlowSolid, DragBringsFluidAndSolidVelocitiesTogetherAndKeepsMomentum)
{
    // Flat ground and the zero friction angle from SetUpGrid keep the bed from taking momentum
    // from the solids, so drag is left to act between the phases.
    SetUpGrid(3, 40, 1.0, [](int, int) { return 3.0f; });
    Set("T_HS", 0.5f);
    Set("T_H", 0.5f);
    Set("T_VX", 1.0f);
    Set("T_SDensity", 2000.0f);
    auto momentum = [&]() {
        const std::vector<float> h = Get("T_H"), u = Get("T_VX"), hs = Get("T_HS"), us = Get("T_VSX");
        const size_t i = 40 + 20;
        // Momentum per square metre with the densities 1000 and 2000 kg/m3; the latter must match
        // T_SDensity. It starts at 1000 * 0.5 * 1 = 500, so both phases should approach 500 / 1500
        // = 0.33 m/s.
        return 1000.0 * h[i] * u[i] + 2000.0 * hs[i] * us[i];
    };
    const double before = momentum();
    Solids(40, 0.02f, [&]() { ExpectSound(); });
    const float u = At("T_VX", 1, 20), us = At("T_VSX", 1, 20);
    EXPECT_GT(us, 0.0f);
    EXPECT_LT(std::fabs(u - us), 0.01f) << u << " " << us;
    EXPECT_NEAR(momentum(), before, 0.01 * before);
}

TEST_F(ModelFlowSolid, BothVolumesAreKeptInABasinAndWithTheOutflowOnAnOpenSlope)
{
    struct Case
    {
        const char *name;
        CellValue z;
    };
    const Case cases[] = {
        {"closed basin", [](int r, int c) { return float(0.05 * ((c - 10) * (c - 10) + (r - 10) * (r - 10))); }},
        {"open slope", [](int, int c) { return float(20.0 - 0.5 * c); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SetUpGrid(21, 21, 1.0, k.z);
        // A block of 5 x 5 cells, so each phase starts with 25 m3 and may drift by 1e-5 * 25 =
        // 0.00025 m3.
        const CellValue pile = [](int r, int c) { return std::abs(r - 10) < 3 && std::abs(c - 10) < 3 ? 1.0f : 0.0f; };
        Set("T_HS", pile);
        Set("T_H", pile);
        Set("T_SIfa", 0.2f);
        Set("T_N", 0.02f);
        const double h0 = Sum(Get("T_H")), hs0 = Sum(Get("T_HS"));
        double qf = 0.0, qs = 0.0;
        Solids(300, 0.02f, [&]() {
            ExpectSound();
            // The outflow fields are read as the amount of this sub-step and added up. Cells are 1
            // m2, so summed depths are volumes and need no factor.
            qf += Sum(Get("T_QFOUTN"));
            qs += Sum(Get("T_QSOUTN"));
        });
        EXPECT_NEAR(Sum(Get("T_H")) + qf, h0, 1e-5 * h0);
        EXPECT_NEAR(Sum(Get("T_HS")) + qs, hs0, 1e-5 * hs0);
        // Without outflow the balance would hold on the slope without testing the outflow terms.
        if (std::string(k.name) == "open slope") {
            EXPECT_GT(qf + qs, 0.0) << "the flows reach the open edge";
        }
    }
}

// A channel along row 1 of a 3 x 20 grid of 1 m cells, draining west down a bed falling 0.3 per
// cell: to the grid's edge, or ending at column 3 in a valid cell without a channel (a dead end)
// at the bottom of a trough. The channel is 0.5 m wide and 1 m deep.
struct ChannelCase
{
    const char *name;
    bool deadEnd;
    // Friction angle of the channel solids in radians. Against the bed slope of 0.3, tan(0.02) =
    // 0.02 lets them run and tan(0.8) = 1.03 holds them.
    float channelIfa;
    bool moves;
};

// Adds a channel to the solids grid and leaves its solids at rest with zero depth. T_CHSIfa is not
// set here, so each test gives its own.
class ModelFlowSolidChannel : public ModelFlowSolid
{
protected:
    void SetUpChannel(bool deadEnd)
    {
        SetUpGrid(3, 20, 1.0, [=](int, int c) {
            return float(10.0 + 0.3 * (deadEnd ? std::abs(c - 3) : c));
        }, "IS+W+CH");
        // Code 4 drains west, and cells holding the missing value have no channel.
        Set("T_CHMASK", [=](int r, int c) { return r == 1 && (!deadEnd || c >= 3) ? 4.0f : krztest::MissingCell(); });
        // The volume helpers below multiply channel depths by 0.5, this width times the 1 m cell
        // length, so changing the width means changing them too.
        Set("T_CHWIDTH", 0.5f);
        Set("T_CHHEIGHT", 1.0f);
        for (const char *name : {"T_CHH", "T_CHVX", "T_CHHS", "T_CHVS"}) {
            Set(name, 0.0f);
        }
        Set("T_CHSDensity", 2000.0f);
        Set("T_CHSRockSize", 0.1f);
        // Solids that spill onto the surface stop there.
        Set("T_SIfa", 0.6f);
    }

    // The solid and the water volume (m3) on the surface, in the channel and out of the grid.
    double SolidVolume(double outflow) { return Sum(Get("T_HS")) + 0.5 * Sum(Get("T_CHHS")) + outflow; }
    double WaterVolume(double outflow) { return Sum(Get("T_H")) + 0.5 * Sum(Get("T_CHH")) + outflow; }
};

TEST_F(ModelFlowSolidChannel, ChannelSolidsRunToTheOutletFillADeadEndAndRestWhereFrictionHolds)
{
    const ChannelCase cases[] = {{"to the outlet", false, 0.02f, true},
                                 {"into a dead end", true, 0.02f, true},
                                 {"held by friction", false, 0.8f, false}};
    for (const ChannelCase &k : cases) {
        SCOPED_TRACE(k.name);
        SetUpChannel(k.deadEnd);
        // Five channel cells of 0.6 m hold 5 * 0.6 * 0.5 = 1.5 m3, three times what one channel
        // cell of 0.5 m3 can take. That is why the dead end must spill.
        const CellValue pile = [](int r, int c) { return r == 1 && c >= 12 && c <= 16 ? 0.6f : 0.0f; };
        Set("T_CHHS", pile);
        // Water upstream of the solids, but none where friction must hold them.
        Set("T_CHH", [=](int r, int c) { return k.moves && r == 1 && c >= 17 ? 0.1f : 0.0f; });
        Set("T_CHSIfa", k.channelIfa);
        Set("T_N", 0.03f);
        // Taken once the whole starting state is set, since these are the totals the later
        // balances compare with.
        const double solids0 = SolidVolume(0.0), water0 = WaterVolume(0.0);
        double qs = 0.0, qf = 0.0;
        float fastest = 0.0f;
        Solids(600, 0.02f, [&]() {
            ExpectSound();
            qs += Sum(Get("T_QSOUTN"));
            qf += Sum(Get("T_QFOUTN"));
            for (float u : Get("T_CHVSN")) {
                fastest = std::max(fastest, u);
            }
        });
        EXPECT_NEAR(SolidVolume(qs), solids0, 1e-5 * solids0);
        EXPECT_NEAR(WaterVolume(qf), water0, 1e-5 * water0);
        if (!k.moves) {
            // Exact zero in each sub-step: friction must cancel the pull completely, not merely
            // keep the motion small.
            EXPECT_EQ(fastest, 0.0f);
            const std::vector<float> hs = Get("T_CHHS");
            for (int c = 0; c < 20; c++) {
                ASSERT_EQ(hs[size_t(20 + c)], pile(1, c)) << "column " << c;
            }
            continue;
        }
        EXPECT_GT(fastest, 0.5f);
        if (k.deadEnd) {
            EXPECT_EQ(qs, 0.0) << "nothing leaves a dead end";
            // Solids and water share the 1 m channel height, so their depths together reach it.
            EXPECT_NEAR(At("T_CHHS", 1, 3) + At("T_CHH", 1, 3), 1.0f, 1e-4f) << "the last channel cell fills";
            EXPECT_GT(Sum(Get("T_HS")), 0.1) << "and spills the rest onto the surface";
        } else {
            EXPECT_GT(qs, 0.5 * solids0) << "most solids leave through the outlet";
            EXPECT_EQ(Sum(Get("T_HS")), 0.0) << "the channel holds them on the way";
        }
    }
}

TEST_F(ModelFlowSolidChannel, SurfaceSolidsOverTheChannelEnterItWithTheirProperties)
{
    SetUpChannel(false);
    Set("T_HS", [](int r, int c) { return r == 1 && c == 10 ? 0.2f : 0.0f; });
    Set("T_SDensity", 2400.0f);
    // Differs from the 0.6 of the surface solids, as does the channel's density of 2000 from their
    // 2400, so the checks below can tell whether the properties came along.
    Set("T_CHSIfa", 0.05f);
    Solids(1, 0.01f);
    // Over half the cell the surface solids enter; at rest by their friction, the rest stays.
    EXPECT_NEAR(At("T_HS", 1, 10), 0.1f, 1e-6f);
    // Half of the 0.2 m3 enters. In a channel 0.5 m wide, 0.1 m3 stands 0.2 m deep, while 0.1 m
    // remains as the cell's surface depth.
    EXPECT_NEAR(At("T_CHHS", 1, 10), 0.2f, 1e-6f);
    EXPECT_NEAR(At("T_CHSIfa", 1, 10), 0.6f, 1e-6f);
    EXPECT_NEAR(At("T_CHSDensity", 1, 10), 2400.0f, 1e-3f);
    // A value no depth can have, so the comparison below proves that the kernel wrote the display.
    Set("T_UI", -7.0f);
    Steps("flowsolid", "flowsolid2", 1, 0.01f, 12);
    EXPECT_EQ(At("T_UI", 1, 10), At("T_CHHS", 1, 10)) << "display code 12 shows the channel solids";
}

TEST_F(ModelFlowSolid, BadInputSpreadsNoNaNAndNoNegativeDepth)
{
    SetUpGrid(8, 8, 1.0, [](int, int c) { return 5.0f - 0.3f * float(c); }, "IS+W+CH");
    Set("T_HS", [](int r, int c) { return r == 3 && c == 3 ? NAN : (r == 4 ? -1.0f : 1.0f); });
    Set("T_H", [](int r, int) { return r == 2 ? NAN : 0.3f; });
    Set("T_SDensity", [](int, int c) { return c < 3 ? 0.0f : (c == 5 ? NAN : 2500.0f); });
    // Like degrees given as radians: tan(30) is about -6.4, a negative friction if used unchanged.
    Set("T_SIfa", [](int, int c) { return c == 4 ? 30.0f : 0.5f; });
    Set("T_SRockSize", [](int r, int) { return r == 6 ? 0.0f : 0.1f; });
    // A channel along row 5, draining east, with the same faults.
    Set("T_CHMASK", [](int r, int) { return r == 5 ? 6.0f : krztest::MissingCell(); });
    Set("T_CHWIDTH", 0.5f);
    Set("T_CHHEIGHT", 1.0f);
    Set("T_CHH", [](int, int c) { return c == 2 ? NAN : 0.2f; });
    Set("T_CHVX", 0.0f);
    Set("T_CHHS", [](int, int c) { return c == 1 ? NAN : (c == 3 ? -1.0f : 0.5f); });
    Set("T_CHVS", [](int, int c) { return c == 6 ? NAN : 0.0f; });
    Set("T_CHSDensity", [](int, int c) { return c < 3 ? 0.0f : (c == 5 ? NAN : 2500.0f); });
    Set("T_CHSIfa", [](int, int c) { return c == 4 ? 30.0f : 0.1f; });
    Set("T_CHSRockSize", [](int, int c) { return c == 6 ? 0.0f : 0.1f; });
    // Checking after each sub-step catches a bad depth even if a later sub-step would hide it.
    Solids(50, 0.01f, [&]() { ExpectSound(); });
    for (const char *name : {"T_H", "T_VX", "T_VY", "T_HS", "T_VSX", "T_VSY", "T_SIfa", "T_SDensity", "T_CHH", "T_CHVX",
                             "T_CHHS", "T_CHVS", "T_CHSIfa", "T_CHSDensity", "T_QSOUT", "T_QSOUTN"}) {
        for (float v : Get(name)) {
            ASSERT_TRUE(std::isfinite(v)) << name;
        }
    }
    for (int c = 0; c < 8; c++) {
        ASSERT_GE(At("T_CHHS", 5, c), 0.0f) << "column " << c;
    }
}

TEST_F(ModelFlowSolid, TheDisplayShowsItsOwnCodesAndLeavesOthers)
{
    SetUpGrid(4, 4, 1.0, [](int, int) { return 1.0f; });
    SetMovingMixture();
    Set("T_CHHS", 0.25f);
    // Negative on purpose: code 13 is expected to show 0.75, the speed without its direction.
    Set("T_CHVS", -0.75f);
    // Each entry pairs a display code with the field it must show. Codes 3 and 25 have an empty
    // function, as this kernel must leave the display alone for them.
    ExpectDisplayCodes("flowsolid", {
        {0, [this]() { return std::vector<float>(Get("T_UI").size(), 0.0f); }},
        {1, [this]() { return Get("T_HN"); }},
        {8, [this]() { return Get("T_HSN"); }},
        {10, [this]() { return Speed("T_VSXN", "T_VSYN"); }},
        {12, [this]() { return Get("T_CHHSN"); }},
        {13, [this]() { return std::vector<float>(Get("T_UI").size(), 0.75f); }},
        {14, [this]() { return Speed("T_VXN", "T_VYN"); }},
        {17, [this]() { return Get("T_SIfaN"); }},
        {18, [this]() { return Get("T_SRockSizeN"); }},
        {19, [this]() { return Get("T_SDensityN"); }},
        {3, {}},
        {25, {}},
    });
}

} // namespace
