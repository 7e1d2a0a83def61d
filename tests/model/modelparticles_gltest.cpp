// Particle buffers of a run on a real manager (copy mode on PoCL): capacity, seeding, growth
// during a run, the failure pass and the deletion of every buffer.

#include "model/gpumodel.h"
#include "model/modelkernels.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/managertest.h"

#include "support/cltest.h"
#include "support/messagelog.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using krztest::Catchment;
using krztest::GPUModel;

// At least one work group of 16 slots, so that no widened launch reaches beyond the buffers.
TEST(ParticleCapacity, IsThePowerOfTwoAboveTheCountAndAtLeastAWorkGroup)
{
    // The capacity is the smallest power of two that is not below the count, with 16 as the floor:
    // 16 stays 16, 17 goes to 32, and a count of 0 still gets 16. A power of two from 16 up is a
    // multiple of 16, so a count rounded up to whole work groups, such as 17 to 32, still fits.
    const int cases[][2] = {{0, 16}, {1, 16}, {5, 16}, {16, 16}, {17, 32}, {50, 64}, {65, 128}};
    for (const auto &c : cases) {
        EXPECT_EQ(KRZModel::ParticleCapacity(c[0]), c[1]) << "count " << c[0];
    }
}

// Five particles per cell size of solids (the model's default factor).
class ModelParticles : public krztest::GPUModelTest
{
protected:
    // The GPU side of a float buffer.
    static std::vector<float> GPU(OpenGLCLDataBuffer<float> *b)
    {
        // m_size counts bytes, so the division gives the number of floats. The read goes into a
        // separate vector and leaves the host copy m_Data as it was, which lets a test tell the
        // two sides apart.
        std::vector<float> v(b->m_size / sizeof(float));
        // The blocking flag makes the call wait until the data has arrived; without it the vector
        // could be returned while still being filled.
        s_m->q.enqueueReadBuffer(b->m_buffercl, CL_TRUE, 0, b->m_size, v.data());
        return v;
    }

    std::vector<OpenGLCLDataBuffer<float> *> FloatBuffers() const
    {
        // The pointers are collected anew on each call because a growth replaces the buffer
        // objects. The order here must match the `components` tables in the tests (2, 2, 2, 4, 4,
        // 5, 4, 2, 2, 4, 4), which are indexed in parallel.
        GPUModel &m = *m_model;
        return {m.m_DataVel,  m.m_DataUI,   m.m_DataPos,           m.m_DataStressTensor, m.m_DataDispTensor,
                m.m_DataFluidProps, m.m_DataProps, m.m_DataVelN, m.m_DataPosN, m.m_DataStressTensorN,
                m.m_DataPropsPhysical};
    }

    // The GL buffer names of the thirteen buffers.
    std::vector<GLuint> GLNames() const
    {
        // Only the numeric names are copied, so the list can still be checked with glIsBuffer
        // after the buffer objects and the members that pointed to them are gone.
        std::vector<GLuint> names;
        for (OpenGLCLDataBuffer<float> *b : FloatBuffers()) {
            names.push_back(b->m_vbo);
        }
        names.push_back(m_model->m_DataIndex->m_vbo);
        names.push_back(m_model->m_DataIndexC->m_vbo);
        return names;
    }

    // Makes the cell at row r, column c fail by `depth` (THETAS 0.5 everywhere), nothing else.
    void SetFailure(int r, int c, float depth)
    {
        for (int i = 0; i < m_model->DEM->nrRows(); ++i) {
            for (int j = 0; j < m_model->DEM->nrCols(); ++j) {
                // Missing cells keep their marker in both maps. A target cell that is itself
                // missing would therefore get no failure, so r and c must name a cell with data.
                if (!m_model->DEM->data.is_mv(static_cast<size_t>(i), static_cast<size_t>(j))) {
                    m_model->THETAS->data[i][j] = 0.5f;
                    m_model->SLOPEFAILURE->data[i][j] = (i == r && j == c) ? depth : 0.0f;
                }
            }
        }
    }

};

