/*
 * Tests the script manager from engine registration through compiling and running jobs to
 * shutdown. A script travels as a KRZScript record: its code may be rewritten and wrapped in main,
 * compiled into a module, then queued with RunScript, and a DoneRecorder armed on it beforehand
 * reports how the job ended. Console commands and table expressions take a shorter way and finish
 * before the call returns. Most checks read the shared message logs, so tests drain them before
 * the step whose output they compare. Scripts run outside the test's thread, so results are read
 * after Wait or after a polled condition.
 */
#include <gtest/gtest.h>

#include "common/error/krzerror.h"
#include "io/gdal/gdaltestsupport.h"
#include "io/table/matrixtable.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"
#include "spatial/geo/raster/ctmap.h"
#include "support/messagelog.h"
#include "support/scriptruntime.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <angelscript/scriptbuilder.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using krztest::DoneRecorder;
using krztest::LogLines;
using krztest::ScriptRuntime;

// Nine different values, so that a lost, swapped or rescaled cell shows up when a raster is
// written and read back.
const std::vector<float> demCells = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// A temporary folder with a 3 x 3 GeoTIFF "dem.tif" and a table "a.csv".
class ScriptFixture : public ::testing::Test
{
public:
    // The logs are drained last, after the runtime member has been built and the fixture files
    // written, so that a test starts with nothing in them from its own preparation.
    void SetUp() override
    {
        gdaltest::SetUpGDALOnce();
        ASSERT_TRUE(tmp.isValid());
        // The slash at the end is needed because paths are built by plain concatenation, both here
        // and in the script text of the tests.
        dir = tmp.path() + "/";
        gdaltest::WriteFixture(dir + "dem.tif", "GTiff", gdaltest::SingleBand(demCells, 3, 3));
        gdaltest::WriteAll(dir + "a.csv", "1,2\n3,4\n");
        ScriptRuntime::DrainLogs();
    }

    std::vector<float> Cells(const QString &file) { return readRaster(dir + file).data._cells; }

    // Tells which format a file was really written in, whatever its suffix says. A file that GDAL
    // cannot open gives an empty string, which then fails the comparison in the caller.
    QString DriverOf(const QString &file)
    {
        GDALDataset *ds = static_cast<GDALDataset *>(GDALOpen((dir + file).toUtf8().constData(), GA_ReadOnly));
        if (ds == nullptr) {
            return QString();
        }
        // Read before GDALClose, because the driver is reached through the open dataset.
        const QString name = ds->GetDriver()->GetDescription();
        GDALClose(ds);
        return name;
    }

    // Compiles and queues code, then waits for its end.
    bool RunJob(KRZScript &s, DoneRecorder &done)
    {
        // Armed before the job is queued, since a short script can end before RunScript returns. A
        // failed compilation does not stop the sequence: the job is queued all the same.
        done.Arm(&s);
        runtime.manager.CompileScript_Generic(&s);
        runtime.manager.RunScript(&s);
        return done.Wait();
    }

    // Members are destroyed in reverse order of declaration, so runtime goes first and the folder
    // is removed after it. Keep tmp above runtime.
    QTemporaryDir tmp;
    QString dir;
    ScriptRuntime runtime;
};

// ---------------------------------------------------------------------------
// Registrations

QString NameOf(const char *declaration)
{
    // Cuts the declaration at its first parenthesis and takes the last piece between blanks, @ and
    // &. For "void print(const string&in)" that is "void print" and then "print"; a handle sign
    // directly before the name is cut off as well.
    const QString d = QString::fromLatin1(declaration);
    const int paren = d.indexOf('(');
    return d.left(paren).section(QRegExp("[ @&]"), -1);
}

