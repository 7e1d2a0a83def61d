// Whole runs on the model thread with a real manager: kernel sources that fail to build stop the
// run with the OpenCL error, free what was built and leave the GL lock free; good runs build
// their own kernels each time.

#include "model/gpumodel.h"
#include "model/modelkernels.h"
#include "model/modeltest.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/managertest.h"

#include "support/cltest.h"
#include "support/messagelog.h"
#include "support/wait.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// A model run on its own thread whose stopped callback and kernel lists the test reads.
class RunModel : public krztest::GPUModel
{
public:
    RunModel(OpenGLCLManager *m, ParameterManager *p) : GPUModel(m, p)
    {
        m_CallBack_ModelStopped = [this](bool error) {
            // The error flag is stored before the count is raised, so a test that sees the count
            // rise reads the flag of the run that has just ended. Both are atomic because the test
            // polls the count while the run is going on.
            lastError = error;
            ++stopped;
        };
        m_CallBack_ModelStopped_Set = true;
    }
    std::atomic<int> stopped{0};
    std::atomic<bool> lastError{false};
};

class ModelRuns : public ::testing::Test
{
public:
    void SetUp() override
    {
        krztest::UseBuildTreeKernelCache();
        m_m.reset(krztest::StartManager());
        ASSERT_NE(m_m, nullptr) << "no manager (tests run under xvfb-run)";
        // As at start-up: only a thread holding the GL lock makes the context current.
        glfwMakeContextCurrent(nullptr);
        ASSERT_TRUE(m_dir.isValid());
        FreshKernels();
        krztest::TakeLog();
    }

    // The staged kernel sources, unchanged, in the run's kernel folder.
    void FreshKernels()
    {
        const QDir staged(krztest::BinDir() + "/kernels");
        for (const QString &name : staged.entryList({"*.cl"}, QDir::Files)) {
            // QFile::copy does not overwrite, so a source that an earlier row changed has to be
            // removed first.
            QFile::remove(m_dir.filePath(name));
            ASSERT_TRUE(QFile::copy(staged.filePath(name), m_dir.filePath(name)));
        }
    }

