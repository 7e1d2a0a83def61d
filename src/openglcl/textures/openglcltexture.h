#pragma once

#include <glad/gl.h>

#include <CL/opencl.hpp>
#include <QImage>
#include <QString>

#include <atomic>
#include <cstddef>

class cTMap;

// A 2D GL texture that OpenCL kernels can use and that can be a render target. On a context
// shared with GL, kernels get the GL texture itself as the image m_texcl; on any other
// context (copy mode) they get m_buffercl, a separate read-write buffer of width x height
// floats in row-major order (a CPU device reads it far faster than an image), and the
// Update/Fill operations copy between the two. Every operation needs the GL context current
// on the calling thread.
class OpenGLCLTexture
{
public:
    QImage m_Image;
    cl::Image2D m_texcl;
    cl::Buffer m_buffercl;
    size_t m_dims[3] = {0, 0, 0};
    GLuint m_FramebufferName = 0;
    GLuint m_texgl = 0;
    bool m_IsFrambuffer = false;

    OpenGLCLTexture() = default;
    OpenGLCLTexture(const OpenGLCLTexture &) = delete;
    OpenGLCLTexture &operator=(const OpenGLCLTexture &) = delete;

    int Create2DRF32(cl::Context &c, int width, int height, float value_init, bool render_target,
                     bool use_cl);
    // Without use_cl the texture has no OpenCL side (CLMemory() stays null).
    int Create2DRF32Linear(cl::Context &c, int width, int height, float value_init,
                           bool render_target, bool use_cl = true);
    // 250 when the OpenCL side cannot be made (the GL texture stays, m_dims unset).
    int Create2DFromMap(cl::Context &c, cTMap *map, bool render_target, bool flipv);
    // RGBA bytes with mipmaps; 1 when the file cannot be read.
    int Create2DFromFile(QString path);
    // width x height floats (the first two m_dims) into the texture, and into its OpenCL side.
    int FillData2DRF32(void *data);
    // Deletes the GL texture and its framebuffer.
    int Destroy();

    // Copy mode only (no-ops on a shared context); all on the caller's in-order queue.
    // When OpenCL wrote the buffer since the last copy: buffer into the GL texture.
    void UpdateGLFromCL(cl::CommandQueue &q);
    // GL texture into the buffer.
    void UpdateCLFromGL(cl::CommandQueue &q);
    // The OpenCL side's texels, row by row, into `host` (m_dims[0] x m_dims[1] floats).
    void ReadCL(cl::CommandQueue &q, float *host);
    // Every texel of the OpenCL side becomes `value`, without a GL call in copy mode.
    void FillCL(cl::CommandQueue &q, float value);

    // What a kernel receives: the image, or in copy mode the buffer; null without an OpenCL side.
    const cl::Memory &CLMemory() const;

    // Copy mode: which side holds the newest texels. A kernel that may have
    // written the OpenCL side marks it written by OpenCL; a GL draw into the texture
    // marks it written by GL, and the next kernel run that binds it copies it
    // over first. Each mark clears the other; a copy clears both.
    void MarkWrittenByCL();
    bool IsWrittenByCL() const { return m_WrittenByCL.load(); }
    void MarkWrittenByGL();
    bool IsWrittenByGL() const { return m_WrittenByGL.load(); }
    bool IsCopyMode() const { return m_CopyMode; }

private:
    // The body of both float forms; linear picks the linearly filtered texture.
    int CreateFilledRF32(cl::Context &c, int width, int height, float value_init, bool render_target,
                         bool use_cl, bool linear);
    void MakeCLSide(cl::Context &c, int width, int height, const float *hostData);
    void MakeRenderTarget();

    bool m_CopyMode = false;
    std::atomic<bool> m_WrittenByCL{false};
    std::atomic<bool> m_WrittenByGL{false};
};
