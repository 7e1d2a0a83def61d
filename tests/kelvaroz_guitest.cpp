#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <functional>

#include "model/catchment.h"
#include "model/parameters/parametermanager.h"
#include "support/cltest.h"
#include "support/programrun.h"
#include "support/testpaths.h"
#include "support/wait.h"
#include "support/x11windowclient.h"

// The program as a user starts it: a copy of the staged program folder (the
// program reads everything beside its executable), run as a child process on
// the suite's X display, watched through its standard output and closed with
// the X11 helper as a window manager would.

namespace {

using krztest::Program;
using krztest::ProgramEnvironment;
using krztest::StagedFolder;

const char *const GlfwTitle = "Trevalune";
const char *const MainTitle = "Trevalune 2.0alpha";

using krztest::X11Window;

// Of the program's own windows: the gl tests beside it show windows of the same title.
QString WindowSize(const char *title, qint64 pid)
{
    QString out;
    return X11Window({"size", title}, &out, pid) == 0 ? out : QString();
}

// Each pattern (a whole line) must match a line after the previous match;
// returns the index of every match, or an empty list with `missing` set.
QList<int> FindInOrder(const QStringList &lines, const QStringList &patterns, QString *missing, int from = 0)
{
    QList<int> at;
    int i = from;
    for (const QString &pattern : patterns) {
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        while (i < lines.size() && !re.match(lines.at(i)).hasMatch()) {
            ++i;
        }
        if (i >= lines.size()) {
            *missing = pattern;
            return {};
        }
        at.append(i++);
    }
    return at;
}

int CountMatches(const QStringList &lines, const QString &pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    int n = 0;
    for (const QString &l : lines) {
        n += re.match(l).hasMatch() ? 1 : 0;
    }
    return n;
}

QString Quoted(const QString &text) { return QRegularExpression::escape(text); }

::testing::AssertionResult InOrder(Program &program, const QStringList &patterns)
{
    QString missing;
    if (!FindInOrder(program.Lines(), patterns, &missing).isEmpty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "missing or out of order: " << missing.toStdString() << "\n"
                                         << program.Dump();
}

const QStringList StartUpLines = {
    "2   ============================", "2   =      Kelvaroz Model       ",
    "2   = Opening main structure    ",  "2   =                           ",
    "2   ============================", "2   ",
    "3   Initiated Messages",          "3   Updating console",
    "3   No settings file exists",     "test 1",
    "3   environment variable PROJ_LIB ", "3   No proj.db found, so setting environment variable PROJ_LIB",
    "3   Found proj\\.db",               "test 2",
    "test 3",                          "test 3\\.5",
    "test 4",                          "test 6",
    "test 7",                          "2   OPENING MODEL",
    "3   init glcl manager",           "3   Creating Window",
    "3   Get Context",                 "2   OpenGL 4\\.5",
    "3   Get Preferred Platform setting", "3   Get Platforms",
    "3   List all Platforms and Devices", "3   Found Platform .+",
    "2   No OpenCL device with OpenGL sharing found; .*copy mode\\)", "3   Platform Found",
    "3   Create CL Context",           "3   file .*/kernels/CopyTexture\\.vert loaded",
    "3   file .*/kernels/CopyTexture\\.frag loaded", "3   Loading Freetype Font Library and Fonts",
};

// The shader files of the shared programs, the painters and the copy program.
QStringList ShaderFiles()
{
    QStringList files = {"CopyTexture.vert", "CopyTexture.frag"};
    for (const char *p : {"UITextDraw", "UILineDraw", "UIPolygonDraw", "UIGradientDraw", "UIMapDraw",
                          "UIDuoMapDraw", "UIMapDrawShape", "UIMultiMapDraw", "UIGeoLineDraw", "UIGeoPolygonDraw",
                          "partsim", "UIGeoPointCloud", "UIGeo3DPointCloud", "UIGeoSimplePointDraw"}) {
        files << QString(p) + ".vert" << QString(p) + ".frag";
    }
    for (const char *suffix : {"", "_layer", "_ocean"}) {
        for (const char *stage : {"vs", "fs", "gs", "tc", "te"}) {
            files << QString("terrain_%1%2.glsl").arg(stage, suffix);
        }
    }
    return files;
}

// The files that the terrain's, the ocean's and a raster layer's stages join, each with the number
// of stages that join it (and read it again).
const QMap<QString, int> JoinedShaderFiles = {{"terrain_elevation.glsl", 2}, {"terrain_tc_common.glsl", 3},
                                              {"terrain_gs_common.glsl", 3}, {"terrain_fs_targets.glsl", 3},
                                              {"terrain_layer_height.glsl", 3}};

bool IsGrey(const QString &rgb)
{
    const QStringList c = rgb.split(' ');
    if (c.size() != 3) {
        return false;
    }
    for (const QString &v : c) {
        if (qAbs(v.toInt() - 127) > 1) {
            return false;
        }
    }
    return true;
}

bool NeedsDisplay() { return qEnvironmentVariableIsEmpty("DISPLAY"); }

} // namespace

// Both windows open within seconds, the start-up is logged in order, the GLFW
// window shows the grey output target inside the map border (where the main
// window does not cover it), and a window manager's close of either
// window ends the program with 0.
TEST(ProgramStartUp, OpensBothWindowsAndEndsOnEitherClose)
{
    if (NeedsDisplay()) {
        GTEST_SKIP() << "needs the suite's X display";
    }
    for (const char *closed : {GlfwTitle, MainTitle}) {
        SCOPED_TRACE(closed);
        StagedFolder folder;
        ASSERT_TRUE(folder.Ok()) << "no staged program in " << krztest::BinDir().toStdString();
        Program program(folder.program, ProgramEnvironment());

        const bool up = krztest::WaitUntil([&]() {
            return program.HasLine("2   Done initializing OpenGL and OpenCL, Starting Loop..") &&
                   program.HasLine("3   Creating Interface using QT") && WindowSize(GlfwTitle, program.Pid()) == "1600 800" &&
                   !WindowSize(MainTitle, program.Pid()).isEmpty();
        }, 90000, 100);
        ASSERT_TRUE(up) << "windows not up\n" << program.Dump();

        QString rgb;
        EXPECT_TRUE(krztest::WaitUntil([&]() {
            // Right of the main window, which the map view tab makes 1280 x 720 (its
            // size hint is capped at two thirds of the screen).
            X11Window({"pixel", GlfwTitle, "1320", "400"}, &rgb, program.Pid());
            return IsGrey(rgb);
        }, 20000, 100)) << "GLFW window pixel " << rgb.toStdString();

        ASSERT_EQ(X11Window({"close", closed}, nullptr, program.Pid()), 0);
        ASSERT_TRUE(program.Finish(30000)) << "the program did not end after the close\n" << program.Dump();
        EXPECT_TRUE(program.Exited(0)) << program.Dump();

        EXPECT_TRUE(InOrder(program, StartUpLines + QStringList{"2   Closing resources", "2   Closing window"}));

        // Every shader file loaded once (a joined one by each stage that joins it), all before
        // the loop and the main window start.
        const QStringList &lines = program.Lines();
        const QStringList files = ShaderFiles();
        ASSERT_EQ(files.size(), 45);
        int joinedReads = 0;
        for (int reads : JoinedShaderFiles) {
            joinedReads += reads;
        }
        EXPECT_EQ(CountMatches(lines, "3   file .* loaded"), files.size() + joinedReads) << program.Dump();
        int lastLoaded = -1;
        for (const QString &f : files + JoinedShaderFiles.keys()) {
            const QString line = "3   file " + folder.Path("kernels/" + f) + " loaded";
            EXPECT_EQ(lines.count(line), JoinedShaderFiles.value(f, 1)) << f.toStdString();
            lastLoaded = qMax(lastLoaded, lines.indexOf(line));
        }
        EXPECT_LT(lastLoaded, lines.indexOf("2   Done initializing OpenGL and OpenCL, Starting Loop.."));
        EXPECT_LT(lastLoaded, lines.indexOf("3   Creating Interface using QT"));
        EXPECT_LT(lines.indexOf("3   file " + folder.Path("kernels/CopyTexture.frag") + " loaded"),
                  lines.indexOf("3   Loading Freetype Font Library and Fonts"));

        EXPECT_EQ(CountMatches(lines, "test 3"), 1) << "a second pass ran";
        EXPECT_EQ(CountMatches(lines, ".*Error in initialization.*"), 0) << program.Dump();
        EXPECT_FALSE(QFileInfo::exists(folder.Path("settings.ini")));
    }
}

// CPU time in clock ticks of each live thread of a process, by thread id,
// with the thread's name.
struct ThreadTime
{
    QString name;
    qint64 ticks = 0;
};

QMap<QString, ThreadTime> ThreadTimes(qint64 pid)
{
    QMap<QString, ThreadTime> times;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + "/" + tid + "/stat");
        QFile comm(tasks + "/" + tid + "/comm");
        if (!stat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The fields after the name in parentheses; utime and stime are the 12th and 13th.
        const QString line = QString::fromUtf8(stat.readAll());
        const QStringList fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) {
            times[tid] = {QString::fromUtf8(comm.readAll()).trimmed(),
                          fields.at(11).toLongLong() + fields.at(12).toLongLong()};
        }
    }
    return times;
}

