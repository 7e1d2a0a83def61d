/*
 * Checks the OpenCL helpers that can be called without asking for a device: naming error codes,
 * formatting the line that describes a device, and choosing the preferred platform. Tables of
 * inputs and expected results drive the tests. The preference test works on the global
 * PREFERRED_PLATFORM and on the message log, so it empties the log first and puts the old
 * preference back at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/glclutil/openclutil.h"
#include "support/cltest.h"

namespace {

struct ErrorNameCase
{
    cl_int code;
    const char *name;
};

TEST(OpenCLErrorNames, NamesTheOpenCL10CodesAndNothingElse)
{
    const ErrorNameCase cases[] = {
        {0, "CL_SUCCESS"},
        {-1, "CL_DEVICE_NOT_FOUND"},
        {-11, "CL_BUILD_PROGRAM_FAILURE"},
        {-12, "CL_MAP_FAILURE"},
        {-30, "CL_INVALID_VALUE"},
        {-45, "CL_INVALID_PROGRAM_EXECUTABLE"},
        {-46, "CL_INVALID_KERNEL_NAME"},
        {-59, "CL_INVALID_OPERATION"},
        {-63, "CL_INVALID_GLOBAL_WORK_SIZE"},
        {-1001, "CL_PLATFORM_NOT_FOUND_KHR"},
        // Codes added by OpenCL 1.1 and 1.2, gaps and positive values.
        {-13, "unknown error code"},
        {-14, "unknown error code"},
        {-19, "unknown error code"},
        {-20, "unknown error code"},
        {-29, "unknown error code"},
        {-64, "unknown error code"},
        {-68, "unknown error code"},
        {1, "unknown error code"},
    };
    for (const ErrorNameCase &c : cases) {
        EXPECT_STREQ(OCL_GetErrorString(c.code), c.name) << "code " << c.code;
    }
    // No OpenCL 1.0 code is left without its name.
    for (cl_int code = -63; code <= 0; ++code) {
        if (code < -12 && code > -30) {
            continue;
        }
        // With start position 0, rfind can match at the front alone, so 0 means the name begins
        // with "CL_"; "unknown error code" gives npos.
        EXPECT_EQ(std::string(OCL_GetErrorString(code)).rfind("CL_", 0), 0u) << "code " << code;
    }
}

struct DeviceLineCase
{
    cl_device_type type;
    cl_ulong mem;
    bool interop;
    const char *expected;
};

TEST(OpenCLDeviceListing, FormatsTypeMemoryAndInterop)
{
    // Memory is divided by 1000000 and the fraction dropped: 8589934592 gives 8589 and 999999
    // gives 0. The type is compared as a whole value, not bit by bit: 5 contains the GPU bit 4 but
    // still prints as <unknown>.
    const DeviceLineCase cases[] = {
        {4, 8589934592ULL, true,
         "Found Device Dev id: 3 computetype GPU clversion:OpenCL 1.2 X mem (mb):8589 compute "
         "units:28 clock (Mhz):1500 gl/cl interop true"},
        {8, 999999ULL, false,
         "Found Device Dev id: 3 computetype accelerator clversion:OpenCL 1.2 X mem (mb):0 compute "
         "units:28 clock (Mhz):1500 gl/cl interop false"},
        {2, 1000000ULL, false,
         "Found Device Dev id: 3 computetype CPU clversion:OpenCL 1.2 X mem (mb):1 compute "
         "units:28 clock (Mhz):1500 gl/cl interop false"},
        {5, 0ULL, true,
         "Found Device Dev id: 3 computetype <unknown> clversion:OpenCL 1.2 X mem (mb):0 compute "
         "units:28 clock (Mhz):1500 gl/cl interop true"},
    };
    for (const DeviceLineCase &c : cases) {
        EXPECT_EQ(FormatCLDeviceLine("Dev", 3, c.type, "OpenCL 1.2 X", c.mem, 28, 1500, c.interop)
                      .toStdString(),
                  c.expected);
    }
}

TEST(OpenCLPlatformPreference, OnlyExactKnownNamesChangeIt)
{
    krztest::TakeLog();
    // A copy, since the loop changes the global; tests that run later in the same process would
    // otherwise start with another preference.
    const QString original = PREFERRED_PLATFORM;

    struct Case
    {
        const char *name;
        const char *preferenceAfter;
        bool logged;
    };
    // The rows build on each other: a refused name must leave the preference set by an earlier
    // row. "MESA" keeps Clover, and "NVIDIA " with its trailing space keeps Intel. Reordering the
    // rows means adapting preferenceAfter.
    const Case cases[] = {
        {"AMD", "AMD", false},
        {"amd", "AMD", true},
        {"Clover", "Clover", false},
        {"MESA", "Clover", true},
        {"Intel", "Intel", false},
        {"NVIDIA ", "Intel", true},
        {"Apple", "Apple", false},
        {"NVIDIA", "NVIDIA", false},
    };
    for (const Case &c : cases) {
        SetPlatformPreference(c.name, 0);
        EXPECT_EQ(PREFERRED_PLATFORM.toStdString(), c.preferenceAfter) << c.name;
        const QStringList log = krztest::TakeLog();
        if (c.logged) {
            EXPECT_EQ(log, QStringList{"0|Unknown platform, did not set preference!"}) << c.name;
        } else {
            EXPECT_TRUE(log.isEmpty()) << c.name << krztest::Joined(log);
        }
    }
    PREFERRED_PLATFORM = original;
}

} // namespace
