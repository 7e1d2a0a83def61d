// A run with particle solids on a real manager: initial solids on a slope become particles that
// the time loop's sub-steps sort, move and hand to the grid, with every record a number, and every
// step writes them to its particle shapefile.

#include "io/gdal/iogdalshape.h"
#include "model/flowrun.h"
#include "spatial/geo/shapes/shapefile.h"
#include "support/datamodel.h"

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
    // Rows 3 to 6 by columns 8 to 11 are 16 cells with 4 m of solids; at two particles per cell
    // they give the 32 expected below.
    c.WriteMap("initialsh.map", [](int r, int col) { return r >= 3 && r < 7 && col >= 8 && col < 12 ? 4.0f : 0.0f; });
    c.WriteMap("initialsd.map", [](int, int) { return 2000.0f; });
    c.WriteMap("initialsifa.map", [](int, int) { return 0.2f; });
    c.WriteMap("initialsrocksize.map", [](int, int) { return 0.1f; });
    c.WriteMap("initialscohesion.map", [](int, int) { return 0.0f; });
    FlowSetUp s;
    s.end = "0.005";
    s.timestep = "0.1";
    s.extra = {{"Use Material Point Method", "1"},
               {"Include Initial Solids", "1"},
               {"Timestep Particle Flow", "0.01"},
               {"Report particles every", "1"}};
    int count = 0, active = 0;
    bool finite = true, permutation = true;
    std::vector<float> y0, y;
    // Run hands the model to this callback during the run, so each call overwrites count, active
    // and y and the values checked at the end are those of the last look. The two flags only ever
    // go from true to false and so cover all looks.
    auto look = [&](KRZModel &m) {
        if (m.m_NParticle < 1) {
            return;
        }
        // The particle state lives on the device; the host vectors are stale until each buffer is
        // read back through the queue.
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
            // The third of a particle's four property values is its state, where 1 means active;
            // the fourth, tested below, is its cohesion fraction.
            active += m.m_DataProps->m_Data[4 * k + 2] == 1.0f ? 1 : 0;
            y.push_back(m.m_DataPos->m_Data[2 * k + 1]);
            for (float v : {m.m_DataPos->m_Data[2 * k], m.m_DataPos->m_Data[2 * k + 1], m.m_DataVel->m_Data[2 * k],
                            m.m_DataStressTensor->m_Data[4 * k], m.m_DataProps->m_Data[4 * k + 3]}) {
                finite = finite && std::isfinite(v);
            }
        }
        // Sorting a copy and comparing it with 0, 1, 2 and so on covers the whole index buffer,
        // including slots beyond the particle count. A lost or doubled entry shifts the sequence
        // and shows up.
        std::vector<int> index = m.m_DataIndex->m_Data;
        std::sort(index.begin(), index.end());
        for (size_t i = 0; i < index.size(); ++i) {
            permutation = permutation && index[i] == static_cast<int>(i);
        }
        // Keeps the positions of the first look that had particles as the start of the measured
        // movement.
        if (y0.empty()) {
            y0 = y;
        }
    };
    const krztest::FlowResult result = Run(c, s, look);
    ASSERT_TRUE(result.finished) << result.log.join("\n").toStdString();
    EXPECT_FALSE(result.error);
    // The files of steps 0, 1 and 2 are read below, so at least three steps must have run.
    EXPECT_GE(result.steps.size(), 3u);
    // Two particles per cell: floor(4 m / 10 m x 5).
    EXPECT_EQ(count, 32);
    EXPECT_EQ(active, count);
    EXPECT_TRUE(finite);
    EXPECT_TRUE(permutation);
    ASSERT_EQ(y.size(), y0.size());
    double moved = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        // Slot i is the same particle in both lists, because the sort reorders the index and not
        // the records. Rows grow with y and the ground falls with the row, so downhill is a
        // positive difference.
        moved += y[i] - y0[i];
    }
    EXPECT_GT(moved / static_cast<double>(y.size()), 0.0) << "the particles did not move down the slope";

    // Each step's shapefile: a point per particle inside the grid of 200 x 200 m, the reported
    // cohesion fraction (half the record's) and finite stresses.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        krztest::Owned<ShapeFile> shapes =
            krztest::Own(LoadVector(c.Res() + "particle" + QString::number(step) + ".shp"));
        ASSERT_EQ(shapes->GetLayerCount(), 1);
        const ShapeLayer *layer = shapes->GetLayer(0);
        ASSERT_EQ(layer->GetFeatureCount(), count);
        // Finds an attribute list by name. The pointer belongs to the layer and is valid only
        // while shapes lives; a missing column gives null, which the assertion below catches
        // before any value is read.
        auto column = [layer](const char *name) -> const AttributeList * {
            for (int i = 0; i < layer->GetNumberOfAttributes(); ++i) {
                if (layer->GetAttributeList(i)->m_Name == name) {
                    return layer->GetAttributeList(i);
                }
            }
            ADD_FAILURE() << "no column " << name;
            return nullptr;
        };
        const AttributeList *x = column("POS_X"), *py = column("POS_Y"), *frac = column("FRAC_COH");
        const AttributeList *i1 = column("STRESS_I1"), *j2 = column("STRESS_J2");
        ASSERT_TRUE(x && py && frac && i1 && j2);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(x->m_ListFloat64.value(i) >= 0.0 && x->m_ListFloat64.value(i) < 200.0) << i;
            EXPECT_TRUE(py->m_ListFloat64.value(i) >= 0.0 && py->m_ListFloat64.value(i) < 200.0) << i;
            EXPECT_TRUE(frac->m_ListFloat64.value(i) >= 0.0 && frac->m_ListFloat64.value(i) <= 0.5) << i;
            EXPECT_TRUE(std::isfinite(i1->m_ListFloat64.value(i)) && std::isfinite(j2->m_ListFloat64.value(i))) << i;
        }
    }
}