// Compares the engine's own function list with the names taken from the registration table plus a
// fixed list, so a function that is registered but not listed, or listed but not registered, fails
// the test.
TEST(ScriptRegistrations, EveryDeclarationIsAcceptedAndListed)
{
    // This test has no fixture, so it must set up the log itself before the manager can write to
    // it.
    krztest::EnsureLog();
    ScriptRuntime::DrainLogs();
    ScriptManager sm;
    sm.Initialize();
    OpenGLCLManager glcl;
    glcl.SetScriptFunctions(&sm);
    IOManager io;
    io.SetScriptFunctions(&sm);
    // A refused registration is logged at level 0, as the next test shows, so an empty list means
    // that the engine took every declaration made so far.
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList());

    // Overloads count separately, which is why ToString stands here four times. Both lists are
    // sorted before the comparison, so the order of registration is free but the number of
    // overloads is not.
    QStringList expected = {"formatInt", "formatUInt", "formatFloat", "parseInt", "parseUInt", "parseFloat",
                            "print",     "ToString",   "ToString",    "ToString", "ToString",  "SetPlatformPreference",
                            "Restart"};
    for (const IOScriptFunction &row : IOScriptFunctions()) {
        expected << NameOf(row.declaration);
    }
    QStringList listed;
    for (const ScriptFunctionInfo &info : sm.m_Engine->GetGlobalFunctionList()) {
        listed << QString::fromUtf8(info.Function->GetName());
    }
    expected.sort();
    listed.sort();
    EXPECT_EQ(listed, expected);
    // This list of names keeps _grab, although the console's listfuncs leaves it out.
    EXPECT_TRUE(sm.GetGlobalFunctionNames().contains("_grab"));

    // Unlike the functions, the properties are compared unsorted, so their order of registration
    // is part of the expectation.
    QStringList properties;
    for (asUINT i = 0; i < sm.m_Engine->GetGlobalPropertyCount(); i++) {
        const char *name = nullptr;
        sm.m_Engine->GetGlobalPropertyByIndex(i, &name);
        properties << name;
    }
    EXPECT_EQ(properties,
              QStringList({"NVIDIA_PLATFORM", "AMD_PLATFORM", "MESA_PLATFORM", "INTEL_PLATFORM", "APPLE_PLATFORM"}));
    // Compiled but not run: it is enough that the properties can be used by name in an expression.
    std::unique_ptr<KRZScript> s(sm.CompileScript("print(NVIDIA_PLATFORM + MESA_PLATFORM);", true, false, ""));
    EXPECT_TRUE(s->compiled);

    // The wrapper has no count of its own.
    EXPECT_EQ(sm.m_Engine->AddRef(), 2);
    // Gives back the reference taken by the line above, so that the manager holds the last one
    // when Destroy runs.
    EXPECT_EQ(sm.m_Engine->Release(), 1);
    sm.Destroy();
}

// Only supplies an address for the registrations below; no script calls it.
void NoScriptFunction() {}

// Registers one valid function and then four things the engine must refuse. A refusal has to
// return the engine's negative code to the caller and also leave one line in the log.
TEST(ScriptRegistrations, RefusalsAreLoggedWithTheEnginesCode)
{
    krztest::EnsureLog();
    ScriptManager sm;
    sm.Initialize();
    // Drained after Initialize, so that the count of log lines below covers nothing but the
    // registrations of this test.
    ScriptRuntime::DrainLogs();
    KRZScriptEngine *engine = sm.m_Engine;
    EXPECT_GE(engine->RegisterGlobalFunction("void Fine()", asFUNCTION(NoScriptFunction), asCALL_CDECL), 0);
    EXPECT_EQ(engine->RegisterGlobalFunction("void broken(", asFUNCTION(NoScriptFunction), asCALL_CDECL),
              asINVALID_DECLARATION);
    // For a method the log line names the type before the declaration, hence "Map void (" in the
    // expected text.
    EXPECT_EQ(engine->RegisterObjectMethod("Map", "void (", asFUNCTION(NoScriptFunction), asCALL_CDECL_OBJLAST),
              asINVALID_DECLARATION);
    // Map has been registered by Initialize, so the name is taken and the second registration must
    // fail.
    EXPECT_LT(engine->RegisterObjectType("Map", 0, asOBJ_REF), 0);
    EXPECT_LT(engine->RegisterGlobalProperty("nosuchtype x", &sm), 0);
    const QStringList log = LogLines(GetMessages());
    // Four lines for five registrations: the accepted one must stay silent. The size is asserted
    // because the lines are then read by index.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], "0|Script engine refused RegisterGlobalFunction: void broken( (-10)");
    EXPECT_EQ(log[1], "0|Script engine refused RegisterObjectMethod: Map void ( (-10)");
    // The last two cases fix the start of the line but leave the code in the parentheses open,
    // just as the calls above only ask for a negative value.
    EXPECT_TRUE(log[2].startsWith("0|Script engine refused RegisterObjectType: Map (")) << log[2].toStdString();
    EXPECT_TRUE(log[3].startsWith("0|Script engine refused RegisterGlobalProperty: nosuchtype x ("))
        << log[3].toStdString();
    sm.Destroy();
}

// ---------------------------------------------------------------------------
// Console

struct CommandCase
{
    QString command;
    // The whole log of the command as "level|text"; or, when empty, lines it must hold and lines it must not.
    QStringList log;
    // Empty by default, so a row that compares its whole log can leave both lists out.
    QStringList holds = {};
    QStringList lacks = {};
};

