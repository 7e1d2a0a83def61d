/*
 * Wraps the OpenCL C++ bindings for the rest of the program: finding platforms and devices,
 * logging them, loading program text, naming error codes and lending GL objects to OpenCL.
 * Failures are reported in different ways: the platform searches log and throw the integer 1,
 * getProgram fills an error argument, and the extension check answers false. PREFERRED_PLATFORM is
 * the one piece of changeable state; SetPlatformPreference writes it and getPlatform without
 * arguments reads it, so the preference has to be set before that call.
 */
#include "common/glclutil/openclutil.h"

#include <cstdlib>
#include <iostream>

#include <QByteArray>
#include <QFile>

#include "common/error/krzerror.h"

const QString NVIDIA_PLATFORM = QStringLiteral("NVIDIA");
const QString AMD_PLATFORM = QStringLiteral("AMD");
const QString MESA_PLATFORM = QStringLiteral("Clover");
const QString INTEL_PLATFORM = QStringLiteral("Intel");
const QString APPLE_PLATFORM = QStringLiteral("Apple");
// A copy of one of the names above, NVIDIA until SetPlatformPreference changes it.
QString PREFERRED_PLATFORM = QStringLiteral("NVIDIA");

QString CLErrorText(const cl::Error &e)
{
    return QString::fromUtf8(e.what()) + "(" + QString::number(e.err()) + ")";
}

QString CLInfoText(const std::string &s)
{
    // Some drivers count the terminating zero into the reported text.
    std::string t = s;
    // Strips zeros from the end only; one in the middle of the text stays.
    while (!t.empty() && t.back() == '\0') {
        t.pop_back();
    }
    return QString::fromStdString(t);
}

// Ignores `preferred_id`. A name that is not known is logged as an error and leaves the earlier
// preference in force.
void SetPlatformPreference(const QString &s, int preferred_id)
{
    Q_UNUSED(preferred_id);
    for (const QString *known :
         {&NVIDIA_PLATFORM, &AMD_PLATFORM, &MESA_PLATFORM, &INTEL_PLATFORM, &APPLE_PLATFORM}) {
        if (s == *known) {
            PREFERRED_PLATFORM = *known;
            return;
        }
    }
    AddMessage("Unknown platform, did not set preference!", 0);
}

// Matches part of the name, case-sensitively, so "NVIDIA" finds a platform called "NVIDIA CUDA".
// `error` tells the outcomes apart: 0 for a match, 1 for no match, and the OpenCL code when the
// query fails and the call throws.
cl::Platform getPlatform(std::string pName, cl_int &error)
{
    AddMessage("Try to find Platform " + QString::fromStdString(pName), 3);
    cl::Platform result;
    error = 0;
    try {
        std::vector<cl::Platform> platforms;
        cl::Platform::get(&platforms);
        for (const cl::Platform &p : platforms) {
            const std::string name = CLInfoText(p.getInfo<CL_PLATFORM_NAME>()).toStdString();
            if (name.find(pName) != std::string::npos) {
                return p;
            }
        }
    } catch (const cl::Error &e) {
        AddMessage(CLErrorText(e), 0);
        // Set before the throw, so a caller that catches the integer can still read the OpenCL
        // code.
        error = e.err();
        AddMessage("Error during search for OpenCL platform", 0);
        throw 1;
    }
    error = 1;
    return result;
}

cl::Platform getPlatform()
{
    // The cast adds const so that all entries have the same pointer type, which the braced list
    // needs. The preferred name goes first and may come up again: with the initial preference,
    // NVIDIA is searched twice before Intel.
    for (const QString *name : {static_cast<const QString *>(&PREFERRED_PLATFORM), &NVIDIA_PLATFORM, &INTEL_PLATFORM,
                                &AMD_PLATFORM, &APPLE_PLATFORM, &MESA_PLATFORM}) {
        cl_int error = 0;
        cl::Platform p = getPlatform(name->toStdString(), error);
        if (error == 0) {
            return p;
        }
    }
    // Reached when each search ended without a match; a failing query has already left this
    // function by its throw.
    std::exit(252);
}

