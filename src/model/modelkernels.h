#pragma once

#include "model/model.h"
#include "model/modelswitches.h"

#include <vector>

// What the model passes to its kernels, held as data: the 26 kernels with their source files,
// members, work sizes and argument lists, and the order in which a run binds them.

// Scalars a kernel receives. Half is the 0.5 placeholder of a time increment; StepOnly marks
// an index that only the time loop binds.
enum class KRZKernelScalar
{
    Cols,
    Rows,
    CellSize,
    Half,
    ZeroFloat,
    ZeroInt,
    NParticle,
    NParticleFloat,
    PosLength,
    DragMult,
    StabMargin,
    HydrologyErosion,
    GridSolids,
    StepOnly
};

// Cells: m_NCells work items; Particles: m_NParticle; TimeLoop: set only by the time loop.
enum class KRZKernelWork
{
    Cells,
    Particles,
    TimeLoop
};

struct KRZKernelArgument
{
    enum class Kind
    {
        Texture,
        FloatBuffer,
        IntBuffer,
        Scalar
    };
    Kind kind = Kind::Scalar;
    OpenGLCLTexture *KRZModel::*texture = nullptr;
    OpenGLCLDataBuffer<float> *KRZModel::*floatbuffer = nullptr;
    OpenGLCLDataBuffer<int> *KRZModel::*intbuffer = nullptr;
    KRZKernelScalar scalar = KRZKernelScalar::StepOnly;
};

struct KRZKernelEntry
{
    const char *file;
    const char *entry;
    OpenCLProgram *KRZModel::*member;
    KRZKernelWork work;
    std::vector<KRZKernelArgument> arguments;
};

// The 26 kernels in build order.
const std::vector<KRZKernelEntry> &KRZKernelTable();
// The kernel of an entry point; throws std::out_of_range for an unknown name.
const KRZKernelEntry &KRZKernel(const char *entry);
// The kernels a run with these switches binds, in binding order.
std::vector<const KRZKernelEntry *> KRZBoundKernels(const KRZModelSwitches &s);
