#pragma once

#include <vector>

#include <CL/opencl.hpp>

struct GLFWwindow;

// The context properties that tie an OpenCL context to the GL context current on the
// calling thread, which must be `window`'s (without the closing platform entry and 0).
std::vector<cl_context_properties> GLSharingContextProperties(GLFWwindow *window);

// The window system's connection that GLFW reads its events from, for a poll on
// input; -1 where GLFW's events come through the toolkit's own dispatch.
int WindowSystemEventSocket();
