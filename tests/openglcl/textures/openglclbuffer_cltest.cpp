/*
 * Follows the values of a buffer through its three copies: the host vector m_Data, the OpenCL
 * memory that kernels work on and the GL buffer m_vbo. In copy mode these do not change together;
 * an update call moves the values in one direction, and the tests check the other copies before
 * and after it. Further tests cover the element count derived from length and stride, the vertex
 * array layout, and which GL names remain after a destroy. The base fixture supplies the context,
 * queue and helpers.
 */
#include <gtest/gtest.h>

#include "openglcl/textures/copymodetest.h"

#include <vector>

namespace {

constexpr int kN = 50;

// The vector starts at -1, so a read that fails cannot pass for the zeros that several tests
// expect. The buffer must hold at least n floats.
std::vector<float> GLBufferContents(GLuint vbo, int n)
{
    std::vector<float> data(static_cast<size_t>(n), -1.0f);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(float)), data.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return data;
}

// Gives the expected kernel results in closed form. The values used here are small multiples of
// 0.5, which floats hold exactly, so whole vectors can be compared for equality.
std::vector<float> Ramp(int n, float factor, float offset)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[i] = factor * i + offset;
    }
    return v;
}

// Adds nothing to the base fixture but a suite name of its own.
class BufferCopyModeTest : public CopyModeTest
{
};

// The kernel turns element i into 2 * i, so the last one becomes 98. After the run the new values
// exist in OpenCL memory alone: the GL buffer still reads zero until UpdateGLFromCL, which also
// resets the written flag, and m_Data still reads zero until UpdateDataFromBuffer. Each old value
// is checked before its update, so the order of these lines matters.
TEST_F(BufferCopyModeTest, KernelOutputReachesGLAndTheHostCopyOnRequest)
{
    OpenGLCLDataBuffer<float> b;
    Create(b, kN, 1, true);
    EXPECT_TRUE(b.IsCopyMode());
    // Without GL sharing there is no OpenCL object made from the GL buffer, so this handle stays
    // empty.
    EXPECT_EQ(b.m_buffergl(), nullptr);
    EXPECT_EQ(b.m_size, kN * sizeof(float));

    OpenCLProgram p;
    Load(p, "twice");
    p.PlaceArgument(0, &b);
    p.PlaceArgument(1, kN);
    p.SetRunDims(kN, 0, 0);
    ASSERT_EQ(p.Run(m_cl.context, m_cl.queue), 0);
    EXPECT_TRUE(b.IsWrittenByCL());

    EXPECT_EQ(GLBufferContents(b.m_vbo, kN), std::vector<float>(kN, 0.0f));
    b.UpdateGLFromCL(m_cl.queue);
    EXPECT_FALSE(b.IsWrittenByCL());
    EXPECT_EQ(GLBufferContents(b.m_vbo, kN), Ramp(kN, 2.0f, 0.0f));

    EXPECT_EQ(b.m_Data, std::vector<float>(kN, 0.0f));
    b.UpdateDataFromBuffer(m_cl.queue);
    EXPECT_EQ(b.m_Data, Ramp(kN, 2.0f, 0.0f));
    b.DestroyBufferObject();
}

// Assigning m_Data alone changes the host copy; UpdateBufferFromData passes it on to the kernel.
// Element i goes in as 3 * i + 0.5 and comes out in the target as 3 * i + 1.5. The target is
// created without a vertex array, since it is read back to the host and not drawn.
TEST_F(BufferCopyModeTest, ChangedHostDataReachesKernelsAndThenGL)
{
    OpenGLCLDataBuffer<float> source;
    OpenGLCLDataBuffer<float> target;
    Create(source, kN, 2, true);
    Create(target, kN, 1, false);

    source.m_Data = Ramp(kN, 3.0f, 0.5f);
    source.UpdateBufferFromData(m_cl.queue);

    OpenCLProgram p;
    Load(p, "plusone");
    p.PlaceArgument(0, &source);
    p.PlaceArgument(1, &target);
    p.PlaceArgument(2, kN);
    p.SetRunDims(kN, 0, 0);
    ASSERT_EQ(p.Run(m_cl.context, m_cl.queue), 0);
    target.UpdateDataFromBuffer(m_cl.queue);
    EXPECT_EQ(target.m_Data, Ramp(kN, 3.0f, 1.5f));

    // The host values also reach the GL buffer that drawing uses.
    source.UpdateGLFromCL(m_cl.queue);
    EXPECT_EQ(GLBufferContents(source.m_vbo, kN), Ramp(kN, 3.0f, 0.5f));
    source.DestroyBufferObject();
}

