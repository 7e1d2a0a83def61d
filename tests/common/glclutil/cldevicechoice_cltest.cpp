/*
 * Runs LoadPreferredCLContext against the installed OpenCL driver and a real OpenGL window, and
 * compares its log line by line. The expected logs describe one platform whose CPU device cannot
 * share with OpenGL, so each successful run ends in copy mode. The case without a driver needs a
 * different environment and therefore runs in a child process, which reports the thrown code as
 * its exit status.
 */
#include <gtest/gtest.h>

#include "support/gltestcontext.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "common/glclutil/cldevicechoice.h"
#include "common/glclutil/openclutil.h"
#include "interface/settings/generalsettingsmanager.h"
#include "support/cltest.h"

namespace {

// Child mode: re-run with KRZ_CL_CHOICE_CHILD set (and the loader pointed at an empty
// vendor folder), choose a device before the test framework starts and leave with the
// thrown code as exit status.
struct ChildMode
{
    // Runs during construction of the global childMode, before main; with the variable set it must
    // not return, or the child would go on to run the tests.
    ChildMode()
    {
        if (std::getenv("KRZ_CL_CHOICE_CHILD") == nullptr) {
            return;
        }
        int status = 0;
        try {
            LoadPreferredCLContext(nullptr, 4, 0);
        } catch (int code) {
            status = code;
        } catch (...) {
            // Keeps any other exception apart from a thrown int; status 0 would mean that nothing
            // was thrown.
            status = 99;
        }
        // _exit does not flush stdio buffers, and the parent needs the log lines in them.
        std::fflush(stdout);
        _exit(status);
    }
} childMode;

class LoadPreferredCLContextTest : public krztest::GLTest
{
protected:
    // The base class comes first because the version queries below need a current OpenGL context.
    // The settings live in a temporary folder made anew for each test, so a preference set by one
    // test does not reach the next.
    void SetUp() override
    {
        krztest::GLTest::SetUp();
        krztest::UseBuildTreeKernelCache();
        ASSERT_TRUE(m_dir.isValid());
        InitializeGeneralSettingsManager(m_dir.filePath("settings.ini"));
        glGetIntegerv(GL_MAJOR_VERSION, &m_major);
        glGetIntegerv(GL_MINOR_VERSION, &m_minor);

        const krztest::CLTestDevice cl = krztest::MakeCLTestDevice();
        // A NUL character left in the name would make the comparison with the log text fail though
        // both look the same.
        m_platformName = QString::fromStdString(cl.platform.getInfo<CL_PLATFORM_NAME>()).remove(QChar('\0'));
        // Platform and device name joined by two blanks, the form in which a preference is stored
        // and logged.
        m_key = m_platformName + "  " +
                QString::fromStdString(cl.device.getInfo<CL_DEVICE_NAME>()).remove(QChar('\0'));
        // Discards the lines logged during set-up, so a test sees only those of its own call.
        krztest::TakeLog();
    }

    void TearDown() override
    {
        DestroyGeneralSettingsManager();
        krztest::GLTest::TearDown();
    }

    // Builds the complete log of a successful call, each entry as level|text. Only the lines about
    // the choice differ between tests; they belong after the device listing and before "Platform
    // Found".
    QStringList ExpectedLog(const QStringList &choiceLines) const
    {
        QStringList lines = {"3|Get Context",
                             "2|OpenGL " + QString::number(m_major) + "." + QString::number(m_minor) + "\n",
                             "3|Get Preferred Platform setting",
                             "3|Get Platforms",
                             "3| ",
                             "3|List all Platforms and Devices",
                             "3|Found Platform " + m_platformName,
                             "3| ",
                             "3| "};
        lines << choiceLines;
        lines << "3|Platform Found"
              << "3|Create CL Context";
        return lines;
    }

    QString FallbackLine() const
    {
        return "2|No OpenCL device with OpenGL sharing found; using " + m_key +
               " without sharing (copy mode)";
    }