// All commands go to one console, and the variables and functions they add stay there from row to
// row. The order of the table therefore matters.
TEST_F(ScriptFixture, ConsoleCommands)
{
    const QStringList help = {"3|Commands:",
                              "3| addfunc [decl] - adds a user function",
                              "3| addvar [decl]  - adds a user variable",
                              "3| delfunc [name] - removes a user function",
                              "3| delvar [name]  - removes a user variable",
                              "3| exec [script]  - executes script statement and prints the result",
                              "3| help           - this command",
                              "3| listfuncs      - list functions",
                              "3| listvars       - list variables"};
    const QString unknown = "0|Unknown command.";
    const QString invalid = "0|Invalid script statement. ";
    // Examples of rows that build on earlier ones: x is added as 3, so "exec x * 2" prints 6, and
    // the second delvar of x finds nothing. Once f, the last function, is removed, the answer
    // changes from "No such function" to "No functions have been added". A command word must start
    // the line and is case-sensitive, but blanks around the name to delete are accepted.
    const CommandCase cases[] = {
        {"help", help},
        {"help me", help},
        {"", {unknown}},
        {" exec 1", {unknown}},
        {"Exec 1", {unknown}},
        {"exec 1+1", {"3|2"}},
        {"exec 0.1", {"3|0.1"}},
        {"exec true", {"3|true"}},
        {"exec \"abc\"", {"3|abc"}},
        {"exec print(\"hi\")", {"3|hi"}},
        {"exec GetFileExt(\"a/b.tar.gz\")", {"3|.tar.gz"}},
        {"addvar int x = 3", {"0|Variable added. "}},
        {"addvar int y = 4;", {"0|Variable added. "}},
        {"exec x * 2", {"3|6"}},
        {"delvar  x ", {"0|Variable removed. "}},
        {"delvar  x ", {"0|No such variable. "}},
        {"addfunc void f() {}", {"0|Function added. "}},
        {"addfunc void f() {}", {"0|Another function with that name already exists."}},
        {"exec LoadMapAbsPath(\"" + dir + "dem.tif\")", {invalid}},
        {"exec 1/0", {invalid}},
        {"exec nosuch()", {invalid}},
        {"listfuncs",
         {},
         {"3|Application functions:", "3| void print(const string&in)", "3|User functions:", "3|void f()"},
         {"3| void _grab()", "3| void _grab(int)"}},
        {"listvars all",
         {},
         {"3|Application variables:", "3| string NVIDIA_PLATFORM", "3|User variables:", "3| int y"}},
        {"addvar int bad = ;", {"0|Failed to add variable. "}},
        {"addfunc void g( {", {"0|Failed to add function. "}},
        {"delfunc g", {"0|No such function. "}},
        {"delfunc  f ", {"0|Function removed. "}},
        {"delfunc f", {"0|No functions have been added. "}},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        // Drained for each row, because the whole log is compared with what this one command
        // should write.
        ScriptRuntime::DrainLogs();
        runtime.manager.RunCommand(c.command);
        const QStringList log = LogLines(GetMessages());
        // An empty log in the table means "not compared", not "nothing logged"; the listfuncs and
        // listvars rows use this and check single lines instead.
        if (!c.log.isEmpty()) {
            EXPECT_EQ(log, c.log);
        }
        for (const QString &line : c.holds) {
            EXPECT_TRUE(log.contains(line)) << line.toStdString();
        }
        for (const QString &line : c.lacks) {
            EXPECT_FALSE(log.contains(line)) << line.toStdString();
        }
    }

    // print also reaches both script lists.
    ScriptRuntime::DrainLogs();
    runtime.manager.RunCommand("exec print(\"hi\")");
    // The text arrives here at level 4, while the same command writes it to the main log at level
    // 3.
    EXPECT_EQ(LogLines(GetMessagesS()), QStringList({"4|hi"}));
    EXPECT_EQ(LogLines(GetMessagesSTD()), QStringList({"4|hi"}));
}

// Loads and saves within a single console statement, first with a file that exists and then with
// one that does not.
TEST_F(ScriptFixture, ConsoleRunsTheFileFunctions)
{
    runtime.manager.RunCommand("exec SaveMapAbsPath(LoadMapAbsPath(\"" + dir + "dem.tif\"), \"" + dir + "copy.map\")");
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList());
    // The source is a GeoTIFF, so PCRaster here shows that the saved format follows the .map
    // suffix and not the format of the input.
    EXPECT_EQ(DriverOf("copy.map"), "PCRaster");
    EXPECT_EQ(Cells("copy.map"), demCells);

    ScriptRuntime::DrainLogs();
    runtime.manager.RunCommand("exec SaveMapAbsPath(LoadMapAbsPath(\"" + dir + "missing.tif\"), \"" + dir +
                               "copy2.map\")");
    const QStringList errors = krztest::MessageTexts(GetMessages(), 0);
    // Two errors are expected in this order: the reader's own message naming the file, then the
    // console's report that the statement raised an exception.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains("missing.tif")) << errors[0].toStdString();
    EXPECT_EQ(errors[1], "A script exception was raised.");
    // The inner load raises before the outer save is reached, so no output file may appear.
    EXPECT_FALSE(QFile::exists(dir + "copy2.map"));
}

// ---------------------------------------------------------------------------
// Data-file names

struct RewriteCase
{
    const char *code;
    const char *rewritten;
};

