// The water-balance kernels (constant loss, hydrology) and the flow side of the infiltration
// hand-over on PoCL, against the Green-Ampt and Mein-Larson solutions and the balance of every
// store, on a flat 5 x 5 basin inside a ring of cells 10 m higher.

#include "model/kernelharness.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using krztest::KernelHarness;
using krztest::ModelField;
using M = KRZModel;

constexpr int kN = 7;
constexpr float kDx = 10.0f;

std::vector<float> Basin()
{
    std::vector<float> dem(kN * kN, 10.0f);
    for (int r = 1; r < kN - 1; ++r) {
        for (int c = 1; c < kN - 1; ++c) {
            dem[static_cast<size_t>(r * kN + c)] = 0.0f;
        }
    }
    return dem;
}

bool Inner(int c, int r) { return c > 0 && r > 0 && c < kN - 1 && r < kN - 1; }

// Inner cells only, the ring 0.
std::vector<float> InnerField(float value)
{
    std::vector<float> v(kN * kN, 0.0f);
    for (int r = 0; r < kN; ++r) {
        for (int c = 0; c < kN; ++c) {
            if (Inner(c, r)) {
                v[static_cast<size_t>(r * kN + c)] = value;
            }
        }
    }
    return v;
}

// Retention coefficients that give the capillary drive g (m) at porosity thetas with B = 5.
void RetentionFor(float g, float thetas, float *a, float *b)
{
    *b = 5.0f;
    const double lambda = 1.0 / *b;
    const double psib = g * (1.0 + 3.0 * lambda) / (2.0 + 3.0 * lambda);
    *a = static_cast<float>(psib * 9.81 * std::pow(thetas, *b));
}

// Green-Ampt under ponding from F = 0: t = (F - m ln(1 + F/m)) / ks, solved for F.
double GreenAmptF(double ks, double m, double t)
{
    double f = std::sqrt(2.0 * m * ks * t) + ks * t;
    for (int i = 0; i < 100; ++i) {
        const double g = f - m * std::log1p(f / m) - ks * t;
        f -= g / (f / (f + m));
    }
    return f;
}

// The increment d of ks dt = d - m ln(1 + d / (f0 + m)).
double GreenAmptIncrement(double ks, double m, double f0, double dt)
{
    if (m <= 0.0) {
        return ks * dt;
    }
    double d = std::sqrt(2.0 * m * ks * dt) + ks * dt;
    for (int i = 0; i < 200; ++i) {
        const double g = d - m * std::log1p(d / (f0 + m)) - ks * dt;
        d -= g / ((f0 + d) / (f0 + m + d));
    }
    return d;
}

// The shared soil functions themselves, through a test kernel that calls them.
class SoilFunctions : public ::testing::Test
{
protected:
    void SetUp() override { m_cl = krztest::MakeCLTestDevice(); }

    cl::Kernel Kernel(const char *name)
    {
        QFile f(krztest::SourceDir() + "/tests/model/testkernels/soilfunctions.cl");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        cl::Program p(m_cl.context, f.readAll().toStdString());
        const std::string options = "-I " + (krztest::BinDir() + "/kernels").toStdString();
        p.build(std::vector<cl::Device>{m_cl.device}, options.c_str());
        return cl::Kernel(p, name);
    }

    // Runs `kernel` over `n` items with the inputs as its first buffers and one float output.
    std::vector<float> Apply(cl::Kernel kernel, const std::vector<std::vector<float>> &inputs, size_t n)
    {
        std::vector<cl::Buffer> buffers;
        for (const std::vector<float> &in : inputs) {
            buffers.emplace_back(m_cl.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, in.size() * sizeof(float),
                                 const_cast<float *>(in.data()));
        }
        cl::Buffer out(m_cl.context, CL_MEM_WRITE_ONLY, n * sizeof(float));
        cl_uint i = 0;
        for (const cl::Buffer &b : buffers) {
            kernel.setArg(i++, b);
        }
        kernel.setArg(i, out);
        m_cl.queue.enqueueNDRangeKernel(kernel, cl::NullRange, cl::NDRange(n));
        std::vector<float> result(n);
        m_cl.queue.enqueueReadBuffer(out, CL_TRUE, 0, n * sizeof(float), result.data());
        return result;
    }

    krztest::CLTestDevice m_cl;
};

