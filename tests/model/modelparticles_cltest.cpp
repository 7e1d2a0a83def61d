// The particle kernels on PoCL: the bitonic sort over the time loop's full sequence of stages and
// passes; the per-cell starts of the index store, validated against stale starts, outside
// particles and a re-sort after a move; the state hand-over of the second dynamics kernel; and
// the transfers between particles and grid.

#include "model/kernelharness.h"
#include "model/modeltimestep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using krztest::KernelHarness;
using M = KRZModel;
using krztest::ModelFloats;

// The host copies of every particle buffer, with the model's fresh-slot values.
struct Particles
{
    // Slot i starts at position (i, i) with state 0, cohesion fraction 1 and its own number in the
    // index; the rest is zero. Per slot there are two floats of position and velocity, four of
    // properties, physical properties and stress, and five of fluid, which is where the strides 2,
    // 4 and 5 in the tests come from.
    explicit Particles(int capacity) : n(capacity)
    {
        for (int i = 0; i < capacity; ++i) {
            const float fi = static_cast<float>(i);
            pos.insert(pos.end(), {fi, fi});
            posN.insert(posN.end(), {fi, fi});
            ui.insert(ui.end(), {fi, 0.0f});
            props.insert(props.end(), {0.0f, 0.0f, 0.0f, 1.0f});
            physical.insert(physical.end(), {0.0f, 0.0f, 0.0f, 0.0f});
            index.push_back(i);
        }
        vel.assign(static_cast<size_t>(2 * capacity), 0.0f);
        velN = vel;
        stress.assign(static_cast<size_t>(4 * capacity), 0.0f);
        stressN = stress;
        disp = stress;
        fluid.assign(static_cast<size_t>(5 * capacity), 0.0f);
        keys.assign(static_cast<size_t>(capacity), 0);
    }

    // Particle i at (x, y) in state `state` with properties (angle, size, density, cohesion).
    void Place(int i, float x, float y, float state, std::vector<float> p = {0.3f, 0.1f, 2400.0f, 50.0f})
    {
        // Only the current position, the state and the physical properties are set; the new
        // position in posN and the cohesion fraction keep their fresh values unless a test writes
        // them itself.
        const size_t s = static_cast<size_t>(i);
        pos[2 * s] = x;
        pos[2 * s + 1] = y;
        props[4 * s + 2] = state;
        for (size_t k = 0; k < 4; ++k) {
            physical[4 * s + k] = p[k];
        }
    }

    float &State(int i) { return props[4 * static_cast<size_t>(i) + 2]; }

    // Pairs each float buffer of the model with its host vector, so that Upload and Download walk
    // one list and cannot differ. The entries point into this object, so the list must not outlive
    // it. A new float record has to be added here to reach the device; the two integer buffers are
    // handled apart.
    std::vector<std::pair<ModelFloats, std::vector<float> *>> Floats()
    {
        return {{&M::m_DataPos, &pos},           {&M::m_DataPosN, &posN},       {&M::m_DataVel, &vel},
                {&M::m_DataVelN, &velN},         {&M::m_DataUI, &ui},           {&M::m_DataProps, &props},
                {&M::m_DataPropsPhysical, &physical}, {&M::m_DataStressTensor, &stress},
                {&M::m_DataStressTensorN, &stressN},  {&M::m_DataDispTensor, &disp}, {&M::m_DataFluidProps, &fluid}};
    }

    void Upload(KernelHarness &k)
    {
        for (auto &b : Floats()) {
            k.Set(b.first, *b.second);
        }
        k.Set(&M::m_DataIndex, index);
        k.Set(&M::m_DataIndexC, keys);
    }

    // Overwrites every host copy, so a test that compares with the state before a kernel has to
    // copy the struct first.
    void Download(KernelHarness &k)
    {
        for (auto &b : Floats()) {
            *b.second = k.Get(b.first);
        }
        index = k.Get(&M::m_DataIndex);
        keys = k.Get(&M::m_DataIndexC);
    }

    // The number of slots, which may exceed the number of counted particles.
    int n;
    std::vector<float> pos, posN, vel, velN, ui, props, physical, stress, stressN, disp, fluid;
    std::vector<int> index, keys;
};

// The model never holds fewer slots than one work group of its widened launches.
constexpr int kMinSlots = 16;

class ParticleKernels : public CopyModeTest
{
protected:
    void TearDown() override
    {
        // The harness was built on the base fixture's OpenCL objects, so it is released before the
        // base tears down.
        k.reset();
        CopyModeTest::TearDown();
    }

    // Gives a fresh harness on flat ground at height 0. Tests that need a slope build k themselves
    // and must set m_dx too when their cell size is not 1, since Key divides by it.
    void Make(int cols, int rows, float dx = 1.0f)
    {
        m_dx = dx;
        k = std::make_unique<KernelHarness>(m_cl, cols, rows, dx, std::vector<float>(cols * rows, 0.0f));
    }

