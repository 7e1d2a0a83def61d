/*
 * Builds one OpenCL kernel from a source file and launches it with the arguments placed on it.
 * Arguments wait in five lists, one per value type, until Run sets them on the kernel, chooses the
 * launch ranges and enqueues it. LoadProgram comes first: it empties those lists and records which
 * arguments the kernel can write. Run then takes one of two paths: with GL sharing it acquires the
 * GL objects around the kernel and copies the results across, otherwise it works on plain OpenCL
 * memory and marks what GL has to fetch later.
 */
#include "openglcl/kernels/openclprogram.h"

#include <glad/gl.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QCoreApplication>

#include <vector>

#include "common/error/krzerror.h"
#include "common/glclutil/openclutil.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"

namespace {

// Kernels include from the kernels folder beside the program, wherever it was
// moved or installed; the argument information tells which arguments a kernel writes.
std::string BuildOptions()
{
    std::string options = "-cl-kernel-arg-info";
    // applicationDirPath needs a QCoreApplication; without one the build goes on with no include
    // folder, so kernels with includes from there will not compile.
    if (QCoreApplication::instance() == nullptr) {
        return options;
    }
    const std::string dir = (QCoreApplication::applicationDirPath() + "/kernels").toStdString();
    // Build options are split at spaces, so a folder such as "/my apps/kernels" has to be quoted
    // to stay one option.
    if (dir.find(' ') != std::string::npos) {
        return options + " -I \"" + dir + "\"";
    }
    return options + " -I " + dir;
}

// Images report an access qualifier, so that is asked first; buffers and plain values report NONE
// and are judged by address space, then by const. A plain non-const value therefore also counts as
// written, which has no effect because Run asks only about buffers and textures.
bool MayBeWritten(const cl::Kernel &kernel, cl_uint index)
{
    try {
        const cl_kernel_arg_access_qualifier access =
            kernel.getArgInfo<CL_KERNEL_ARG_ACCESS_QUALIFIER>(index);
        if (access != CL_KERNEL_ARG_ACCESS_NONE) {
            return access != CL_KERNEL_ARG_ACCESS_READ_ONLY;
        }
        if (kernel.getArgInfo<CL_KERNEL_ARG_ADDRESS_QUALIFIER>(index) == CL_KERNEL_ARG_ADDRESS_CONSTANT) {
            return false;
        }
        return (kernel.getArgInfo<CL_KERNEL_ARG_TYPE_QUALIFIER>(index) & CL_KERNEL_ARG_TYPE_CONST) == 0;
    } catch (const cl::Error &) {
        // When the driver withholds the information the answer leans towards written: the cost is
        // a needless copy back, whereas a wrong "no" would leave GL with old data.
        return true;
    }
}

// Rounds up to a multiple of 16 in integer arithmetic: 100 gives 115 / 16 = 7, so 112, while 96
// stays 96. Expects n above 0, as a negative n would wrap to a huge size.
cl::size_type Widened(int n)
{
    const cl::size_type size = static_cast<cl::size_type>(n);
    return (size + 15) / 16 * 16;
}

template <typename A>
void RemoveFrom(QList<CLProgramArgument<A>> &list, int index)
{
    // Runs from the end so that a removal shifts only entries that have already been visited.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).id == index) {
            list.removeAt(i);
        }
    }
}

// Does not look for an earlier record with the same index; the PlaceArgument overloads remove that
// first.
template <typename A>
void Append(QList<CLProgramArgument<A>> &list, int index, A arg)
{
    CLProgramArgument<A> record;
    record.id = index;
    record.data = arg;
    record.length = 1;
    list.append(record);
}

} // namespace

