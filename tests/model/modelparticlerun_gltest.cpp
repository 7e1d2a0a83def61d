// A run with particle solids on a real manager: initial solids on a slope become particles that
// the time loop's sub-steps sort, move and hand to the grid, with every record a number.

#include "model/flowrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using krztest::Catchment;
using krztest::FlowSetUp;

class ParticleRun : public krztest::FlowRunTest
{
};

TEST_F(ParticleRun, InitialSolidsOnASlopeBecomeParticlesThatMoveAndStayWhole)
{
    // 20 x 20 cells of 10 m falling 3.6 m per row (20 degrees).
    Catchment c(krztest::Grid(20, 20, [](int r, int) { return 200.0f - 3.64f * static_cast<float>(r); }));
    c.WriteMap("initialsh.map", [](int r, int col) { return r >= 3 && r < 7 && col >= 8 && col < 12 ? 4.0f : 0.0f; });
    c.WriteMap("initialsd.map", [](int, int) { return 2000.0f; });
    c.WriteMap("initialsifa.map", [](int, int) { return 0.2f; });
    c.WriteMap("initialsrocksize.map", [](int, int) { return 0.1f; });
    c.WriteMap("initialscohesion.map", [](int, int) { return 0.0f; });
    FlowSetUp s;
    s.end = "0.005";
    s.timestep = "0.1";
    s.extra = {{"Use Material Point Method", "1"}, {"Include Initial Solids", "1"}, {"Timestep Particle Flow", "0.01"}};
    int count = 0, active = 0;
    bool finite = true, permutation = true;
    std::vector<float> y0, y;
    auto look = [&](KRZModel &m) {
        if (m.m_NParticle < 1) {
            return;
        }
        cl::CommandQueue &q = m.m_OpenGLCLManager->q;
        for (auto *b : {m.m_DataPos, m.m_DataVel, m.m_DataProps, m.m_DataStressTensor}) {
            b->UpdateDataFromBuffer(q);
        }
        m.m_DataIndex->UpdateDataFromBuffer(q);
        count = m.m_NParticle;
        active = 0;
        y.clear();
        for (int i = 0; i < count; ++i) {
            const size_t k = static_cast<size_t>(i);
            active += m.m_DataProps->m_Data[4 * k + 2] == 1.0f ? 1 : 0;
            y.push_back(m.m_DataPos->m_Data[2 * k + 1]);
            for (float v : {m.m_DataPos->m_Data[2 * k], m.m_DataPos->m_Data[2 * k + 1], m.m_DataVel->m_Data[2 * k],
                            m.m_DataStressTensor->m_Data[4 * k], m.m_DataProps->m_Data[4 * k + 3]}) {
                finite = finite && std::isfinite(v);
            }
        }
        std::vector<int> index = m.m_DataIndex->m_Data;
        std::sort(index.begin(), index.end());
        for (size_t i = 0; i < index.size(); ++i) {
            permutation = permutation && index[i] == static_cast<int>(i);
        }
        if (y0.empty()) {
            y0 = y;
        }
    };
    const krztest::FlowResult result = Run(c, s, look);
    ASSERT_TRUE(result.finished) << result.log.join("\n").toStdString();
    EXPECT_FALSE(result.error);
    EXPECT_GE(result.steps.size(), 3u);
    // Two particles per cell: floor(4 m / 10 m x 5).
    EXPECT_EQ(count, 32);
    EXPECT_EQ(active, count);
    EXPECT_TRUE(finite);
    EXPECT_TRUE(permutation);
    ASSERT_EQ(y.size(), y0.size());
    double moved = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        moved += y[i] - y0[i];
    }
    EXPECT_GT(moved / static_cast<double>(y.size()), 0.0) << "the particles did not move down the slope";
}

} // namespace