    // The cell key of a position, as the kernels take it.
    int Key(float x, float y) const
    {
        // Floor, not truncation, sends -0.5 to column -1 and so outside; truncation would put it
        // in column 0. A key is row times columns plus column: on a grid with 4 columns of 1 m,
        // (1.7, 2.2) gives 2 * 4 + 1 = 9.
        const int c = static_cast<int>(std::floor(x / m_dx)), r = static_cast<int>(std::floor(y / m_dx));
        return c < 0 || r < 0 || c >= k->Cols() || r >= k->Rows() ? Outside() : r * k->Cols() + c;
    }

    // The particles on the device, keyed by their positions, sorted and stored.
    void UploadSorted(Particles &p, int count)
    {
        for (int i = 0; i < p.n; ++i) {
            // Uncounted slots get the outside key, whatever position they hold, so that none of
            // them is keyed to a cell.
            p.keys[static_cast<size_t>(i)] = i < count ? Key(p.pos[2 * static_cast<size_t>(i)], p.pos[2 * static_cast<size_t>(i) + 1]) : Outside();
        }
        p.Upload(*k);
        k->SetParticleCount(count);
        // Sort passes m_count to the kernel, so it has to be set before the call below, and to the
        // same number as the harness holds.
        m_count = count;
        Sort(p.n);
        Store();
    }

    // Slots of at least one work group, the index the identity, the keys those given (the
    // outside key beyond them).
    void Load(int count, std::vector<int> keys)
    {
        // Pads to at least 16 slots, while a test may still sort fewer: two keys give a buffer of
        // 16, of which Sort(2) touches the first two entries.
        const int capacity = std::max(kMinSlots, static_cast<int>(keys.size()));
        keys.resize(static_cast<size_t>(capacity), Outside());
        std::vector<int> index(static_cast<size_t>(capacity));
        std::iota(index.begin(), index.end(), 0);
        k->Set(&M::m_DataIndex, index);
        k->Set(&M::m_DataIndexC, keys);
        k->SetParticleCount(count);
        m_count = count;
    }

    // Every (stage, pass) of the time loop's sort of n entries.
    void Sort(int n)
    {
        // The passes build on each other and must run in the order given. A bitonic network needs
        // a power of two, which every n in these tests is; for n = 1 there is no pass and the
        // index stays as it was.
        for (const auto &sp : KRZBitonicPasses(n)) {
            krztest::StepArguments step;
            step.ints = {{2, sp.first}, {3, sp.second}, {4, n}, {5, m_count}};
            step.intbuffers = {{0, &M::m_DataIndex}, {1, &M::m_DataIndexC}};
            // Each pass compares n entries in pairs, hence one work item per pair.
            step.work = n / 2;
            k->Run("_kbitonic_stl_sort", step);
        }
    }

    void Store()
    {
        krztest::StepArguments step;
        // The launch covers the whole buffer and not just the counted slots.
        step.work = static_cast<int>(k->Get(&M::m_DataIndex).size());
        k->Run("_storeindices", step);
    }

    // One past the last cell, so it is no valid cell and sorts behind every real key.
    int Outside() const { return k->Cols() * k->Rows(); }

    // Takes the index by value, because sorting it in place would destroy the order the caller
    // still needs.
    static bool IsPermutation(std::vector<int> index)
    {
        std::sort(index.begin(), index.end());
        for (size_t i = 0; i < index.size(); ++i) {
            if (index[i] != static_cast<int>(i)) {
                return false;
            }
        }
        return true;
    }

    // The sorted positions a reader finds for cell `cell`: a start is valid when it lies below
    // the count, its slot is in the cell and the slot before is not; the walk runs while the
    // cell holds.
    std::vector<int> Walk(int cell, const std::vector<float> &starts, const std::vector<int> &index,
                          const std::vector<int> &keys) const
    {
        std::vector<int> found;
        const int s = static_cast<int>(starts[static_cast<size_t>(cell)]);
        // Two steps: j is a place in the sorted order, the index turns it into a particle number,
        // and the keys are stored by particle number.
        auto key = [&](int j) { return keys[static_cast<size_t>(index[static_cast<size_t>(j)])]; };
        // The key test rejects a stale start that now points at another cell's particles. The test
        // of the slot before rejects a start in the middle of a cell's run, from which the walk
        // would miss the first particles.
        if (s < 0 || s >= m_count || key(s) != cell || (s > 0 && key(s - 1) == cell)) {
            return found;
        }
        for (int j = s; j < m_count && key(j) == cell; ++j) {
            found.push_back(index[static_cast<size_t>(j)]);
        }
        return found;
    }

    // Each cell's walk finds exactly the particles keyed to it, and no cell holds an outside one.
    void ExpectEveryParticleFoundInItsCell(const std::vector<int> &keys, const std::string &what)
    {
        // The keys come from the caller and not from the device, so a kernel that changed a
        // counted particle's key would not go unnoticed.
        const std::vector<int> index = k->Get(&M::m_DataIndex);
        const std::vector<float> starts = k->Get(&M::T_P_Index);
        ASSERT_TRUE(IsPermutation(index)) << what;
        for (int cell = 0; cell < Outside(); ++cell) {
            std::vector<int> found = Walk(cell, starts, index, keys), expected;
            for (int id = 0; id < m_count; ++id) {
                if (keys[static_cast<size_t>(id)] == cell) {
                    expected.push_back(id);
                }
            }
            // The order of particles within one cell is not fixed by the sort, so both lists are
            // compared in ascending order.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected) << what << ", cell " << cell;
        }
    }

