/*
 * Runs small test kernels to pin down how OpenCLProgram loads source, holds arguments, sizes a
 * launch and reports failure. The launching tests follow one path: LoadProgram compiles and
 * creates the kernel, PlaceArgument fills one list per argument kind, SetRunDims sets the size,
 * Run launches, and UpdateDataFromBuffer brings the result into m_Data to be checked. The order
 * matters, because a new load clears the arguments and Run launches nothing without dimensions.
 * The last two tests do without the fixture: one copies the test executable into a temporary
 * folder and starts the other there as a child process.
 */
#include <gtest/gtest.h>

#include "support/gltestcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "openglcl/kernels/openclprogram.h"
#include "openglcl/textures/openglclbuffer.h"
#include "openglcl/textures/openglcltexture.h"
#include "support/cltest.h"

namespace {

std::string Kernel(const char *file)
{
    return (krztest::SourceDir() + "/tests/openglcl/kernels/testkernels/" + file).toStdString();
}

class OpenCLProgramTest : public krztest::GLTest
{
protected:
    void SetUp() override
    {
        krztest::GLTest::SetUp();
        m_cl = krztest::MakeCLTestDevice();
        // Drops whatever set-up logged, so tests that compare the whole log see only their own
        // records.
        krztest::TakeLog();
    }

    // InitData sizes the host copy and CreateBufferObject then makes the device side of the same
    // length. The caller releases the buffer with DestroyBufferObject.
    template <typename T>
    void MakeBuffer(OpenGLCLDataBuffer<T> &buffer, int length)
    {
        buffer.InitData(length);
        buffer.CreateBufferObject(m_cl.context, m_cl.queue, length, 1, GL_FLOAT, GL_DYNAMIC_DRAW,
                                  CL_MEM_READ_WRITE, false);
    }

    // Returns void because ASSERT_EQ needs it. A failed assertion ends this helper only, not the
    // test that called it.
    void Load(OpenCLProgram &p, const char *file, const char *name)
    {
        ASSERT_EQ(p.LoadProgram(m_cl.context, m_cl.device, Kernel(file), name), 1);
    }