int OpenCLProgram::LoadProgram(cl::Context c, cl::Device d, std::string file, std::string name)
{
    AddMessage("compiling " + QString::fromStdString(file) + " " + QString::fromStdString(name), 3);

    argumentlist_buffer.clear();
    argumentlist_texture.clear();
    argumentlist_float.clear();
    argumentlist_int.clear();
    argumentlist_double.clear();

    // Without GL sharing the model's fields are plain buffers (see kernels/model_fields.h).
    const std::string options =
        BuildOptions() + (CLContextSharesGL(c) ? std::string() : std::string(" -D KRZ_FIELDS_AS_BUFFERS=1"));
    m_programpath = QString::fromStdString(file);

    // A failed creation leaves a null program; building it reports the failure.
    cl_int error = 0;
    m_program = getProgram(c, file, error);

    try {
        m_program.build(std::vector<cl::Device>{d}, options.c_str());
        AddMessage("sucessfully compiled " + QString::fromStdString(name), 3);
    } catch (const cl::Error &e) {
        AddMessage("compilation error " + QString::fromUtf8(e.what()) + "(" + QString::number(e.err()) +
                       ") " + OCL_GetErrorString(e.err()),
                   0);
        // Only this error has a build log to show; other errors, such as those from a null
        // program, end with the message above.
        if (e.err() == CL_BUILD_PROGRAM_FAILURE) {
            m_program.getBuildInfo<CL_PROGRAM_BUILD_STATUS>(d);
            const std::string device = d.getInfo<CL_DEVICE_NAME>();
            const std::string log = m_program.getBuildInfo<CL_PROGRAM_BUILD_LOG>(d);
            AddMessage("Build log for " + QString::fromStdString(device).remove(QChar('\0')) + ": \n" +
                           QString::fromStdString(log),
                       0);
        }
    }

    // Created as a local first: if this throws, m_kernel and m_ArgMayBeWritten still belong
    // together, although m_program and the argument lists have already changed.
    cl::Kernel kernel(m_program, name.c_str());
    m_kernel = kernel;

    // Filled in argument order, so the position in the vector is the argument index.
    m_ArgMayBeWritten.clear();
    const cl_uint count = m_kernel.getInfo<CL_KERNEL_NUM_ARGS>();
    for (cl_uint i = 0; i < count; ++i) {
        m_ArgMayBeWritten.push_back(MayBeWritten(m_kernel, i));
    }
    return 1;
}

bool OpenCLProgram::ArgumentMayBeWritten(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_ArgMayBeWritten.size()) {
        return true;
    }
    return m_ArgMayBeWritten[static_cast<size_t>(index)];
}

// Only records the pointer; the kernel sees it at the next Run, so the object must live until
// then. The index is cleared in all lists because it may have held another type before.
void OpenCLProgram::PlaceArgument(int index, OpenGLCLBuffer *arg)
{
    RemoveArgumentWithIndex(index);
    Append(argumentlist_buffer, index, arg);
}

void OpenCLProgram::PlaceArgument(int index, OpenGLCLTexture *arg)
{
    RemoveArgumentWithIndex(index);
    Append(argumentlist_texture, index, arg);
}

// The C++ type of the value selects the overload and with it the bytes sent: 1 is an int, 1.0f a
// float, 1.0 a double. It has to match the kernel's parameter; an int sent to a float parameter
// has the right size, so its bits would be misread without an error.
void OpenCLProgram::PlaceArgument(int index, float arg)
{
    RemoveArgumentWithIndex(index);
    Append(argumentlist_float, index, arg);
}

void OpenCLProgram::PlaceArgument(int index, int arg)
{
    RemoveArgumentWithIndex(index);
    Append(argumentlist_int, index, arg);
}

void OpenCLProgram::PlaceArgument(int index, double arg)
{
    RemoveArgumentWithIndex(index);
    Append(argumentlist_double, index, arg);
}

// Forgets the record only. The OpenCL kernel object keeps the last value set for that index until
// another one is set.
void OpenCLProgram::RemoveArgumentWithIndex(int index)
{
    RemoveFrom(argumentlist_buffer, index);
    RemoveFrom(argumentlist_texture, index);
    RemoveFrom(argumentlist_float, index);
    RemoveFrom(argumentlist_int, index);
    RemoveFrom(argumentlist_double, index);
}

void OpenCLProgram::SetRunDims(int x, int y, int z)
{
    m_RunDims[0] = x;
    m_RunDims[1] = y;
    m_RunDims[2] = z;
    m_RunDimCount = 0;
    // Stops at the first size that is not positive: (64, 32, 0) gives 2 dimensions, (64, 0, 8)
    // gives 1 and (0, 8, 8) gives 0, which Run refuses.
    for (int i = 0; i < 3 && m_RunDims[i] > 0; ++i) {
        m_RunDimCount = i + 1;
    }
}

