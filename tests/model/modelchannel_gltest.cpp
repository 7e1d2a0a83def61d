// The channel through the real time loop: a short channel that drains to its outlet or ends in a
// cell without one and fills up, and rain on a V-shaped valley whose channel carries it out.

#include "model/flowrun.h"

#include <gtest/gtest.h>

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using krztest::Catchment;
using krztest::CellValue;
using krztest::FlowResult;
using krztest::FlowSetUp;
using krztest::FlowStep;

using ModelChannel = krztest::FlowRunTest;

double Sum(const std::vector<float> &v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// Keypad drain directions, north up.
constexpr float SOUTH = 2.0f, EAST = 6.0f, OUTLET = 5.0f;

// Where the channel maps go: the drain directions, and width and depth on every cell.
void WriteChannel(Catchment &c, const CellValue &ldd, float width, float depth)
{
    c.WriteMap("channelldd.map", ldd, true);
    c.WriteMap(c.m_Table.GetParameterValueString("Channel Width"), [=](int, int) { return width; });
    c.WriteMap(c.m_Table.GetParameterValueString("Channel Depth"), [=](int, int) { return depth; });
}

// The water a step's maps hold: surface depth over the cell plus the channel's volume (m3).
double Storage(const FlowStep &st, double dx, double width)
{
    return Sum(st.hf) * dx * dx + Sum(st.chh) * width * dx;
}

TEST_F(ModelChannel, AChannelCollectsSurfaceWaterAndDrainsOrFillsUpWithoutLosingAny)
{
    // Five rows falling 2 % to the east, with banks rising 0.5 m per row from the middle row,
    // where a 1 m wide, 0.3 m deep channel runs east. 1 m of water on the western columns.
    struct Case
    {
        const char *what;
        float last; // the code of the channel's last cell, column 18 (column 19 has no channel)
        bool drains;
    };
    const Case cases[] = {{"an outlet", OUTLET, true}, {"a dead end", EAST, false}};
    const int rows = 5, cols = 20;
    const double dx = 2.0, width = 1.0, depth = 0.3;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Catchment c(krztest::Grid(
            rows, cols, [](int r, int col) { return float(10.0 + 0.04 * (cols - 1 - col) + 0.5 * std::abs(r - 2)); },
            dx));
        WriteChannel(
            c,
            [&](int r, int col) {
                if (r != 2 || col > 18) {
                    return krztest::MissingCell();
                }
                return col == 18 ? k.last : EAST;
            },
            float(width), float(depth));
        FlowSetUp s;
        s.water = [](int r, int col) { return col < 4 && r >= 1 && r <= 3 ? 1.0f : 0.0f; };
        s.n = 0.03f;
        s.end = "2";
        s.extra = {{"Include Channel", "1"}};
        const FlowResult res = Run(c, s);
        EXPECT_TRUE(res.finished);
        EXPECT_FALSE(res.error);
        ASSERT_EQ(res.steps.size(), 120u);
        const double initial = 12.0 * dx * dx;
        double out = 0.0, channelOut = 0.0;
        for (const FlowStep &st : res.steps) {
            out += Sum(st.qf);
            channelOut += st.qf[size_t(2) * cols + 18];
            EXPECT_NEAR((Storage(st, dx, width) + out) / initial, 1.0, 1e-5) << "step " << st.step;
            for (float h : st.chh) {
                ASSERT_TRUE(std::isfinite(h) && h >= 0.0f && h <= float(depth) + 1e-6f) << "step " << st.step;
            }
        }
        const FlowStep &last = res.steps.back();
        std::printf("%s: %.1f %% of the water left through the channel's last cell, %.1f %% in all\n", k.what,
                    100.0 * channelOut / initial, 100.0 * out / initial);
        if (k.drains) {
            EXPECT_GT(channelOut, 0.2 * initial) << "the outlet passes the channel's water on";
        } else {
            EXPECT_EQ(channelOut, 0.0);
            EXPECT_NEAR(last.chh[size_t(2) * cols + 18], depth, 1e-6) << "the dead end fills up";
        }
        EXPECT_GT(last.chh[size_t(2) * cols + 10], 0.0f);
    }
}

// The valley: 40 rows by 30 columns of 10 m, falling 0.2 m per row to the south, with sides rising
// 1 m per column from column 15, where a channel runs south to its outlet in the last row. Three
// cells are missing in each corner.
constexpr int VROWS = 40, VCOLS = 30, VCHANNEL = 15;
constexpr double VDX = 10.0;

bool ValleyMissing(int r, int c)
{
    const int dr = std::min(r, VROWS - 1 - r), dc = std::min(c, VCOLS - 1 - c);
    return dr + dc < 2;
}

bool ValleyValid(int r, int c) { return r >= 0 && c >= 0 && r < VROWS && c < VCOLS && !ValleyMissing(r, c); }