    // One particle sub-step as the time loop runs it: sort, dynamics, sort, hand-over.
    void SubStep(float hp)
    {
        // Sorts all slots, not only the counted ones. The particles must have been uploaded and
        // counted through UploadSorted before, as m_count goes to the sort and to the second
        // kernel.
        const int capacity = static_cast<int>(k->Get(&M::m_DataIndex).size());
        Sort(capacity);
        Store();
        k->Run("_particledynamics", {{{3, hp}}, {}});
        Sort(capacity);
        Store();
        k->Run("_particledynamics2", {{{13, static_cast<float>(m_count)}}, {}});
    }

    std::unique_ptr<KernelHarness> k;
    // Read by Sort, Walk and SubStep. A test that sets the count on the harness alone leaves this
    // at 0 and must not call them.
    int m_count = 0;
    float m_dx = 1.0f;
};

TEST_F(ParticleKernels, TheKernelsParticleVolumeFactorIsTheHosts)
{
    // The small program includes the kernels' own header, so the value read back is the one the
    // particle kernels compile with and not a copy kept in the test.
    const std::string source = "#include \"model_fields.h\"\n"
                               "__kernel void factor(__global float *out) { out[0] = factor_particle; }\n";
    cl::Program program(m_cl.context, source);
    const std::string options = "-I " + (krztest::BinDir() + "/kernels").toStdString();
    ASSERT_NO_THROW(program.build(std::vector<cl::Device>{m_cl.device}, options.c_str()));
    cl::Kernel kernel(program, "factor");
    cl::Buffer out(m_cl.context, CL_MEM_WRITE_ONLY, sizeof(float));
    kernel.setArg(0, out);
    m_cl.queue.enqueueNDRangeKernel(kernel, cl::NullRange, cl::NDRange(1));
    float factor = 0.0f;
    // The blocking read also waits for the kernel on this queue, so factor is valid at the
    // comparison, which is exact.
    m_cl.queue.enqueueReadBuffer(out, CL_TRUE, 0, sizeof(float), &factor);
    EXPECT_EQ(factor, KRZModel(nullptr, nullptr).factor_particle);
}

TEST_F(ParticleKernels, OrdersTheCountedSlotsByCellAndKeepsAPermutation)
{
    // A fixed seed gives the same keys in each run.
    std::mt19937 random(21);
    auto keys = [&](int n, int range) {
        std::vector<int> v(static_cast<size_t>(n));
        for (int &x : v) {
            x = static_cast<int>(random() % static_cast<unsigned>(range));
        }
        return v;
    };
    struct Case
    {
        const char *name;
        int n;
        int count;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"one slot: no pass runs", 1, 1, {5}},
        {"two reversed", 2, 2, {1, 0}},
        {"eight descending", 8, 8, {7, 6, 5, 4, 3, 2, 1, 0}},
        {"eight slots, five counted", 8, 5, keys(8, 100)},
        {"1024 slots, 1000 counted", 1024, 1000, keys(1024, 100)},
        {"sixteen equal keys", 16, 16, std::vector<int>(16, 3)},
        {"no particles", 4, 0, keys(4, 100)},
    };
    for (const Case &c : cases) {
        // Buffers keep the length of their first set: each case has its own.
        Make(10, 10);
        Load(c.count, c.keys);
        k->Fill(&M::T_P_Index, -1.0f);
        Sort(c.n);
        const std::vector<int> index = k->Get(&M::m_DataIndex);
        ASSERT_TRUE(IsPermutation(index)) << c.name;
        for (int j = 0; j < c.count; ++j) {
            const int id = index[static_cast<size_t>(j)];
            // Counted particles come first whatever the keys: in the case of eight slots with five
            // counted, slots 5 to 7 hold keys from 0 to 99 like the others and must still end up
            // behind.
            EXPECT_LT(id, c.count) << c.name << ", slot " << j;
            if (j > 0) {
                // Equal keys are allowed to follow each other in any order, so neighbours need
                // only not descend.
                EXPECT_LE(c.keys[static_cast<size_t>(index[static_cast<size_t>(j - 1)])],
                          c.keys[static_cast<size_t>(id)])
                    << c.name << ", slot " << j;
            }
        }
        for (int j = c.count; j < c.n; ++j) {
            EXPECT_GE(index[static_cast<size_t>(j)], c.count) << c.name << ", slot " << j;
            // The sort covers n entries of a buffer that may be longer, so nothing from the
            // padding may have been swapped in.
            EXPECT_LT(index[static_cast<size_t>(j)], c.n) << c.name << ", slot " << j;
        }
        if (c.n == 1) {
            EXPECT_EQ(index[0], 0) << c.name;
        }
        if (c.n == 2) {
            // Keys 1 and 0 need one swap: particle 1 comes first.
            EXPECT_EQ(index[0], 1) << c.name;
            EXPECT_EQ(index[1], 0) << c.name;
        }
        Store();
        if (c.count == 0) {
            // With no particles the store may write no start, so the -1 filled in before the sort
            // is still in every cell.
            const std::vector<float> starts = k->Get(&M::T_P_Index);
            EXPECT_TRUE(std::all_of(starts.begin(), starts.end(), [](float s) { return s == -1.0f; })) << c.name;
        }
    }
}