// Once a stride is known, the count is the length divided by it, rounded down: with stride 2, 10
// gives 5, 7 gives 3 and 9 gives 4. The byte size follows the full length, so an odd last element
// is still stored.
TEST_F(BufferCopyModeTest, InitDataKeepsLeadingElementsAndCountsByTheStride)
{
    OpenGLCLDataBuffer<float> b;
    // Before any create: no stride yet, the count stays as it is.
    b.InitData(6);
    b.InitData(4);
    EXPECT_EQ(b.m_Data, std::vector<float>(4, 0.0f));
    EXPECT_EQ(b.m_dims[0], 0u);
    EXPECT_EQ(b.m_size, 16u);

    b.InitData(0);
    b.InitData(10);
    b.m_Data = Ramp(10, 1.0f, 1.0f);
    b.CreateBufferObject(m_cl.context, m_cl.queue, 10, 2, GL_FLOAT, GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE, true);
    EXPECT_EQ(b.m_dims[0], 5u);
    EXPECT_EQ(b.m_dims[1], 1u);
    EXPECT_EQ(b.m_dims[2], 1u);

    struct Case
    {
        int length;
        std::vector<float> data;
        size_t count;
    };
    // The cases build on each other. Cutting to 7 discards the old values 8 to 10, so growing to 9
    // fills the last two places with zeros. A negative length empties the buffer.
    const Case cases[] = {
        {7, {1, 2, 3, 4, 5, 6, 7}, 3},
        {9, {1, 2, 3, 4, 5, 6, 7, 0, 0}, 4},
        {-3, {}, 0},
    };
    for (const Case &c : cases) {
        b.InitData(c.length);
        EXPECT_EQ(b.m_Data, c.data) << c.length;
        EXPECT_EQ(b.m_dims[0], c.count) << c.length;
        EXPECT_EQ(b.m_size, c.data.size() * sizeof(float)) << c.length;
    }
    b.DestroyBufferObject();
}

// The first buffer's vertex array also reads the second buffer, as attribute 1. With m_stride at
// 3, dividing by the stride would give a count of 3; the expected 5 is 10 / 2. The first buffer
// keeps a plain pointer to the second, which therefore has to outlive it.
TEST_F(BufferCopyModeTest, SecondAttributeFormCountsHalfTheHostLength)
{
    OpenGLCLDataBuffer<float> velocity;
    Create(velocity, 10, 2, true);
    OpenGLCLDataBuffer<float> position;
    position.InitData(10);
    position.CreateBufferObjectWithSecondVertexAttribute(m_cl.context, m_cl.queue, 10, &velocity, 3, 2,
                                                         GL_FLOAT, GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE);
    EXPECT_EQ(position.m_dims[0], 5u);
    EXPECT_EQ(position.m_stride, 3);
    EXPECT_EQ(position.m_second, &velocity);

    GLint size0 = 0, size1 = 0, buffer0 = 0, buffer1 = 0, enabled0 = 0, enabled1 = 0;
    // Attribute queries answer for the bound vertex array, so it must be bound while they run. The
    // buffer recorded per attribute shows which of the two each one reads.
    glBindVertexArray(position.m_vao);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size0);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size1);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer0);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer1);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled0);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled1);
    glBindVertexArray(0);
    EXPECT_EQ(size0, 2);
    EXPECT_EQ(size1, 2);
    EXPECT_EQ(static_cast<GLuint>(buffer0), position.m_vbo);
    EXPECT_EQ(static_cast<GLuint>(buffer1), velocity.m_vbo);
    EXPECT_EQ(enabled0, 1);
    EXPECT_EQ(enabled1, 1);
    position.DestroyBufferObject();
    velocity.DestroyBufferObject();
}