    krztest::CLTestDevice m_cl;
};

TEST_F(OpenCLProgramTest, ValidSourceCompilesAndLogs)
{
    OpenCLProgram p;
    Load(p, "arguments.cl", "scalars");
    EXPECT_EQ(p.m_programpath.toStdString(), Kernel("arguments.cl"));
    EXPECT_NE(p.m_kernel(), nullptr);
    EXPECT_EQ(krztest::TakeLog(),
              (QStringList{"3|compiling " + QString::fromStdString(Kernel("arguments.cl")) + " scalars",
                           "3|sucessfully compiled scalars"}));
}

// A failed build does not leave LoadProgram by itself: it is logged as an error plus the
// compiler's output, and the exception comes from the kernel creation that follows.
TEST_F(OpenCLProgramTest, SyntaxErrorLogsTheBuildLogThenKernelCreationFails)
{
    const std::string device = m_cl.device.getInfo<CL_DEVICE_NAME>();
    OpenCLProgram p;
    // Stays 0, with what empty, if nothing is thrown, so the expectations below fail in that case
    // too.
    cl_int code = 0;
    std::string what;
    try {
        p.LoadProgram(m_cl.context, m_cl.device, Kernel("syntaxerror.cl"), "broken");
    } catch (const cl::Error &e) {
        code = e.err();
        what = e.what();
    }
    EXPECT_EQ(what, "clCreateKernel");
    EXPECT_EQ(code, CL_INVALID_PROGRAM_EXECUTABLE);

    const QStringList log = krztest::TakeLog();
    // Must stop the test on a wrong size, since the lines below index the list.
    ASSERT_EQ(log.size(), 3) << krztest::Joined(log);
    EXPECT_EQ(log[0], "3|compiling " + QString::fromStdString(Kernel("syntaxerror.cl")) + " broken");
    EXPECT_EQ(log[1], "0|compilation error clBuildProgram(-11) CL_BUILD_PROGRAM_FAILURE");
    // The device name may carry a terminating NUL inside the std::string, which fromStdString
    // would keep and the prefix comparison would trip over.
    const QString buildLogStart = "0|Build log for " + QString::fromStdString(device).remove(QChar('\0')) + ": \n";
    EXPECT_TRUE(log[2].startsWith(buildLogStart)) << log[2].toStdString();
    EXPECT_TRUE(log[2].contains("error")) << log[2].toStdString();
    // Asks for more than ten characters after the heading, so a heading with an empty build log
    // does not pass.
    EXPECT_GT(log[2].size(), buildLogStart.size() + 10);
}

// A missing source file surfaces just like a missing entry point: the exception names kernel
// creation and its code is CL_INVALID_KERNEL_NAME, so callers get no separate file error. The
// kernel handle stays null in both cases.
TEST_F(OpenCLProgramTest, AbsentEntryPointOrSourceFailsInKernelCreation)
{
    struct Case
    {
        const char *file;
        const char *name;
    };
    const Case cases[] = {{"arguments.cl", "nosuchkernel"}, {"absent.cl", "scalars"}};
    for (const Case &c : cases) {
        OpenCLProgram p;
        std::string what;
        cl_int code = 0;
        try {
            p.LoadProgram(m_cl.context, m_cl.device, Kernel(c.file), c.name);
        } catch (const cl::Error &e) {
            what = e.what();
            code = e.err();
        }
        EXPECT_EQ(what, "clCreateKernel") << c.file;
        EXPECT_EQ(code, CL_INVALID_KERNEL_NAME) << c.file;
        EXPECT_EQ(p.m_kernel(), nullptr) << c.file;
    }
}

TEST_F(OpenCLProgramTest, PlacingAnArgumentReplacesWhateverTheIndexHeld)
{
    OpenGLCLDataBuffer<float> out;
    MakeBuffer(out, 4);

    OpenGLCLTexture texture;
    texture.Create2DRF32(m_cl.context, 37, 23, 0.0f, false, true);
    std::vector<float> pattern(37 * 23);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            // Encodes the coordinates in the value. With x below 37 and a row step of 100 no two
            // texels are equal, so a wrong column, row or swapped pair shows up: column 5, row 7
            // holds 5 + 700 = 705.
            pattern[y * 37 + x] = static_cast<float>(x + 100 * y);
        }
    }
    texture.FillData2DRF32(pattern.data());

    struct Case
    {
        const char *what;
        const char *kernel;
        // Places the arguments from index 1 on; the loop has already put the output buffer at
        // index 0.
        std::function<void(OpenCLProgram &)> place;
        float expected;
        // Total over all the lists, the buffer at index 0 included. Three indices filled with one
        // of them placed twice still gives 3.
        int records;
    };
    // The literal's type picks the list: 7 is an int, 2.5f a float, 1.0 a double. In the last case
    // 1.0 + 3e-9 would round to exactly 1.0 as a float, so the expected result depends on the
    // value arriving as a double.
    const std::vector<Case> cases = {
        {"float 1 then 2 at index 2", "scalars",
         [](OpenCLProgram &p) {
             p.PlaceArgument(1, 0);
             p.PlaceArgument(2, 1.0f);
             p.PlaceArgument(2, 2.0f);
         },
         2.0f, 3},
        {"int then float at index 2", "scalars",
         [](OpenCLProgram &p) {
             p.PlaceArgument(1, 0);
             p.PlaceArgument(2, 7);
             p.PlaceArgument(2, 2.5f);
         },
         2.5f, 3},
        {"float then texture at index 3", "texel",
         [&texture](OpenCLProgram &p) {
             p.PlaceArgument(1, 5);
             p.PlaceArgument(2, 7);
             p.PlaceArgument(3, 1.5f);
             p.PlaceArgument(3, &texture);
         },
         705.0f, 4},
        {"a double keeps its 8 bytes", "precise",
         [](OpenCLProgram &p) { p.PlaceArgument(1, 1.0 + 3e-9); },
         3.0f, 2},
    };
    for (const Case &c : cases) {
        // A new program for each case, so the record count covers this case's arguments alone.
        OpenCLProgram p;
        Load(p, "arguments.cl", c.kernel);
        p.PlaceArgument(0, &out);
        c.place(p);
        p.SetRunDims(1, 0, 0);
        ASSERT_EQ(p.Run(m_cl.context, m_cl.queue), 0) << c.what;
        out.UpdateDataFromBuffer(m_cl.queue);
        EXPECT_NEAR(out.m_Data[0], c.expected, 1e-3) << c.what;
        // One record per index across all kinds.
        const int records = p.argumentlist_buffer.size() + p.argumentlist_texture.size() +
                            p.argumentlist_float.size() + p.argumentlist_int.size() +
                            p.argumentlist_double.size();
        EXPECT_EQ(records, c.records) << c.what;
    }
    texture.Destroy();
    out.DestroyBufferObject();
}