TEST_F(ParticleKernels, TheStoreLetsEveryCellFindItsParticlesAcrossStaleStartsAndMoves)
{
    Make(5, 4);
    const int outside = Outside();
    // Two cells share three particles, one particle is outside the grid, two slots are not counted.
    std::vector<int> keys = {7, 3, 7, outside, 12, 3, 7, 19, 0, 0};
    const int count = 8;
    Load(count, keys);
    // Starts left by an earlier sort in cells that are now empty.
    k->Fill(&M::T_P_Index, 2.0f);
    Sort(kMinSlots);
    Store();
    ExpectEveryParticleFoundInItsCell(keys, "first sort");

    // Slots 8 and 9 were loaded with key 0, so finding the outside key there shows that the
    // kernels replaced it.
    const std::vector<int> stored = k->Get(&M::m_DataIndexC);
    for (int id = count; id < kMinSlots; ++id) {
        EXPECT_EQ(stored[static_cast<size_t>(id)], outside) << "uncounted slot " << id;
    }

    // The particles move: new keys, one leaves the grid and one comes back in.
    keys = {3, 3, 18, 4, outside, 18, 0, 19};
    std::vector<int> moved = keys;
    moved.resize(kMinSlots, outside);
    k->Set(&M::m_DataIndexC, moved);
    // The index is not reset to the identity, so this sort begins from the order the first one
    // left, as a re-sort in the time loop does.
    Sort(kMinSlots);
    Store();
    ExpectEveryParticleFoundInItsCell(keys, "after the move");
}

TEST_F(ParticleKernels, TheSecondDynamicsKernelMakesTheSubStepCurrentAndMovesTheStates)
{
    Make(4, 4, 2.0f);
    Particles p(kMinSlots);
    struct Case
    {
        const char *name;
        float state;
        float x, y;   // the new position
        float expectedState;
        // True where the new position and velocity become the current ones.
        bool moves;
    };
    const Case cases[] = {
        {"not yet seen becomes active and stays", 0.0f, 5.0f, 5.0f, 1.0f, false},
        {"active inside moves", 1.0f, 5.5f, 3.0f, 1.0f, true},
        {"active beyond the east edge leaves", 1.0f, 8.5f, 3.0f, 2.0f, false},
        {"active on the north edge leaves", 1.0f, 3.0f, 0.0f, 2.0f, false},
        {"active with no position leaves", 1.0f, std::nanf(""), 3.0f, 2.0f, false},
        {"left stays frozen", 2.0f, 5.0f, 5.0f, 2.0f, false},
    };
    const int count = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    for (int i = 0; i < count; ++i) {
        const size_t s = static_cast<size_t>(i);
        p.Place(i, 3.0f, 3.0f, cases[i].state);
        p.posN[2 * s] = cases[i].x;
        p.posN[2 * s + 1] = cases[i].y;
        // The current and the new velocity differ, so the result tells which of the two was kept.
        p.vel[2 * s] = 0.5f;
        p.velN[2 * s] = 1.5f;
        p.stressN[4 * s] = -100.0f;
    }
    const Particles fresh = p;
    p.Upload(*k);
    k->SetParticleCount(count);
    k->Run("_particledynamics2");
    p.Download(*k);
    for (int i = 0; i < count; ++i) {
        const Case &c = cases[i];
        const size_t s = static_cast<size_t>(i);
        EXPECT_EQ(p.State(i), c.expectedState) << c.name;
        const bool leaves = c.state == 1.0f && c.expectedState == 2.0f;
        // Where a leaving particle is set down is not fixed here, only that it lies inside the
        // grid. If its new x is not a number there is nothing to place it by, and it must keep the
        // old 3.
        if (!leaves || !std::isfinite(c.x)) {
            EXPECT_EQ(p.pos[2 * s], c.moves ? c.x : 3.0f) << c.name;
        }
        // Four cells of 2 m make the grid 8 m wide; the bounds are strict, so a particle may not
        // rest on the edge either.
        EXPECT_TRUE(std::isfinite(p.pos[2 * s]) && p.pos[2 * s] > 0.0f && p.pos[2 * s] < 8.0f) << c.name;
        EXPECT_TRUE(std::isfinite(p.pos[2 * s + 1]) && p.pos[2 * s + 1] > 0.0f && p.pos[2 * s + 1] < 8.0f) << c.name;
        // A moving particle takes the new 1.5, a leaving one is stopped at 0, and the others keep
        // 0.5.
        EXPECT_EQ(p.vel[2 * s], c.moves ? 1.5f : (leaves ? 0.0f : 0.5f)) << c.name;
    }
    for (int i = count; i < p.n; ++i) {
        const size_t s = static_cast<size_t>(i);
        EXPECT_EQ(p.props[4 * s + 2], fresh.props[4 * s + 2]) << "uncounted slot " << i;
        EXPECT_EQ(p.pos[2 * s], fresh.pos[2 * s]) << "uncounted slot " << i;
    }
}