// The rewriting works on the text alone: a name with a known suffix becomes a save call when an
// assignment follows and a load call otherwise, and the suffix picks map, table, vector or point
// cloud.
TEST(ScriptRewrite, BareDataFileNamesBecomeLoadAndSaveCalls)
{
    // Compound assignments such as += and *= count as writing, whereas == and <= are comparisons
    // and load. Indexes between name and sign are skipped, so "t.tbl[1][2] = 5;" saves, even if an
    // index is a string holding a bracket. Names inside string literals stay as they are, also
    // after doubled or escaped quotes, which keeps an explicit LoadMap("dem.map") from being
    // wrapped twice. Suffixes are matched in lower case.
    const RewriteCase cases[] = {
        {"m = dem.map + 2;", "m = LoadMap(\"dem.map\") + 2;\n"},
        {"out.tif = m;", "SaveThisMap(\"out.tif\") = m;\n"},
        {"x = a.map == b.map;", "x = LoadMap(\"a.map\") == LoadMap(\"b.map\");\n"},
        {"t.tbl[1][2] = 5;", "SaveThisTable(\"t.tbl\")[1][2] = 5;\n"},
        {"t.csv[\"]\"] = 5;", "SaveThisTable(\"t.csv\")[\"]\"] = 5;\n"},
        {"s.shp += v;", "SaveThisVector(\"s.shp\") += v;\n"},
        {"y = p.las;", "y = LoadPointCloud(\"p.las\");\n"},
        {"y = a.asc * 2;", "y = LoadMap(\"a.asc\") * 2;\n"},
        {"a.asc *= 2;", "SaveThisMap(\"a.asc\") *= 2;\n"},
        {"b = a.map <= 2;", "b = LoadMap(\"a.map\") <= 2;\n"},
        {"x = dem.map", "x = LoadMap(\"dem.map\")\n"},
        {"dem.map=", "SaveThisMap(\"dem.map\")=\n"},
        {"dem.map =  ", "SaveThisMap(\"dem.map\") =  \n"},
        {"m = LoadMap(\"dem.map\");", "m = LoadMap(\"dem.map\");\n"},
        {"s = \"a\"\"b.map\";", "s = \"a\"\"b.map\";\n"},
        {"s = \"a\\\"b.map\";", "s = \"a\\\"b.map\";\n"},
        {"m = DEM.MAP;", "m = DEM.MAP;\n"},
        {"m = data/dem.map;", "m = data/LoadMap(\"dem.map\");\n"},
        {".map = 1;", "SaveThisMap(\".map\") = 1;\n"},
        {"// dem.map", "// LoadMap(\"dem.map\")\n"},
        {"t = a.csv; u = b.tbl;", "t = LoadTable(\"a.csv\"); u = LoadTable(\"b.tbl\");\n"},
    };
    for (const RewriteCase &c : cases) {
        // The expected texts end in a line break that the input does not have: the function closes
        // the last line itself.
        EXPECT_EQ(PreprocessDataFileNames(c.code), c.rewritten) << c.code;
    }
}

TEST_F(ScriptFixture, SingleLineCodeIsWrappedWhole)
{
    std::unique_ptr<KRZScript> s(runtime.manager.CompileScript("int a = 1;\nint b = a;", true, true, dir));
    EXPECT_EQ(s->code, " void main() {\nint a = 1;\nint b = a;\n;}\n");
    EXPECT_TRUE(s->compiled);

    // Built without an entry point.
    std::unique_ptr<KRZScript> noMain(runtime.manager.CompileScript("void other() {}", false, false, dir));
    // Code not marked as single-line is not wrapped, so it has to bring its own main. A module
    // that builds without one still counts as not compiled.
    EXPECT_FALSE(noMain->compiled);
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "Could not find entry point: void main()", 3));
    EXPECT_TRUE(krztest::HasMessage(GetMessagesS(), "Could not find entry point: void main()", 3));
}

// ---------------------------------------------------------------------------
// Code jobs

struct JobCase
{
    const char *name;
    QString code;
    // True wraps the code in a main function; otherwise the code must define main itself.
    bool singleline;
    // True turns bare data file names into load and save calls before compiling.
    bool preprocess;
    // The result that the done callback must report.
    bool done;
    // Looks at logs and files after the job has ended; null when the job's result says enough. It
    // gets the fixture as an argument, so the lambdas need no capture.
    std::function<void(ScriptFixture *)> check;
};