TEST_F(ParticleRun, FailuresAddParticlesAndTheParticlesBeforeKeepTheirState)
{
    // The steep upper half of the slope fails in the first step (rows 1-8, soil 6 m deep); initial
    // solids lie on the gentle lower half as 16 particles that the step's grid transfers made active.
    Catchment c(krztest::Grid(20, 20, [](int r, int) {
        // Both branches give 210 at row 9, so the steep part, 10 m down per row, joins the gentle
        // part, 0.2 m per row, without a step.
        return float(r <= 9 ? 300.0 - 10.0 * r : 210.0 - 0.2 * (r - 9));
    }));
    c.WriteMap(c.m_Table.GetParameterValueString("Cohesion Bottom"), [](int, int) { return 0.5f; });
    c.WriteMap(c.m_Table.GetParameterValueString("Soil Depth"), [](int, int) { return 6.0f; });
    // Eight cells, rows 14 and 15 by columns 8 to 11, at two particles each give the 16 initial
    // particles.
    c.WriteMap(c.m_Table.GetParameterValueString("Initial Solid Height"),
               [](int r, int col) { return r >= 14 && r < 16 && col >= 8 && col < 12 ? 4.0f : 0.0f; });
    FlowSetUp s;
    s.end = "0.005";
    s.timestep = "0.1";
    s.extra = {{"Include Hydrology", "1"},         {"Include Slope Stability", "1"},
               {"Include Slope Failure", "1"},     {"Use Material Point Method", "1"},
               {"Include Initial Solids", "1"},    {"Timestep Particle Flow", "0.01"},
               {"Report particles every", "1"}};
    std::vector<int> counts;
    std::vector<float> states;
    auto look = [&](KRZModel &m) {
        counts.push_back(m.m_NParticle);
        // States are taken in the first step only, while the particles made by its failures are
        // still new; later sub-steps would turn their state from 0 to 1.
        if (m.m_Step == 0) {
            m.m_DataProps->UpdateDataFromBuffer(m.m_OpenGLCLManager->q);
            for (int i = 0; i < m.m_NParticle; ++i) {
                states.push_back(m.m_DataProps->m_Data[4 * static_cast<size_t>(i) + 2]);
            }
        }
    };
    const krztest::FlowResult result = Run(c, s, look);
    ASSERT_TRUE(result.finished) << result.log.join("\n").toStdString();
    EXPECT_FALSE(result.error);
    ASSERT_EQ(counts.size(), 3u);
    // More than the 16 initial particles means that failures added some; without this the loop
    // over the new ones would check nothing.
    ASSERT_GT(counts[0], 16) << "no failure became particles";
    ASSERT_EQ(states.size(), static_cast<size_t>(counts[0]));
    // New particles are appended, so the first 16 slots are still the initial solids. State 1
    // shows that growing the buffers kept what the device had already made of them.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(states[static_cast<size_t>(i)], 1.0f) << "particle " << i << " was rolled back by the failure pass";
    }
    for (size_t i = 16; i < states.size(); ++i) {
        EXPECT_EQ(states[i], 0.0f) << "failure particle " << i << " is new";
    }
    krztest::Owned<ShapeFile> shapes = krztest::Own(LoadVector(c.Res() + "particle2.shp"));
    ASSERT_EQ(shapes->GetLayerCount(), 1);
    // The last step's file holds the initial and the added particles alike.
    EXPECT_EQ(shapes->GetLayer(0)->GetFeatureCount(), counts[2]);
}

} // namespace