TEST_F(ParticleKernels, ParticlesToMapsGathersTheActiveParticlesOfEachCell)
{
    // The volume of one particle, a fifth of a cube with the cell's side: 8 / 5 = 1.6 for 2 m
    // cells, which is 0.4 m of height on a cell of 4 square metres.
    const float dx = 2.0f, vp = dx * dx * dx / 5.0f;
    Make(4, 3, dx);
    Particles p(kMinSlots);
    // Cell (1, 0): two active particles; cell (2, 1): one active and one not seen; one outside.
    p.Place(0, 2.5f, 0.5f, 1.0f, {0.2f, 0.1f, 2000.0f, 40.0f});
    p.Place(1, 3.5f, 1.5f, 1.0f, {0.4f, 0.3f, 3000.0f, 60.0f});
    p.Place(2, 5.0f, 3.0f, 1.0f, {0.5f, 0.2f, 2500.0f, 10.0f});
    p.Place(3, 5.5f, 3.5f, 0.0f);
    p.Place(4, -1.0f, 3.0f, 1.0f);
    // Half the cohesion of particle 1 is left, so it counts with 60 * 0.5 = 30, and its cell gets
    // (40 + 30) / 2 = 35 and a mean fraction of 0.75.
    p.props[4 * 1 + 3] = 0.5f;
    // The unseen particle and the one outside carry 9 in both directions, so either of them would
    // show in the momentum sums.
    const float v[][2] = {{1.0f, -2.0f}, {3.0f, 0.0f}, {-1.0f, 4.0f}, {9.0f, 9.0f}, {9.0f, 9.0f}};
    for (size_t i = 0; i < 5; ++i) {
        p.vel[2 * i] = v[i][0];
        p.vel[2 * i + 1] = v[i][1];
        // Cell (1, 0) sums 0.1 + 0.2 and cell (2, 1) has 0.3 from its one active particle, which
        // is why both expect the same fluid height.
        p.fluid[5 * i] = 0.1f * static_cast<float>(i + 1);
    }
    k->Fill(&M::T_P_Index, 0.0f);
    UploadSorted(p, 5);
    for (bool images : {false, true}) {
        const char *form = images ? "images" : "buffers";
        // Refilled for each form, so that the image run cannot pass on heights left by the buffer
        // run and an empty cell must really be written to 0.
        k->Fill(&M::T_HS, -1.0f);
        if (images) {
            k->RunImages("_particletomaps", {{{3, 0.01f}}, {{12, 5}}});
        } else {
            k->Run("_particletomaps", {{{3, 0.01f}}, {{12, 5}}});
        }
        const std::vector<float> hs = k->Get(&M::T_HS), vsx = k->Get(&M::T_VSX), vsy = k->Get(&M::T_VSY);
        double volume = 0.0, momentumX = 0.0, momentumY = 0.0;
        for (size_t i = 0; i < hs.size(); ++i) {
            // Height times cell area gives volume back; the three active particles inside must
            // account for all of it.
            volume += hs[i] * dx * dx;
            momentumX += hs[i] * vsx[i] * dx * dx;
            momentumY += hs[i] * vsy[i] * dx * dx;
        }
        EXPECT_NEAR(volume, 3.0 * vp, 1e-6 * 3.0 * vp) << form;
        EXPECT_NEAR(momentumX, vp * (1.0 + 3.0 - 1.0), 1e-6 * 3.0 * vp) << form;
        EXPECT_NEAR(momentumY, vp * (-2.0 + 0.0 + 4.0), 1e-6 * 3.0 * vp) << form;
        EXPECT_FLOAT_EQ(k->At(&M::T_SIfa, 1, 0), 0.3f) << form;
        EXPECT_FLOAT_EQ(k->At(&M::T_SRockSize, 1, 0), 0.2f) << form;
        EXPECT_FLOAT_EQ(k->At(&M::T_SDensity, 1, 0), 2500.0f) << form;
        EXPECT_FLOAT_EQ(k->At(&M::T_SCohesion, 1, 0), (40.0f + 30.0f) / 2.0f) << form;
        EXPECT_FLOAT_EQ(k->At(&M::T_SCohesionFrac, 1, 0), 0.75f) << form;
        EXPECT_FLOAT_EQ(k->At(&M::T_SFLUIDH, 1, 0), 0.3f / (dx * dx)) << form;
        EXPECT_FLOAT_EQ(k->At(&M::T_HS, 2, 1), vp / (dx * dx)) << form;
        EXPECT_FLOAT_EQ(k->At(&M::T_SFLUIDH, 2, 1), 0.3f / (dx * dx)) << form;
        for (int c : {0, 3}) {
            EXPECT_EQ(k->At(&M::T_HS, c, 2), 0.0f) << form << ", empty cell " << c;
            EXPECT_EQ(k->At(&M::T_VSX, c, 2), 0.0f) << form << ", empty cell " << c;
            EXPECT_EQ(k->At(&M::T_SCohesionFrac, c, 2), 1.0f) << form << ", empty cell " << c;
            EXPECT_EQ(k->At(&M::T_SFLUIDHADD, c, 2), 0.0f) << form << ", empty cell " << c;
        }
    }
}