TEST_F(ModelParticles, WithoutInitialSolidsTheBuffersHoldFivePercentOfTheCellsAndNoParticle)
{
    Catchment catchment(krztest::Grid(25, 40, [](int, int) { return 100.0f; }));
    SetUpRun(catchment, "PS");
    EXPECT_EQ(m_model->m_NCells, 1000);
    // Five percent of the 25 x 40 = 1000 cells is 50, which the capacity rule lifts to 64. The
    // particle count stays 0 because capacity and count are kept separately.
    EXPECT_EQ(m_model->m_NParticlePadded, 64);
    EXPECT_EQ(m_model->m_NParticle, 0);
    ASSERT_NE(m_model->T_P_Index, nullptr);
    // Texture dimensions come width first: 40 columns, then 25 rows, the reverse of the Grid(25,
    // 40) arguments.
    EXPECT_EQ(m_model->T_P_Index->m_dims[0], 40u);
    EXPECT_EQ(m_model->T_P_Index->m_dims[1], 25u);

    // Each buffer holds 64 records of its components, the two index buffers one int each.
    const int components[] = {2, 2, 2, 4, 4, 5, 4, 2, 2, 4, 4};
    // The loop pairs buffers[i] with components[i]. Lengths count elements and sizes count bytes,
    // so the record of five at index 5 gives 64 * 5 = 320 elements and 1280 bytes.
    const std::vector<OpenGLCLDataBuffer<float> *> buffers = FloatBuffers();
    for (size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(buffers[i]->m_Length, 64 * components[i]) << "buffer " << i;
        EXPECT_EQ(buffers[i]->m_size, static_cast<size_t>(64 * components[i]) * sizeof(float)) << "buffer " << i;
    }
    EXPECT_EQ(m_model->m_DataIndex->m_Length, 64);
    EXPECT_EQ(m_model->m_DataIndexC->m_Length, 64);
    // Fresh slots.
    EXPECT_EQ(m_model->m_DataPos->m_Data[2 * 7], 7.0f);
    EXPECT_EQ(m_model->m_DataPos->m_Data[2 * 7 + 1], 7.0f);
    EXPECT_EQ(m_model->m_DataIndex->m_Data[9], 9);
    // Records lie one after another, so element 2 of slot 5 in a buffer of four components is
    // found at 4 * 5 + 2 = 22.
    EXPECT_EQ(m_model->m_DataPropsPhysical->m_Data[4 * 5 + 2], 2400.0f);

    // Drawing the positions delivers the display buffer as attribute 1.
    glBindVertexArray(m_model->m_DataPos->m_vao);
    GLint attribute1 = 0;
    // The attribute binding belongs to the vertex array that is bound at the time, so the query
    // has to come between binding m_DataPos->m_vao and unbinding it.
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribute1);
    glBindVertexArray(0);
    EXPECT_EQ(static_cast<GLuint>(attribute1), m_model->m_DataUI->m_vbo);
    EXPECT_EQ(m_model->m_DataPos->m_NDrawItems, 0);
}