// Cores used between two samples: by the process's own threads and by all of
// them, the GL driver's rasteriser threads included.
struct CoreUse
{
    double own = 0.0;
    double all = 0.0;
};

CoreUse CoresBetween(const QMap<QString, ThreadTime> &before, const QMap<QString, ThreadTime> &after,
                     double seconds)
{
    CoreUse use;
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (auto it = after.begin(); it != after.end(); ++it) {
        const double cores = (it->ticks - before.value(it.key()).ticks) / ticksPerSecond / seconds;
        use.all += cores;
        if (!it->name.startsWith("llvmpipe")) {
            use.own += cores;
        }
    }
    return use;
}

// With nothing to draw the program sleeps between paced frames: its own
// threads use less than half a core, the whole process (the driver's
// rasteriser threads drawing 60 window-sized frames a second included) a few
// cores at most, where busy polls and an unpaced loop took five; and a window
// manager's close still ends the pass within half a second.
TEST(ProgramStartUp, AnIdleProgramSleepsAndStillClosesAtOnce)
{
    if (NeedsDisplay()) {
        GTEST_SKIP() << "needs the suite's X display";
    }
    StagedFolder folder;
    ASSERT_TRUE(folder.Ok());
    Program program(folder.program, ProgramEnvironment());
    ASSERT_TRUE(krztest::WaitUntil([&]() {
        return program.HasLine("3   Creating Interface using QT") && WindowSize(GlfwTitle, program.Pid()) == "1600 800";
    }, 90000, 100)) << program.Dump();
    QThread::msleep(1000);

    const QMap<QString, ThreadTime> before = ThreadTimes(program.Pid());
    QElapsedTimer idle;
    idle.start();
    QThread::msleep(10000);
    const CoreUse use = CoresBetween(before, ThreadTimes(program.Pid()), idle.elapsed() / 1000.0);
    RecordProperty("own_cores", std::to_string(use.own));
    RecordProperty("all_cores", std::to_string(use.all));
    EXPECT_LT(use.own, 0.5) << "all threads " << use.all;
    EXPECT_LT(use.all, 3.0) << "own threads " << use.own;

    ASSERT_EQ(X11Window({"close", GlfwTitle}, nullptr, program.Pid()), 0);
    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(krztest::WaitUntil([&]() { return program.HasLine("2   Closing resources"); }, 30000, 5));
    EXPECT_LT(closing.elapsed(), 500);
    ASSERT_TRUE(program.Finish(30000)) << program.Dump();
    EXPECT_TRUE(program.Exited(0)) << program.Dump();
}

