#pragma once

#include <glad/gl.h>

#include <CL/opencl.hpp>

#include <atomic>
#include <cstddef>
#include <vector>

#include "common/glclutil/openclutil.h"
#include "openglcl/openglprogram.h"

// A GL vertex buffer with a separate OpenCL buffer that kernels receive. On a context
// shared with GL, m_buffergl is the CL view of the GL buffer and the kernel wrapper copies
// into it after each run; in copy mode there is no such view and UpdateGLFromCL copies.
class OpenGLCLBuffer
{
public:
    cl::Buffer m_buffercl;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    cl::BufferGL m_buffergl;
    size_t m_dims[3] = {0, 0, 0};
    size_t m_size = 0;
    int m_NDrawItems = 0;
    bool m_NDrawItemsSet = false;
    OpenGLCLBuffer *m_second = nullptr;

    OpenGLCLBuffer() = default;
    OpenGLCLBuffer(const OpenGLCLBuffer &) = delete;
    OpenGLCLBuffer &operator=(const OpenGLCLBuffer &) = delete;

    void SetNumberOfDrawItems(int n)
    {
        m_NDrawItems = n;
        m_NDrawItemsSet = true;
    }

    // Copy mode only: when OpenCL wrote the buffer since the last copy, m_size bytes of it
    // into m_vbo. The caller holds the GL context; the read waits for queued kernels.
    void UpdateGLFromCL(cl::CommandQueue &q)
    {
        // Cleared before the read, so a kernel that marks the buffer meanwhile is copied next time.
        if (!m_CopyMode || !m_WrittenByCL.exchange(false)) {
            return;
        }
        std::vector<unsigned char> bytes(m_size);
        q.enqueueReadBuffer(m_buffercl, CL_TRUE, 0, m_size, bytes.data());
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_size), bytes.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    void MarkWrittenByCL() { m_WrittenByCL.store(true); }
    bool IsWrittenByCL() const { return m_WrittenByCL.load(); }
    bool IsCopyMode() const { return m_CopyMode; }

protected:
    bool m_CopyMode = false;
    std::atomic<bool> m_WrittenByCL{false};
};

// A buffer of T (float or int) with a host copy of its elements.
template <typename T>
class OpenGLCLDataBuffer : public OpenGLCLBuffer
{
    static_assert(sizeof(T) == 4, "GL and CL buffers hold 4-byte elements");

public:
    int m_Length = 0;
    int m_stride = 0;
    std::vector<T> m_Data;
    bool m_created = false;
    bool m_bound = false;

    // Sizes the host copy. A re-initialisation keeps the leading elements and, once a
    // create operation has set the stride, updates the element count.
    int InitData(int length)
    {
        length = length < 0 ? 0 : length;
        const int previous = m_Length;
        m_Length = length;
        if (previous == 0) {
            m_Data.assign(static_cast<size_t>(length), T(0));
            m_size = static_cast<size_t>(length) * sizeof(T);
            return 0;
        }
        m_Data.resize(static_cast<size_t>(length), T(0));
        m_size = static_cast<size_t>(length) * sizeof(T);
        if (m_stride != 0) {
            SetDims(static_cast<size_t>(length / m_stride));
        }
        return 0;
    }

    // `length` is not consulted: the size comes from InitData.
    int CreateBufferObject(cl::Context &c, cl::CommandQueue &q, int length, int stride,
                           GLenum datatype, GLenum usage, cl_mem_flags mem_flags, bool bind)
    {
        (void)length;
        m_created = true;
        m_vbo = createBuffer(m_Length, m_Data.data(), usage);
        MakeGLView(c, mem_flags);
        if (bind) {
            m_bound = true;
            glGenVertexArrays(1, &m_vao);
            glBindVertexArray(m_vao);
            glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
            // An attribute holds at most four components: of a wider record (the particles'
            // five fluid properties) it reads the first four, a record apart.
            glVertexAttribPointer(0, stride < 4 ? stride : 4, datatype, GL_FALSE,
                                  static_cast<GLsizei>(stride * sizeof(T)), nullptr);
            glEnableVertexAttribArray(0);
            glBindVertexArray(0);
        }
        MakeCLBuffer(c, q);
        SetDims(stride > 0 ? static_cast<size_t>(m_Length / stride) : 0);
        m_stride = stride;
        return 0;
    }