TEST_F(ModelChannel, RainOnAValleyLeavesThroughItsEdgesAndOutletAndBalances)
{
    Catchment c(krztest::Grid(
        VROWS, VCOLS,
        [](int r, int col) {
            return ValleyMissing(r, col) ? krztest::MissingCell()
                                         : float(100.0 + 0.2 * (VROWS - 1 - r) + 1.0 * std::abs(col - VCHANNEL));
        },
        VDX));
    const double width = 2.0;
    WriteChannel(
        c,
        [](int r, int col) {
            if (col != VCHANNEL) {
                return krztest::MissingCell();
            }
            return r == VROWS - 1 ? OUTLET : SOUTH;
        },
        float(width), 1.0f);
    FlowSetUp s;
    s.n = 0.05f;
    s.rain = "rain\n2\ntime\nrain\n0 60\n5 0\n";
    s.end = "10";
    s.timestep = "10";
    s.timestepFlow = "0.5";
    s.extra = {{"Include Channel", "1"}};
    int switchedAt = -1;
    std::vector<int> resets;
    double rain = 0.0;
    std::vector<double> rainSoFar;
    bool displayed = true;
    s.after = [&](KRZModel &m) {
        QMutexLocker lock(&m.UILayerRemoveMutex);
        resets.push_back(m.m_RequiresUIReset ? 1000 : -1000);
    };
    const FlowResult res = Run(c, s, [&](KRZModel &m) {
        {
            QMutexLocker lock(&m.UILayerRemoveMutex);
            if (m.m_RequiresUIReset) {
                resets.push_back(m.m_Step);
                m.m_RequiresUIReset = false;
            }
        }
        const cTMap &dem = *m.DEM;
        double stepRain = 0.0;
        for (size_t i = 0; i < dem.data.nr_cells(); i++) {
            if (!dem.data.is_mv(i)) {
                stepRain += m.RAIN->data.cell(i) * VDX * VDX;
            }
        }
        rain += stepRain;
        rainSoFar.push_back(rain);

        // The frame after the step: the flow, and the chosen variable ("V" from step 20 on).
        krztest::DrawFrame(m);
        for (size_t i = 0; i < dem.data.nr_cells() && displayed; i++) {
            if (dem.data.is_mv(i)) {
                continue;
            }
            displayed = m.MUIH->data.cell(i) == m.HF->data.cell(i) && m.MUIUX->data.cell(i) == m.VFX->data.cell(i) &&
                        m.MUIUY->data.cell(i) == m.VFY->data.cell(i);
            // The kernels see a choice from the step after the one that read it.
            const float shown = switchedAt >= 0 && m.m_Step > switchedAt + 1 ? m.VELF->data.cell(i) : 0.0f;
            displayed = displayed && std::fabs(m.MUI->data.cell(i) - shown) <= 1e-6f;
            EXPECT_TRUE(displayed) << "step " << m.m_Step << " cell " << i;
        }
        if (m.m_Step == 20) {
            QMutexLocker lock(&m.m_ModelDataMutex);
            m.m_InterfaceData.m_CurrentUIMap = 2; // "V"
            switchedAt = 20;
        }
    });
    EXPECT_TRUE(res.finished);
    EXPECT_FALSE(res.error);
    ASSERT_EQ(res.steps.size(), 60u);
    EXPECT_EQ(resets, (std::vector<int>{0, 1000})) << "a reset after step 0 and at the end";

    double out = 0.0, outlet = 0.0;
    for (size_t k = 0; k < res.steps.size(); k++) {
        const FlowStep &st = res.steps[k];
        EXPECT_EQ(st.step, int(k));
        EXPECT_FLOAT_EQ(st.t, 10.0f * k);
        out += Sum(st.qf);
        for (int r = 0; r < VROWS; r++) {
            for (int col = 0; col < VCOLS; col++) {
                const float q = st.qf[size_t(r) * VCOLS + col];
                if (q == 0.0f || !ValleyValid(r, col)) {
                    continue;
                }
                const bool edge = !ValleyValid(r - 1, col) || !ValleyValid(r + 1, col) || !ValleyValid(r, col - 1) ||
                                  !ValleyValid(r, col + 1);
                const bool isOutlet = r == VROWS - 1 && col == VCHANNEL;
                EXPECT_TRUE(edge || isOutlet) << "outflow inside the domain at " << r << "," << col;
                if (isOutlet) {
                    outlet += q;
                }
            }
        }
        const double tolerance = (0.002 / 10.0 + 1e-5) * rainSoFar[k];
        EXPECT_NEAR(Storage(st, VDX, width) + out, rainSoFar[k], tolerance) << "step " << k;
    }
    std::printf("valley: rain %.1f m3, outflow %.1f m3 (outlet %.1f m3), left %.1f m3\n", rain, out, outlet,
                Storage(res.steps.back(), VDX, width));
    const double expected = 0.06 / 3600.0 * 300.0 * VDX * VDX * (VROWS * VCOLS - 12);
    EXPECT_NEAR(rain, expected, 1e-3 * expected);
    EXPECT_GT(outlet, 0.0) << "the channel passes water out at its outlet";
    for (const char *name : {"hffinal.map", "vffinal.map", "hfmax.map", "vfmax.map"}) {
        EXPECT_TRUE(res.outputFiles.contains(name)) << name;
    }
}

} // namespace
