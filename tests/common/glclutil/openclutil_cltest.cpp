/*
 * Runs the OpenCL helpers against a device supplied by the test support code: platform lookup,
 * extension check, listing, program creation and the query for GL sharing. The fixture fetches the
 * device and empties the message log before each test, so a test can compare the complete log with
 * the messages its own calls should produce. Expected log entries consist of a number, a bar and
 * the text. Error codes come back through a reference argument, which the tests preset to a value
 * that differs from the expected one.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/glclutil/openclutil.h"
#include "support/cltest.h"

namespace {

class OpenCLUtilOnDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_cl = krztest::MakeCLTestDevice();
        // Drops what the device setup may have logged; the tests compare the log as a whole, so a
        // leftover entry would fail them.
        krztest::TakeLog();
    }
    krztest::CLTestDevice m_cl;
};

TEST_F(OpenCLUtilOnDevice, PlatformLookupByNameIsACaseSensitiveSubstringSearch)
{
    const QString platformName = QString::fromStdString(m_cl.platform.getInfo<CL_PLATFORM_NAME>());
    struct Case
    {
        const char *name;
        bool found;
    };
    const Case cases[] = {{"Portable", true}, {"Computing", true}, {"portable", false}, {"NVIDIA", false}};
    for (const Case &c : cases) {
        // 77 is neither of the two expected results, 0 and 1, so a lookup that leaves error
        // untouched fails in both branches.
        cl_int error = 77;
        const cl::Platform p = getPlatform(c.name, error);
        EXPECT_EQ(krztest::TakeLog(), QStringList{QString("3|Try to find Platform ") + c.name}) << c.name;
        if (c.found) {
            EXPECT_EQ(error, 0) << c.name;
            // Has to stop the test on failure, because the name query that follows needs a
            // platform handle.
            ASSERT_NE(p(), nullptr) << c.name;
            EXPECT_EQ(QString::fromStdString(p.getInfo<CL_PLATFORM_NAME>()), platformName);
        } else {
            EXPECT_EQ(error, 1) << c.name;
            EXPECT_EQ(p(), nullptr) << c.name;
        }
    }
}

TEST_F(OpenCLUtilOnDevice, ExtensionTestMatchesWholeEntriesOnly)
{
    // trimmed() strips whitespace but not a NUL character, which would cling to the last entry, so
    // NULs are removed first.
    const QString list = QString::fromStdString(m_cl.device.getInfo<CL_DEVICE_EXTENSIONS>())
                             .remove(QChar('\0'))
                             .trimmed();
    const QString last = list.split(' ', Qt::SkipEmptyParts).last();

    struct Case
    {
        std::string name;
        bool expected;
    };
    // The last entry has no space behind it, where a search for a name plus separator would miss.
    // "cl_khr_fp" is a prefix of cl_khr_fp64 and must not count as present.
    const Case cases[] = {
        {"cl_khr_fp64", true},
        {last.toStdString(), true},
        {CL_GL_SHARING_EXT, false},
        {"cl_khr_fp", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(checkExtnAvailability(m_cl.device, c.name), c.expected) << "'" << c.name << "'";
    }
}

TEST_F(OpenCLUtilOnDevice, UnreadableExtensionListMeansNoSharing)
{
    // cl::Device() holds a null handle, so the extension query fails. That failure is expected on
    // standard output and not in the message log, hence the capture around the call.
    testing::internal::CaptureStdout();
    const bool available = checkExtnAvailability(cl::Device(), CL_GL_SHARING_EXT);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(available);
    EXPECT_NE(out.find("clGetDeviceInfo("), std::string::npos) << out;
    EXPECT_TRUE(krztest::TakeLog().isEmpty());
}

TEST_F(OpenCLUtilOnDevice, ListingLogsPlatformsAndGpuDevicesOnly)
{
    const QString platformName = QString::fromStdString(m_cl.platform.getInfo<CL_PLATFORM_NAME>());
    EXPECT_NO_THROW(ListPlatforms());
    // This machine's only device is a CPU: the platform is listed without devices.
    EXPECT_EQ(krztest::TakeLog(), (QStringList{"3| ", "3|List all Platforms and Devices",
                                               "3|Found Platform " + platformName, "3| ", "3| "}));
}

TEST_F(OpenCLUtilOnDevice, ProgramFromFileAndFromMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("k.cl");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("__kernel void k(__global int* o) { o[0] = 5; }\n");
    // Closing writes the buffered text to disk; getProgram reads the file through its path and
    // could otherwise find it empty.
    f.close();

    cl_int error = 99;
    cl::Program p = getProgram(m_cl.context, path.toStdString(), error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(p(), nullptr);
    const std::string source = p.getInfo<CL_PROGRAM_SOURCE>();
    EXPECT_NE(source.find("o[0] = 5;"), std::string::npos);

    // A missing file is no failure of its own: an empty source, nothing logged.
    error = 99;
    cl::Program empty = getProgram(m_cl.context, dir.filePath("absent.cl").toStdString(), error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(krztest::TakeLog().isEmpty());

    // A null context fails the creation: logged, code returned, null program.
    error = 0;
    // error starts at 0 here because a failure is expected: CL_INVALID_CONTEXT is -34, the number
    // that also appears in the log text.
    cl::Program none = getProgram(cl::Context(), path.toStdString(), error);
    EXPECT_EQ(error, CL_INVALID_CONTEXT);
    EXPECT_EQ(none(), nullptr);
    EXPECT_EQ(krztest::TakeLog(), QStringList{"0|cl program error clCreateProgramWithSource(-34)"});
}

TEST_F(OpenCLUtilOnDevice, ContextWithoutGLIsInCopyMode)
{
    EXPECT_FALSE(CLContextSharesGL(m_cl.context));
}

} // namespace
