#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CL/opencl.hpp>
#include <QString>

// Names by which platforms are recognised.
extern const QString NVIDIA_PLATFORM;
extern const QString AMD_PLATFORM;
extern const QString MESA_PLATFORM;
extern const QString INTEL_PLATFORM;
extern const QString APPLE_PLATFORM;
extern QString PREFERRED_PLATFORM;

// The extension that lets a device share memory with OpenGL.
const std::string CL_GL_SHARING_EXT = "cl_khr_gl_sharing";

// Sets PREFERRED_PLATFORM to the known platform name equal to `s` (case-sensitive).
void SetPlatformPreference(const QString &s, int preferred_id);

// The first platform in preference order; ends the process with 252 when there is none.
cl::Platform getPlatform();
// The first platform whose name contains `pName`; a null platform and error 1 when none does.
// A failing query logs and throws the integer 1.
cl::Platform getPlatform(std::string pName, cl_int &error);

// Logs every platform and its GPU devices; a failing query logs and throws the integer 1.
void ListPlatforms();

// The failing OpenCL function's name ("empty" when the error has none) and the code in
// parentheses, e.g. "clGetPlatformIDs(-1001)".
QString CLErrorText(const cl::Error &e);
// An OpenCL information text without the terminating zeros some drivers count in.
QString CLInfoText(const std::string &s);

// Whether the device lists the extension `pName`. An unreadable list counts as absent.
bool checkExtnAvailability(cl::Device pDevice, std::string pName);

// An unbuilt program made from the text of `file` (empty when the file cannot be read).
cl::Program getProgram(cl::Context pContext, std::string file, cl_int &error);

// The symbolic name of an OpenCL 1.0 error code, "unknown error code" otherwise.
const char *OCL_GetErrorString(cl_int error);

// The type word of the device listing: exact single type values only.
QString CLDeviceTypeText(cl_device_type type);

// One "Found Device " line of the listing; memory in bytes, shown in units of 10^6.
QString FormatCLDeviceLine(const QString &name, int index, cl_device_type type,
                           const QString &version, cl_ulong memBytes, cl_uint computeUnits,
                           cl_uint clockMHz, bool glInterop);

// The devices of `type` on `platform`; a platform without such devices gives an empty list.
std::vector<cl::Device> CLDevicesOfType(const cl::Platform &platform, cl_device_type type);

// True when the context was made against a GL context (CL_GL_CONTEXT_KHR); otherwise the
// GL and CL objects are separate and copied explicitly (copy mode).
bool CLContextSharesGL(const cl::Context &context);

// Shared mode: hands `objects` from GL to OpenCL, runs `work` on the queue and
// hands them back, also when `work` throws (the error then goes on); returns
// when the queue is done.
void WithGLObjectsAcquired(cl::CommandQueue &q, const std::vector<cl::Memory> &objects,
                           const std::function<void()> &work);