    // Attribute 0: 2 components of `datatype` from this buffer; attribute 1: `stride2`
    // floats from `in_second`, which must have been created before.
    int CreateBufferObjectWithSecondVertexAttribute(cl::Context &c, cl::CommandQueue &q, int length,
                                                    OpenGLCLDataBuffer<float> *in_second, int stride,
                                                    int stride2, GLenum datatype, GLenum usage,
                                                    cl_mem_flags mem_flags)
    {
        (void)length;
        m_created = true;
        m_vbo = createBuffer(m_Length, m_Data.data(), usage);
        MakeGLView(c, mem_flags);
        m_second = in_second;
        m_bound = true;
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glVertexAttribPointer(0, 2, datatype, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, in_second->m_vbo);
        glVertexAttribPointer(1, stride2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(1);
        glBindVertexArray(0);
        MakeCLBuffer(c, q);
        SetDims(static_cast<size_t>(m_Length / 2));
        m_stride = stride;
        return 0;
    }

    // Host copy into the OpenCL buffer.
    int UpdateBufferFromData(cl::CommandQueue &q)
    {
        if (m_CopyMode) {
            q.enqueueWriteBuffer(m_buffercl, CL_TRUE, 0, HostBytes(), m_Data.data());
            q.finish();
            // Drawing sees the new values after the next UpdateGLFromCL.
            MarkWrittenByCL();
            return 0;
        }
        WithGLObjectsAcquired(q, {m_buffergl}, [&]() {
            q.enqueueWriteBuffer(m_buffercl, CL_TRUE, 0, HostBytes(), m_Data.data());
        });
        return 0;
    }

    // OpenCL buffer into the host copy.
    int UpdateDataFromBuffer(cl::CommandQueue &q)
    {
        if (m_CopyMode) {
            q.enqueueReadBuffer(m_buffercl, CL_TRUE, 0, HostBytes(), m_Data.data());
            q.finish();
            return 0;
        }
        WithGLObjectsAcquired(q, {m_buffergl}, [&]() {
            q.enqueueReadBuffer(m_buffercl, CL_TRUE, 0, HostBytes(), m_Data.data());
        });
        return 0;
    }

    // Deletes the GL buffer of a created buffer and, when bound, its vertex array (the CL
    // objects go with the buffer object). The second buffer's GL buffer is deleted too and its
    // name cleared there, so its own destroy cannot delete a name that was given out again:
    // destroy a buffer before the buffer it holds as second attribute.
    int DestroyBufferObject()
    {
        if (!m_created) {
            return 0;
        }
        deleteBuffer(m_vbo);
        if (m_bound) {
            glDeleteVertexArrays(1, &m_vao);
            m_vao = 0;
        }
        m_created = false;
        if (m_second != nullptr) {
            deleteBuffer(m_second->m_vbo);
            m_second = nullptr;
        }
        return 0;
    }

private:
    size_t HostBytes() const { return static_cast<size_t>(m_Length) * sizeof(T); }

    void SetDims(size_t count)
    {
        m_dims[0] = count;
        m_dims[1] = 1;
        m_dims[2] = 1;
    }

    void MakeGLView(cl::Context &c, cl_mem_flags mem_flags)
    {
        m_CopyMode = !CLContextSharesGL(c);
        if (!m_CopyMode) {
            m_buffergl = cl::BufferGL(c, mem_flags, m_vbo);
        }
    }

    void MakeCLBuffer(cl::Context &c, cl::CommandQueue &q)
    {
        m_buffercl = cl::Buffer(c, CL_MEM_READ_WRITE, HostBytes());
        q.enqueueWriteBuffer(m_buffercl, CL_TRUE, 0, HostBytes(), m_Data.data());
        m_WrittenByCL.store(false);
    }
};