// Attribute 0 of the vertex array holds a record; of one wider than an attribute can hold (the
// particles' five fluid properties) the first four components, a record apart, without a GL error.
TEST_F(BufferCopyModeTest, TheVertexArrayReadsEachRecordAndAtMostFourComponents)
{
    struct Case
    {
        int stride;
        GLint size;
    };
    // The buffer holds four records. For stride 5 the attribute takes 4 components and steps 5 * 4
    // = 20 bytes, so it passes over the fifth value of a record; asking GL for 5 components would
    // be an error.
    for (const Case &c : {Case{1, 1}, Case{2, 2}, Case{4, 4}, Case{5, 4}}) {
        SCOPED_TRACE(c.stride);
        OpenGLCLDataBuffer<float> b;
        Create(b, 4 * c.stride, c.stride, true);
        GLint size = 0, stride = 0, enabled = 0;
        glBindVertexArray(b.m_vao);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glBindVertexArray(0);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(stride, GLint(c.stride * sizeof(float)));
        EXPECT_EQ(enabled, 1);
        KRZ_EXPECT_NO_GL_ERROR();
        b.DestroyBufferObject();
    }
}

// The buffer is created with bind set to false, so it has no vertex array, and deleting the GL
// buffer must not depend on one. The name is saved first because the destroy resets m_vbo to 0.
TEST_F(BufferCopyModeTest, DestroyWithoutVertexArrayStillDeletesItsGLBuffer)
{
    OpenGLCLDataBuffer<float> b;
    Create(b, kN, 1, false);
    const GLuint vbo = b.m_vbo;
    b.DestroyBufferObject();
    EXPECT_EQ(b.m_vbo, 0u);
    EXPECT_FALSE(glIsBuffer(vbo));
    EXPECT_FALSE(b.m_created);
    // A second destroy finds nothing left to delete.
    b.DestroyBufferObject();
}

// Destroying the first buffer of a pair deletes the second one's GL buffer too, and has to reset
// its m_vbo. Suppose that name was 7: GL may hand 7 to the next buffer, and a velocity that still
// held 7 would then delete the wrong one.
TEST_F(BufferCopyModeTest, DestroyedPairLeavesNoStaleNameInTheSecondBuffer)
{
    OpenGLCLDataBuffer<float> velocity;
    Create(velocity, 10, 2, true);
    OpenGLCLDataBuffer<float> position;
    position.InitData(10);
    position.CreateBufferObjectWithSecondVertexAttribute(m_cl.context, m_cl.queue, 10, &velocity, 2, 2,
                                                         GL_FLOAT, GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE);
    const GLuint secondName = velocity.m_vbo;
    position.DestroyBufferObject();
    EXPECT_FALSE(glIsBuffer(secondName));
    EXPECT_EQ(velocity.m_vbo, 0u);
    EXPECT_EQ(position.m_second, nullptr);

    // A new buffer may get the freed name; the second buffer's own destroy leaves it alone.
    OpenGLCLDataBuffer<float> other;
    Create(other, 10, 2, true);
    velocity.DestroyBufferObject();
    EXPECT_TRUE(glIsBuffer(other.m_vbo));
    EXPECT_EQ(GLBufferContents(other.m_vbo, 10), std::vector<float>(10, 0.0f));
    other.DestroyBufferObject();
}

// The values are set before the create call, which alone has to bring them to both OpenCL and GL.
// Zeroing m_Data afterwards makes sure the numbers compared come from the device. GL is read
// directly here because GLBufferContents returns floats.
TEST_F(BufferCopyModeTest, IntBuffersWorkTheSameWay)
{
    OpenGLCLDataBuffer<int> b;
    b.InitData(8);
    for (int i = 0; i < 8; ++i) {
        b.m_Data[i] = 10 - i;
    }
    b.CreateBufferObject(m_cl.context, m_cl.queue, 8, 1, GL_INT, GL_DYNAMIC_DRAW, CL_MEM_READ_WRITE, true);
    b.m_Data.assign(8, 0);
    b.UpdateDataFromBuffer(m_cl.queue);
    EXPECT_EQ(b.m_Data, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3}));
    std::vector<int> gl(8, 0);
    glBindBuffer(GL_ARRAY_BUFFER, b.m_vbo);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 8 * sizeof(int), gl.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(gl, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3}));
    b.DestroyBufferObject();
}

} // namespace
