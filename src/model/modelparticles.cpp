/*
 * Sizes, fills and releases the paired host and GPU buffers that hold the particles, and turns map
 * cells into particles. The per-cell count is used twice: RequiredParticles sums it to size the
 * buffers, then SeedParticles writes that many slots and uploads them. CreateDataBuffers does this
 * from the initial solids, and CreateParticleFromFailures appends particles from slope failures
 * behind the existing ones. m_NParticle counts the slots in use and m_NParticlePadded the
 * capacity, a power of two. A growth replaces the buffer objects, so the kernels must then be
 * given their inputs again.
 */
#include "model/model.h"

#include "common/error/krzerror.h"
#include "model/modelkernels.h"
#include "openglcl/kernels/openclprogram.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>

namespace {

// Components per record of the float buffers, in their creation order.
struct FloatBufferSpec
{
    // A pointer to member instead of a pointer to the buffer, because a growth replaces the buffer
    // objects and the table must still reach the current ones.
    OpenGLCLDataBuffer<float> *KRZModel::*member;
    int components;
};

// The order matters: CreateParticleBuffers finds m_DataPos by its place, entry 2. The component
// counts must agree with the strides in CreateParticleGPUObjects and with the offsets used
// wherever slots are written.
const FloatBufferSpec kFloatBuffers[] = {
    {&KRZModel::m_DataVel, 2},           {&KRZModel::m_DataUI, 2},          {&KRZModel::m_DataPos, 2},
    {&KRZModel::m_DataStressTensor, 4},  {&KRZModel::m_DataDispTensor, 4},  {&KRZModel::m_DataFluidProps, 5},
    {&KRZModel::m_DataProps, 4},         {&KRZModel::m_DataVelN, 2},        {&KRZModel::m_DataPosN, 2},
    {&KRZModel::m_DataStressTensorN, 4}, {&KRZModel::m_DataPropsPhysical, 4}};

// The host copies a seeding pass writes and uploads.
OpenGLCLDataBuffer<float> *KRZModel::*const kSeeded[] = {
    &KRZModel::m_DataVel,        &KRZModel::m_DataUI,         &KRZModel::m_DataPos,
    &KRZModel::m_DataStressTensor, &KRZModel::m_DataDispTensor, &KRZModel::m_DataFluidProps,
    &KRZModel::m_DataProps,      &KRZModel::m_DataStressTensorN, &KRZModel::m_DataPropsPhysical};

// The fresh-slot values of slot i; the physical properties only when `physical`.
void SetFreshSlot(KRZModel &m, int i, bool physical)
{
    // Slot i owns a run of consecutive values in each buffer: slot 3 starts at 6 with two
    // components, at 12 with four and at 15 in m_DataFluidProps. Only the host copies change here;
    // the GPU side is left to the caller.
    const float fi = static_cast<float>(i);
    const size_t s = static_cast<size_t>(i);
    m.m_DataPos->m_Data[2 * s] = fi;
    m.m_DataPos->m_Data[2 * s + 1] = fi;
    m.m_DataPosN->m_Data[2 * s] = fi;
    m.m_DataPosN->m_Data[2 * s + 1] = fi;
    m.m_DataUI->m_Data[2 * s] = fi;
    m.m_DataUI->m_Data[2 * s + 1] = 0.0f;
    for (auto b : {m.m_DataVel, m.m_DataVelN}) {
        b->m_Data[2 * s] = 0.0f;
        b->m_Data[2 * s + 1] = 0.0f;
    }
    for (auto b : {m.m_DataStressTensor, m.m_DataStressTensorN, m.m_DataDispTensor}) {
        for (size_t c = 0; c < 4; ++c) {
            b->m_Data[4 * s + c] = 0.0f;
        }
    }
    for (size_t c = 0; c < 5; ++c) {
        m.m_DataFluidProps->m_Data[5 * s + c] = 0.0f;
    }
    const float props[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float defaults[4] = {0.3f, 0.1f, 2400.0f, 50.0f};
    for (size_t c = 0; c < 4; ++c) {
        m.m_DataProps->m_Data[4 * s + c] = props[c];
        // The first allocation fills in the defaults. Slots added by a growth get zeros, and
        // SeedParticles then overwrites the ones it uses with map values.
        m.m_DataPropsPhysical->m_Data[4 * s + c] = physical ? defaults[c] : 0.0f;
    }
    m.m_DataIndex->m_Data[s] = i;
    m.m_DataIndexC->m_Data[s] = 0;
}

// The work-group size of the particle launches.
constexpr int kParticleWorkGroup = 16;

// A null map counts as having no valid cell, so optional maps can be passed without a test of
// their own. The null test has to come first.
bool Valid(const cTMap *map, int r, int c)
{
    return map != nullptr && !map->data.is_mv(static_cast<size_t>(r), static_cast<size_t>(c));
}

// Makes no check of its own, neither for a null map nor for a missing value; Valid answers both.
float Cell(const cTMap *map, int r, int c)
{
    return map->data[static_cast<size_t>(r)][static_cast<size_t>(c)];
}

// The fractional part of a single-precision product plus 0.5, taken in double precision.
double SequenceOffset(float factor, int i)
{
    // The product is rounded to float before it is widened, so computing it in double would shift
    // the particle positions slightly. Factor 0.56984025 gives 0.5 for i = 0, about 0.0698 for i =
    // 1 and about 0.6397 for i = 2.
    const float product = factor * static_cast<float>(i);
    const double v = static_cast<double>(product) + 0.5;
    return v - std::floor(v);
}

} // namespace

// Rounds the count up to a power of two, so that small additions often fit without new buffers. A
// count of 1000 gives v = 999, nine halvings and 2^10 = 1024 slots; 1025 gives 2048.
int KRZModel::ParticleCapacity(int count)
{
    // Subtracting one first keeps an exact power of two from doubling: 1024 stays 1024. A count of
    // 0 wraps to 4294967295 and takes 31 halvings; the shift is then 32 % 32 = 0, the power is 1
    // and the minimum of 16 applies.
    uint32_t v = static_cast<uint32_t>(count - 1);
    int s = 0;
    while (v > 1) {
        v /= 2;
        s += 1;
    }
    // Launches are widened to work groups of 16 and the index store and the particle dynamics
    // learn no count of slots: with fewer slots than a group, the widened items would write
    // beyond the buffers.
    return std::max(kParticleWorkGroup, static_cast<int>(uint32_t(1) << ((s + 1) % 32)));
}

// Creates the GPU side for the sizes the host copies have at this moment. The lengths are read
// from m_Length, so InitData has to run first, both at the first allocation and after a growth.
void KRZModel::CreateParticleGPUObjects()
{
    cl::Context &c = m_OpenGLCLManager->context;
    cl::CommandQueue &q = m_OpenGLCLManager->q;
    auto floats = [&](OpenGLCLDataBuffer<float> *b, int stride) {
        b->CreateBufferObject(c, q, b->m_Length, stride, GL_FLOAT, GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE, true);
    };
    auto ints = [&](OpenGLCLDataBuffer<int> *b) {
        b->CreateBufferObject(c, q, b->m_Length, 1, GL_INT, GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE, false);
    };
    floats(m_DataVel, 2);
    ints(m_DataIndex);
    ints(m_DataIndexC);
    floats(m_DataUI, 2);
    // m_DataUI is handed over as the second vertex attribute, so its own buffer object is created
    // before this one.
    m_DataPos->CreateBufferObjectWithSecondVertexAttribute(c, q, m_DataPos->m_Length, m_DataUI, 2, 2, GL_FLOAT,
                                                           GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE);
    floats(m_DataStressTensor, 4);
    floats(m_DataDispTensor, 4);
    floats(m_DataFluidProps, 5);
    floats(m_DataProps, 4);
    floats(m_DataVelN, 2);
    floats(m_DataPosN, 2);
    floats(m_DataStressTensorN, 4);
    floats(m_DataPropsPhysical, 4);
}

// Makes room for count particles and sets m_NParticle; with init the capacity is reserved but the
// particle count becomes 0. There are three cases: nothing allocated yet, more slots needed than
// m_NParticlePadded, or enough room already. Added slots hold their fresh values until
// SeedParticles fills them.
void KRZModel::CreateParticleBuffers(int count, bool init)
{
    const int n = ParticleCapacity(count);
    bool rebind = false;
    if (m_NParticlePadded < 1) {
        AddMessage("Allocating particle buffers", 3);
        m_DataIndex = new OpenGLCLDataBuffer<int>();
        m_DataIndexC = new OpenGLCLDataBuffer<int>();
        m_DataIndex->InitData(n);
        m_DataIndexC->InitData(n);
        for (const FloatBufferSpec &b : kFloatBuffers) {
            this->*(b.member) = new OpenGLCLDataBuffer<float>();
            (this->*(b.member))->InitData(n * b.components);
        }
        for (int i = 0; i < n; ++i) {
            SetFreshSlot(*this, i, true);
        }
        CreateParticleGPUObjects();
    } else {
        AddMessage("Resizing and re-allocating particle buffers", 3);
        if (n > m_NParticlePadded) {
            // Every buffer object is replaced; the host copies move into the new ones.
            OpenGLCLDataBuffer<int> *oldIndex = m_DataIndex, *oldIndexC = m_DataIndexC;
            OpenGLCLDataBuffer<float> *oldFloats[sizeof(kFloatBuffers) / sizeof(kFloatBuffers[0])];
            m_DataIndex = new OpenGLCLDataBuffer<int>();
            m_DataIndexC = new OpenGLCLDataBuffer<int>();
            // Moving the vector hands its values over without a copy. m_Length is brought in line
            // with it before InitData sizes the buffer for n slots.
            m_DataIndex->m_Data = std::move(oldIndex->m_Data);
            m_DataIndex->m_Length = static_cast<int>(m_DataIndex->m_Data.size());
            m_DataIndexC->m_Data = std::move(oldIndexC->m_Data);
            m_DataIndexC->m_Length = static_cast<int>(m_DataIndexC->m_Data.size());
            m_DataIndex->InitData(n);
            m_DataIndexC->InitData(n);
            int k = 0;
            for (const FloatBufferSpec &b : kFloatBuffers) {
                oldFloats[k] = this->*(b.member);
                auto *fresh = new OpenGLCLDataBuffer<float>();
                fresh->m_Data = std::move(oldFloats[k]->m_Data);
                fresh->m_Length = static_cast<int>(fresh->m_Data.size());
                fresh->InitData(n * b.components);
                this->*(b.member) = fresh;
                ++k;
            }
            // m_NParticle still holds the old count, so the slots in use are left alone and
            // everything behind them is reset, spare slots of the old capacity included. Growing
            // from 1000 particles in 1024 slots to 2048 slots resets 1000 to 2047.
            for (int i = m_NParticle; i < n; ++i) {
                SetFreshSlot(*this, i, false);
            }

            // The position buffer holds the display buffer as its second attribute: it goes first.
            const int pos = 2;
            oldFloats[pos]->DestroyBufferObject();
            for (OpenGLCLDataBuffer<float> *old : oldFloats) {
                old->DestroyBufferObject();
                delete old;
            }
            oldIndex->DestroyBufferObject();
            oldIndexC->DestroyBufferObject();
            delete oldIndex;
            delete oldIndexC;

            CreateParticleGPUObjects();
            rebind = true;
        } else {
            // The buffer objects stay the same in this branch, so no rebind is needed.
            m_DataIndex->InitData(n);
            m_DataIndexC->InitData(n);
            for (const FloatBufferSpec &b : kFloatBuffers) {
                (this->*(b.member))->InitData(n * b.components);
            }
        }
    }
    m_NParticle = init ? 0 : count;
    m_DataPos->SetNumberOfDrawItems(m_NParticle);
    // The capacity follows n downwards too, so the next growth test compares with the size asked
    // for last.
    m_NParticlePadded = n;
    // The particle kernels' work sizes follow the new count.
    if (rebind) {
        SetKernelInput();
    }
    m_OpenGLCLManager->q.finish();
}

// Walks the cells row by row and writes the particles of each, starting at slot first. Nothing is
// checked against the capacity: CreateParticleBuffers must have made room for the sum from
// RequiredParticles, with the maps unchanged in between. Returns the number of particles written.
int KRZModel::SeedParticles(int first, bool failures)
{
    const int rows = DEM->nrRows();
    const int cols = DEM->nrCols();
    const double dx = _dx;
    int p = first;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int n = ParticleCountOfCell(r, c, failures);
            if (n < 1) {
                continue;
            }
            // The fluid of the cell is shared among its own particles.
            float fluid = 0.0f;
            if (failures) {
                // THETAS times the failed depth is the fluid part, the complement of the 1 -
                // THETAS that ParticleCountOfCell turns into particles.
                fluid = Cell(THETAS, r, c) * Cell(SLOPEFAILURE, r, c);
            } else if (m_DoInitialWater && Valid(INITIALHFPART, r, c)) {
                fluid = Cell(INITIALHFPART, r, c);
            }
            // Depth times cell area, split evenly: a depth of 0.5 on a 10 by 10 cell with 5
            // particles gives 0.5 * 100 / 5 = 10 each. Cells with n below 1 were skipped, so the
            // division is defined.
            const float w = static_cast<float>(fluid * dx * dx / n);
            // The maps stand in the order of the four components of m_DataPropsPhysical. A map
            // that is null or has no value in the cell leaves 0 in its component.
            const cTMap *props[4] = {failures ? IFA : INITIALIFA, failures ? ROCKSIZE : INITIALRS,
                                     failures ? DENSITY_BOTTOM : INITIALD, failures ? COHESION : INITIALCOH};
            if (!failures) {
                std::cout << r << " " << c << " " << n << " " << Cell(INITIALHS, r, c) << std::endl;
            }
            for (int i = 0; i < n; ++i, ++p) {
                const size_t s = static_cast<size_t>(p);
                // The offsets lie in [0, 1) and depend on i alone, so particles start within their
                // own cell in a pattern that repeats from cell to cell. With dx = 10, column 3 and
                // i = 1, x is 30 + 10 * 0.0698, about 30.7.
                m_DataPos->m_Data[2 * s] = static_cast<float>(c * dx + dx * SequenceOffset(0.56984025f, i));
                m_DataPos->m_Data[2 * s + 1] = static_cast<float>(r * dx + dx * SequenceOffset(0.7548776f, i));
                m_DataVel->m_Data[2 * s] = 0.0f;
                m_DataVel->m_Data[2 * s + 1] = 0.0f;
                m_DataUI->m_Data[2 * s] = static_cast<float>(p);
                const float state[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                for (size_t k = 0; k < 4; ++k) {
                    m_DataProps->m_Data[4 * s + k] = state[k];
                    m_DataStressTensor->m_Data[4 * s + k] = 0.0f;
                    m_DataStressTensorN->m_Data[4 * s + k] = 0.0f;
                    m_DataDispTensor->m_Data[4 * s + k] = 0.0f;
                    m_DataPropsPhysical->m_Data[4 * s + k] = Valid(props[k], r, c) ? Cell(props[k], r, c) : 0.0f;
                }
                m_DataFluidProps->m_Data[5 * s] = w;
                for (size_t k = 1; k < 5; ++k) {
                    m_DataFluidProps->m_Data[5 * s + k] = 0.0f;
                }
            }
        }
    }
    // Each upload covers the whole buffer, so the host values of the slots below first must be
    // current. m_DataVelN and m_DataPosN are not in kSeeded and get neither new values nor an
    // upload here.
    for (OpenGLCLDataBuffer<float> *KRZModel::*b : kSeeded) {
        (this->*b)->UpdateBufferFromData(m_OpenGLCLManager->q);
    }
    return p - first;
}