TEST_F(SoilFunctions, CapillaryDriveOfTheRetentionCurveAtSaturation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // (A, B, thetas) -> G (m), to five digits (0.4057, 0.0898 and 0.0135 m to three or four);
    // unusable coefficients give no drive.
    const std::vector<std::vector<float>> rows = {
        {0.0425f, 4.94f, 0.44f, 0.40566f}, {0.01f, 5.0f, 0.45f, 0.089768f}, {0.00224f, 4.17f, 0.42f, 0.013450f},
        {-0.01f, 5.0f, 0.45f, 0.0f},      {0.01f, nan, 0.45f, 0.0f},     {0.01f, 5.0f, 1.2f, 0.0f},
        {0.01f, 5.0f, 0.0f, 0.0f},
    };
    std::vector<float> a, b, t;
    for (const auto &r : rows) {
        a.push_back(r[0]);
        b.push_back(r[1]);
        t.push_back(r[2]);
    }
    const std::vector<float> g = Apply(Kernel("capillarydrive"), {a, b, t}, rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(g[i], rows[i][3], 1e-3 * rows[i][3] + 1e-9) << "row " << i;
    }
}

TEST_F(SoilFunctions, GreenAmptIncrementSolvesTheImplicitEquation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // ks, m, f0, dt; the expected value is the double-precision root, or the given one.
    struct Case
    {
        const char *name;
        float ks, m, f0, dt;
        double expected;
    } cases[] = {
        {"dry start, short step", 1e-5f, 0.04f, 0.0f, 10.0f, -1},
        {"dry start, one hour", 1e-5f, 0.04f, 0.0f, 3600.0f, -1},
        {"wet front", 1e-5f, 0.04f, 0.05f, 300.0f, -1},
        {"deep front", 1e-6f, 0.2f, 1.5f, 60.0f, -1},
        {"high suction, one second", 1e-6f, 0.2f, 0.0f, 1.0f, -1},
        {"no deficit", 1e-5f, 0.0f, 0.1f, 60.0f, 6e-4},
        {"no conductivity", 0.0f, 0.04f, 0.0f, 60.0f, 0.0},
        {"negative conductivity", -1e-5f, 0.04f, 0.0f, 60.0f, 0.0},
        {"no step", 1e-5f, 0.04f, 0.0f, 0.0f, 0.0},
        {"NaN conductivity", nan, 0.04f, 0.0f, 60.0f, 0.0},
    };
    std::vector<float> in;
    for (const Case &c : cases) {
        in.insert(in.end(), {c.ks, c.m, c.f0, c.dt});
    }
    const size_t n = sizeof(cases) / sizeof(cases[0]);
    const std::vector<float> d = Apply(Kernel("greenampt"), {in}, n);
    for (size_t i = 0; i < n; ++i) {
        const Case &c = cases[i];
        const double want = c.expected >= 0 ? c.expected : GreenAmptIncrement(c.ks, c.m, c.f0, c.dt);
        EXPECT_NEAR(d[i], want, 1e-4 * want + 1e-12) << c.name;
    }
}

class WaterBalance : public CopyModeTest
{
protected:
    void SetUp() override
    {
        CopyModeTest::SetUp();
        Make(Basin(), kDx);
    }
    void TearDown() override
    {
        k.reset();
        CopyModeTest::TearDown();
    }

    void Make(const std::vector<float> &dem, float dx)
    {
        k = std::make_unique<KernelHarness>(m_cl, kN, kN, dx, dem);
        m_h = 0.0f;
    }

    // A soil of porosity thetas over depth sd with the given conductivity and capillary drive,
    // dry unsaturated zone, no groundwater, no storage.
    void Soil(float ks, float g, float thetas, float sd)
    {
        float a, b;
        RetentionFor(g, thetas, &a, &b);
        k->Fill(&M::T_THETAS, thetas);
        k->Fill(&M::T_THETAR, 0.5f * thetas);
        k->Fill(&M::T_SD, sd);
        k->Fill(&M::T_KSAT_T, ks);
        k->Fill(&M::T_SWR_A, a);
        k->Fill(&M::T_SWR_B, b);
    }