TEST_F(ParticleKernels, ParticlesFromMapsBlendsTheGridChangeWithTheGridVelocity)
{
    Make(4, 4, 1.0f);
    k->Fill(&M::T_HS, 0.5f);
    k->Fill(&M::T_VSX, 0.0f);
    k->Fill(&M::T_VSXN, 1.0f);
    // Particle 1 lies in this cell; with no solids on the grid there is no velocity to take over.
    k->SetCell(&M::T_HS, 3, 3, 0.0f);
    struct Case
    {
        const char *name;
        float alpha;
        float expected;
    };
    // With old grid velocity 0, new 1 and particle velocity 2, FLIP adds the change and gives 3,
    // PIC takes the grid's 1, and the result is alpha * 3 + (1 - alpha) * 1, so 2 for one half.
    const Case cases[] = {{"half FLIP", 0.5f, 2.0f}, {"PIC", 0.0f, 1.0f}, {"FLIP", 1.0f, 3.0f}};
    for (const Case &c : cases) {
        Particles p(kMinSlots);
        p.Place(0, 1.7f, 2.2f, 1.0f);
        p.Place(1, 3.5f, 3.5f, 1.0f);  // a cell without grid solids
        p.Place(2, 0.2f, 2.5f, 2.0f);  // left: frozen
        p.Place(3, 2.5f, 0.5f, 0.0f);  // not yet seen
        for (size_t i = 0; i < 4; ++i) {
            p.vel[2 * i] = 2.0f;
        }
        p.Upload(*k);
        k->SetParticleCount(4);
        k->Run("_particlefrommaps", {{{3, c.alpha}}, {{10, 4}}});
        p.Download(*k);
        EXPECT_NEAR(p.vel[0], c.expected, 1e-6) << c.name;
        // Element 6 is the x velocity of particle 3: one not yet seen is blended like an active
        // one and becomes active in the same pass.
        EXPECT_NEAR(p.vel[6], c.expected, 1e-6) << c.name;
        EXPECT_EQ(p.vel[1], 0.0f) << c.name;
        EXPECT_EQ(p.vel[2], 2.0f) << c.name << ": no grid solids";
        EXPECT_EQ(p.vel[4], 2.0f) << c.name << ": frozen";
        EXPECT_EQ(p.State(2), 2.0f) << c.name;
        EXPECT_EQ(p.State(3), 1.0f) << c.name;
        // Each counted particle gets a key from its position, the frozen one and the one without
        // grid solids included.
        const int expectedKeys[] = {2 * 4 + 1, 3 * 4 + 3, 2 * 4 + 0, 0 * 4 + 2};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p.keys[static_cast<size_t>(i)], expectedKeys[i]) << c.name << ", particle " << i;
        }
        EXPECT_EQ(p.keys[4], 0) << c.name << ": an uncounted slot keeps its key";
    }
}

