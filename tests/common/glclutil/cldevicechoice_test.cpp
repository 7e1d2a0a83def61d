/*
 * Tests ChooseCLDevice with invented devices, so neither a driver nor a window is needed. Each
 * case passes the devices for the sharing search, the list of all devices and a preference, then
 * checks the chosen index, the mode, the score and the exact log. The search goes first; when it
 * finds nothing, the fallback picks from all devices in copy mode, and with no device at all an
 * int is thrown.
 */
#include <gtest/gtest.h>

#include "common/glclutil/cldevicechoice.h"
#include "support/cltest.h"

namespace {

CLDeviceCandidate Dev(const char *platform, const char *device, cl_device_type type, bool sharing)
{
    CLDeviceCandidate c;
    c.PlatformName = platform;
    c.DeviceName = device;
    c.Type = type;
    c.GLSharing = sharing;
    return c;
}

const CLDeviceCandidate kNvidia = Dev("NVIDIA CUDA", "GeForce RTX", CL_DEVICE_TYPE_GPU, true);
const CLDeviceCandidate kNvidia2 = Dev("NVIDIA CUDA", "Quadro", CL_DEVICE_TYPE_GPU, true);
const CLDeviceCandidate kAmd = Dev("AMD", "gfx1030", CL_DEVICE_TYPE_GPU, true);
const CLDeviceCandidate kAmdApp =
    Dev("AMD Accelerated Parallel Processing", "Ellesmere", CL_DEVICE_TYPE_GPU, true);
const CLDeviceCandidate kIntelGpu = Dev("Intel(R) OpenCL HD Graphics", "UHD 630", CL_DEVICE_TYPE_GPU, true);
const CLDeviceCandidate kDefaultBitGpu =
    Dev("Other", "gpu5", CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT, true);
// Shares its platform name with kIntelGpu but cannot share with OpenGL, so it can be taken only by
// the fallback.
const CLDeviceCandidate kNoSharingGpu = Dev("Intel(R) OpenCL HD Graphics", "Iris", CL_DEVICE_TYPE_GPU, false);
const CLDeviceCandidate kCpu = Dev("Portable Computing Language", "pthread-cpu", CL_DEVICE_TYPE_CPU, false);

struct ChoiceCase
{
    const char *what;
    std::vector<CLDeviceCandidate> search;
    std::vector<CLDeviceCandidate> all;
    QString preference;
    // In copy mode this counts within all, not search: the case with the preferred device without
    // sharing expects 1 although its search list has a single entry.
    int index;
    bool copyMode;
    float score;
    QStringList log;
};

QString Fallback(const CLDeviceCandidate &c)
{
    // Has to equal the logged text character for character, with the leading 2 as its level.
    return "2|No OpenCL device with OpenGL sharing found; using " + c.Key() +
           " without sharing (copy mode)";
}

TEST(CLDeviceChoice, ScoresAndChoosesAsTheSearchAndFallbackRequire)
{
    // The scores add up: a plain GPU has 5, an NVIDIA platform adds 5, a platform named exactly
    // "AMD" adds 3 and the preferred key adds 10. So a preferred Intel GPU reaches 5 + 10 = 15 and
    // beats NVIDIA's 10, while a preferred CPU has 10 against the 5 of a GPU without sharing. A
    // GPU whose type also carries the default bit scores 0, which the search does not accept but
    // the fallback does. Equal scores keep the earlier device.
    const std::vector<ChoiceCase> cases = {
        {"NVIDIA GPU with sharing", {kNvidia}, {kNvidia}, "", 0, false, 10, {}},
        {"its key preferred", {kNvidia}, {kNvidia}, kNvidia.Key(), 0, false, 20,
         {"3|Found Preferred Device " + kNvidia.Key()}},
        {"platform named AMD", {kAmd}, {kAmd}, "", 0, false, 8, {}},
        {"platform beginning with AMD", {kAmdApp}, {kAmdApp}, "", 0, false, 5, {}},
        {"GPU with the default bit elsewhere: search none, fallback takes it", {kDefaultBitGpu},
         {kDefaultBitGpu}, "", 0, true, 0, {Fallback(kDefaultBitGpu)}},
        {"two equal best: the first in loader order", {kIntelGpu, kNvidia, kNvidia2},
         {kIntelGpu, kNvidia, kNvidia2}, "", 1, false, 10, {}},
        {"a later, lower score does not replace", {kNvidia, kAmd}, {kNvidia, kAmd}, "", 0, false, 10, {}},
        {"the preference wins over the NVIDIA points", {kNvidia, kIntelGpu}, {kNvidia, kIntelGpu},
         kIntelGpu.Key(), 1, false, 15, {"3|Found Preferred Device " + kIntelGpu.Key()}},
        {"preferred device without sharing: reported, then the fallback takes it",
         {kNoSharingGpu}, {kCpu, kNoSharingGpu}, kNoSharingGpu.Key(), 1, true, 15,
         {"3|Preferred device does not have gl/cl interoperability",
          "3|Found Preferred Device " + kNoSharingGpu.Key(), Fallback(kNoSharingGpu)}},
        {"a preferred CPU beats a GPU without sharing", {kNoSharingGpu}, {kNoSharingGpu, kCpu},
         kCpu.Key(), 1, true, 10, {"3|Found Preferred Device " + kCpu.Key(), Fallback(kCpu)}},
        {"preference in another case", {kNvidia}, {kNvidia}, kNvidia.Key().toLower(), 0, false, 10, {}},
        {"preference with one blank", {kNvidia}, {kNvidia}, "NVIDIA CUDA GeForce RTX", 0, false, 10, {}},
        {"a CPU device only", {}, {kCpu}, "", 0, true, 0, {Fallback(kCpu)}},
        {"fallback: first best of all devices", {}, {kCpu, kNoSharingGpu, kIntelGpu}, "", 1, true, 5,
         {Fallback(kNoSharingGpu)}},
    };

    for (const ChoiceCase &c : cases) {
        // Empties the log first, so the comparison below sees only the lines of this case.
        krztest::TakeLog();
        const CLDeviceChoice choice = ChooseCLDevice(c.search, c.all, c.preference);
        EXPECT_EQ(choice.Index, c.index) << c.what;
        EXPECT_EQ(choice.CopyMode, c.copyMode) << c.what;
        EXPECT_FLOAT_EQ(choice.Score, c.score) << c.what;
        EXPECT_EQ(krztest::TakeLog(), c.log) << c.what;
    }
}

TEST(CLDeviceChoice, NoDeviceLogsAndThrowsOne)
{
    krztest::TakeLog();
    // Stays 0 if nothing is thrown, which then fails the check for 1.
    int thrown = 0;
    try {
        ChooseCLDevice({}, {}, "");
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(krztest::TakeLog(),
              QStringList{"0|Can not found suitible platform for OpenGL/OpenCL interoperability"});
}

TEST(CLDeviceChoice, DevicesWithoutSharingAreNoSearchCandidates)
{
    // Even a preferred NVIDIA GPU is skipped by the search when it cannot share.
    const CLDeviceCandidate nvidiaNoSharing = Dev("NVIDIA CUDA", "Tesla", CL_DEVICE_TYPE_GPU, false);
    krztest::TakeLog();
    const CLDeviceChoice choice =
        ChooseCLDevice({nvidiaNoSharing, kAmdApp}, {nvidiaNoSharing, kAmdApp}, "");
    // As a candidate the NVIDIA device would win with 10 points from index 0. Index 1 with 5
    // points shows that it was left out before scoring, and that one device able to share is
    // enough to avoid copy mode.
    EXPECT_EQ(choice.Index, 1);
    EXPECT_FALSE(choice.CopyMode);
    EXPECT_FLOAT_EQ(choice.Score, 5);
    // Skipping a device is silent when it is not the preferred one; the table above covers the
    // preferred case, which logs a line.
    EXPECT_TRUE(krztest::TakeLog().isEmpty());
}

} // namespace
