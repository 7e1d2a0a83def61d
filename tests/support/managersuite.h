#pragma once

#include "openglcl/managertest.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace krztest {

// A suite of gl tests on one manager (window, GL and OpenCL) made for the
// suite: each test starts with the context current and no GL error pending,
// and fails when it leaves one.
class ManagerSuite : public ::testing::Test
{
protected:
    static inline OpenGLCLManager *manager = nullptr;

    static void SetUpTestSuite() { manager = StartManager(); }
    static void TearDownTestSuite()
    {
        if (manager != nullptr) {
            manager->Destroy();
        }
        delete manager;
        manager = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(manager, nullptr) << "no manager (tests run under xvfb-run)";
        glfwMakeContextCurrent(manager->window);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
};

} // namespace krztest