std::vector<cl::Device> CLDevicesOfType(const cl::Platform &platform, cl_device_type type)
{
    std::vector<cl::Device> devices;
    try {
        platform.getDevices(type, &devices);
    } catch (const cl::Error &e) {
        // A platform without devices of this type is an empty answer, not a failure.
        if (e.err() != CL_DEVICE_NOT_FOUND) {
            // Other errors, such as an invalid platform, go on to the caller, which must be ready
            // for cl::Error.
            throw;
        }
        devices.clear();
    }
    return devices;
}

QString CLDeviceTypeText(cl_device_type type)
{
    // The type is a set of bits, and the cases compare the whole value. A GPU that also carries
    // the default bit (4 + 1 = 5) therefore reads as unknown.
    switch (type) {
    case CL_DEVICE_TYPE_GPU:
        return QStringLiteral("GPU");
    case CL_DEVICE_TYPE_ACCELERATOR:
        return QStringLiteral("accelerator");
    case CL_DEVICE_TYPE_CPU:
        return QStringLiteral("CPU");
    default:
        return QStringLiteral("<unknown>");
    }
}

// Memory is cut to whole units by integer division: 8589934592 bytes show as 8589.
QString FormatCLDeviceLine(const QString &name, int index, cl_device_type type,
                           const QString &version, cl_ulong memBytes, cl_uint computeUnits,
                           cl_uint clockMHz, bool glInterop)
{
    return "Found Device " + name + " id: " + QString::number(index) + " computetype " +
           CLDeviceTypeText(type) + " clversion:" + version +
           " mem (mb):" + QString::number(memBytes / 1000000ULL) +
           " compute units:" + QString::number(computeUnits) +
           " clock (Mhz):" + QString::number(clockMHz) +
           (glInterop ? " gl/cl interop true" : " gl/cl interop false");
}

void ListPlatforms()
{
    AddMessage(" ", 3);
    AddMessage("List all Platforms and Devices", 3);
    try {
        std::vector<cl::Platform> platforms;
        cl::Platform::get(&platforms);
        for (const cl::Platform &p : platforms) {
            AddMessage("Found Platform " + CLInfoText(p.getInfo<CL_PLATFORM_NAME>()), 3);
            const std::vector<cl::Device> devices = CLDevicesOfType(p, CL_DEVICE_TYPE_GPU);
            // The logged id is the position among this platform's GPU devices and starts at 0
            // again for the next platform.
            for (size_t i = 0; i < devices.size(); ++i) {
                const cl::Device &d = devices[i];
                const QString name = CLInfoText(d.getInfo<CL_DEVICE_NAME>());
                const cl_uint units = d.getInfo<CL_DEVICE_MAX_COMPUTE_UNITS>();
                const cl_uint clock = d.getInfo<CL_DEVICE_MAX_CLOCK_FREQUENCY>();
                const cl_device_type type = d.getInfo<CL_DEVICE_TYPE>();
                const QString version = CLInfoText(d.getInfo<CL_DEVICE_VERSION>());
                const cl_ulong mem = d.getInfo<CL_DEVICE_GLOBAL_MEM_SIZE>();
                const bool interop = checkExtnAvailability(d, CL_GL_SHARING_EXT);
                AddMessage(FormatCLDeviceLine(name, static_cast<int>(i), type, version, mem, units,
                                              clock, interop),
                           3);
            }
        }
    } catch (const cl::Error &e) {
        // One failing query ends the whole listing; lines logged before it remain in the log.
        AddMessage(CLErrorText(e), 0);
        AddMessage("Error during search for OpenCL platform", 0);
        throw 1;
    }
    AddMessage(" ", 3);
    AddMessage(" ", 3);
}