// Single particles on planes: the along-slope motion taken from the plan displacement.
TEST_F(ParticleKernels, ASingleParticleSlidesAndStopsAsCoulombFrictionOnAnInclineGives)
{
    const float pi = 3.14159265f, deg = pi / 180.0f;
    struct Case
    {
        const char *name;
        float slope, friction, v0, seconds;
        float acceleration;  // along the slope; NaN where the case checks something else
        float stopDistance;  // along the slope, from rest at the end; negative: keeps moving
    };
    const float none = std::nanf("");
    // Along the slope the acceleration is g (sin b - cos b tan f): 9.81 * 0.5 = 4.905 without
    // friction and 9.81 * (0.5 - 0.866 * 0.364) = 1.813 with 20 degrees. On the flat, 5 m/s stop
    // after 25 / (2 * 9.81 * 0.577) = 2.207 m. At 15 degrees the slope is below the friction
    // angle, so nothing moves.
    const Case cases[] = {
        {"frictionless incline of 30 degrees", 30.0f, 0.0f, 0.0f, 1.0f, 4.905f, -1.0f},
        {"incline of 30 degrees, friction 20", 30.0f, 20.0f, 0.0f, 1.0f, 1.813f, -1.0f},
        {"flat, 5 m/s, friction 30", 0.0f, 30.0f, 5.0f, 1.5f, none, 2.207f},
        {"incline of 15 degrees, friction 30", 15.0f, 30.0f, 0.0f, 1.0f, none, 0.0f},
    };
    const int cols = 14, rows = 5;
    const float dx = 1.0f, hp = 0.01f;
    for (const Case &c : cases) {
        const float tanb = std::tan(c.slope * deg), cosb = std::cos(c.slope * deg);
        std::vector<float> dem(static_cast<size_t>(cols * rows));
        for (int r = 0; r < rows; ++r) {
            for (int col = 0; col < cols; ++col) {
                // The ground falls towards larger x by tanb per metre of plan distance and is
                // level in y, so motion stays in x.
                dem[static_cast<size_t>(r * cols + col)] = (cols - col) * dx * tanb;
            }
        }
        k = std::make_unique<KernelHarness>(m_cl, cols, rows, dx, dem);
        m_dx = dx;
        Particles p(kMinSlots);
        const float x0 = 2.5f, y0 = 2.5f;
        p.Place(0, x0, y0, 1.0f, {c.friction * deg, 0.1f, 2400.0f, 0.0f});
        p.vel[0] = c.v0;
        k->Fill(&M::T_P_Index, 0.0f);
        UploadSorted(p, 1);
        // Rounded, because 0.01 has no exact float and a truncated quotient could lose a sub-step.
        const int steps = static_cast<int>(std::lround(c.seconds / hp));
        float stoppedAt = -1.0f;
        for (int i = 0; i < steps; ++i) {
            SubStep(hp);
            // For 150 sub-steps this is 75 * 3 / 2 = 112 in integers, about 1.13 s, well after the
            // stop at about 0.88 s; the end position must equal this one.
            if (c.stopDistance > 0.0f && i == steps / 2 * 3 / 2) {
                stoppedAt = k->Get(&M::m_DataPos)[0];
            }
        }
        p.Download(*k);
        // Positions are in plan, so the way along the slope is longer by 1 / cosb.
        const float along = (p.pos[0] - x0) / cosb;
        EXPECT_NEAR(p.pos[1], y0, 1e-6f) << c.name;
        EXPECT_EQ(p.State(0), 1.0f) << c.name;
        if (!std::isnan(c.acceleration)) {
            const float t = c.seconds;
            // From rest the distance is a t * t / 2, so 2 * along / t is the final speed a * t;
            // the tolerance is 2 percent of it.
            EXPECT_NEAR(2.0f * along / t, c.acceleration * t, 0.02f * c.acceleration * t) << c.name;
        } else if (c.stopDistance == 0.0f) {
            EXPECT_EQ(along, 0.0f) << c.name << ": stays at rest";
            EXPECT_EQ(p.vel[0], 0.0f) << c.name;
        } else {
            EXPECT_NEAR(along, c.stopDistance, 0.03f * c.stopDistance) << c.name;
            EXPECT_EQ(p.vel[0], 0.0f) << c.name << ": stopped";
            EXPECT_EQ(p.pos[0], stoppedAt) << c.name << ": stays";
        }
    }
}

TEST_F(ParticleKernels, AParticleThatRunsOffTheGridIsFrozenAndStillCounted)
{
    const int cols = 6, rows = 4;
    std::vector<float> dem(static_cast<size_t>(cols * rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // A slope of 45 degrees towards the east edge at x = 6, without friction, so particle
            // 0 has 1.5 m to go and 2 s to do it.
            dem[static_cast<size_t>(r * cols + c)] = static_cast<float>(cols - c);
        }
    }
    k = std::make_unique<KernelHarness>(m_cl, cols, rows, 1.0f, dem);
    Particles p(kMinSlots);
    p.Place(0, 4.5f, 1.5f, 1.0f, {0.0f, 0.1f, 2400.0f, 0.0f});
    p.Place(1, 1.5f, 2.5f, 0.0f, {0.0f, 0.1f, 2400.0f, 0.0f});
    k->Fill(&M::T_P_Index, 0.0f);
    UploadSorted(p, 2);
    std::vector<float> frozen;
    for (int i = 0; i < 200; ++i) {
        SubStep(0.01f);
        p.Download(*k);
        // Only the first frozen position is recorded; the checks after the loop compare it with
        // the last, so any later drift is seen.
        if (p.State(0) == 2.0f && frozen.empty()) {
            frozen = {p.pos[0], p.pos[1]};
        }
    }
    ASSERT_FALSE(frozen.empty()) << "the particle never left";
    EXPECT_EQ(p.pos[0], frozen[0]);
    EXPECT_EQ(p.pos[1], frozen[1]);
    EXPECT_LT(p.pos[0], 6.0f);
    EXPECT_EQ(p.vel[0], 0.0f);
    // Particle 1 slides down the same slope and may itself have left by the end, so state 1 and
    // state 2 are both accepted.
    EXPECT_NE(p.State(1), 0.0f) << "the not yet seen particle became active";
    const std::vector<int> index = k->Get(&M::m_DataIndex);
    EXPECT_TRUE(IsPermutation(index));
}

