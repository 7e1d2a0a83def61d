#pragma once

#include <CL/opencl.hpp>
#include <QList>
#include <QString>

#include <string>
#include <vector>

class OpenGLCLBuffer;
class OpenGLCLTexture;

// One kernel argument: its index, the value or object, and an element count (always 1).
template <typename A>
struct CLProgramArgument
{
    int id = 0;
    A data{};
    int length = 1;
};

// One OpenCL kernel built from one source file, its arguments bound by index, and the
// shape of its launch. Used by one thread at a time.
class OpenCLProgram
{
public:
    QString m_programpath;
    cl::Program m_program;
    cl::Kernel m_kernel;
    int m_RunDimCount = 0;
    int m_RunDims[3] = {0, 0, 0};

    QList<CLProgramArgument<OpenGLCLBuffer *>> argumentlist_buffer;
    QList<CLProgramArgument<OpenGLCLTexture *>> argumentlist_texture;
    QList<CLProgramArgument<float>> argumentlist_float;
    QList<CLProgramArgument<int>> argumentlist_int;
    QList<CLProgramArgument<double>> argumentlist_double;

    OpenCLProgram() = default;
    OpenCLProgram(const OpenCLProgram &) = delete;
    OpenCLProgram &operator=(const OpenCLProgram &) = delete;

    // Builds `file` for `d` and creates the kernel `name`; drops all placed arguments.
    // Build errors are logged; a missing kernel then throws cl::Error ("clCreateKernel").
    int LoadProgram(cl::Context c, cl::Device d, std::string file, std::string name);

    // Each binds `arg` to argument `index`, replacing whatever was bound there.
    void PlaceArgument(int index, OpenGLCLBuffer *arg);
    void PlaceArgument(int index, OpenGLCLTexture *arg);
    void PlaceArgument(int index, float arg);
    void PlaceArgument(int index, int arg);
    void PlaceArgument(int index, double arg);
    void RemoveArgumentWithIndex(int index);

    // The launch dimensions are the leading sizes above 0 (at most three).
    void SetRunDims(int x, int y, int z);

    // Whether the kernel can write argument `index`: an image not declared read_only, or
    // a buffer not declared const or __constant. True where the driver does not say.
    bool ArgumentMayBeWritten(int index) const;

    int SetArgumentsForExecution(cl::Context &c, cl::CommandQueue &q);
    // Launches and waits for the queue: 0, or -1 (nothing done) without 1 to 3 dimensions.
    // Each dimension is widened to a multiple of 16, so kernels skip the extra items.
    // Copy mode: a bound texture that GL drew into reaches the kernel first (the GL
    // context must be current then); afterwards only the buffers and textures that the
    // kernel can write are marked written by OpenCL.
    int Run(cl::Context &c, cl::CommandQueue &q);

private:
    // By argument index, read from the kernel when it is loaded.
    std::vector<bool> m_ArgMayBeWritten;
};
