#pragma once

// Single model kernels run on PoCL in copy mode: each field the model passes is a texture made
// from a host array (zeros unless the test sets it), bound by the model's own binding code
// (KRZModel::BindKernel with the kernel table's row), run, and read back. Stands on the
// copy-mode fixture, whose GL context and OpenCL device the textures need. Particle buffers are
// made the same way from host arrays the test sets, with the particle count it places.

#include "openglcl/textures/copymodetest.h"

#include "model/model.h"
#include "model/modelkernels.h"
#include "openglcl/kernels/openclprogram.h"
#include "openglcl/managertest.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/cltest.h"
#include "support/testpaths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace krztest {

// A field of the model: the KRZModel member that holds its texture (&KRZModel::T_H).
using ModelField = OpenGLCLTexture *KRZModel::*;
// A particle buffer of the model (&KRZModel::m_DataPos, &KRZModel::m_DataIndex).
using ModelFloats = OpenGLCLDataBuffer<float> *KRZModel::*;
using ModelInts = OpenGLCLDataBuffer<int> *KRZModel::*;

// The values the time loop places before a dispatch: (index, value).
struct StepArguments
{
    std::vector<std::pair<int, float>> floats;
    std::vector<std::pair<int, int>> ints;
    // Buffers the time loop places itself (the sort's index and keys).
    std::vector<std::pair<int, ModelInts>> intbuffers;
    // The work items of a kernel that only the time loop sizes (the sort, the index store).
    int work = -1;
};

class KernelHarness
{
public:
    static constexpr float kOutside = -9999.0f;

