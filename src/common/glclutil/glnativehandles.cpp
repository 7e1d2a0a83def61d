/*
 * Turns a GLFW window into the native handles that OpenCL sharing and an input poll need, with one
 * branch for Windows and one for X11 with GLX.
 */
#include "common/glclutil/glnativehandles.h"

// The native handles come from GLFW; this file alone sees the window system's headers.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#if defined(_WIN32)
#define GLFW_EXPOSE_NATIVE_WIN32
#define GLFW_EXPOSE_NATIVE_WGL
#else
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#endif
#include <GLFW/glfw3native.h>
#if !defined(_WIN32)
#include <X11/Xlib.h>
#endif

// Each key is followed by its value, so the caller can append more pairs before the ending 0.
std::vector<cl_context_properties> GLSharingContextProperties(GLFWwindow *window)
{
#if defined(_WIN32)
    return {CL_GL_CONTEXT_KHR, reinterpret_cast<cl_context_properties>(glfwGetWGLContext(window)),
            CL_WGL_HDC_KHR,
            reinterpret_cast<cl_context_properties>(GetDC(glfwGetWin32Window(window)))};
#else
    return {CL_GL_CONTEXT_KHR, reinterpret_cast<cl_context_properties>(glfwGetGLXContext(window)),
            CL_GLX_DISPLAY_KHR, reinterpret_cast<cl_context_properties>(glfwGetX11Display())};
#endif
}

int WindowSystemEventSocket()
{
#if defined(_WIN32)
    return -1;
#else
    Display *display = glfwGetX11Display();
    // Without an X11 display there is no connection to ask for its number.
    return display != nullptr ? ConnectionNumber(display) : -1;
#endif
}