// Needs no loaded kernel, because placing and removing only edit the argument lists and Run is
// never called.
TEST_F(OpenCLProgramTest, RemovingAnIndexRemovesEveryKind)
{
    OpenCLProgram p;
    OpenGLCLDataBuffer<float> out;
    p.PlaceArgument(4, &out);
    p.PlaceArgument(5, 1.0f);
    p.PlaceArgument(6, 2);
    p.PlaceArgument(7, 3.0);
    for (int i = 4; i <= 7; ++i) {
        p.RemoveArgumentWithIndex(i);
    }
    // Index 9 was never placed; removing it has to be harmless.
    p.RemoveArgumentWithIndex(9);
    EXPECT_TRUE(p.argumentlist_buffer.isEmpty());
    EXPECT_TRUE(p.argumentlist_float.isEmpty());
    EXPECT_TRUE(p.argumentlist_int.isEmpty());
    EXPECT_TRUE(p.argumentlist_double.isEmpty());
}

TEST_F(OpenCLProgramTest, ASecondLoadDropsTheArguments)
{
    OpenGLCLDataBuffer<float> out;
    MakeBuffer(out, 4);
    OpenCLProgram p;
    Load(p, "arguments.cl", "scalars");
    p.PlaceArgument(0, &out);
    p.PlaceArgument(1, 3);
    p.PlaceArgument(2, 4.0f);
    p.SetRunDims(1, 0, 0);
    ASSERT_EQ(p.Run(m_cl.context, m_cl.queue), 0);

    // Loads the same kernel again, so the emptied lists come from the load itself and not from a
    // change of kernel.
    Load(p, "arguments.cl", "scalars");
    EXPECT_TRUE(p.argumentlist_buffer.isEmpty());
    EXPECT_TRUE(p.argumentlist_float.isEmpty());
    EXPECT_TRUE(p.argumentlist_int.isEmpty());
    std::string what;
    try {
        p.Run(m_cl.context, m_cl.queue);
    } catch (const cl::Error &e) {
        what = e.what();
    }
    // The new kernel has no arguments set, so the launch is rejected. Getting as far as the
    // enqueue also shows that the run dimensions outlive a load, since Run returns -1 without
    // them.
    EXPECT_EQ(what, "clEnqueueNDRangeKernel");
    out.DestroyBufferObject();
}

