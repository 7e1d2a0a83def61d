// The water kernel's donor limit on rough states: deep and thin cells side by side, dry cells, fast
// flows, missing cells and open edges, over sub-steps from far below to far above the stable one.
// Whether a donor is limited or not, both cells of a face must move the same volume, so mass is
// kept to rounding and no depth goes negative.

#include "model/kernelrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using krztest::CellValue;

class ModelFlowFaces : public krztest::KernelRunTest
{
};

TEST_F(ModelFlowFaces, BothCellsOfAFaceMoveTheSameVolumeForAnySubStep)
{
    const int rows = 20, cols = 24;
    const float dx = 1.0f;
    std::mt19937 random(38);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> bed(size_t(rows * cols)), depth(bed.size()), u(bed.size()), v(bed.size());
    for (size_t i = 0; i < bed.size(); i++) {
        bed[i] = 1000.0f + 0.5f * unit(random);
        // Dry, thin films, ordinary and deep water in about equal parts.
        const float kind = unit(random);
        depth[i] = kind < 0.25f ? 0.0f : kind < 0.5f ? 1e-4f * unit(random) : kind < 0.75f ? unit(random) : 5.0f;
        u[i] = 6.0f * unit(random) - 3.0f;
        v[i] = 6.0f * unit(random) - 3.0f;
    }
    const auto at = [cols](const std::vector<float> &f) {
        return CellValue([&f, cols](int r, int c) { return f[size_t(r * cols + c)]; });
    };
    const auto missing = [](int r, int c) { return r + c < 3; };
    SetUpKernels(krztest::Grid(rows, cols,
                               [&](int r, int c) {
                                   return missing(r, c) ? krztest::MissingCell() : bed[size_t(r * cols + c)];
                               },
                               dx),
                 "W");
    OpenCLProgram *flow = Program("flow");
    flow->PlaceArgument(24, 0);
    flow->PlaceArgument(25, 10.0f);
    flow->PlaceArgument(36, 0.0f);
    for (float dt : {1e-3f, 0.02f, 0.05f, 0.1f, 0.3f, 1.0f, 10.0f}) {
        SCOPED_TRACE(dt);
        Set("T_H", at(depth));
        Set("T_VX", at(u));
        Set("T_VY", at(v));
        Set("T_N", 0.0f);
        Set("T_QFOUT", 0.0f);
        flow->PlaceArgument(3, dt);
        Run("flow");
        const std::vector<float> hn = Get("T_HN"), out = Get("T_QFOUTN");
        const std::vector<float> x1 = Get("T_QFX1"), x2 = Get("T_QFX2"), y1 = Get("T_QFY1"), y2 = Get("T_QFY2");
        double before = 0.0, after = 0.0;
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < cols; c++) {
                if (missing(r, c)) {
                    continue;
                }
                const size_t i = size_t(r * cols + c);
                ASSERT_TRUE(std::isfinite(hn[i]) && hn[i] >= 0.0f) << "cell " << r << "," << c << ": " << hn[i];
                before += double(depth[i]) * dx * dx;
                after += double(hn[i]) * dx * dx + out[i];
                if (c + 1 < cols && !missing(r, c + 1)) {
                    ASSERT_EQ(x2[i], -x1[i + 1]) << "east face of " << r << "," << c;
                }
                if (r + 1 < rows && !missing(r + 1, c)) {
                    ASSERT_EQ(y2[i], -y1[i + size_t(cols)]) << "south face of " << r << "," << c;
                }
            }
        }
        EXPECT_NEAR(after, before, 1e-6 * before);
    }
}

} // namespace