// Every float record of the particles below `count` is a number.
bool AllFinite(const Particles &p, int count)
{
    // Each record with its floats per particle, so the loop covers exactly the counted ones. The
    // physical and fluid properties are left out, as a test puts values there that are not
    // numbers.
    const std::pair<const std::vector<float> *, size_t> records[] = {
        {&p.pos, 2}, {&p.posN, 2}, {&p.vel, 2}, {&p.velN, 2}, {&p.ui, 2}, {&p.props, 4},
        {&p.stress, 4}, {&p.stressN, 4}, {&p.disp, 4}};
    for (const auto &r : records) {
        for (size_t i = 0; i < static_cast<size_t>(count) * r.second; ++i) {
            if (!std::isfinite((*r.first)[i])) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(ParticleKernels, ACohesionlessPileRunsDownASlopeAndComesToRestOnTheFlat)
{
    const float deg = 3.14159265f / 180.0f;
    const int cols = 30, rows = 16;
    std::vector<float> dem(static_cast<size_t>(cols * rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // The ground falls at 30 degrees up to x = 12 and is level from there. With friction
            // of 25 degrees the pile has to run on the slope and can stop on the flat.
            dem[static_cast<size_t>(r * cols + c)] = std::max(0.0f, (12.0f - c) * std::tan(30.0f * deg));
        }
    }
    k = std::make_unique<KernelHarness>(m_cl, cols, rows, 1.0f, dem);
    // The pile has 3 * 4 * 5 = 60 particles; 64 is the next power of two, which the sort needs.
    Particles p(64);
    int count = 0;
    // A metre of solids over 3 x 4 cells: five particles per cell.
    for (int c = 3; c < 6; ++c) {
        for (int r = 6; r < 10; ++r) {
            for (int i = 0; i < 5; ++i, ++count) {
                // For i from 0 to 4, (i * 3) % 5 is 0, 3, 1, 4, 2, so the five particles of a cell
                // spread over it without lying on one line.
                p.Place(count, c + 0.1f + 0.18f * i, r + 0.1f + 0.16f * ((i * 3) % 5), 1.0f,
                        {25.0f * deg, 0.1f, 2400.0f, 0.0f});
            }
        }
    }
    k->Fill(&M::T_P_Index, 0.0f);
    UploadSorted(p, count);
    // Starts at the fresh fraction 1 and then holds the value of the last look, so the fraction
    // may only stay or fall from one look to the next.
    std::vector<float> frac(static_cast<size_t>(count), 1.0f);
    bool rose = false;
    for (int i = 0; i < 900; ++i) {
        SubStep(0.01f);
        if (i % 100 == 99) {
            p.Download(*k);
            ASSERT_TRUE(AllFinite(p, count)) << "sub-step " << i;
            for (int j = 0; j < count; ++j) {
                const float f = p.props[4 * static_cast<size_t>(j) + 3];
                rose = rose || f > frac[static_cast<size_t>(j)] || f < 0.0f;
                frac[static_cast<size_t>(j)] = f;
            }
        }
    }
    p.Download(*k);
    EXPECT_FALSE(rose) << "a cohesion fraction rose or left [0, 1]";
    for (int j = 0; j < count; ++j) {
        const size_t s = static_cast<size_t>(j);
        // An active state for all also means that none ran off the grid, so the pile still has its
        // whole volume.
        EXPECT_EQ(p.State(j), 1.0f) << "particle " << j << " is no longer active: the solid volume changed";
        EXPECT_LT(std::hypot(p.vel[2 * s], p.vel[2 * s + 1]), 1e-3f) << "particle " << j;
        // The pile began in columns 3 to 5, so each particle has passed the pile's lower edge.
        EXPECT_GT(p.pos[2 * s], 6.0f) << "particle " << j << " never ran";
    }
    EXPECT_TRUE(IsPermutation(p.index));
}

TEST_F(ParticleKernels, BadPropertiesNeverGiveANumberlessActiveParticle)
{
    k = std::make_unique<KernelHarness>(m_cl, 8, 8, 1.0f, std::vector<float>(64, 0.0f));
    Particles p(kMinSlots);
    // All four particles share cell (3, 3), so a bad value in one could spread to its neighbours
    // through their interaction.
    const float nan = std::nanf("");
    // Slots from growth hold zero properties; others a property that is not a number.
    p.Place(0, 3.2f, 3.2f, 1.0f, {0.0f, 0.0f, 0.0f, 0.0f});
    p.Place(1, 3.5f, 3.6f, 1.0f, {nan, 0.1f, 2400.0f, 50.0f});
    p.Place(2, 3.8f, 3.3f, 1.0f, {0.5f, nan, nan, nan});
    p.Place(3, 3.4f, 3.9f, 1.0f, {0.5f, 0.1f, 2400.0f, 50.0f});
    p.fluid[5 * 3] = nan;
    // Particle 3 has sound physical properties but no numbers for its first fluid value and its
    // cohesion fraction, so these two are tried apart from the cases above.
    p.props[4 * 3 + 3] = nan;
    p.vel[0] = 1.0f;
    k->Fill(&M::T_P_Index, 0.0f);
    UploadSorted(p, 4);
    for (int i = 0; i < 50; ++i) {
        SubStep(0.01f);
    }
    p.Download(*k);
    EXPECT_TRUE(AllFinite(p, 4));
    for (int j = 0; j < 4; ++j) {
        // A comparison with a value that is not a number is false, so these bounds also reject a
        // fraction that stayed one.
        EXPECT_GE(p.props[4 * static_cast<size_t>(j) + 3], 0.0f) << "particle " << j;
        EXPECT_LE(p.props[4 * static_cast<size_t>(j) + 3], 1.0f) << "particle " << j;
    }
}

} // namespace
