/*
 * Holds the OpenCL kernels to the argument lists that the model binds by index. The signature
 * tests build each kernel file, once with fields as images and once as buffers, and compare what
 * the compiled kernel reports with both kSignatures and the model's own table. A further test
 * checks that table for repeated entries and members. The last one runs a small kernel in both
 * forms and expects identical texels, since copy mode must not change results.
 */
#include <gtest/gtest.h>

#include "openglcl/textures/copymodetest.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/kernelsignatures.h"
#include "model/modelkernels.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/gltestcontext.h"

namespace {

std::string KernelFolder()
{
    return (krztest::BinDir() + "/kernels").toStdString();
}

// A file that cannot be opened is recorded as a failure and yields an empty string, so the caller
// goes on to build an empty program.
std::string ReadSource(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return f.readAll().toStdString();
}

using krztest::Indices;
using krztest::kSignatures;
using krztest::SignatureRow;

// The kind of each index, as the model binds it; the indices only the time loop binds have
// the kind of the value it places there.
std::vector<std::string> ExpectedKinds(const KRZKernelEntry &k)
{
    // The kinds of the sorting kernel are written out here instead of being derived from its
    // argument list.
    if (std::string(k.entry) == "_kbitonic_stl_sort") {
        return {"int*", "int*", "int", "int", "int", "int"};
    }
    // A StepOnly argument does not say its type, so it is looked up by kernel. at() throws for a
    // kernel not listed, which means that a new kernel with such an argument needs an entry here.
    const std::map<std::string, std::string> stepOnly = {
        {"hydrology", "float"}, {"InfilOnly", "float"}, {"SlopeFailure2", "int"}, {"SlopeFailureP2", "int"}};
    std::vector<std::string> kinds;
    for (const KRZKernelArgument &a : k.arguments) {
        switch (a.kind) {
        case KRZKernelArgument::Kind::Texture:
            kinds.push_back("image2d_t");
            break;
        case KRZKernelArgument::Kind::FloatBuffer:
            kinds.push_back("float*");
            break;
        case KRZKernelArgument::Kind::IntBuffer:
            kinds.push_back("int*");
            break;
        case KRZKernelArgument::Kind::Scalar:
            switch (a.scalar) {
            case KRZKernelScalar::CellSize:
            case KRZKernelScalar::Half:
            case KRZKernelScalar::ZeroFloat:
            case KRZKernelScalar::NParticleFloat:
            case KRZKernelScalar::DragMult:
            case KRZKernelScalar::StabMargin:
                kinds.push_back("float");
                break;
            case KRZKernelScalar::StepOnly:
                kinds.push_back(stepOnly.at(k.entry));
                break;
            // A scalar not named above counts as int, so a new float scalar has to join the list
            // of cases.
            default:
                kinds.push_back("int");
                break;
            }
            break;
        }
    }
    return kinds;
}

class KernelSignatures : public ::testing::Test
{
protected:
    void SetUp() override { m_cl = krztest::MakeCLTestDevice(); }