// Runs each script as a queued job with the temporary folder as HomeDir. That is why the scripts
// can name files such as "dem.tif" without a path.
TEST_F(ScriptFixture, CodeJobsRunOnThePool)
{
    // Three bands with the constant values 10, 20 and 30, so that each band can be told from the
    // others after it is saved alone: band1.tif must hold nine cells of 20.
    gdaltest::Fixture rgb;
    rgb.cols = 3;
    rgb.rows = 3;
    for (int b = 0; b < 3; b++) {
        std::vector<float> cells(9, 10.0f * (b + 1));
        rgb.bands.push_back(gdaltest::Band{cells});
    }
    gdaltest::WriteFixture(dir + "rgb.tif", "GTiff", rgb);

    // The last row tests itself in the script: should the string differ from "n=2.5", it divides
    // by zero, the job ends with false and the result check fails.
    const JobCase cases[] = {
        {"print", "print(\"hello\");", true, false, true,
         [](ScriptFixture *) {
             EXPECT_EQ(LogLines(GetMessagesS()), QStringList({"4|hello"}));
             EXPECT_EQ(LogLines(GetMessagesSTD()), QStringList({"4|hello"}));
         }},
        {"file functions",
         "void main() {\nMap@ m = LoadMap(\"dem.tif\");\nSaveMap(m, \"out.tif\");\nprint(GetFileName(\"dem.tif\"));\n}",
         false, false, true,
         [](ScriptFixture *f) {
             EXPECT_EQ(f->Cells("out.tif"), demCells);
             EXPECT_TRUE(krztest::HasMessage(GetMessagesS(), "dem", 4));
         }},
        {"rewritten names write on assign", "Map@ m = dem.tif;\nout.map = m;", true, true, true,
         [](ScriptFixture *f) {
             // The statement "out.map = m" names no save function. The file exists because the
             // rewritten left side writes it when it is assigned to.
             EXPECT_EQ(f->DriverOf("out.map"), "PCRaster");
             EXPECT_EQ(f->Cells("out.map"), demCells);
         }},
        {"table values", "Table t = LoadTable(\"a.csv\");\nSaveTable(t, \"b.csv\");", true, false, true,
         [](ScriptFixture *f) {
             MatrixTable b;
             // A failed ASSERT in here leaves just this lambda; the loop goes on with the next
             // case.
             ASSERT_TRUE(b.LoadFromFileCSV(f->dir + "b.csv"));
             ASSERT_EQ(b.GetNumberOfRows(), 2);
             EXPECT_EQ(b.GetValueStringQ(0, 0), "1");
             EXPECT_EQ(b.GetValueStringQ(1, 1), "4");
         }},
        {"map arrays",
         "array<Map>@ a = LoadMapBandList(\"rgb.tif\");\nfor (uint i = 0; i < a.length(); i++) { SaveMap(a[i], "
         "\"band\" + i + \".tif\"); }",
         true, false, true,
         [](ScriptFixture *f) {
             for (int b = 0; b < 3; b++) {
                 EXPECT_EQ(f->Cells(QString("band%1.tif").arg(b)), std::vector<float>(9, 10.0f * (b + 1))) << b;
             }
         }},
        {"string type", "string s = \"n=\" + 2.5; if (s != \"n=2.5\") { int z = 0; z = 1 / z; }", true, false, true,
         nullptr},
    };
    for (const JobCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRuntime::DrainLogs();
        KRZScript s;
        s.code = c.code;
        s.is_singleline = c.singleline;
        s.is_preprocess = c.preprocess;
        s.HomeDir = dir;
        DoneRecorder done;
        // The record and its recorder are locals of this loop, and the job works on them from
        // another thread, so the pass must not go on before the job has ended.
        ASSERT_TRUE(RunJob(s, done));
        EXPECT_TRUE(s.compiled);
        EXPECT_EQ(done.result.load(), c.done);
        // The callback must come exactly once per job, not merely at least once.
        EXPECT_EQ(done.calls.load(), 1);
        if (c.check) {
            c.check(this);
        }
    }
}

struct CompileErrorCase
{
    const char *name;
    QString code;
    bool singleline;
    // Counted from 1 in the text given to the compiler. The faulty line is the third of the
    // multi-line code, and the first line of the single-line code moves to 2 through the wrapper.
    int row;
};

TEST_F(ScriptFixture, CompileErrorsReachTheCallbackWithTheirRow)
{
    const CompileErrorCase cases[] = {
        {"multi-line", "void main() {\nint a = 1;\nint b = ;\n}", false, 3},
        {"single-line", "int b = ;", true, 2},
    };
    for (const CompileErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        KRZScript s;
        s.code = c.code;
        s.is_singleline = c.singleline;
        QList<int> errorRows;
        QStringList sections;
        // Called while CompileScript_Generic runs, so the lists can be read right after it without
        // waiting.
        s.SetCallBackCompilerError([&](const asSMessageInfo *msg) {
            // The compiler also sends informational messages through this callback; counting them
            // would put a wrong row first.
            if (msg->type == asMSGTYPE_ERROR) {
                errorRows << msg->row;
                sections << msg->section;
            }
        });
        runtime.manager.CompileScript_Generic(&s);
        EXPECT_FALSE(s.compiled);
        ASSERT_FALSE(errorRows.isEmpty());
        EXPECT_EQ(errorRows.first(), c.row);
        EXPECT_EQ(sections.first(), "main");
    }
}