// Serves both the sizing and the seeding, which keeps the two in agreement. The solid depth
// relative to the cell size is scaled by factor_particle and rounded down: 3 / 10 * 25 = 7.5 gives
// 7 particles, while a depth of 0.3 gives 0.75 and so none.
int KRZModel::ParticleCountOfCell(int r, int c, bool failures) const
{
    if (!Valid(DEM, r, c)) {
        return 0;
    }
    if (failures) {
        if (!Valid(SLOPEFAILURE, r, c)) {
            return 0;
        }
        // With THETAS 0.5, a failed depth of 3, dx 10 and factor_particle 25 this is 0.5 * 3 / 10
        // * 25 = 3.75, so 3 particles.
        return static_cast<int>(
            std::floor((1.0f - Cell(THETAS, r, c)) * Cell(SLOPEFAILURE, r, c) / _dx * factor_particle));
    }
    if (!Valid(INITIALHS, r, c)) {
        return 0;
    }
    return static_cast<int>(std::floor(Cell(INITIALHS, r, c) / _dx * factor_particle));
}

int KRZModel::RequiredParticles(bool failures) const
{
    int req = 0;
    for (int r = 0; r < DEM->nrRows(); ++r) {
        for (int c = 0; c < DEM->nrCols(); ++c) {
            req += ParticleCountOfCell(r, c, failures);
        }
    }
    return req;
}