    // Every entry point built from its file with argument information, in the image form or
    // in the buffer form of copy mode.
    void CheckAll(bool buffers)
    {
        std::map<std::string, cl::Program> built;
        // Without -cl-kernel-arg-info the compiler need not keep argument types and qualifiers,
        // and the getArgInfo queries below could fail. The define switches the same sources to the
        // buffer form.
        const std::string options = "-cl-kernel-arg-info -I " + KernelFolder() +
                                    (buffers ? " -D KRZ_FIELDS_AS_BUFFERS=1" : "");
        for (const SignatureRow &row : kSignatures) {
            SCOPED_TRACE(row.entry);
            const KRZKernelEntry &k = KRZKernel(row.entry);
            // Kernels that share a file share one build. A failed build is not stored, so each
            // further kernel of that file tries again and reports its own failure.
            if (built.count(k.file) == 0) {
                cl::Program p(m_cl.context, ReadSource(KernelFolder() + "/" + k.file));
                try {
                    p.build(std::vector<cl::Device>{m_cl.device}, options.c_str());
                } catch (const cl::Error &) {
                    ADD_FAILURE() << k.file << ": " << p.getBuildInfo<CL_PROGRAM_BUILD_LOG>(m_cl.device);
                    continue;
                }
                built[k.file] = p;
            }
            cl::Kernel kernel(built[k.file], row.entry);
            const int count = static_cast<int>(kernel.getInfo<CL_KERNEL_NUM_ARGS>());
            // The ASSERTs leave CheckAll at the first wrong count, because the loop below uses the
            // index for both kinds and the kernel's arguments.
            ASSERT_EQ(count, row.count);
            const std::vector<std::string> kinds = ExpectedKinds(k);
            ASSERT_EQ(static_cast<int>(kinds.size()), row.count) << "the model's argument list";
            const std::set<int> written = Indices(row.written);
            for (int i = 0; i < count; ++i) {
                SCOPED_TRACE("argument " + std::to_string(i));
                const cl_uint u = static_cast<cl_uint>(i);
                std::string type = kernel.getArgInfo<CL_KERNEL_ARG_TYPE_NAME>(u);
                // The name can come back with its terminating zero counted in the string, which
                // would make it unequal to the plain literal.
                type.erase(std::remove(type.begin(), type.end(), '\0'), type.end());
                const cl_kernel_arg_access_qualifier access = kernel.getArgInfo<CL_KERNEL_ARG_ACCESS_QUALIFIER>(u);
                const cl_kernel_arg_type_qualifier qualifier = kernel.getArgInfo<CL_KERNEL_ARG_TYPE_QUALIFIER>(u);
                const bool isConst = (qualifier & CL_KERNEL_ARG_TYPE_CONST) != 0;
                if (kinds[static_cast<size_t>(i)] != "image2d_t") {
                    EXPECT_EQ(type, kinds[static_cast<size_t>(i)]);
                    EXPECT_EQ(access, static_cast<cl_kernel_arg_access_qualifier>(CL_KERNEL_ARG_ACCESS_NONE));
                    // Guards the signature table itself: an index shifted by one onto a scalar or
                    // a plain buffer would show up here.
                    EXPECT_EQ(written.count(i), 0u) << "only images are marked written";
                } else if (buffers) {
                    EXPECT_EQ(type, "float*");
                    EXPECT_EQ(kernel.getArgInfo<CL_KERNEL_ARG_ADDRESS_QUALIFIER>(u),
                              static_cast<cl_kernel_arg_address_qualifier>(CL_KERNEL_ARG_ADDRESS_GLOBAL));
                    // Buffers have no access qualifier, so const takes over its part: a field that
                    // is only read must be const, a written one must not be.
                    EXPECT_EQ(isConst, written.count(i) == 0) << "read fields are const";
                } else {
                    // An image is either read or written by a kernel, so the expected access
                    // follows from the written set alone.
                    EXPECT_EQ(type, "image2d_t");
                    EXPECT_EQ(access, static_cast<cl_kernel_arg_access_qualifier>(
                                          written.count(i) ? CL_KERNEL_ARG_ACCESS_WRITE_ONLY
                                                           : CL_KERNEL_ARG_ACCESS_READ_ONLY));
                }
            }
        }
    }

    krztest::CLTestDevice m_cl;
};

TEST_F(KernelSignatures, EveryEntryPointDeclaresItsImageArgumentsAndQualifiers) { CheckAll(false); }

TEST_F(KernelSignatures, TheBufferFormKeepsCountAndOrderWithFieldsAsBuffers) { CheckAll(true); }

TEST(KernelTable, BuildsEveryEntryPointOnceInFileOrder)
{
    const std::vector<KRZKernelEntry> &table = KRZKernelTable();
    ASSERT_EQ(table.size(), sizeof(kSignatures) / sizeof(kSignatures[0]));
    std::set<std::string> entries;
    // A vector searched with std::find, since pointers to members can be compared for equality but
    // have no order for a std::set.
    std::vector<OpenCLProgram *KRZModel::*> members;
    for (const KRZKernelEntry &k : table) {
        entries.insert(k.entry);
        if (std::find(members.begin(), members.end(), k.member) == members.end()) {
            members.push_back(k.member);
        }
        EXPECT_TRUE(QFile::exists(QString::fromStdString(KernelFolder() + "/" + k.file))) << k.file;
    }
    EXPECT_EQ(entries.size(), table.size());
    // Each entry needs its own program member in the model; if two shared one, the later program
    // would take the place of the earlier.
    EXPECT_EQ(members.size(), table.size());
}

// A kernel that reads a field beyond the grid's edges gives the same texels as an image
// build and as the buffer build of copy mode, and the GL texture holds them afterwards.
class FieldForms : public CopyModeTest
{
protected:
    static constexpr int kW = 5;
    static constexpr int kH = 3;