// Each size in use is rounded up to the next multiple of 16: 17 becomes 32, 1000 becomes 1008, and
// 1024 stays. Counting stops at the first size that is not positive, so 5, 0, 9 is a
// one-dimensional launch of 16.
TEST_F(OpenCLProgramTest, GlobalSizesAreWidenedToMultiplesOf16)
{
    struct Case
    {
        int x, y, z;
        int dims, gx, gy, gz;
        // Work items within the requested size, not the widened one: 20 by 3 gives 60, although 32
        // by 16 = 512 are launched.
        int inside;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 16, 1, 1, 1},
        {17, 0, 0, 1, 32, 1, 1, 17},
        {1000, 0, 0, 1, 1008, 1, 1, 1000},
        {1024, 0, 0, 1, 1024, 1, 1, 1024},
        {20, 3, 0, 2, 32, 16, 1, 60},
        {1, 1, 17, 3, 16, 16, 32, 17},
        // Only the leading sizes count.
        {5, 0, 9, 1, 16, 1, 1, 5},
    };
    for (const Case &c : cases) {
        OpenGLCLDataBuffer<int> out;
        MakeBuffer(out, 6);
        OpenCLProgram p;
        Load(p, "launch.cl", "shape");
        p.PlaceArgument(0, &out);
        p.PlaceArgument(1, c.x);
        p.PlaceArgument(2, c.y > 0 ? c.y : 1);
        // Follows the same leading-size rule: for 5, 0, 9 the kernel is told 5, 1, 1, so the 9
        // does not count towards the expected 5.
        p.PlaceArgument(3, c.z > 0 && c.y > 0 ? c.z : 1);
        p.SetRunDims(c.x, c.y, c.z);
        EXPECT_EQ(p.m_RunDimCount, c.dims);
        ASSERT_EQ(p.Run(m_cl.context, m_cl.queue), 0);
        out.UpdateDataFromBuffer(m_cl.queue);
        const std::vector<int> expected = {c.dims, c.gx, c.gy, c.gz, 16, c.inside};
        EXPECT_EQ(out.m_Data, expected) << c.x << " " << c.y << " " << c.z;
        out.DestroyBufferObject();
    }
}

TEST_F(OpenCLProgramTest, WithoutDimensionsNothingIsLaunched)
{
    OpenGLCLDataBuffer<int> out;
    MakeBuffer(out, 6);
    for (const int x : {0, -5}) {
        OpenCLProgram p;
        Load(p, "launch.cl", "shape");
        p.PlaceArgument(0, &out);
        p.PlaceArgument(1, 1);
        p.PlaceArgument(2, 1);
        p.PlaceArgument(3, 1);
        p.SetRunDims(x, 0, 0);
        EXPECT_EQ(p.m_RunDimCount, 0);
        EXPECT_EQ(p.Run(m_cl.context, m_cl.queue), -1);
        // The refused run must not mark the buffer as written either.
        EXPECT_FALSE(out.IsWrittenByCL());
        out.UpdateDataFromBuffer(m_cl.queue);
        EXPECT_EQ(out.m_Data, std::vector<int>(6, 0));
    }
    // A program never given dimensions behaves the same.
    OpenCLProgram fresh;
    // This program was never loaded, so Run has to check the dimensions before it touches the
    // kernel.
    EXPECT_EQ(fresh.Run(m_cl.context, m_cl.queue), -1);
    out.DestroyBufferObject();
}

TEST_F(OpenCLProgramTest, RunsWithoutTextureOrBufferArguments)
{
    OpenCLProgram p;
    Load(p, "arguments.cl", "noargs");
    p.PlaceArgument(0, 3);
    p.SetRunDims(40, 0, 0);
    EXPECT_EQ(p.Run(m_cl.context, m_cl.queue), 0);
}