bool checkExtnAvailability(cl::Device pDevice, std::string pName)
{
    try {
        const QString list = CLInfoText(pDevice.getInfo<CL_DEVICE_EXTENSIONS>());
        const QString wanted = QString::fromStdString(pName);
        // Compares whole words between blanks, so a longer extension name that merely contains
        // `pName` does not count.
        for (const QString &piece : list.split(' ')) {
            if (piece == wanted) {
                return true;
            }
        }
    } catch (const cl::Error &e) {
        // An extension list that cannot be read does not prove the extension.
        std::cout << e.what() << "(" << e.err() << ")" << std::endl;
        return false;
    }
    return false;
}

// Only an OpenCL failure sets `error`. When the file cannot be opened the text stays empty, the
// source is the terminating zero alone, and `error` is still 0 if OpenCL accepts it.
cl::Program getProgram(cl::Context pContext, std::string file, cl_int &error)
{
    cl::Program program;
    error = 0;

    QByteArray text;
    QFile f(QString::fromStdString(file));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        text = f.readAll();
    }

    try {
        // The length handed over counts the terminating zero.
        cl::Program::Sources sources;
        // Reading one byte past size() is valid because QByteArray keeps a zero behind its data.
        sources.push_back(std::string(text.constData(), static_cast<size_t>(text.size()) + 1));
        program = cl::Program(pContext, sources);
    } catch (const cl::Error &e) {
        AddMessage("cl program error " + CLErrorText(e), 0);
        error = e.err();
        return cl::Program();
    }
    return program;
}

// The # operator takes the argument unexpanded, so the text is the symbolic name while the case
// label becomes its number.
#define KRZ_CL_ERROR_NAME(code) \
    case code:                  \
        return #code;

// Returns string literals, which live as long as the program and must not be freed.
const char *OCL_GetErrorString(cl_int error)
{
    switch (error) {
        KRZ_CL_ERROR_NAME(CL_SUCCESS)
        KRZ_CL_ERROR_NAME(CL_DEVICE_NOT_FOUND)
        KRZ_CL_ERROR_NAME(CL_DEVICE_NOT_AVAILABLE)
        KRZ_CL_ERROR_NAME(CL_COMPILER_NOT_AVAILABLE)
        KRZ_CL_ERROR_NAME(CL_MEM_OBJECT_ALLOCATION_FAILURE)
        KRZ_CL_ERROR_NAME(CL_OUT_OF_RESOURCES)
        KRZ_CL_ERROR_NAME(CL_OUT_OF_HOST_MEMORY)
        KRZ_CL_ERROR_NAME(CL_PROFILING_INFO_NOT_AVAILABLE)
        KRZ_CL_ERROR_NAME(CL_MEM_COPY_OVERLAP)
        KRZ_CL_ERROR_NAME(CL_IMAGE_FORMAT_MISMATCH)
        KRZ_CL_ERROR_NAME(CL_IMAGE_FORMAT_NOT_SUPPORTED)
        KRZ_CL_ERROR_NAME(CL_BUILD_PROGRAM_FAILURE)
        KRZ_CL_ERROR_NAME(CL_MAP_FAILURE)
        KRZ_CL_ERROR_NAME(CL_INVALID_VALUE)
        KRZ_CL_ERROR_NAME(CL_INVALID_DEVICE_TYPE)
        KRZ_CL_ERROR_NAME(CL_INVALID_PLATFORM)
        KRZ_CL_ERROR_NAME(CL_INVALID_DEVICE)
        KRZ_CL_ERROR_NAME(CL_INVALID_CONTEXT)
        KRZ_CL_ERROR_NAME(CL_INVALID_QUEUE_PROPERTIES)
        KRZ_CL_ERROR_NAME(CL_INVALID_COMMAND_QUEUE)
        KRZ_CL_ERROR_NAME(CL_INVALID_HOST_PTR)
        KRZ_CL_ERROR_NAME(CL_INVALID_MEM_OBJECT)
        KRZ_CL_ERROR_NAME(CL_INVALID_IMAGE_FORMAT_DESCRIPTOR)
        KRZ_CL_ERROR_NAME(CL_INVALID_IMAGE_SIZE)
        KRZ_CL_ERROR_NAME(CL_INVALID_SAMPLER)
        KRZ_CL_ERROR_NAME(CL_INVALID_BINARY)
        KRZ_CL_ERROR_NAME(CL_INVALID_BUILD_OPTIONS)
        KRZ_CL_ERROR_NAME(CL_INVALID_PROGRAM)
        KRZ_CL_ERROR_NAME(CL_INVALID_PROGRAM_EXECUTABLE)
        KRZ_CL_ERROR_NAME(CL_INVALID_KERNEL_NAME)
        KRZ_CL_ERROR_NAME(CL_INVALID_KERNEL_DEFINITION)
        KRZ_CL_ERROR_NAME(CL_INVALID_KERNEL)
        KRZ_CL_ERROR_NAME(CL_INVALID_ARG_INDEX)
        KRZ_CL_ERROR_NAME(CL_INVALID_ARG_VALUE)
        KRZ_CL_ERROR_NAME(CL_INVALID_ARG_SIZE)
        KRZ_CL_ERROR_NAME(CL_INVALID_KERNEL_ARGS)
        KRZ_CL_ERROR_NAME(CL_INVALID_WORK_DIMENSION)
        KRZ_CL_ERROR_NAME(CL_INVALID_WORK_GROUP_SIZE)
        KRZ_CL_ERROR_NAME(CL_INVALID_WORK_ITEM_SIZE)
        KRZ_CL_ERROR_NAME(CL_INVALID_GLOBAL_OFFSET)
        KRZ_CL_ERROR_NAME(CL_INVALID_EVENT_WAIT_LIST)
        KRZ_CL_ERROR_NAME(CL_INVALID_EVENT)
        KRZ_CL_ERROR_NAME(CL_INVALID_OPERATION)
        KRZ_CL_ERROR_NAME(CL_INVALID_GL_OBJECT)
        KRZ_CL_ERROR_NAME(CL_INVALID_BUFFER_SIZE)
        KRZ_CL_ERROR_NAME(CL_INVALID_MIP_LEVEL)
        KRZ_CL_ERROR_NAME(CL_INVALID_GLOBAL_WORK_SIZE)
        KRZ_CL_ERROR_NAME(CL_PLATFORM_NOT_FOUND_KHR)
    default:
        return "unknown error code";
    }
}