    // A grid of cols x rows cells of size dx; `dem` row by row, kOutside where no cell is. The
    // cell list holds the valid cells as the model's set-up stores them.
    KernelHarness(CLTestDevice &cl, int cols, int rows, float dx, const std::vector<float> &dem)
        : m_cl(cl), m_model(nullptr, nullptr), m_cols(cols), m_rows(rows), m_dx(dx)
    {
        // The kernels include the shared header from the kernels folder beside the program.
        LinkProgramFolder();
        const size_t positions = static_cast<size_t>(cols) * static_cast<size_t>(rows);
        std::vector<float> locr(positions, -1.0f), locc(positions, -1.0f);
        size_t count = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                if (dem[static_cast<size_t>(r * cols + c)] == kOutside) {
                    continue;
                }
                ++count;
                // Cell n (from 1) at position n mod (rows x cols): column p / rows, row p % rows.
                const size_t p = count % positions;
                const size_t texel = (p % static_cast<size_t>(rows)) * static_cast<size_t>(cols) +
                                     p / static_cast<size_t>(rows);
                locr[texel] = static_cast<float>(r);
                locc[texel] = static_cast<float>(c);
            }
        }
        m_model.m_NCells = static_cast<int>(count);
        Set(&KRZModel::T_DEM, dem);
        Set(&KRZModel::T_LOCR, locr);
        Set(&KRZModel::T_LOCC, locc);
    }

    ~KernelHarness()
    {
        for (auto &t : m_textures) {
            t.second->Destroy();
        }
        for (auto &b : m_floats) {
            b.second->DestroyBufferObject();
        }
        for (auto &b : m_ints) {
            b.second->DestroyBufferObject();
        }
    }

    KernelHarness(const KernelHarness &) = delete;
    KernelHarness &operator=(const KernelHarness &) = delete;

    int Cols() const { return m_cols; }
    int Rows() const { return m_rows; }
    size_t Index(int c, int r) const { return static_cast<size_t>(r * m_cols + c); }

    void Set(ModelField f, const std::vector<float> &values)
    {
        ASSERT_EQ(values.size(), static_cast<size_t>(m_cols * m_rows));
        std::vector<float> copy = values;
        Texture(f)->FillData2DRF32(copy.data());
    }
    void Fill(ModelField f, float value) { Set(f, std::vector<float>(static_cast<size_t>(m_cols * m_rows), value)); }
    void SetCell(ModelField f, int c, int r, float value)
    {
        std::vector<float> v = Get(f);
        v[Index(c, r)] = value;
        Set(f, v);
    }

    std::vector<float> Get(ModelField f)
    {
        std::vector<float> host(static_cast<size_t>(m_cols * m_rows));
        Texture(f)->ReadCL(m_cl.queue, host.data());
        return host;
    }
    float At(ModelField f, int c, int r) { return Get(f)[Index(c, r)]; }

    // A particle buffer's elements; the first set of a buffer fixes its length.
    void Set(ModelFloats b, const std::vector<float> &values) { SetBuffer(m_floats[b], m_model.*b, values); }
    void Set(ModelInts b, const std::vector<int> &values) { SetBuffer(m_ints[b], m_model.*b, values); }
    std::vector<float> Get(ModelFloats b) { return GetBuffer(m_model.*b); }
    std::vector<int> Get(ModelInts b) { return GetBuffer(m_model.*b); }
    // The count the model's binding places (m_NParticle).
    void SetParticleCount(int n) { m_model.m_NParticle = n; }

    // Runs the entry point as the model binds it, with the time loop's values placed; fields it
    // names that were never set are zeros.
    void Run(const char *entry, const StepArguments &step = {})
    {
        Bind(entry, step);
        ASSERT_EQ(m_programs[entry]->Run(m_cl.context, m_cl.queue), 0) << entry;
    }

    // The same dispatch with the fields as images, the form the kernels take where OpenCL shares
    // the textures with OpenGL: the entry point built without the buffer define, each field an
    // image made from the field's current texels, the arguments those the model's binding placed.
    // The images the kernel writes become the fields' texels, so Get reads the image form's result.
    void RunImages(const char *entry, const StepArguments &step = {})
    {
        Bind(entry, step);
        const KRZKernelEntry &k = KRZKernel(entry);
        OpenCLProgram *bound = m_programs[entry].get();
        cl::Kernel &kernel = m_imageKernels[entry];
        if (kernel() == nullptr) {
            QFile f(BinDir() + "/kernels/" + k.file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            cl::Program program(m_cl.context, f.readAll().toStdString());
            const std::string options = "-I " + (BinDir() + "/kernels").toStdString();
            ASSERT_NO_THROW(program.build(std::vector<cl::Device>{m_cl.device}, options.c_str()));
            kernel = cl::Kernel(program, entry);
        }
        const cl::ImageFormat format(CL_R, CL_FLOAT);
        std::vector<std::pair<ModelField, cl::Image2D>> written;
        std::vector<cl::Image2D> images;
        for (int i = 0; i < static_cast<int>(k.arguments.size()); ++i) {
            const KRZKernelArgument &a = k.arguments[static_cast<size_t>(i)];
            if (a.kind != KRZKernelArgument::Kind::Texture) {
                continue;
            }
            std::vector<float> texels = Get(a.texture);
            images.emplace_back(m_cl.context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, format, m_cols, m_rows, 0,
                                texels.data());
            kernel.setArg(static_cast<cl_uint>(i), images.back());
            if (bound->ArgumentMayBeWritten(i)) {
                written.emplace_back(a.texture, images.back());
            }
        }
        for (int i = 0; i < static_cast<int>(k.arguments.size()); ++i) {
            const KRZKernelArgument &a = k.arguments[static_cast<size_t>(i)];
            if (a.kind == KRZKernelArgument::Kind::FloatBuffer) {
                kernel.setArg(static_cast<cl_uint>(i), (m_model.*(a.floatbuffer))->m_buffercl);
            } else if (a.kind == KRZKernelArgument::Kind::IntBuffer) {
                kernel.setArg(static_cast<cl_uint>(i), (m_model.*(a.intbuffer))->m_buffercl);
            }
        }
        for (const auto &f : bound->argumentlist_float) {
            kernel.setArg(static_cast<cl_uint>(f.id), f.data);
        }
        for (const auto &n : bound->argumentlist_int) {
            kernel.setArg(static_cast<cl_uint>(n.id), n.data);
        }
        const int items = bound->m_RunDims[0];
        m_cl.queue.enqueueNDRangeKernel(kernel, cl::NullRange, cl::NDRange(static_cast<size_t>((items + 15) / 16 * 16)),
                                        cl::NDRange(16));
        for (auto &w : written) {
            std::vector<float> texels(static_cast<size_t>(m_cols * m_rows));
            m_cl.queue.enqueueReadImage(w.second, CL_TRUE, {0, 0, 0},
                                        {static_cast<size_t>(m_cols), static_cast<size_t>(m_rows), 1}, 0, 0,
                                        texels.data());
            Set(w.first, texels);
        }
    }

private:
    // Builds the entry point (once), binds it as the model does and places the time loop's values.
    void Bind(const char *entry, const StepArguments &step)
    {
        const KRZKernelEntry &k = KRZKernel(entry);
        std::unique_ptr<OpenCLProgram> &program = m_programs[entry];
        if (!program) {
            program = std::make_unique<OpenCLProgram>();
            ASSERT_EQ(program->LoadProgram(m_cl.context, m_cl.device,
                                           (BinDir() + "/kernels/" + k.file).toStdString(), entry),
                      1);
        }
        for (const KRZKernelArgument &a : k.arguments) {
            if (a.kind == KRZKernelArgument::Kind::Texture) {
                Texture(a.texture);
            }
            ASSERT_FALSE(a.kind == KRZKernelArgument::Kind::FloatBuffer && m_model.*(a.floatbuffer) == nullptr)
                << entry << ": a particle buffer was never set";
            ASSERT_FALSE(a.kind == KRZKernelArgument::Kind::IntBuffer && m_model.*(a.intbuffer) == nullptr)
                << entry << ": a particle buffer was never set";
        }
        m_model.*(k.member) = program.get();
        m_model.BindKernel(k, m_cols, m_rows, m_dx);
        for (const auto &f : step.floats) {
            program->PlaceArgument(f.first, f.second);
        }
        for (const auto &i : step.ints) {
            program->PlaceArgument(i.first, i.second);
        }
        for (const auto &b : step.intbuffers) {
            ASSERT_NE(m_model.*(b.second), nullptr) << entry << ": a particle buffer was never set";
            program->PlaceArgument(b.first, static_cast<OpenGLCLBuffer *>(m_model.*(b.second)));
        }
        if (step.work >= 0) {
            program->SetRunDims(step.work, 0, 0);
        }
    }

    template <typename T>
    void SetBuffer(std::unique_ptr<OpenGLCLDataBuffer<T>> &b, OpenGLCLDataBuffer<T> *&member,
                   const std::vector<T> &values)
    {
        if (!b) {
            b = std::make_unique<OpenGLCLDataBuffer<T>>();
            b->InitData(static_cast<int>(values.size()));
            b->CreateBufferObject(m_cl.context, m_cl.queue, b->m_Length, 1,
                                  std::is_same<T, int>::value ? GL_INT : GL_FLOAT, GL_DYNAMIC_DRAW,
                                  CL_MEM_READ_WRITE, false);
            member = b.get();
        }
        ASSERT_EQ(values.size(), b->m_Data.size());
        b->m_Data = values;
        b->UpdateBufferFromData(m_cl.queue);
    }

    template <typename T>
    std::vector<T> GetBuffer(OpenGLCLDataBuffer<T> *b)
    {
        EXPECT_NE(b, nullptr);
        if (b == nullptr) {
            return {};
        }
        b->UpdateDataFromBuffer(m_cl.queue);
        return b->m_Data;
    }

    OpenGLCLTexture *Texture(ModelField f)
    {
        std::unique_ptr<OpenGLCLTexture> &t = m_textures[f];
        if (!t) {
            t = std::make_unique<OpenGLCLTexture>();
            EXPECT_EQ(t->Create2DRF32(m_cl.context, m_cols, m_rows, 0.0f, false, true), 0);
            m_model.*f = t.get();
        }
        return t.get();
    }

    // Member pointers have no order: the maps key on their bytes.
    template <typename B>
    struct MemberLess
    {
        bool operator()(B a, B b) const { return std::memcmp(&a, &b, sizeof(B)) < 0; }
    };

    CLTestDevice &m_cl;
    KRZModel m_model;
    int m_cols;
    int m_rows;
    float m_dx;
    std::map<ModelField, std::unique_ptr<OpenGLCLTexture>, MemberLess<ModelField>> m_textures;
    std::map<ModelFloats, std::unique_ptr<OpenGLCLDataBuffer<float>>, MemberLess<ModelFloats>> m_floats;
    std::map<ModelInts, std::unique_ptr<OpenGLCLDataBuffer<int>>, MemberLess<ModelInts>> m_ints;
    std::map<std::string, std::unique_ptr<OpenCLProgram>> m_programs;
    std::map<std::string, cl::Kernel> m_imageKernels;
};

} // namespace krztest