// Only what the kernel can write: its output buffer, not its read_only image.
TEST_F(OpenCLProgramTest, CopyModeRunMarksOnlyTheArgumentsTheKernelCanWrite)
{
    OpenGLCLDataBuffer<float> out;
    MakeBuffer(out, 4);
    OpenGLCLTexture texture;
    texture.Create2DRF32(m_cl.context, 8, 8, 3.0f, false, true);
    // Both marks start clear, so one found set later comes from Run.
    EXPECT_FALSE(out.IsWrittenByCL());
    EXPECT_FALSE(texture.IsWrittenByCL());

    OpenCLProgram p;
    Load(p, "arguments.cl", "texel");
    p.PlaceArgument(0, &out);
    p.PlaceArgument(1, 0);
    p.PlaceArgument(2, 0);
    p.PlaceArgument(3, &texture);
    p.SetRunDims(1, 0, 0);
    EXPECT_TRUE(p.ArgumentMayBeWritten(0));
    EXPECT_FALSE(p.ArgumentMayBeWritten(3));
    ASSERT_EQ(p.Run(m_cl.context, m_cl.queue), 0);
    EXPECT_TRUE(out.IsWrittenByCL());
    EXPECT_FALSE(texture.IsWrittenByCL());
    texture.Destroy();
    out.DestroyBufferObject();
}

TEST_F(OpenCLProgramTest, NullObjectArgumentIsRefusedNotDereferenced)
{
    OpenCLProgram p;
    Load(p, "arguments.cl", "texel");
    // The cast picks the buffer overload; a bare nullptr would not say which pointer kind is
    // meant.
    p.PlaceArgument(0, static_cast<OpenGLCLBuffer *>(nullptr));
    p.PlaceArgument(1, 0);
    p.PlaceArgument(2, 0);
    p.PlaceArgument(3, static_cast<OpenGLCLTexture *>(nullptr));
    p.SetRunDims(1, 0, 0);
    EXPECT_THROW(p.Run(m_cl.context, m_cl.queue), cl::Error);
}

} // namespace

namespace {

// Run by the test below as a child from a moved copy of this executable: the
// kernel's entry point is named only in a header of the copy's own kernels/.
TEST(KernelIncludeFolder, DISABLED_BuildsAKernelWhoseHeaderIsBesideTheProgram)
{
    const krztest::CLTestDevice cl = krztest::MakeCLTestDevice();
    OpenCLProgram p;
    const QString file = QCoreApplication::applicationDirPath() + "/kernels/useshere.cl";
    // Succeeds only if the include is found, because the header's macro is what gives the kernel
    // the name onlyhere.
    ASSERT_EQ(p.LoadProgram(cl.context, cl.device, file.toStdString(), "onlyhere"), 1);
    EXPECT_NE(p.m_kernel(), nullptr);
}

// The include folder follows the program folder at run time: a copy of the
// staged program folder elsewhere compiles a kernel that includes a header only
// that copy has. (A folder with a blank is left out: PoCL takes no include path
// with a blank, quoted or escaped.)
TEST(KernelIncludeFolder, AMovedProgramFolderIncludesFromItsOwnKernels)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.path() + "/moved";
    ASSERT_TRUE(QDir().mkpath(folder + "/kernels"));
    for (const QString &f : QDir(krztest::BinDir() + "/kernels").entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(krztest::BinDir() + "/kernels/" + f, folder + "/kernels/" + f));
    }
    const QString program = folder + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    // Written into the copy alone, so a build that still looked in the staged folder would not
    // find it.
    QFile header(folder + "/kernels/onlyhere.h");
    ASSERT_TRUE(header.open(QIODevice::WriteOnly));
    header.write("#define ENTRY_POINT onlyhere\n");
    // Closing flushes the text to disk before the child reads it.
    header.close();
    QFile source(folder + "/kernels/useshere.cl");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("#include \"onlyhere.h\"\n__kernel void ENTRY_POINT(__global float* out) { out[0] = 1.0f; }\n");
    source.close();

    QProcess child;
    // The flag is needed because gtest skips DISABLED_ tests by default. The filter keeps the
    // child to that single test, so it does not run this one and start children of its own.
    child.start(program, {"--gtest_also_run_disabled_tests",
                          "--gtest_filter=KernelIncludeFolder.DISABLED_BuildsAKernelWhoseHeaderIsBesideTheProgram"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // gtest also exits with 0 when the filter matches nothing, so the exit code alone would not
    // prove that the child's test ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
}

} // namespace