TEST_F(ModelParticles, SeedingPlacesParticlesOnTheSequenceAndSharesEachCellsFluid)
{
    struct Row
    {
        const char *what;
        std::vector<std::pair<int, int>> cells;
    };
    const Row rows[] = {{"one cell half a cell size deep", {{2, 4}}},
                        {"two cells, each with its own fluid", {{1, 2}, {3, 5}}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Half a cell size (10 m) of solids: two particles at five particles per cell size.
        Catchment catchment;
        // The map is replaced before SetUpRun, since the run takes its initial solids from the
        // catchment. A height of 5 in a 10 m cell gives 5 / 10 * 5 = 2.5, and the test expects the
        // fraction to be dropped.
        catchment.WriteMap(catchment.m_Table.GetParameterValueString("Initial Solid Height"), [&row](int r, int c) {
            for (const auto &cell : row.cells) {
                if (cell.first == r && cell.second == c) {
                    return 5.0f;
                }
            }
            return 0.0f;
        });
        SetUpRun(catchment, "IS+PS+W");
        ASSERT_EQ(m_model->m_NParticle, static_cast<int>(2 * row.cells.size()));
        const float dx = 10.0f;
        const std::vector<float> pos = GPU(m_model->m_DataPos);
        const std::vector<float> fluid = GPU(m_model->m_DataFluidProps);
        for (size_t n = 0; n < row.cells.size(); ++n) {
            const int r = row.cells[n].first;
            const int c = row.cells[n].second;
            // Two particles per cell are stored back to back, in the order in which the cells are
            // listed. Cell n therefore owns slots 2n and 2n + 1; the second cell starts at slot 2.
            const size_t p = 2 * n;
            // x follows the column and y the row, measured from the grid's corner. For cell (2, 4)
            // the first particle sits in the centre at (45, 25) and the second near (40.70,
            // 22.55).
            EXPECT_FLOAT_EQ(pos[2 * p], c * dx + 0.5f * dx);
            EXPECT_FLOAT_EQ(pos[2 * p + 1], r * dx + 0.5f * dx);
            EXPECT_NEAR(pos[2 * p + 2], c * dx + 0.06984025f * dx, 1e-5);
            EXPECT_NEAR(pos[2 * p + 3], r * dx + 0.2548776f * dx, 1e-5);
            // The cell's fluid volume is its height times the cell area. The shares of its two
            // particles must add up to it; giving each particle the full volume would double the
            // fluid.
            const float cellFluid = m_model->INITIALHFPART->data[r][c] * dx * dx;
            EXPECT_FLOAT_EQ(fluid[5 * p] + fluid[5 * (p + 1)], cellFluid);
            // The index 2 * p + 1 * 2 is the first element of record p + 1, the cell's second
            // particle. Its display value is its own slot number.
            EXPECT_EQ(GPU(m_model->m_DataUI)[2 * p + 1 * 2], static_cast<float>(p + 1));
            EXPECT_EQ(GPU(m_model->m_DataPropsPhysical)[4 * p], m_model->INITIALIFA->data[r][c]);
        }
        // Frees this row's buffers, kernels and maps before the next row sets the same model up
        // again.
        m_model->ModelRunDeleteData();
    }
}

TEST_F(ModelParticles, AFailurePassKeepsWhatTheKernelsWroteAndGrowsWhenItMust)
{
    struct Row
    {
        const char *what;
        float depth;
        int added;
        int capacity;
    };
    // THETAS 0.5, dx 10, five particles per cell size: floor(0.25 depth) particles.
    const Row rows[] = {{"no failed cell", 0.0f, 0, 64},
                        {"one particle more, within the capacity", 4.0f, 1, 64},
                        {"62 + 3 at capacity 64", 12.0f, 3, 128}};
    Catchment catchment;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        SetUpRun(catchment, "H+SS+SF+PS");
        // With 62 of 64 slots taken, two are free: one new particle still fits, while three make
        // 65 and force the capacity to 128. At depth 12, half the depth is 6, and 6 / 10 * 5 gives
        // those three.
        m_model->CreateParticleBuffers(62, false);
        ASSERT_EQ(m_model->m_NParticlePadded, 64);
        SetFailure(2, 4, row.depth);

        // Values only the GPU holds, as a kernel would have written them.
        std::vector<float> velocity(64 * 2);
        // Every element gets a different value, so a copy that shifts or swaps records shows up as
        // well as one that loses them.
        for (size_t i = 0; i < velocity.size(); ++i) {
            velocity[i] = 1000.0f + static_cast<float>(i);
        }
        // Only the OpenCL side changes here and the host copy stays stale. A pass that uploaded
        // its host copies over the old particles would wipe these values, and the comparison below
        // would catch it.
        s_m->q.enqueueWriteBuffer(m_model->m_DataVel->m_buffercl, CL_TRUE, 0, velocity.size() * 4, velocity.data());
        s_m->q.enqueueWriteBuffer(m_model->m_DataPosN->m_buffercl, CL_TRUE, 0, velocity.size() * 4, velocity.data());
        const std::vector<float> physicalBefore = m_model->m_DataPropsPhysical->m_Data;
        // The object's address and the GL names are recorded before the pass, as they are what
        // tells a kept buffer from a replaced one afterwards.
        OpenGLCLDataBuffer<float> *oldPos = m_model->m_DataPos;
        const std::vector<GLuint> oldNames = GLNames();

        m_model->CreateParticleFromFailures();

        EXPECT_EQ(m_model->m_NParticle, 62 + row.added);
        EXPECT_EQ(m_model->m_NParticlePadded, row.capacity);
        // The pass uses up the failure depth and leaves 0 in the cell, so a second pass would not
        // turn the same failure into particles again.
        EXPECT_EQ(m_model->SLOPEFAILURE->data[2][4], 0.0f);
        const std::vector<float> vel = GPU(m_model->m_DataVel);
        const std::vector<float> posN = GPU(m_model->m_DataPosN);
        // Just the 62 old particles are compared, because the slots after them may now hold new
        // ones. The next positions are checked only after a growth, when they had to be carried
        // over into a new object.
        for (size_t i = 0; i < 62 * 2; ++i) {
            ASSERT_EQ(vel[i], velocity[i]) << "velocity element " << i;
            if (row.capacity > 64) {
                ASSERT_EQ(posN[i], velocity[i]) << "next position element " << i;
            }
        }
        if (row.added == 0) {
            EXPECT_EQ(m_model->m_DataPos, oldPos);
            EXPECT_EQ(m_model->m_DataPropsPhysical->m_Data, physicalBefore);
        }
        if (row.capacity > 64) {
            // New objects, the old GL buffers gone, and every bound particle kernel refers to them.
            for (GLuint name : oldNames) {
                EXPECT_FALSE(glIsBuffer(name)) << name;
            }
            const std::vector<float> physical = GPU(m_model->m_DataPropsPhysical);
            // After the new particles, slots 65 to 127 must hold zeros in this buffer. That
            // differs from the set-up without particles, where element 2 of a fresh slot is 2400.
            for (int slot = 62 + row.added; slot < 128; ++slot) {
                for (int k = 0; k < 4; ++k) {
                    ASSERT_EQ(physical[static_cast<size_t>(4 * slot + k)], 0.0f) << "slot " << slot;
                }
            }
            // Slot 62 is the first one behind the old particles, so it belongs to the first
            // failure particle. It takes its value from IFA at the failed cell, whereas seeded
            // particles take theirs from INITIALIFA.
            EXPECT_EQ(physical[4 * 62], m_model->IFA->data[2][4]);
            for (const KRZKernelEntry *k : KRZBoundKernels(m_model->Switches())) {
                // Each table entry holds a pointer to a member of the model, which yields the
                // program. Its buffer arguments are then compared by address with the thirteen
                // current objects, so one still bound to a replaced buffer is not found.
                OpenCLProgram *p = m_model.get()->*(k->member);
                for (const auto &a : p->argumentlist_buffer) {
                    const std::vector<OpenGLCLBuffer *> current = {
                        m_model->m_DataPos,  m_model->m_DataVel,   m_model->m_DataProps,
                        m_model->m_DataStressTensor, m_model->m_DataIndex, m_model->m_DataIndexC,
                        m_model->m_DataUI,   m_model->m_DataPosN,  m_model->m_DataVelN,
                        m_model->m_DataPropsPhysical, m_model->m_DataStressTensorN,
                        m_model->m_DataDispTensor, m_model->m_DataFluidProps};
                    EXPECT_NE(std::find(current.begin(), current.end(), a.data), current.end())
                        << k->entry << " argument " << a.id;
                }
            }
            // The launch size follows the particle count, 65, and not the capacity of 128.
            EXPECT_EQ(m_model->m_CLProgram_Particles->m_RunDims[0], 65);
        }
        // A read-back moves exactly the host copies.
        for (OpenGLCLDataBuffer<float> *b : FloatBuffers()) {
            b->UpdateDataFromBuffer(s_m->q);
        }
        m_model->ModelRunDeleteData();
    }
}