#undef KRZ_CL_ERROR_NAME

bool CLContextSharesGL(const cl::Context &context)
{
    const std::vector<cl_context_properties> props = context.getInfo<CL_CONTEXT_PROPERTIES>();
    // Steps over key and value pairs until the 0 that ends them. The bound i + 1 keeps the value
    // inside the vector: with {CL_CONTEXT_PLATFORM, p, 0} the loop checks index 0 and stops at 2,
    // giving false. An empty list gives false as well.
    for (size_t i = 0; i + 1 < props.size() && props[i] != 0; i += 2) {
        if (props[i] == CL_GL_CONTEXT_KHR) {
            return true;
        }
    }
    return false;
}

// Acquire and release must stay paired around `work`. The acquire lies outside the try block, so
// if it throws, `work` does not run and no release is tried.
void WithGLObjectsAcquired(cl::CommandQueue &q, const std::vector<cl::Memory> &objects,
                           const std::function<void()> &work)
{
    cl::Event acquired;
    q.enqueueAcquireGLObjects(&objects, nullptr, &acquired);
    // Waits for the handover, so that `work` starts with the objects already in OpenCL's hands.
    acquired.wait();
    try {
        work();
    } catch (...) {
        // The objects go back to GL whatever failed, then the error goes on.
        try {
            q.enqueueReleaseGLObjects(&objects);
            // An error during this cleanup is swallowed, so that the caller sees the one from
            // `work`.
            q.finish();
        } catch (const cl::Error &) {
        }
        throw;
    }
    q.enqueueReleaseGLObjects(&objects);
    // Waits for the queue to drain, so GL can use the objects as soon as this returns.
    q.finish();
}
