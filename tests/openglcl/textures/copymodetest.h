#pragma once

#include "support/gltestcontext.h"

#include <string>

#include "openglcl/kernels/openclprogram.h"
#include "openglcl/textures/openglclbuffer.h"
#include "support/cltest.h"

// The fixture of the buffer and texture tests: the shared GL context and an
// OpenCL device without GL sharing, so that every transfer takes the copy path.
class CopyModeTest : public krztest::GLTest
{
protected:
    void SetUp() override
    {
        krztest::GLTest::SetUp();
        m_cl = krztest::MakeCLTestDevice();
        krztest::TakeLog();
    }

    // Loads kernel name of the test kernels in testkernels/copies.cl.
    void Load(OpenCLProgram &p, const char *name)
    {
        const std::string file =
            (krztest::SourceDir() + "/tests/openglcl/textures/testkernels/copies.cl").toStdString();
        ASSERT_EQ(p.LoadProgram(m_cl.context, m_cl.device, file, name), 1);
    }

    // A float buffer of length elements, read and written by the kernels.
    void Create(OpenGLCLDataBuffer<float> &b, int length, int stride, bool bind)
    {
        b.InitData(length);
        b.CreateBufferObject(m_cl.context, m_cl.queue, length, stride, GL_FLOAT, GL_DYNAMIC_DRAW,
                             CL_MEM_READ_WRITE, bind);
    }

    krztest::CLTestDevice m_cl;
};