    QTemporaryDir m_dir;
    GLint m_major = 0;
    GLint m_minor = 0;
    QString m_platformName;
    QString m_key;
};

// A kernel on the new context and queue writes what the host reads back.
void ExpectRunsKernels(CLContextSetup &setup)
{
    cl::Program program(setup.Context,
                        std::string("__kernel void k(__global int* o) { o[get_global_id(0)] = 3 * (int)get_global_id(0); }"));
    program.build(std::vector<cl::Device>{setup.Device});
    cl::Kernel kernel(program, "k");
    cl::Buffer out(setup.Context, CL_MEM_READ_WRITE, 4 * sizeof(int));
    kernel.setArg(0, out);
    setup.Queue.enqueueNDRangeKernel(kernel, cl::NullRange, cl::NDRange(4), cl::NullRange);
    int host[4] = {0, 0, 0, 0};
    // The blocking read returns once host is filled. Work item 3 writes 3 * 3 = 9, which differs
    // from the initial 0, so the kernel must really have run.
    setup.Queue.enqueueReadBuffer(out, CL_TRUE, 0, sizeof(host), host);
    EXPECT_EQ(host[3], 9);
}

TEST_F(LoadPreferredCLContextTest, TakesTheCpuDeviceInCopyMode)
{
    CLContextSetup setup = LoadPreferredCLContext(krztest::GLTestContext::Get()->Window(), m_major, m_minor);
    EXPECT_EQ(krztest::TakeLog(), ExpectedLog({FallbackLine()}));
    // The call operator yields the raw OpenCL handle, which is null for a wrapper that was never
    // filled.
    ASSERT_NE(setup.Context(), nullptr);
    ASSERT_NE(setup.Queue(), nullptr);
    EXPECT_FALSE(CLContextSharesGL(setup.Context));
    EXPECT_EQ(setup.Device.getInfo<CL_DEVICE_TYPE>(), static_cast<cl_device_type>(CL_DEVICE_TYPE_CPU));
    EXPECT_EQ(setup.Platform(), setup.Device.getInfo<CL_DEVICE_PLATFORM>());
    ExpectRunsKernels(setup);
}

TEST_F(LoadPreferredCLContextTest, ThePreferenceIsReadFromTheSettings)
{
    struct Case
    {
        QString preference;
        bool matches;
    };
    // The key must match exactly: in upper case it counts as no preference, like a device that
    // does not exist.
    const Case cases[] = {{m_key, true}, {m_key.toUpper(), false}, {"NVIDIA CUDA  absent", false}};
    for (const Case &c : cases) {
        GetSettingsManager()->SetSetting("PreferredGPUDevice", c.preference);
        // Drops anything logged by storing the setting or by the previous case.
        krztest::TakeLog();
        CLContextSetup setup = LoadPreferredCLContext(krztest::GLTestContext::Get()->Window(), m_major, m_minor);
        QStringList choice;
        if (c.matches) {
            choice << "3|Found Preferred Device " + m_key;
        }
        // Expected even after a match: being preferred does not give the device OpenGL sharing, so
        // it is still used in copy mode.
        choice << FallbackLine();
        EXPECT_EQ(krztest::TakeLog(), ExpectedLog(choice)) << c.preference.toStdString();
        EXPECT_FALSE(CLContextSharesGL(setup.Context));
    }
}

TEST(LoadPreferredCLContextNoDriver, LogsTheLoaderErrorAndThrowsOne)
{
    QTemporaryDir vendors;
    ASSERT_TRUE(vendors.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KRZ_CL_CHOICE_CHILD", "1");
    // Points the OpenCL loader at an empty folder, so it finds no driver. Set for the child only,
    // it is in place before that process makes its first OpenCL call.
    env.insert("OCL_ICD_VENDORS", vendors.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 1) << out.toStdString();

    const QStringList lines = out.split('\n');
    // Looks up the starting line instead of fixing its position, so whatever is printed earlier
    // does not matter. Lines here have the printed form, level and three blanks before the text; a
    // message of one blank therefore shows as "3" and four blanks.
    const int platforms = lines.indexOf("3   Get Platforms");
    ASSERT_GE(platforms, 0) << out.toStdString();
    EXPECT_EQ(lines.mid(platforms + 1, 4),
              (QStringList{"3    ", "3   List all Platforms and Devices", "0   clGetPlatformIDs(-1001)",
                           "0   Error during search for OpenCL platform"}))
        << out.toStdString();
    // The loader error must end the call before the choice among devices, which would log this
    // other message.
    EXPECT_FALSE(out.contains("Can not found suitible platform")) << out.toStdString();
}

} // namespace
