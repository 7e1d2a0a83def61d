#pragma once

#include <vector>

#include <CL/opencl.hpp>
#include <QString>

struct GLFWwindow;

// What the device choice knows of one device.
struct CLDeviceCandidate
{
    QString PlatformName;
    QString DeviceName;
    cl_device_type Type = 0;
    bool GLSharing = false;

    // The text the compute-device dialog shows and stores: platform, two blanks, device.
    QString Key() const { return PlatformName + "  " + DeviceName; }
};

struct CLDeviceChoice
{
    int Index = -1;         // into the list the device was chosen from
    bool CopyMode = false;  // chosen by the fallback from the list of all devices
    float Score = 0.0f;
};

// Points of a device: plain GPU type 5, platform beginning with "NVIDIA" 5, platform
// named exactly "AMD" 3, key equal to the preference 10. Sharing is not part of it.
float ScoreCLDevice(const CLDeviceCandidate &c, const QString &preference);

// Chooses among `sharingSearch` (each platform's first GPU device, in loader order) the
// best device with GL sharing and a score above 0; when there is none, the best of `all`
// (every device of every platform), score 0 allowed, in copy mode. Logs as it goes;
// with no device at all logs the failure and throws the integer 1.
CLDeviceChoice ChooseCLDevice(const std::vector<CLDeviceCandidate> &sharingSearch,
                              const std::vector<CLDeviceCandidate> &all,
                              const QString &preference);

struct CLContextSetup
{
    cl::Platform Platform;
    cl::Device Device;
    cl::Context Context;
    cl::CommandQueue Queue;
};

// Chooses the compute device (preference from PreferredGPUDevice) and creates on it the
// context, tied to the window's current GL context when the device shares with GL, and
// the queue. `glMajor`/`glMinor` are the version of the loaded GL functions.
// Throws the integer 1 when no device can be used, 249 when context or queue fail.
CLContextSetup LoadPreferredCLContext(GLFWwindow *window, int glMajor, int glMinor);