// A fresh slot's value of element e of a record of `components` (slot i): the position and the
// display index i, the cohesion fraction 1, every other element 0.
float FreshValue(const OpenGLCLDataBuffer<float> *b, const GPUModel &m, int components, int i, int e)
{
    // Buffers are recognised by address, so the caller must pass the model's current ones. Slot
    // 70, for example, has position (70, 70), display record (70, 0) and properties (0, 0, 0, 1).
    if (b == m.m_DataPos || b == m.m_DataPosN || (b == m.m_DataUI && e == 0)) {
        return static_cast<float>(i);
    }
    return b == m.m_DataProps && e == 3 && components == 4 ? 1.0f : 0.0f;
}

TEST_F(ModelParticles, TheCountStaysWholeOverSubStepsAndAGrowthFrom62To65)
{
    Catchment catchment;
    SetUpRun(catchment, "H+SS+SF+PS");
    // 62 particles on the fresh capacity' diagonal: the first lie on the missing top-left cell and
    // leave, the others slide down the catchment without friction.
    m_model->CreateParticleBuffers(62, false);
    ASSERT_EQ(m_model->m_NParticlePadded, 64);
    // The growth binds the kernels again, with the new count's work sizes.
    EXPECT_EQ(m_model->m_CLProgram_Particles->m_RunDims[0], 62);
    EXPECT_EQ(m_model->m_CLProgram_Particles2->m_RunDims[0], 62);
    // Cells are numbered from 0 to rows * columns - 1, so this value lies one past the last cell.
    // Unused slots carry it in m_DataIndexC as the sign that they are in no cell.
    const int outside = m_model->DEM->nrRows() * m_model->DEM->nrCols();
    const int components[] = {2, 2, 2, 4, 4, 5, 4, 2, 2, 4, 4};
    // The flag is passed by address and lives outside the lambda, so the sub-steps after the
    // growth continue with the state the earlier ones left.
    bool firstSort = true;
    int left = 0;
    // The lambda returns nothing because a fatal gtest assertion leaves its enclosing function
    // with a plain return.
    auto subSteps = [&](int n) {
        for (int step = 0; step < n; ++step) {
            ASSERT_TRUE(m_model->ModelRunParticleSolids(0.01f, 0.01f, &firstSort));
            m_model->ModelRunFlowFamily(0.01f, 1.0f, 0.0f, 0);
            m_model->ModelRunSwapFlowPairs();
            // Count and capacity are read again in each sub-step, since the growth between the two
            // calls changes them from 62 and 64 to 65 and 128.
            const int count = m_model->m_NParticle, capacity = m_model->m_NParticlePadded;
            for (OpenGLCLDataBuffer<int> *b : {m_model->m_DataIndex, m_model->m_DataIndexC}) {
                b->UpdateDataFromBuffer(s_m->q);
            }
            // A sorted copy must read 0, 1, 2 and so on up to the capacity. A slot number that was
            // lost or doubled would shift the sequence, so this covers the unused slots too.
            std::vector<int> index = m_model->m_DataIndex->m_Data;
            std::sort(index.begin(), index.end());
            for (int i = 0; i < capacity; ++i) {
                ASSERT_EQ(index[static_cast<size_t>(i)], i) << "sub-step " << step << ": no permutation";
            }
            // Collected after the swap, so the read-back and the checks use the buffers the
            // members point to at the end of the sub-step.
            const std::vector<OpenGLCLDataBuffer<float> *> buffers = FloatBuffers();
            for (OpenGLCLDataBuffer<float> *b : buffers) {
                b->UpdateDataFromBuffer(s_m->q);
            }
            int states[3] = {0, 0, 0};
            for (int i = 0; i < count; ++i) {
                // Element 2 of the property record is the particle's state: 0 means that it was
                // not seen in this sub-step and 2 that it has left. Requiring one of three exact
                // values also keeps the cast below within the array.
                const float state = m_model->m_DataProps->m_Data[4 * static_cast<size_t>(i) + 2];
                ASSERT_TRUE(state == 0.0f || state == 1.0f || state == 2.0f) << "particle " << i << ": " << state;
                states[static_cast<int>(state)] += 1;
            }
            ASSERT_EQ(states[0] + states[1] + states[2], count);
            ASSERT_EQ(states[0], 0) << "sub-step " << step << ": a particle was not seen";
            // Assigned, not added up: a particle that has left keeps state 2, so the count after
            // the last sub-step already includes the earlier ones.
            left = states[2];
            // Slots behind the count must still look fresh after each sub-step, 62 and 63 at first
            // and 65 to 127 after the growth. A kernel that wrote past the count would be caught
            // here.
            for (int i = count; i < capacity; ++i) {
                ASSERT_EQ(m_model->m_DataIndexC->m_Data[static_cast<size_t>(i)], outside) << "slot " << i;
                for (size_t k = 0; k < buffers.size(); ++k) {
                    for (int e = 0; e < components[k]; ++e) {
                        ASSERT_EQ(buffers[k]->m_Data[static_cast<size_t>(components[k] * i + e)],
                                  FreshValue(buffers[k], *m_model, components[k], i, e))
                            << "sub-step " << step << ", buffer " << k << ", slot " << i << ", element " << e;
                    }
                }
            }
        }
    };
    subSteps(100);
    EXPECT_GT(left, 0) << "no particle left the missing cell";
    EXPECT_LT(left, 62);

    // Three failure particles: the buffers grow to 128 capacity and every kernel is bound again.
    SetFailure(2, 4, 12.0f);
    m_model->CreateParticleFromFailures();
    ASSERT_EQ(m_model->m_NParticle, 65);
    ASSERT_EQ(m_model->m_NParticlePadded, 128);
    subSteps(100);
    // Particles that had left before the growth must still be marked so afterwards, which shows
    // that their state was carried over.
    EXPECT_GE(left, 1);
}