    // One step of the time loop's water part: the water balance (hydrology or constant loss) with
    // rain r (m), then flow sub-steps as the loop takes them, from the kernels' required time
    // step down to `dtflow`. The step's infiltration is then in T_F_INFILACT.
    void Step(bool hydrology, float dt, float r, int ui = 0, float dtflow = 0.01f)
    {
        if (hydrology) {
            k->Run("hydrology", {{{3, dt}, {38, r}}, {{37, ui}}});
            k->Run("hydrology2");
        } else {
            k->Run("InfilOnly", {{{3, dt}, {17, r}}, {{16, ui}}});
            k->Run("InfilOnly2");
        }
        if (m_h <= 0.0f) {
            m_h = dtflow;
        }
        float tf = 0.0f;
        while (true) {
            tf += m_h;
            k->Run("flow", {{{3, m_h}, {25, dt}, {36, 0.0f}}, {{24, ui}}});
            k->Run("flow2");
            float m = 1e30f;
            for (float v : k->Get(&M::T_DTREQ)) {
                m = std::fmin(m, v);
            }
            const float next = std::fmax(m, dtflow);
            m_h = std::fmin(next, dt - tf + 1e-7f);
            if (dt - tf < 0.002f || tf >= dt) {
                m_h = next;
                break;
            }
        }
    }

    float Center(ModelField f) { return k->At(f, 3, 3); }

    std::unique_ptr<KernelHarness> k;
    float m_h = 0.0f;
};

// A flat plain: uniform rain and loss move no water, so every cell is the same column.
std::vector<float> Plain() { return std::vector<float>(kN * kN, 0.0f); }

struct ConstantLossCase
{
    const char *name;
    float water, rainMmH;
    double f, h;
};

TEST_F(WaterBalance, ConstantLossTakesTheSubtractionRateFromTheWaterPresent)
{
    const ConstantLossCase cases[] = {
        {"ponded", 1.0f, 0.0f, 0.010, 0.990},
        {"light rain on dry ground", 0.0f, 5.0f, 0.005, 0.0},
        {"heavy rain", 0.0f, 20.0f, 0.010, 0.010},
    };
    for (const ConstantLossCase &cs : cases) {
        SCOPED_TRACE(cs.name);
        // Rain on the ring would run into the basin: the rain cases fall on a plain.
        Make(cs.water > 0.0f ? Basin() : Plain(), kDx);
        k->Fill(&M::T_KSATTOPSIMPLE, 10.0f * 2.777778e-7f);
        k->Set(&M::T_H, cs.water > 0.0f ? InnerField(cs.water) : Plain());
        const float dt = 60.0f;
        const float r = cs.rainMmH / 3.6e6f * dt;
        double f = 0.0;
        for (int s = 0; s < 60; ++s) {
            Step(false, dt, r);
            f += Center(&M::T_F_INFILACT);
            if (cs.h == 0.0) {
                ASSERT_LT(Center(&M::T_H), 1e-7f) << "surface water at the end of step " << s;
            }
        }
        EXPECT_NEAR(f, cs.f, 1e-3 * cs.f);
        // The cumulative infiltration books each step's loss one step later.
        EXPECT_NEAR(Center(&M::T_INFIL) + Center(&M::T_F_INFILACT), f, 1e-6);
        EXPECT_NEAR(Center(&M::T_H), cs.h, 1e-5 + 1e-4 * cs.h);
    }
}

TEST_F(WaterBalance, GreenAmptUnderPondingIsExactForShortAndLongSteps)
{
    const double ks = 1e-5, g = 0.1, dtheta = 0.4;
    for (float dt : {10.0f, 300.0f}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        Make(Basin(), kDx);
        Soil(static_cast<float>(ks), static_cast<float>(g), static_cast<float>(dtheta), 5.0f);
        k->Set(&M::T_H, InnerField(1.0f));
        double f = 0.0;
        const std::vector<std::pair<int, double>> expected = {{600, 0.02608}, {1800, 0.05078}, {3600, 0.07992}};
        size_t next = 0;
        for (int s = 1; next < expected.size(); ++s) {
            Step(true, dt, 0.0f);
            f += Center(&M::T_F_INFILACT);
            if (std::lround(s * dt) == expected[next].first) {
                EXPECT_NEAR(f, expected[next].second, 0.005 * expected[next].second) << "at " << s * dt << " s";
                EXPECT_NEAR(f, GreenAmptF(ks, g * dtheta, s * dt), 2e-3 * f);
                ++next;
            }
        }
        // The front holds the infiltrated water, saturated.
        EXPECT_NEAR(Center(&M::T_INFIL) * dtheta + Center(&M::T_F_INFILACT), f, 1e-5);
    }
}