// Reserves slots for 5 percent of the cells or for the initial solids, whichever is more. 100000
// cells ask for 5000 particles, which ParticleCapacity rounds up to 8192 slots.
void KRZModel::CreateDataBuffers()
{
    T_P_Index = m_OpenGLCLManager->ModelGetMCLGLTexture(DEM->nrCols(), DEM->nrRows(), 0.0f, false, true);
    const int cap = static_cast<int>(m_NCells * 0.05);
    if (!m_DoInitialSolids) {
        CreateParticleBuffers(std::max(cap, 0), true);
        return;
    }
    const int req = RequiredParticles(false);
    CreateParticleBuffers(std::max(cap, req), true);
    if (req <= 0) {
        return;
    }
    AddMessage(QString("Set particles from initial solids n: %1 ").arg(req), 3);
    // The call above already reserved enough, so this one keeps the buffer objects and sets
    // m_NParticle from 0 to req.
    CreateParticleBuffers(req, false);
    const int seeded = SeedParticles(0, false);
    AddMessage(QString("Set particles from initial solids n: %1 ").arg(seeded), 3);
}

void KRZModel::CreateParticleFromFailures()
{
    // Taken before CreateParticleBuffers changes m_NParticle; it is also the first free slot,
    // where seeding starts.
    const int old = m_NParticle;
    const int req = RequiredParticles(true);
    if (req > 0) {
        AddMessage("Adding slope failure as particles", 3);
        if (old > 0) {
            // The host copies may be a step behind the kernels: a growth moves all of them into
            // new objects and the pass uploads the seeded ones whole.
            cl::CommandQueue &q = m_OpenGLCLManager->q;
            // The same test that CreateParticleBuffers makes, done early because the values must
            // be read back before the old buffer objects are released.
            const bool grows = ParticleCapacity(old + req) > m_NParticlePadded;
            for (const FloatBufferSpec &b : kFloatBuffers) {
                bool seeded = false;
                for (auto s : kSeeded) {
                    seeded = seeded || s == b.member;
                }
                if (grows || seeded) {
                    (this->*(b.member))->UpdateDataFromBuffer(q);
                }
            }
            if (grows) {
                m_DataIndex->UpdateDataFromBuffer(q);
                m_DataIndexC->UpdateDataFromBuffer(q);
            }
        }
        CreateParticleBuffers(old + req, false);
        AddMessage("particle required for failure" + QString::number(old) + "  " + QString::number(req), 3);
        const int seeded = SeedParticles(old, true);
        AddMessage(QString("Set particles from failures n: %1 ").arg(seeded), 3);
        m_DataPos->SetNumberOfDrawItems(m_NParticle);
        // Without a growth SetKernelInput is not called, so the new count is passed to the
        // programs here. Programs that do not exist are skipped.
        for (OpenCLProgram *p : {m_CLProgram_Particles, m_CLProgram_Particles2, m_CLProgram_ParticlesFromMaps}) {
            if (p != nullptr) {
                p->SetRunDims(m_NParticle, 0, 0);
            }
        }
    }
    // Clearing the map keeps a failure from being seeded twice. It also happens when req is 0, so
    // failed depths too small for a single particle are dropped and not carried over to the next
    // call.
    for (int r = 0; r < DEM->nrRows(); ++r) {
        for (int c = 0; c < DEM->nrCols(); ++c) {
            if (Valid(DEM, r, c)) {
                SLOPEFAILURE->data[static_cast<size_t>(r)][static_cast<size_t>(c)] = 0.0f;
            }
        }
    }
}

void KRZModel::DestroyParticleBuffers()
{
    // The position buffer holds the display buffer as its second attribute: it goes first.
    if (m_DataPos != nullptr) {
        m_DataPos->DestroyBufferObject();
    }
    // Takes the pointer by reference so that the member itself becomes null, which lets a repeated
    // call pass over it.
    auto destroy = [](auto *&b) {
        if (b != nullptr) {
            b->DestroyBufferObject();
            delete b;
            b = nullptr;
        }
    };
    destroy(m_DataVel);
    destroy(m_DataIndex);
    destroy(m_DataIndexC);
    destroy(m_DataUI);
    destroy(m_DataPos);
    destroy(m_DataStressTensor);
    destroy(m_DataDispTensor);
    destroy(m_DataFluidProps);
    destroy(m_DataProps);
    destroy(m_DataVelN);
    destroy(m_DataPosN);
    destroy(m_DataStressTensorN);
    destroy(m_DataPropsPhysical);
}