TEST_F(ScriptFixture, FailingJobsEndWithFalse)
{
    // A reader's exception and a script's own, each with its line.
    struct ExceptionCase
    {
        const char *name;
        QString code;
        bool singleline;
        // Line in the compiled text. The division stands on the user's first line and is reported
        // as 2 because of the wrapper, while the reader case has its own main and keeps its
        // numbering.
        int line;
        // An exception thrown by a reader in C++ reaches the script as the engine's general text,
        // not as the reader's message; a script's own fault has a text of its own.
        QString text;
    };
    const ExceptionCase cases[] = {
        {"reader", "void main() {\nMap@ m = LoadMap(\"missing.tif\");\n}", false, 2,
         "Caught an exception from the application"},
        {"divide", "int a = 0; int b = 1 / a;", true, 2, "Divide by zero"},
    };
    for (const ExceptionCase &c : cases) {
        SCOPED_TRACE(c.name);
        KRZScript s;
        s.code = c.code;
        s.is_singleline = c.singleline;
        s.HomeDir = dir;
        // Both values are set on the job's thread and read after Wait, so the exception callback
        // has to come before the done callback.
        std::atomic<int> line{0};
        QString text;
        s.SetCallBackException([&](asIScriptContext *ctx) {
            line = ctx->GetExceptionLineNumber();
            text = QString::fromUtf8(ctx->GetExceptionString());
        });
        DoneRecorder done;
        ASSERT_TRUE(RunJob(s, done));
        EXPECT_FALSE(done.result.load());
        EXPECT_EQ(line.load(), c.line);
        EXPECT_EQ(text, c.text);
    }

    // A line callback that aborts at its third call.
    KRZScript s;
    // Four statements, so that there is still one left to run when the third line callback asks
    // for the abort.
    s.code = "int a = 1;\na = 2;\na = 3;\na = 4;";
    s.is_singleline = true;
    int calls = 0;
    s.SetCallBackLine([&](asIScriptContext *ctx) {
        if (++calls == 3) {
            ctx->Abort();
        }
    });
    DoneRecorder done;
    ASSERT_TRUE(RunJob(s, done));
    EXPECT_FALSE(done.result.load());
    // The abort takes effect at the next statement, whose callback may still come.
    EXPECT_GE(calls, 3);
    EXPECT_LE(calls, 4);
}

TEST_F(ScriptFixture, JobsWithoutCallbackOrCode)
{
    // No done callback: nothing is logged at its end.
    KRZScript quiet;
    quiet.code = "print(\"quiet\");";
    quiet.is_singleline = true;
    runtime.manager.CompileScript_Generic(&quiet);
    runtime.manager.RunScript(&quiet);
    // Without a done callback there is nothing to wait on, so the printed text itself serves as
    // the sign that the job ran.
    ASSERT_TRUE(krztest::WaitUntil([] { return krztest::HasMessage(GetMessagesS(), "quiet", 4); }));

    // Empty code: no builder; queued anyway, it runs nothing.
    KRZScript empty;
    DoneRecorder done;
    // Even a job with nothing to run must call its done callback, with false, or whoever waits for
    // it would hang.
    done.Arm(&empty);
    runtime.manager.CompileScript_Generic(&empty);
    EXPECT_FALSE(empty.compiled);
    EXPECT_EQ(empty.scriptbuilder, nullptr);
    runtime.manager.RunScript(&empty);
    ASSERT_TRUE(done.Wait());
    EXPECT_FALSE(done.result.load());
    // The logs have not been drained since SetUp, so this covers both the job without a callback
    // and the empty one.
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList());
}

// Both scripts are compiled before either one runs. If they shared a module, the second
// compilation would replace the first and "second" would be printed twice.
TEST_F(ScriptFixture, EachCompiledScriptKeepsItsOwnModule)
{
    KRZScript first;
    first.code = "print(\"first\");";
    first.is_singleline = true;
    KRZScript second;
    second.code = "print(\"second\");";
    second.is_singleline = true;
    DoneRecorder doneFirst;
    DoneRecorder doneSecond;
    doneFirst.Arm(&first);
    doneSecond.Arm(&second);
    runtime.manager.CompileScript_Generic(&first);
    runtime.manager.CompileScript_Generic(&second);
    runtime.manager.RunScript(&first);
    runtime.manager.RunScript(&second);
    ASSERT_TRUE(doneFirst.Wait());
    ASSERT_TRUE(doneSecond.Wait());
    EXPECT_TRUE(doneFirst.result.load());
    EXPECT_TRUE(doneSecond.result.load());
    const QStringList printed = krztest::MessageTexts(GetMessagesS(), 4);
    EXPECT_EQ(printed.count("first"), 1);
    EXPECT_EQ(printed.count("second"), 1);

    // A recompilation replaces the record's module.
    first.code = "print(\"again\");";
    // Compiling leaves the wrapped text in the record's code, so new source is set together with
    // its flag.
    first.is_singleline = true;
    runtime.manager.CompileScript_Generic(&first);
    EXPECT_TRUE(first.compiled);
}