TEST_F(WaterBalance, RainAtTwiceTheConductivityPondsAtTheMeinLarsonTime)
{
    const float ks = 1e-5f, dt = 60.0f;
    Make(Plain(), kDx);
    Soil(ks, 0.1f, 0.4f, 5.0f);
    const float r = 2.0f * ks * dt;
    int firstWet = -1;
    for (int s = 0; s < 60 && firstWet < 0; ++s) {
        Step(true, dt, r);
        if (Center(&M::T_H) > 1e-6f) {
            firstWet = s;
        }
    }
    // tp = ks m / (r (r - ks)) with m = G x dtheta = 0.04 m: 2000 s.
    ASSERT_GE(firstWet, 0);
    EXPECT_LE(std::fabs(firstWet * dt - 2000.0f), 2.0f * dt) << "first wet step starts at " << firstWet * dt;
}

struct HandOverCase
{
    const char *name;
    float pot, water;
    float perSubStep, act, h;
};

TEST_F(WaterBalance, FlowInfiltratesItsShareOfTheCapacityEverySubStep)
{
    const HandOverCase cases[] = {
        {"enough water", 0.005f, 1.0f, 0.0005f, 0.005f, 0.995f},
        {"2 mm of water", 0.005f, 0.002f, -1.0f, 0.002f, 0.0f},
        {"no capacity", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const HandOverCase &cs : cases) {
        SCOPED_TRACE(cs.name);
        k->Set(&M::T_H, InnerField(cs.water));
        k->Fill(&M::T_F_INFILPOT, cs.pot);
        k->Fill(&M::T_F_INFILFLOWCUM, 0.0f);
        float last = 0.0f;
        for (int s = 0; s < 10; ++s) {
            k->Run("flow", {{{3, 1.0f}, {25, 10.0f}, {36, 0.0f}}, {{24, 0}}});
            k->Run("flow2");
            const float act = Center(&M::T_F_INFILACT);
            if (cs.perSubStep >= 0.0f) {
                EXPECT_NEAR(act - last, cs.perSubStep, 1e-7f) << "sub-step " << s;
            }
            last = act;
        }
        EXPECT_NEAR(Center(&M::T_F_INFILACT), cs.act, 1e-7f);
        EXPECT_NEAR(Center(&M::T_H), cs.h, 1e-6f);
    }
}

// Canopy and depression storage without infiltration: what is left runs off.
TEST_F(WaterBalance, StoragesFillBeforeWaterRunsOff)
{
    struct Case
    {
        float rain, sc, ss, h;
    } cases[] = {{0.010f, 0.002f, 0.005f, 0.003f}, {0.001f, 0.001f, 0.0f, 0.0f}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.rain);
        Make(Basin(), kDx);
        Soil(0.0f, 0.1f, 0.4f, 5.0f);
        k->Fill(&M::T_SMAX_CANOPY, 0.002f);
        k->Fill(&M::T_SMAX_SURFACE, 0.005f);
        k->Run("hydrology", {{{3, 60.0f}, {38, cs.rain}}, {{37, 0}}});
        k->Run("hydrology2");
        EXPECT_NEAR(Center(&M::T_SCANOPY), cs.sc, 1e-7f);
        EXPECT_NEAR(Center(&M::T_SSURFACE), cs.ss, 1e-7f);
        EXPECT_NEAR(Center(&M::T_H), cs.h, 1e-7f);
        EXPECT_EQ(Center(&M::T_F_INFILPOT), 0.0f);
    }
}

TEST_F(WaterBalance, RainOnTheChannelShareRaisesTheChannelByTheRain)
{
    const float dx = 8.0f, w = dx / 4.0f, rain = 0.01f;
    Make(Basin(), dx);
    Soil(0.0f, 0.1f, 0.4f, 5.0f);
    k->Fill(&M::T_SMAX_CANOPY, 0.001f);
    k->Fill(&M::T_SMAX_SURFACE, 0.002f);
    k->Fill(&M::T_CHMASK, 1.0f);
    k->Fill(&M::T_CHWIDTH, w);
    k->Fill(&M::T_CHH, 0.1f);
    k->Run("hydrology", {{{3, 60.0f}, {38, rain}}, {{37, 0}}});
    k->Run("hydrology2");
    const double dchh = Center(&M::T_CHH) - 0.1;
    EXPECT_NEAR(dchh, rain, 1e-7);
    const double volume = (Center(&M::T_H) + Center(&M::T_SCANOPY) + Center(&M::T_SSURFACE)) * dx * dx + dchh * w * dx;
    EXPECT_NEAR(volume, rain * dx * dx, 1e-6 * rain * dx * dx);
}