    static std::vector<float> Source()
    {
        std::vector<float> v;
        for (int r = 0; r < kH; ++r) {
            for (int c = 0; c < kW; ++c) {
                // The value spells out its position, for example 12 at column 2, row 1, so a wrong
                // texel can be traced to the cell it was read from.
                v.push_back(static_cast<float>(c + 10 * r));
            }
        }
        return v;
    }

    static std::vector<float> Expected()
    {
        const std::vector<float> s = Source();
        // Coordinates beyond the grid are moved to the nearest edge cell, the behaviour both
        // kernel forms have to show.
        auto at = [&s](int c, int r) {
            c = std::min(std::max(c, 0), kW - 1);
            r = std::min(std::max(r, 0), kH - 1);
            return s[static_cast<size_t>(r * kW + c)];
        };
        std::vector<float> v;
        for (int r = 0; r < kH; ++r) {
            for (int c = 0; c < kW; ++c) {
                // The factor 1000 keeps the two reads apart. At column 0, row 0 they give 0 and
                // 12, so 12000; at column 4, row 2 the second read is clamped to the corner and
                // the result is 24013. Whole numbers of this size are exact in a float, so the
                // results can be compared with ==.
                v.push_back(at(c - 1, r - 1) + 1000.0f * at(c + 2, r + 1));
            }
        }
        return v;
    }

    std::string File() const
    {
        return (krztest::SourceDir() + "/tests/model/testkernels/fieldedges.cl").toStdString();
    }
};

TEST_F(FieldForms, ImagesAndBuffersGiveTheSameClampedTexels)
{
    // Image form: built without the define, on images made by hand.
    std::vector<float> source = Source();
    cl::Program program(m_cl.context, ReadSource(File()));
    program.build(std::vector<cl::Device>{m_cl.device}, ("-I " + KernelFolder()).c_str());
    cl::Kernel kernel(program, "fieldedges");
    const cl::ImageFormat format(CL_R, CL_FLOAT);
    cl::Image2D src(m_cl.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, format, kW, kH, 0, source.data());
    cl::Image2D dst(m_cl.context, CL_MEM_WRITE_ONLY, format, kW, kH);
    kernel.setArg(0, kW);
    kernel.setArg(1, kH);
    kernel.setArg(2, src);
    kernel.setArg(3, dst);
    m_cl.queue.enqueueNDRangeKernel(kernel, cl::NullRange, cl::NDRange(kW, kH));
    std::vector<float> imageResult(static_cast<size_t>(kW * kH));
    // CL_TRUE makes the call wait until the texels are in the vector, which the comparison below
    // relies on.
    m_cl.queue.enqueueReadImage(dst, CL_TRUE, {0, 0, 0}, {kW, kH, 1}, 0, 0, imageResult.data());
    EXPECT_EQ(imageResult, Expected());

    // Buffer form: textures in copy mode, run as the model runs its kernels.
    OpenGLCLTexture in;
    OpenGLCLTexture out;
    ASSERT_EQ(in.Create2DRF32(m_cl.context, kW, kH, 0.0f, false, true), 0);
    // Filled with -1, which is no expected value, so texels the kernel did not write stand out.
    ASSERT_EQ(out.Create2DRF32(m_cl.context, kW, kH, -1.0f, false, true), 0);
    in.FillData2DRF32(source.data());
    OpenCLProgram p;
    // LoadProgram reports success with 1, unlike Create2DRF32 and Run, which are expected to
    // return 0.
    ASSERT_EQ(p.LoadProgram(m_cl.context, m_cl.device, File(), "fieldedges"), 1);
    p.PlaceArgument(0, kW);
    p.PlaceArgument(1, kH);
    p.PlaceArgument(2, &in);
    p.PlaceArgument(3, &out);
    p.SetRunDims(kW, kH, 0);
    ASSERT_EQ(p.Run(m_cl.context, m_cl.queue), 0);
    std::vector<float> bufferResult(static_cast<size_t>(kW * kH));
    m_cl.queue.enqueueReadBuffer(out.m_buffercl, CL_TRUE, 0, bufferResult.size() * sizeof(float),
                                 bufferResult.data());
    EXPECT_EQ(bufferResult, imageResult);

    // The kernel wrote into the buffer; this call carries the result over to the GL texture, so it
    // has to come before the texture is read.
    out.UpdateGLFromCL(m_cl.queue);
    EXPECT_EQ(krztest::ReadTextureRed32F(out.m_texgl, kW, kH), imageResult);
    in.Destroy();
    out.Destroy();
}

} // namespace