    // One run to its end; the stopped callback's error flag and the run's standard output.
    bool Run(RunModel &model, std::string *out = nullptr)
    {
        model.m_KernelDir = m_dir.path() + "/";
        // Taken before the start because a model can run more than once: on a second run the count
        // is already 1 and the wait is for 2.
        const int before = model.stopped;
        testing::internal::CaptureStdout();
        {
            krztest::RenderPump pump(m_m.get(), &model);
            model.RequestStart(m_catchment.Options(krztest::SwitchOptions(m_switches)));
            EXPECT_TRUE(krztest::WaitUntil([&]() { return model.stopped > before; }, 120000));
            // The count rises inside the callback, when the thread may still have work to do;
            // wait() holds the test until the thread has ended, before the output and the model's
            // members are read.
            model.wait();
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        if (out != nullptr) {
            *out = printed;
        }
        return model.lastError;
    }

    void Replace(const QString &file, const QString &from, const QString &to)
    {
        QFile f(m_dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        // Without this check a source that no longer holds the text would be written back
        // unchanged, and the run would not break as the test expects.
        ASSERT_TRUE(text.contains(from));
        // QString::replace changes every occurrence, so a replacement of the opening brace breaks
        // all blocks of the file.
        text.replace(from, to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    std::unique_ptr<OpenGLCLManager> m_m;
    krztest::Catchment m_catchment;
    std::string m_switches;
    ParameterManager m_parameters;
    QTemporaryDir m_dir;
};

TEST_F(ModelRuns, AKernelThatCannotBeBuiltStopsTheRunAndTheNextGoodRunWorks)
{
    struct Row
    {
        const char *what;
        std::function<void(ModelRuns &)> breakIt;
        const char *file;
        const char *entry;
        int code;
        const char *name;
    };
    // Code -45 stands for a program without a successful build, -46 for an entry name that the
    // program does not have. A missing file ends in -46 as well, so it shows when the kernel is
    // created and not as a failed build.
    const Row rows[] = {
        {"a syntax error", [](ModelRuns &t) { t.Replace("model_groundwater.cl", "{", "{ this is not C"); },
         "model_groundwater.cl", "GroundWaterFlow", -45, "CL_INVALID_PROGRAM_EXECUTABLE"},
        {"sediment renamed while erosion is off",
         [](ModelRuns &t) { t.Replace("model_sediment.cl", "void sediment(", "void sedimentx("); },
         "model_sediment.cl", "sediment", -46, "CL_INVALID_KERNEL_NAME"},
        {"a missing file", [](ModelRuns &t) { QFile::remove(t.m_dir.filePath("sort.cl")); }, "sort.cl",
         "_kbitonic_stl_sort", -46, "CL_INVALID_KERNEL_NAME"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FreshKernels();
        row.breakIt(*this);
        RunModel model(m_m.get(), &m_parameters);
        std::string out;
        EXPECT_TRUE(Run(model, &out));
        const QStringList log = krztest::TakeLog();
        const std::string all = log.join("\n").toStdString();
        // The syntax error also surfaces in clCreateKernel; its build failure is told in the log,
        // which is why only -45 asks for a build log below.
        EXPECT_NE(out.find("clCreateKernel(" + std::to_string(row.code) + ")  " + row.name), std::string::npos)
            << out;
        EXPECT_TRUE(log.contains("0|CL ERROR, QUITTING MODEL!")) << all;
        EXPECT_TRUE(log.contains("3|compiling " + m_dir.filePath(row.file) + " " + row.entry)) << all;
        if (row.code == -45) {
            EXPECT_FALSE(log.filter("compilation error").filter("CL_BUILD_PROGRAM_FAILURE").isEmpty()) << all;
            EXPECT_FALSE(log.filter("Build log for ").filter("this").isEmpty()) << all;
        }
        // tryLock succeeds only if the stopped run has given the lock back; the unlock that
        // follows frees it for the next run.
        EXPECT_TRUE(m_m->m_GLMutex.tryLock());
        m_m->m_GLMutex.unlock();
        EXPECT_TRUE(m_m->m_CLProgramModelList.isEmpty());
        EXPECT_TRUE(m_m->m_GLCLTextureModelList.isEmpty());

        // The sources mended, the next run works.
        FreshKernels();
        EXPECT_FALSE(Run(model));
        model.Destroy();
    }
}

TEST_F(ModelRuns, EachRunBuildsItsOwnKernelsAndAFewSwitchRunFollowsAManySwitchRun)
{
    RunModel model(m_m.get(), &m_parameters);
    for (const char *switches : {"H+SS+SF+PS+E+L+GW+Seismic+IS+W", ""}) {
        SCOPED_TRACE(switches);
        m_switches = switches;
        EXPECT_FALSE(Run(model)) << krztest::TakeLog().join("\n").toStdString();
        const QStringList log = krztest::TakeLog();
        // The count is 26 for both switch sets: each entry is built whatever the switches are, and
        // no program is taken over from the run before.
        EXPECT_EQ(log.filter(QRegularExpression("^3\\|compiling ")).size(), 26);
        EXPECT_EQ(log.filter(QRegularExpression("^3\\|sucessfully compiled ")).size(), 26);
        EXPECT_TRUE(m_m->m_CLProgramModelList.isEmpty());
        // k.member is a pointer to a member of the model, so the loop can check each kernel
        // through the table; a pointer left set would refer to a program that the run has already
        // given up.
        for (const KRZKernelEntry &k : KRZKernelTable()) {
            EXPECT_EQ(model.*(k.member), nullptr) << k.entry;
        }
    }
    model.Destroy();
}

} // namespace