TEST(ScriptJobs, JobsQueuedRightAwayAndManyAtOnceAllRun)
{
    krztest::EnsureLog();
    ScriptManager sm;
    sm.Initialize();
    const int count = 20;
    // Held through pointers, because the manager and the recorders keep the addresses of these
    // objects while the vectors grow.
    std::vector<std::unique_ptr<KRZScript>> scripts;
    std::vector<std::unique_ptr<DoneRecorder>> done;
    for (int i = 0; i < count; i++) {
        scripts.emplace_back(sm.CompileScript("int x = " + QString::number(i) + ";", true, false, ""));
        done.emplace_back(new DoneRecorder());
        // All recorders are armed before the first job is queued, so none can miss an early end.
        done.back()->Arm(scripts.back().get());
    }
    // The first right after Initialize, before the thread can have waited.
    sm.RunScript(scripts[0].get());
    for (int i = 1; i < count; i++) {
        sm.RunScript(scripts[i].get());
    }
    for (int i = 0; i < count; i++) {
        ASSERT_TRUE(done[i]->Wait()) << i;
        EXPECT_TRUE(done[i]->result.load()) << i;
    }
    sm.Destroy();
    // Counted after Destroy, so that a second callback sent during the shutdown would be noticed
    // as well.
    for (int i = 0; i < count; i++) {
        EXPECT_EQ(done[i]->calls.load(), 1) << i;
    }
}

// CompileScriptTable puts the expression into a function that takes a table and returns one. Here
// the test looks up that function and executes it directly, without queue, recorder or waiting.
TEST_F(ScriptFixture, TableExpressionsRunOnTheCallersThread)
{
    std::unique_ptr<KRZScript> s(runtime.manager.CompileScriptTable("t = t"));
    ASSERT_TRUE(s->compiled);
    // The declaration must match the generated function exactly, otherwise the lookup returns
    // null.
    asIScriptFunction *f = s->scriptbuilder->GetModule()->GetFunctionByDecl("Table TableEdit(Table &t)");
    ASSERT_NE(f, nullptr);
    auto *table = new MatrixTable();
    // One row and two columns; the value goes into the second column, so the checks below cover
    // both the size and the position.
    table->SetSize(1, 2);
    table->SetValue(0, 1, QString("x"));
    asIScriptContext *ctx = runtime.manager.m_Engine->CreateContext();
    ASSERT_GE(ctx->Prepare(f), 0);
    ctx->SetArgObject(0, table);
    ASSERT_EQ(ctx->Execute(), asEXECUTION_FINISHED);
    // The returned table belongs to the context, so it is read before ctx->Release and not deleted
    // here.
    auto *result = static_cast<MatrixTable *>(ctx->GetReturnObject());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetNumberOfCols(), 2);
    EXPECT_EQ(result->GetValueStringQ(0, 1), "x");
    ctx->Release();
    delete table;

    // The right side of the assignment is absent, so the generated function cannot compile. The
    // failure shows in the flag and as a message of level 3.
    std::unique_ptr<KRZScript> broken(runtime.manager.CompileScriptTable("t = "));
    EXPECT_FALSE(broken->compiled);
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "Script compilation error!", 3));
}

// ---------------------------------------------------------------------------
// Runaway scripts and the end of the engine

struct RunawayCase
{
    const char *name;
    // Chooses between closing through the global manager functions and calling Destroy on the
    // object itself.
    bool throughGlobal;
};

// Sets up two jobs, one in an endless loop and one still queued, and then closes the manager. The
// first must be aborted and the second ended without running, and both must report false.
TEST(ScriptJobs, DestroyEndsARunawayScript)
{
    krztest::EnsureLog();
    const RunawayCase cases[] = {{"Destroy", false}, {"DestroyScriptManager", true}};
    for (const RunawayCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Allocated with new because the global way takes the manager over; the test deletes it
        // itself only after a direct Destroy.
        auto *sm = new ScriptManager();
        sm->Initialize();
        ScriptRuntime::DrainLogs();
        std::unique_ptr<KRZScript> loop(
            sm->CompileScript("void main() { int i = 0; while (true) { i++; } }", false, false, ""));
        std::unique_ptr<KRZScript> queued(sm->CompileScript("int x = 1;", true, false, ""));
        ASSERT_TRUE(loop->compiled);
        std::atomic<bool> started{false};
        // The line callback proves that the loop is really executing. Without this sign, Destroy
        // might find the job still in the queue and the abort would go untested.
        loop->SetCallBackLine([&](asIScriptContext *) { started = true; });
        DoneRecorder loopDone;
        DoneRecorder queuedDone;
        loopDone.Arm(loop.get());
        queuedDone.Arm(queued.get());
        sm->RunScript(loop.get());
        ASSERT_TRUE(krztest::WaitUntil([&] { return started.load(); }));
        // Stop the thread handing out further jobs first, so that the second stays queued.
        sm->RequestStop();
        // The stop request comes before the wake, so the woken thread finds it set. Waking under
        // the mutex keeps the signal from slipping past a thread that checks for work under the
        // same mutex.
        sm->m_StartWorkMutex.lock();
        sm->m_StartWorkWaitCondition.wakeAll();
        sm->m_StartWorkMutex.unlock();
        // Waits for the manager's own thread alone; the endless script goes on running elsewhere.
        ASSERT_TRUE(sm->wait(5000));
        sm->RunScript(queued.get());

        QElapsedTimer timer;
        timer.start();
        if (c.throughGlobal) {
            InitScriptManager(sm);
            DestroyScriptManager();
            EXPECT_EQ(CScriptManager, nullptr);
        } else {
            sm->Destroy();
            EXPECT_EQ(sm->m_Engine, nullptr);
            EXPECT_FALSE(sm->isRunning());
            delete sm;
        }
        // The loop never ends by itself, so a quick return shows that Destroy aborted it.
        EXPECT_LT(timer.elapsed(), 4000);
        ASSERT_TRUE(loopDone.Wait());
        EXPECT_FALSE(loopDone.result.load());
        EXPECT_EQ(loopDone.calls.load(), 1);
        EXPECT_EQ(queuedDone.calls.load(), 1);
        EXPECT_FALSE(queuedDone.result.load());
        // Also rules out the "Script engine not released" error, which the manager logs when a job
        // outlasts the shutdown.
        EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList());
    }
}