// A broken program folder or environment fails the initialisation: the cause
// and the pending messages are written, the failure is logged with its code,
// the pass is closed, and the program ends with 1 without a main window or a
// further pass.
TEST(ProgramStartUp, BrokenFolderFailsInitialisation)
{
    struct Row
    {
        const char *name;
        std::function<bool(StagedFolder &, QProcessEnvironment &)> breakIt;
        std::function<QString(StagedFolder &)> cause;
        int code;
        bool needsDisplay;
    };
    const Row rows[] = {
        {"font missing",
         [](StagedFolder &f, QProcessEnvironment &) { return QFile::remove(f.Path("fonts/roboto/Roboto-Regular.ttf")); },
         [](StagedFolder &) { return QString("ERROR::FREETYPE: Failed to load font"); }, 1, true},
        {"shader file missing",
         [](StagedFolder &f, QProcessEnvironment &) { return QFile::remove(f.Path("kernels/UIMapDraw.frag")); },
         [](StagedFolder &f) { return "Unable to open file " + f.Path("kernels/UIMapDraw.frag"); }, 5, true},
        {"tessellation control shader broken",
         [](StagedFolder &f, QProcessEnvironment &) {
             QFile file(f.Path("kernels/terrain_tc.glsl"));
             return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write("#version 400\nlayout(vertices = 3) out;\nvoid main() { this is not glsl }\n") > 0;
         },
         [](StagedFolder &) { return QString("Tesselation Control shader not compiled."); }, 2, true},
        {"no OpenCL platform",
         [](StagedFolder &f, QProcessEnvironment &env) {
             env.insert("OCL_ICD_VENDORS", f.Path("no-vendors"));
             return QDir().mkpath(f.Path("no-vendors"));
         },
         [](StagedFolder &) { return QString("Error during search for OpenCL platform"); }, 1, true},
        {"no display",
         [](StagedFolder &, QProcessEnvironment &env) {
             env.insert("QT_QPA_PLATFORM", "offscreen");
             env.remove("DISPLAY");
             env.remove("WAYLAND_DISPLAY");
             return true;
         },
         [](StagedFolder &) { return QString("glfwInit failed!"); }, 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsDisplay && NeedsDisplay()) {
            continue;
        }
        StagedFolder folder;
        ASSERT_TRUE(folder.Ok());
        QProcessEnvironment env = ProgramEnvironment();
        ASSERT_TRUE(row.breakIt(folder, env));

        Program program(folder.program, env);
        ASSERT_TRUE(program.Finish(90000)) << "hang\n" << program.Dump();
        EXPECT_EQ(program.ExitCode(), 1) << program.Dump();

        const QString cause = Quoted(row.cause(folder));
        // The cause as logged, then once more among the pending messages, text only.
        EXPECT_TRUE(InOrder(program, (QStringList{"2   OPENING MODEL", "0   " + cause, "OPENING MODEL", cause,
                                              QString("0   Error in initialization of main application "
                                                      "framework\\. Code %1")
                                                  .arg(row.code),
                                              "2   Closing resources"})));
        const QStringList &lines = program.Lines();
        EXPECT_EQ(CountMatches(lines, "3   Creating Interface using QT"), 0) << "a main window was built";
        EXPECT_EQ(CountMatches(lines, "2   Closing window"), 0);
        EXPECT_EQ(CountMatches(lines, "test 3"), 1) << "a further pass ran";
    }
}