// Water of the column and the surface of the centre cell.
double CellWater(KernelHarness &k, int c, int r)
{
    const double thetas = k.At(&M::T_THETAS, c, r);
    return k.At(&M::T_H, c, r) + k.At(&M::T_SCANOPY, c, r) + k.At(&M::T_SSURFACE, c, r) +
           thetas * k.At(&M::T_INFIL, c, r) + k.At(&M::T_GW_US, c, r) + k.At(&M::T_GW_S, c, r);
}

TEST_F(WaterBalance, PercolationDrainsAtTheConductivityAndAFullColumnExfiltrates)
{
    // thetas 0.4 over 2 m, water table at 1 m, unsaturated water 0.35 over 1 m against a field
    // capacity of 0.2 x 1 m.
    Soil(0.0f, 0.1f, 0.4f, 2.0f);
    k->Fill(&M::T_THETAR, 0.2f);
    k->Fill(&M::T_KSAT_B, 1e-5f);
    struct Case
    {
        const char *name;
        float dt, gs, us, drained, surface;
    } cases[] = {
        {"limited by the conductivity", 600.0f, 0.4f, 0.35f, 0.006f, 0.0f},
        {"down to field capacity", 1e5f, 0.4f, 0.35f, 0.15f, 0.0f},
        {"over the full column", 600.0f, 0.9f, 0.0f, 0.0f, 0.1f},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.name);
        k->Fill(&M::T_GW_S, cs.gs);
        k->Fill(&M::T_GW_US, cs.us);
        k->Fill(&M::T_H, 0.0f);
        const double before = CellWater(*k, 3, 3);
        k->Run("hydrology", {{{3, cs.dt}, {38, 0.0f}}, {{37, 0}}});
        k->Run("hydrology2");
        if (cs.drained > 0.0f) {
            EXPECT_NEAR(cs.us - Center(&M::T_GW_US), cs.drained, 1e-6);
            EXPECT_NEAR(Center(&M::T_GW_S) - cs.gs, cs.drained, 1e-6);
        }
        EXPECT_NEAR(Center(&M::T_H), cs.surface, 1e-6);
        EXPECT_LE(Center(&M::T_GW_S), 0.4f * 2.0f + 1e-6f);
        EXPECT_NEAR(CellWater(*k, 3, 3), before, 1e-6);
    }
}

TEST_F(WaterBalance, DisplayCodesWriteTheirQuantityAndLeaveOtherCodesAlone)
{
    Soil(1e-5f, 0.1f, 0.4f, 5.0f);
    k->Fill(&M::T_INFIL, 0.2f);
    k->Fill(&M::T_GW_S, 0.4f);
    k->Fill(&M::T_F_INFILACT, 0.004f);
    k->Fill(&M::T_KSATTOPSIMPLE, 1e-6f);
    const float sentinel = -7.0f;
    struct Case
    {
        const char *entry;
        int code;
        float expected;
    } cases[] = {
        {"hydrology", 2, 0.2f + 0.004f / 0.4f}, {"hydrology", 3, 1.0f}, {"hydrology", 4, 0.004f},
        {"hydrology", 1, sentinel},
        {"InfilOnly", 2, 0.204f},
        {"InfilOnly", 4, 0.004f},
        {"InfilOnly", 3, sentinel},
        {"InfilOnly", 14, sentinel},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(std::string(cs.entry) + " code " + std::to_string(cs.code));
        k->Fill(&M::T_UI, sentinel);
        const bool hydrology = std::string(cs.entry) == "hydrology";
        k->Run(cs.entry, {{{3, 60.0f}, {hydrology ? 38 : 17, 0.0f}}, {{hydrology ? 37 : 16, cs.code}}});
        const std::vector<float> ui = k->Get(&M::T_UI);
        for (int r = 0; r < kN; ++r) {
            for (int c = 0; c < kN; ++c) {
                EXPECT_NEAR(ui[k->Index(c, r)], cs.expected, 1e-5f) << c << " " << r;
            }
        }
    }
}

} // namespace