// No Wait before the checks: with the manager closed, RunScript must call the done callback itself
// before it returns.
TEST(ScriptJobs, AfterDestroyAQueuedScriptEndsAtOnce)
{
    krztest::EnsureLog();
    ScriptManager sm;
    sm.Initialize();
    std::unique_ptr<KRZScript> s(sm.CompileScript("int x = 1;", true, false, ""));
    sm.Destroy();
    DoneRecorder done;
    done.Arm(s.get());
    sm.RunScript(s.get());
    EXPECT_EQ(done.calls.load(), 1);
    EXPECT_FALSE(done.result.load());
}

// An abort takes effect between statements, so a job stuck inside a callback cannot be ended.
// Destroy must then give up after its limit and leave the engine in place for the job.
TEST(ScriptJobs, AJobThatDoesNotEndKeepsTheEngineAlive)
{
    krztest::EnsureLog();
    auto *sm = new ScriptManager();
    sm->Initialize();
    std::unique_ptr<KRZScript> s(sm->CompileScript("int a = 1;\na = 2;", true, false, ""));
    std::atomic<bool> blocked{false};
    std::atomic<bool> release{false};
    // A program function that does not return while the manager closes.
    s->SetCallBackLine([&](asIScriptContext *) {
        blocked = true;
        while (!release.load()) {
            QThread::msleep(5);
        }
    });
    DoneRecorder done;
    done.Arm(s.get());
    ScriptRuntime::DrainLogs();
    sm->RunScript(s.get());
    // Destroy may start only once the job sits in the callback; earlier, the abort could still end
    // it normally.
    ASSERT_TRUE(krztest::WaitUntil([&] { return blocked.load(); }));
    QElapsedTimer timer;
    timer.start();
    sm->Destroy();
    // The margin of 100 ms allows for coarse timers; what counts is that Destroy waited for about
    // the whole limit.
    EXPECT_GE(timer.elapsed(), ScriptManager::JobEndLimitMs - 100);
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0),
              QStringList({"Script engine not released: a script job is still running"}));
    // The manager is deleted while the job is still held in the callback. Released afterwards, the
    // job must be able to finish and report false without it.
    delete sm;
    release = true;
    ASSERT_TRUE(done.Wait());
    EXPECT_FALSE(done.result.load());
}

// ---------------------------------------------------------------------------
// Messages

TEST_F(ScriptFixture, CompileMessagesStayWithTheirCompilation)
{
    // Set and counted across two threads, hence atomic. One thread compiles a faulty script over
    // and over while the test's thread runs faulty console statements on the same manager.
    std::atomic<bool> stop{false};
    std::atomic<int> foreign{0};
    std::atomic<int> own{0};
    std::thread compiler([&] {
        while (!stop.load()) {
            KRZScript s;
            s.code = "own_thread_function();";
            s.is_singleline = true;
            s.SetCallBackCompilerError([&](const asSMessageInfo *msg) {
                const QString text = QString::fromUtf8(msg->message);
                // A message is foreign if it names the console's function or comes from a section
                // other than "main". Messages that name neither function are left uncounted.
                if (text.contains("console_function") || QString(msg->section) != "main") {
                    foreign++;
                } else if (text.contains("own_thread_function")) {
                    own++;
                }
            });
            runtime.manager.CompileScript_Generic(&s);
        }
    });
    // Both sides keep going until each has done its share while the other ran.
    for (int i = 0; i < 200 || (own.load() < 50 && i < 1000000); i++) {
        runtime.manager.RunCommand("exec console_function()");
    }
    stop = true;
    // Joined before the counters are judged, so that no callback can still change them; a thread
    // destroyed while joinable would also end the program.
    compiler.join();
    EXPECT_EQ(foreign.load(), 0);
    EXPECT_GE(own.load(), 50);
}

} // namespace