int OpenCLProgram::SetArgumentsForExecution(cl::Context &c, cl::CommandQueue &q)
{
    Q_UNUSED(c);
    Q_UNUSED(q);
    // A null object is refused here rather than dereferenced.
    for (const auto &a : argumentlist_buffer) {
        if (a.data == nullptr) {
            throw cl::Error(CL_INVALID_MEM_OBJECT, "clSetKernelArg");
        }
        // Kernels work on m_buffercl; with GL sharing, Run copies it to m_buffergl afterwards.
        m_kernel.setArg(static_cast<cl_uint>(a.id), a.data->m_buffercl);
    }
    for (const auto &a : argumentlist_texture) {
        if (a.data == nullptr) {
            throw cl::Error(CL_INVALID_MEM_OBJECT, "clSetKernelArg");
        }
        m_kernel.setArg(static_cast<cl_uint>(a.id), a.data->CLMemory());
    }
    for (const auto &a : argumentlist_float) {
        m_kernel.setArg(static_cast<cl_uint>(a.id), a.data);
    }
    for (const auto &a : argumentlist_int) {
        m_kernel.setArg(static_cast<cl_uint>(a.id), a.data);
    }
    for (const auto &a : argumentlist_double) {
        m_kernel.setArg(static_cast<cl_uint>(a.id), a.data);
    }
    return 0;
}

int OpenCLProgram::Run(cl::Context &c, cl::CommandQueue &q)
{
    // Checked before anything is bound or handed over.
    if (m_RunDimCount < 1 || m_RunDimCount > 3) {
        return -1;
    }

    // Has to stay ahead of the loops below: it throws on a null buffer or texture, and they
    // dereference a.data without a check.
    SetArgumentsForExecution(c, q);

    // The work-group is 16 along each dimension and the global size is widened to fit it: 100 by
    // 50 runs as 112 by 64. Three dimensions make groups of 4096 items, and a device with a lower
    // limit rejects the launch with an exception.
    cl::NDRange global;
    cl::NDRange local;
    if (m_RunDimCount == 1) {
        global = cl::NDRange(Widened(m_RunDims[0]));
        local = cl::NDRange(16);
    } else if (m_RunDimCount == 2) {
        global = cl::NDRange(Widened(m_RunDims[0]), Widened(m_RunDims[1]));
        local = cl::NDRange(16, 16);
    } else {
        global = cl::NDRange(Widened(m_RunDims[0]), Widened(m_RunDims[1]), Widened(m_RunDims[2]));
        local = cl::NDRange(16, 16, 16);
    }

    if (!CLContextSharesGL(c)) {
        // Copy mode: kernels see what GL drew into a bound texture. That copy needs
        // the GL context; the kernels themselves run without one.
        for (const auto &a : argumentlist_texture) {
            if (a.data->IsWrittenByGL()) {
                if (glfwGetCurrentContext() == nullptr) {
                    AddMessage("A texture drawn in GL reaches OpenCL only with the GL context current; "
                               "the kernel reads its older texels",
                               0);
                } else {
                    a.data->UpdateCLFromGL(q);
                }
            }
        }
        q.enqueueNDRangeKernel(m_kernel, cl::NullRange, global, local);
        // Waits for the kernel, so the marks below are set only once the results exist.
        q.finish();
        // What the kernel can write tells the GL side what to copy back.
        for (const auto &a : argumentlist_buffer) {
            if (ArgumentMayBeWritten(a.id)) {
                a.data->MarkWrittenByCL();
            }
        }
        for (const auto &a : argumentlist_texture) {
            if (ArgumentMayBeWritten(a.id)) {
                a.data->MarkWrittenByCL();
            }
        }
        return 0;
    }

    // GL must have finished with the shared objects before OpenCL acquires them. This path needs a
    // current GL context.
    glFinish();

    std::vector<cl::Memory> objects;
    for (const auto &a : argumentlist_buffer) {
        // The GL-side buffer is the one to acquire; m_buffercl is not listed.
        objects.push_back(a.data->m_buffergl);
    }
    for (const auto &a : argumentlist_texture) {
        objects.push_back(a.data->m_texcl);
    }

    WithGLObjectsAcquired(q, objects, [&]() {
        q.enqueueNDRangeKernel(m_kernel, cl::NullRange, global, local);
        for (const auto &a : argumentlist_buffer) {
            // Copies the whole buffer while the GL objects are still acquired. No event ties the
            // copy to the kernel, so their order rests on an in-order queue. Every placed buffer
            // is copied, including those the kernel only reads.
            q.enqueueCopyBuffer(a.data->m_buffercl, a.data->m_buffergl, 0, 0, a.data->m_size);
        }
    });
    return 0;
}