TEST_F(ModelParticles, DeletionFreesEveryBufferAndEveryMemberAndCanRunTwice)
{
    for (bool grow : {false, true}) {
        SCOPED_TRACE(grow ? "after a growth" : "as set up");
        Catchment catchment;
        SetUpRun(catchment, "SF+PS");
        if (grow) {
            m_model->CreateParticleBuffers(100, false);
        }
        // The names have to be taken first, because deletion sets the buffer members to null and
        // GLNames reads through them.
        const std::vector<GLuint> names = GLNames();
        m_model->ModelRunDeleteData();
        // The second call meets members that are already null and must neither delete again nor
        // fail.
        m_model->ModelRunDeleteData();
        for (GLuint name : names) {
            EXPECT_FALSE(glIsBuffer(name)) << name;
        }
        EXPECT_EQ(m_model->m_DataPos, nullptr);
        EXPECT_EQ(m_model->m_DataIndexC, nullptr);
        EXPECT_EQ(m_model->m_DataPropsPhysical, nullptr);
        EXPECT_EQ(m_model->m_NParticle, 0);
        EXPECT_EQ(m_model->m_NParticlePadded, 0);
        // The manager keeps its own lists of the model's programs and textures. They must be empty
        // too, or it would hold entries for deleted objects.
        EXPECT_TRUE(s_m->m_CLProgramModelList.isEmpty());
        EXPECT_TRUE(s_m->m_GLCLTextureModelList.isEmpty());
        for (const KRZKernelEntry &k : KRZKernelTable()) {
            EXPECT_EQ(m_model.get()->*(k.member), nullptr) << k.entry;
        }
        EXPECT_EQ(m_model->T_P_Index, nullptr);
        EXPECT_EQ(m_model->T_DEM, nullptr);
        EXPECT_EQ(m_model->T_HS, nullptr);
        EXPECT_EQ(m_model->TUI_H, nullptr);
        EXPECT_EQ(m_model->DEM, nullptr);
    }
}

TEST_F(ModelParticles, ANullTextureStopsTheBindingWithItsKernelAndIndex)
{
    Catchment catchment;
    SetUpRun(catchment, "");
    m_model->T_N = nullptr;
    // Empties the log after the set-up, so that what is read below comes from the binding alone.
    krztest::TakeLog();
    EXPECT_THROW(m_model->SetKernelInput(), int);
    EXPECT_TRUE(krztest::TakeLog().contains("0|Kernel input missing: flow argument 37"))
        << krztest::TakeLog().join("\n").toStdString();
}

} // namespace