// A restart ends the first pass after one more frame and runs a second pass
// without GDAL's set-up, with new windows and managers; the end of each pass
// keeps its order; a close of the main window ends the second pass and
// execute with 0.
TEST(ProgramPasses, RestartRunsOneMorePassAndEachPassEndsInOrder)
{
    if (NeedsDisplay()) {
        GTEST_SKIP() << "needs the suite's X display";
    }
    StagedFolder folder(KRZ_PASSDRIVER);
    ASSERT_TRUE(folder.Ok());
    // A recent run file, which each pass's model tool lists and loads.
    ParameterManager parameters;
    parameters.InitParameters();
    ASSERT_EQ(parameters.SaveToRunFile(folder.Path("restart.run")), 0);
    QFile list(folder.Path("runfiles.ini"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write("[Runfile List]\n" + folder.Path("restart.run").toUtf8() + "\n");
    list.close();
    Program program(folder.program, ProgramEnvironment());
    ASSERT_TRUE(program.Finish(180000)) << "hang\n" << program.Dump();
    EXPECT_TRUE(program.Exited(0)) << program.Dump();

    const QStringList &lines = program.Lines();
    QString missing;
    const QList<int> restart = FindInOrder(lines, {"DRIVER restart requested frames=\\d+"}, &missing);
    ASSERT_FALSE(restart.isEmpty()) << program.Dump();
    const int framesAtRestart = lines.at(restart.first()).section('=', 1).toInt();
    const QString afterRestart = QString::number(framesAtRestart + 1);

    const QString window = Quoted(QString("window \"%1\" tabs Map View|KRZ Model|Console").arg(MainTitle));
    // The end of a pass: join, the two log lines, the model's run, all windows
    // closed, the main window destroyed, the GPU runtime freed (its callbacks
    // go), the download manager, the script manager (thread ended first), the
    // managers; no frame after the join.
    const auto endOfPass = [](const QString &frames) {
        return QStringList{"2   Closing resources",
                           "2   Closing window",
                           "DRIVER main window close event",
                           "DRIVER main window destroyed frames=" + frames + " callbacks=[1-9]\\d*",
                           "DRIVER download manager destroyed callbacks=0",
                           "DRIVER script thread finished",
                           "DRIVER script manager destroyed",
                           "DRIVER manager destroyed",
                           "DRIVER model destroyed frames=" + frames + " script=null download=null"};
    };
    const auto tool = [](int pass) {
        return QString("DRIVER pass %1 model tool bound=yes runfiles=1 top=restart\\.run").arg(pass);
    };
    EXPECT_TRUE(InOrder(program, {"DRIVER pass 1 " + window, tool(1), "DRIVER pass 2 " + window, tool(2)}));
    EXPECT_TRUE(InOrder(program, QStringList{"DRIVER pass 1 " + window, "DRIVER pass 1 console shows the log",
                                         "DRIVER restart requested frames=\\d+"} +
                                 endOfPass(afterRestart) +
                                 QStringList{"test 3", "test 4", "DRIVER pass 2 " + window,
                                             "DRIVER gdal band count option 7",
                                             "DRIVER pass 2 console shows the previous pass's closing"} +
                                 endOfPass("\\d+") + QStringList{"DRIVER execute returned 0"}));
    EXPECT_EQ(CountMatches(lines, "test 3"), 2) << "not exactly one restart";
    EXPECT_EQ(CountMatches(lines, "2   Done initializing OpenGL and OpenCL, Starting Loop\\.\\."), 2);
    EXPECT_EQ(CountMatches(lines, ".*Error.*"), 0) << program.Dump();
}

// A dialog that the render thread asks for after the event loop has returned
// cannot be shown any more: the shell refuses it before anything could show it
// and before it joins the render thread, so the pass ends and the program exits
// with 0 and no dialog.
TEST(ProgramPasses, TheShellRefusesADialogAskedForAfterTheEventLoop)
{
    if (NeedsDisplay()) {
        GTEST_SKIP() << "needs the suite's X display";
    }
    StagedFolder folder(KRZ_PASSDRIVER);
    ASSERT_TRUE(folder.Ok());
    QProcessEnvironment env = ProgramEnvironment();
    env.insert("KRZ_DRIVER_DIALOG_AT_EXIT", "1");
    Program program(folder.program, env);
    ASSERT_TRUE(program.Finish(120000)) << "hang: the render thread was not joined\n" << program.Dump();
    EXPECT_TRUE(program.Exited(0)) << program.Dump();
    EXPECT_TRUE(InOrder(program, {"DRIVER dialog requested after the event loop ended",
                                  "DRIVER dialog pending when the event loop returned",
                                  "DRIVER dialog answered code=0 result=table", "2   Closing resources",
                                  "DRIVER execute returned 0"}));
    EXPECT_EQ(CountMatches(program.Lines(), "DRIVER dialog shown"), 0) << program.Dump();
    EXPECT_EQ(CountMatches(program.Lines(), "test 3"), 1) << "a further pass ran";
}

// The compute-device dialog of the first pass, with two devices listed, stores the
// second and ends the pass with the restart result; the second pass prefers and
// uses it.
TEST(ProgramPasses, TheDeviceDialogRestartsOnTheChosenDevice)
{
    if (NeedsDisplay()) {
        GTEST_SKIP() << "needs the suite's X display";
    }
    StagedFolder folder(KRZ_PASSDRIVER);
    ASSERT_TRUE(folder.Ok());
    QProcessEnvironment env = ProgramEnvironment();
    env.insert("POCL_DEVICES", "basic pthread");
    env.insert("KRZ_DRIVER_DEVICE_DIALOG", "1");
    Program program(folder.program, env);
    ASSERT_TRUE(program.Finish(180000)) << "hang\n" << program.Dump();
    EXPECT_TRUE(program.Exited(0)) << program.Dump();

    const QStringList &lines = program.Lines();
    QString missing;
    const QList<int> chose = FindInOrder(lines, {"DRIVER chose device .*"}, &missing);
    ASSERT_FALSE(chose.isEmpty()) << program.Dump();
    const QString key = lines.at(chose.first()).mid(QString("DRIVER chose device ").size());
    const QString device = key.section("  ", 1);
    ASSERT_FALSE(device.isEmpty()) << key.toStdString();

    EXPECT_TRUE(InOrder(program, QStringList{"DRIVER pass 1 device .*", "DRIVER chose device .*",
                                             "2   Closing resources", "test 3",
                                             "3   Found Preferred Device " + QRegularExpression::escape(key),
                                             "DRIVER pass 2 device " + QRegularExpression::escape(device),
                                             "DRIVER execute returned 0"}));
    EXPECT_EQ(CountMatches(lines, "test 3"), 2) << "exactly one restart";
    QFile settings(folder.Path("settings.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains(("PreferredGPUDevice=" + key).toUtf8()));
}

// The modeller's path, tried as a new user would: a run file opened through the dialog, a real
// run on the CPU device started, paused, resumed and stopped from the tool's menu bar, its maps
// written; the next start lists and loads the run file again.
TEST(ProgramPasses, AModellerOpensARunFileRunsItPausesResumesAndStops)
{
    if (NeedsDisplay()) {
        GTEST_SKIP() << "needs the suite's X display";
    }
    krztest::UseBuildTreeKernelCache();
    StagedFolder folder(KRZ_MODELDRIVER);
    ASSERT_TRUE(folder.Ok());
    QFile::remove(folder.Path("runfiles.ini"));

    // The tilted catchment with rain and its two channel outlets, run long enough to pause: 1 s
    // steps for 100 minutes.
    krztest::Catchment c;
    ParameterManager parameters;
    parameters.InitParameters();
    const QList<QString> options = c.Options({{"Include Initial Water", "1"},
                                              {"Include Channel", "1"},
                                              {"Start Time", "0"},
                                              {"End Time", "100"},
                                              {"Timestep", "1"},
                                              {"Timestep Flow", "0.1"}});
    for (const QString &o : options) {
        const QString name = o.section('=', 0, 0);
        for (int i = 1; i < parameters.m_Parameters.size(); ++i) {
            if (parameters.m_Parameters.at(i).m_Type != KRZ_PARAMETER_LABEL &&
                parameters.m_Parameters.at(i).m_Name == name) {
                parameters.SetParameterValue(i, o.section('=', 1));
                break;
            }
        }
    }
    const QString runfile = c.Root() + "catchment.run";
    ASSERT_EQ(parameters.SaveToRunFile(runfile), 0);
    const QString shot = QDir::cleanPath(krztest::BinDir() + "/../model-run-main-window.png");
    QFile::remove(shot);

    QProcessEnvironment env = ProgramEnvironment();
    env.insert("KRZ_DRIVER_RUNFILE", runfile);
    env.insert("KRZ_DRIVER_SHOT", shot);
    {
        Program program(folder.program, env);
        ASSERT_TRUE(program.Finish(240000)) << "hang\n" << program.Dump();
        EXPECT_TRUE(program.Exited(0)) << program.Dump();
        const QString list = Quoted("[Runfile List]|");
        EXPECT_TRUE(InOrder(
            program,
            {"DRIVER start entries=0 top= list=" + list,
             "DRIVER opened top=" + Quoted(runfile) + " list=" + list + Quoted(runfile + "|") + " end time=100",
             "DRIVER running busy first=yes maximum=600[01] step=\\d+",
             "DRIVER labels area=.* time=(?!0 )\\S+ rain=.* outflow=.*", "DRIVER graphs=4",
             "DRIVER display maps=[^|]+(\\|[^|]+)* current=0", "DRIVER outlet=1",
             "DRIVER screenshot saved=yes", "DRIVER graph colour pixels=\\d+,\\d+,\\d+,\\d+", "DRIVER paused text=\" Paused at \\d+% \" step=\\d+",
             "DRIVER after a second step=\\d+ text=\" Paused at \\d+% \"", "DRIVER resumed busy first=yes step=\\d+",
             "DRIVER stopped text=\" Finished 0% \" dialog=no", "DRIVER execute returned 0"}));
        const QStringList &lines = program.Lines();
        QString missing;
        const QList<int> paused = FindInOrder(lines, {"DRIVER paused text=.*", "DRIVER after a second.*"}, &missing);
        ASSERT_EQ(paused.size(), 2) << program.Dump();
        EXPECT_EQ(lines.at(paused[0]).section("step=", 1).section(' ', 0, 0).toInt(),
                  lines.at(paused[1]).section("step=", 1).section(' ', 0, 0).toInt())
            << "the step stays put while paused";
        const QList<int> colours = FindInOrder(lines, {"DRIVER graph colour pixels=.*"}, &missing);
        ASSERT_EQ(colours.size(), 1) << program.Dump();
        int coloured = 0;
        for (const QString &n : lines.at(colours[0]).section('=', 1).split(',')) {
            coloured += n.toInt();
        }
        EXPECT_GT(coloured, 1000) << "the plot area shows the outlet's curves";
        EXPECT_EQ(CountMatches(lines, "DRIVER timeout.*"), 0) << program.Dump();
        EXPECT_EQ(CountMatches(lines, "DRIVER dialog shown.*"), 0) << program.Dump();
    }
    EXPECT_TRUE(QImage(shot).width() >= 800) << "the screenshot " << shot.toStdString();

    // The final maps at the DEM's size, the outlet series and the totals.
    for (const char *name : {"hffinal", "vffinal", "hfmax", "vfmax"}) {
        const QStringList files = QDir(c.Res()).entryList({QString(name) + ".*"}, QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << name << " in " << QDir(c.Res()).entryList().join(' ').toStdString();
        const cTMap map = readRaster(c.Res() + files.first());
        EXPECT_EQ(map.nrRows(), c.Dem().nrRows()) << name;
        EXPECT_EQ(map.nrCols(), c.Dem().nrCols()) << name;
    }
    EXPECT_TRUE(QFileInfo::exists(c.Res() + "hydro.csv"));
    EXPECT_TRUE(QFileInfo::exists(c.Res() + "tot.txt"));

    // The next start lists the run file and loads it.
    env.insert("KRZ_DRIVER_SECOND", "1");
    Program second(folder.program, env);
    ASSERT_TRUE(second.Finish(120000)) << "hang\n" << second.Dump();
    EXPECT_TRUE(second.Exited(0)) << second.Dump();
    EXPECT_TRUE(InOrder(second, {"DRIVER start entries=1 top=" + Quoted(runfile) + " list=.*",
                                 "DRIVER loaded end time=100", "DRIVER execute returned 0"}));
}
