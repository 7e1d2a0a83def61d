/*
 * Picks the OpenCL device to compute on and builds its context and queue. LoadPreferredCLContext
 * reads the stored preference, logs the platforms, gathers two candidate lists from the OpenCL
 * loader and lets ChooseCLDevice pick an index from one of them. The choice itself works on plain
 * candidate data; the index is turned back into OpenCL objects through the parallel vectors of
 * CandidateList. Devices that share with GL come first, and copy mode is the fallback.
 */
#include "common/glclutil/cldevicechoice.h"

#include <iostream>

#include "common/error/krzerror.h"
#include "common/glclutil/glnativehandles.h"
#include "common/glclutil/openclutil.h"
#include "interface/settings/generalsettingsmanager.h"

namespace {

// Candidates with the OpenCL objects they stand for, in the same order.
struct CandidateList
{
    // The three vectors run in parallel: an index returned by ChooseCLDevice for Candidates must
    // fit Platforms and Devices as well.
    std::vector<CLDeviceCandidate> Candidates;
    std::vector<cl::Platform> Platforms;
    std::vector<cl::Device> Devices;

    // Makes the device queries before the first push_back, so a query that throws leaves the three
    // vectors equally long.
    void Add(const cl::Platform &p, const QString &platformName, const cl::Device &d)
    {
        CLDeviceCandidate c;
        c.PlatformName = platformName;
        c.DeviceName = QString::fromStdString(d.getInfo<CL_DEVICE_NAME>()).remove(QChar('\0'));
        c.Type = d.getInfo<CL_DEVICE_TYPE>();
        c.GLSharing = checkExtnAvailability(d, CL_GL_SHARING_EXT);
        Candidates.push_back(c);
        Platforms.push_back(p);
        Devices.push_back(d);
    }
};

// An OpenCL error while gathering ends the gathering; what was found so far stands.
CandidateList GatherCandidates(bool firstGPUOnly)
{
    CandidateList list;
    try {
        std::vector<cl::Platform> platforms;
        cl::Platform::get(&platforms);
        for (const cl::Platform &p : platforms) {
            const QString name =
                QString::fromStdString(p.getInfo<CL_PLATFORM_NAME>()).remove(QChar('\0'));
            const std::vector<cl::Device> devices =
                CLDevicesOfType(p, firstGPUOnly ? CL_DEVICE_TYPE_GPU : CL_DEVICE_TYPE_ALL);
            for (const cl::Device &d : devices) {
                list.Add(p, name, d);
                // The sharing search looks at one GPU per platform, the first one reported.
                if (firstGPUOnly) {
                    break;
                }
            }
        }
    } catch (const cl::Error &) {
    }
    return list;
}

} // namespace

// The points add up, so a preference outweighs the brand: a preferred GPU on an Intel platform
// gets 5 + 10 = 15, an NVIDIA GPU that is not preferred 5 + 5 = 10.
float ScoreCLDevice(const CLDeviceCandidate &c, const QString &preference)
{
    float score = 0.0f;
    if (c.Type == CL_DEVICE_TYPE_GPU) {
        score += 5.0f;
    }
    if (c.PlatformName.startsWith(NVIDIA_PLATFORM)) {
        score += 5.0f;
    }
    if (c.PlatformName == AMD_PLATFORM) {
        score += 3.0f;
    }
    if (c.Key() == preference) {
        score += 10.0f;
    }
    return score;
}

CLDeviceChoice ChooseCLDevice(const std::vector<CLDeviceCandidate> &sharingSearch,
                              const std::vector<CLDeviceCandidate> &all,
                              const QString &preference)
{
    CLDeviceChoice choice;

    // Starting at 0 with a strict comparison drops devices that score 0 and lets the earlier of
    // two equal devices win.
    float best = 0.0f;
    for (size_t i = 0; i < sharingSearch.size(); ++i) {
        const CLDeviceCandidate &c = sharingSearch[i];
        const bool preferred = c.Key() == preference;
        if (!c.GLSharing) {
            if (preferred) {
                AddMessage("Preferred device does not have gl/cl interoperability", 3);
            }
            continue;
        }
        if (preferred) {
            AddMessage("Found Preferred Device " + c.Key(), 3);
        }
        const float score = ScoreCLDevice(c, preference);
        if (score > best) {
            best = score;
            choice.Index = static_cast<int>(i);
            choice.Score = score;
        }
    }
    if (choice.Index >= 0) {
        return choice;
    }

    // No device shares with GL: take the best of all devices and copy between GL and CL.
    for (size_t i = 0; i < all.size(); ++i) {
        const CLDeviceCandidate &c = all[i];
        if (c.Key() == preference) {
            AddMessage("Found Preferred Device " + c.Key(), 3);
        }
        const float score = ScoreCLDevice(c, preference);
        // The index test lets the first device in even with score 0; after that only a higher
        // score replaces it.
        if (choice.Index < 0 || score > choice.Score) {
            choice.Index = static_cast<int>(i);
            choice.Score = score;
        }
    }
    if (choice.Index >= 0) {
        choice.CopyMode = true;
        AddMessage("No OpenCL device with OpenGL sharing found; using " + all[choice.Index].Key() +
                       " without sharing (copy mode)",
                   2);
        return choice;
    }

    AddMessage("Can not found suitible platform for OpenGL/OpenCL interoperability", 0);
    throw 1;
}

CLContextSetup LoadPreferredCLContext(GLFWwindow *window, int glMajor, int glMinor)
{
    AddMessage("Get Context", 3);
    AddMessage(QString("OpenGL %1.%2\n").arg(glMajor).arg(glMinor), 2);

    AddMessage("Get Preferred Platform setting", 3);
    // Without a settings manager the preference is a null string, which equals no key, since a key
    // holds at least the two blanks.
    const QString preference =
        GetSettingsManager() != nullptr ? GetSettingsManager()->GetSetting("PreferredGPUDevice")
                                        : QString();

    AddMessage("Get Platforms", 3);
    // Throws 1 when the platform query fails, so the gathering below is then not reached.
    ListPlatforms();

    const CandidateList search = GatherCandidates(true);
    const CandidateList all = GatherCandidates(false);
    const CLDeviceChoice choice = ChooseCLDevice(search.Candidates, all.Candidates, preference);
    // The index counts in the list it was chosen from, so the copy mode flag must select that same
    // list here.
    const CandidateList &from = choice.CopyMode ? all : search;

    CLContextSetup setup;
    setup.Platform = from.Platforms[choice.Index];
    setup.Device = from.Devices[choice.Index];

    AddMessage("Platform Found", 3);

    try {
        // Pairs of key and value, closed by a single 0. The GL pairs are left out in copy mode,
        // which is what CLContextSharesGL later detects.
        std::vector<cl_context_properties> props;
        if (!choice.CopyMode) {
            props = GLSharingContextProperties(window);
        }
        props.push_back(CL_CONTEXT_PLATFORM);
        props.push_back(reinterpret_cast<cl_context_properties>(setup.Platform()));
        props.push_back(0);

        AddMessage("Create CL Context", 3);
        setup.Context = cl::Context(setup.Device, props.data());
        setup.Queue = cl::CommandQueue(setup.Context, setup.Device, 0);
    } catch (const cl::Error &e) {
        std::cout << e.what() << "(" << e.err() << ")" << std::endl;
        throw 249;
    }
    return setup;
}
