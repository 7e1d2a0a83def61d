#pragma once

// Real runs of the model on a manager window (copy mode on PoCL), started as the program starts
// them and driven by a test render pump, with every step's output maps kept for the checks.

#include "model/catchment.h"
#include "model/gpumodel.h"
#include "model/modeltest.h"
#include "openglcl/managertest.h"

#include "support/cltest.h"
#include "support/messagelog.h"
#include "support/wait.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <atomic>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace krztest {

// The output maps of one step, as the step callback sees them (valid cells; others 0).
struct FlowStep
{
    int step = 0;
    float t = 0.0f;
    std::vector<float> hf, vx, vy, qf, chh;
};

// What a run needs besides the DEM: initial water, Manning's n, rain records (minutes, mm/h) and
// time options (minutes for the times, seconds for the steps).
struct FlowSetUp
{
    CellValue water = [](int, int) { return 0.0f; };
    float n = 0.0f;
    QByteArray rain = "rain\n2\ntime\nrain\n0 0\n";
    QString end = "1", timestep = "1", timestepFlow = "0.001";
    OptionSet extra;
    // A stop requested together with the start, before the run's first request check.
    bool stopAtOnce = false;
    // Before the start, with the model.
    std::function<void(KRZModel &)> before;
    // After the run has ended, before the model is destroyed.
    std::function<void(KRZModel &)> after;
    // Each render-pump frame, under both GL locks, after the model's OnStep (the world window's Draw).
    std::function<void()> frame;
};

// The result of one run.
struct FlowResult
{
    std::vector<FlowStep> steps;
    QStringList log;
    bool error = false;
    bool finished = false;
    bool stopped = false;
    // The map files in the output folder after the run.
    QStringList outputFiles;
    bool outputMaps = false;
    int paused = 0;
};

inline std::vector<float> Cells(const cTMap *map, const cTMap &dem)
{
    std::vector<float> v(dem.data.nr_cells(), 0.0f);
    if (map != nullptr) {
        for (size_t i = 0; i < v.size(); i++) {
            v[i] = dem.data.is_mv(i) ? 0.0f : map->data.cell(i);
        }
    }
    return v;
}

// A kernels folder of the test's own: the staged kernel files, in which a test replaces the
// statements of an entry point. A run uses it through `m_KernelDir`.
class KernelCopy
{
public:
    KernelCopy()
    {
        const QDir staged(BinDir() + "/kernels");
        for (const QString &f : staged.entryList(QDir::Files)) {
            QFile::copy(staged.filePath(f), m_Dir.filePath(f));
        }
    }
    QString Dir() const { return m_Dir.path() + "/"; }

    QString Source(const QString &file) const
    {
        QFile in(m_Dir.filePath(file));
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    // The argument list of entry point `kernel` in `file`, empty when there is none.
    QString Arguments(const QString &file, const QString &kernel) const
    {
        const QString source = Source(file);
        const int head = source.indexOf("__kernel void " + kernel + "(");
        const int open = head < 0 ? -1 : source.indexOf('{', head);
        return open < 0 ? QString() : source.mid(head, open - head);
    }

    // The statements between the braces of entry point `kernel` in `file` replaced by `body`.
    bool ReplaceBody(const QString &file, const QString &kernel, const QString &body)
    {
        QString source = Source(file);
        const int head = source.indexOf("__kernel void " + kernel + "(");
        const int open = head < 0 ? -1 : source.indexOf('{', head);
        if (open < 0) {
            return false;
        }
        int depth = 0, close = open;
        for (; close < source.size(); close++) {
            depth += source[close] == '{' ? 1 : source[close] == '}' ? -1 : 0;
            if (depth == 0) {
                break;
            }
        }
        if (close >= source.size()) {
            return false;
        }
        source.replace(open + 1, close - open - 1, "\n" + body + "\n");
        QFile out(m_Dir.filePath(file));
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(source.toUtf8()) >= 0;
    }

private:
    QTemporaryDir m_Dir;
};

// A frame as the render thread draws it: both GL locks, the context current, OnDraw (which reads
// the display textures back into the display maps).
inline void DrawFrame(KRZModel &m)
{
    m.m_OpenGLCLManager->TakeGLLocks();
    glfwMakeContextCurrent(m.m_OpenGLCLManager->window);
    m.OnDraw();
    glfwMakeContextCurrent(nullptr);
    m.m_OpenGLCLManager->ReleaseGLLocks();
}

// One manager for a test suite; each run is a model of its own.
class FlowRunner
{
public:
    explicit FlowRunner(OpenGLCLManager *manager) : m_Manager(manager) {}

