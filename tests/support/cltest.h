#pragma once

// Helpers of the cl tests: the OpenCL device they run on and the log they read.
// Header only; the test's library brings OpenCL and the log.

#include <CL/opencl.hpp>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/error/krzerror.h"
#include "support/messagelog.h"
#include "support/testpaths.h"

namespace krztest {

// Compiled kernels are cached in the build tree, so repeated runs build in milliseconds.
inline void UseBuildTreeKernelCache()
{
    if (qEnvironmentVariableIsEmpty("POCL_CACHE_DIR")) {
        const QString dir = QDir::cleanPath(BinDir() + "/../pocl-cache");
        QDir().mkpath(dir);
        qputenv("POCL_CACHE_DIR", dir.toUtf8());
    }
}

// The first device of the first platform, a context with only CL_CONTEXT_PLATFORM (no
// GL sharing, so copy mode) and an in-order queue.
struct CLTestDevice
{
    cl::Platform platform;
    cl::Device device;
    cl::Context context;
    cl::CommandQueue queue;
};

inline CLTestDevice MakeCLTestDevice()
{
    UseBuildTreeKernelCache();
    CLTestDevice d;
    std::vector<cl::Platform> platforms;
    cl::Platform::get(&platforms);
    d.platform = platforms.at(0);
    std::vector<cl::Device> devices;
    d.platform.getDevices(CL_DEVICE_TYPE_ALL, &devices);
    d.device = devices.at(0);
    const cl_context_properties props[] = {
        CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(d.platform()), 0};
    d.context = cl::Context(d.device, props);
    d.queue = cl::CommandQueue(d.context, d.device, 0);
    return d;
}

// The log's pending messages as "level|text"; the log is set up at the first call.
inline QStringList TakeLog()
{
    EnsureLog();
    return LogLines(GetMessages());
}

} // namespace krztest