    // Runs the catchment's DEM with `s`; `onStep` (model thread) may look at the model after each step.
    FlowResult Run(Catchment &catchment, const FlowSetUp &s,
                   const std::function<void(KRZModel &)> &onStep = {})
    {
        catchment.WriteMap(catchment.m_Table.GetParameterValueString("Initial Fluid Height"), s.water);
        catchment.WriteMap(catchment.m_Table.GetParameterValueString("Manning"), [n = s.n](int, int) { return n; });
        Catchment::WriteText(catchment.Time() + "rain", s.rain);
        OptionSet set = {{"Include Initial Water", "1"}, {"Start Time", "0"},   {"End Time", s.end},
                         {"Timestep", s.timestep},       {"Timestep Flow", s.timestepFlow}};
        set += s.extra;
        FlowResult result;
        ParameterManager parameters;
        KRZModel model(m_Manager, &parameters);
        model.m_KernelDir = BinDir() + "/kernels/";
        const cTMap &dem = catchment.Dem();
        model.m_CallBack_ModelToInterface = [&]() {
            FlowStep st;
            {
                QMutexLocker lock(&model.m_ModelDataMutex);
                st.step = model.m_InterfaceData.step;
                st.t = model.m_InterfaceData.t;
            }
            st.hf = Cells(model.HF, dem);
            st.vx = Cells(model.VFX, dem);
            st.vy = Cells(model.VFY, dem);
            st.qf = Cells(model.QFOUT, dem);
            st.chh = Cells(model.CHHF, dem);
            result.steps.push_back(std::move(st));
            if (onStep) {
                onStep(model);
            }
        };
        model.m_CallBack_ModelToInterface_Set = true;
        std::atomic<bool> stopped{false};
        model.m_CallBack_ModelStopped = [&](bool error) {
            result.error = error;
            stopped = true;
        };
        model.m_CallBack_ModelStopped_Set = true;
        model.m_CallBack_ModelPaused = [&]() { ++result.paused; };
        model.m_CallBack_ModelPaused_Set = true;
        if (s.before) {
            s.before(model);
        }
        GetMessages();
        {
            RenderPump pump(m_Manager, &model, {}, 2, s.frame);
            model.RequestStart(catchment.Options(set));
            if (s.stopAtOnce) {
                model.RequestStop();
            }
            result.stopped = WaitUntil([&]() { return stopped.load(); }, 280000);
        }
        model.wait();
        result.outputFiles = QDir(catchment.Res()).entryList({"*.map", "*.tif"}, QDir::Files);
        result.outputMaps = !result.outputFiles.isEmpty();
        if (s.after) {
            s.after(model);
        }
        for (const LeveledMessage &m : GetMessages()) {
            result.log << m.Message;
        }
        result.finished = result.log.contains("Model Finished");
        model.Destroy();
        return result;
    }

private:
    OpenGLCLManager *m_Manager;
};

// A test suite of runs on one manager.
class FlowRunTest : public ManagerSuiteTest
{
public:
    // The runs make the context current on their own threads.
    void SetUp() override
    {
        ManagerSuiteTest::SetUp();
        if (!HasFatalFailure()) {
            glfwMakeContextCurrent(nullptr);
        }
    }
    void TearDown() override
    {
        if (s_m != nullptr) {
            glfwMakeContextCurrent(s_m->window);
        }
        ManagerSuiteTest::TearDown();
    }
    static FlowResult Run(Catchment &c, const FlowSetUp &s, const std::function<void(KRZModel &)> &onStep = {})
    {
        return FlowRunner(s_m).Run(c, s, onStep);
    }
};

} // namespace krztest
