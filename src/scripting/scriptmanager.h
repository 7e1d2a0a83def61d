#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <angelscript.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

BEGIN_AS_NAMESPACE
class CScriptBuilder;
END_AS_NAMESPACE
class KRZScriptEngine;

// One script to compile and run; created and owned by its caller, who keeps
// it alive until the done callback of its last job has run.
class KRZScript
{
public:
    KRZScript() = default;
    KRZScript(const KRZScript &) = delete;
    KRZScript &operator=(const KRZScript &) = delete;
    // Deletes the builder; its module stays with the engine until the next
    // compilation of this record or the engine's release.
    ~KRZScript();

    QString file;
    QString name;
    // Compilation replaces it with the text actually compiled.
    QString code;
    QString HomeDir;
    bool is_singleline = false;
    bool is_preprocess = false;
    bool is_allowinclude = false;
    bool compiled = false;
    CScriptBuilder *scriptbuilder = nullptr;

    // A callback counts only when its flag is set.
    std::function<void(bool)> m_CallBackDone;
    std::function<void(asIScriptContext *)> m_CallBackLine;
    std::function<void(const asSMessageInfo *)> m_CallBackCompileError;
    std::function<void(asIScriptContext *)> m_CallBackException;
    // Kept for the caller; print goes to the log.
    std::function<void(QString)> m_CallBackPrint;
    bool m_CallBackDoneSet = false;
    bool m_CallBackLineSet = false;
    bool m_CallBackCompileErrorSet = false;
    bool m_CallBackExceptionSet = false;
    bool m_CallBackPrintSet = false;

    void SetCode(QString c) { code = c; }
    void SetFileOrigin(QString f) { file = f; }
    void SetSingleLine(bool b) { is_singleline = b; }
    void SetHomeDir(QString dir) { HomeDir = dir; }
    void SetAllowInclude(bool b) { is_allowinclude = b; }
    void SetPreProcess(bool b) { is_preprocess = b; }
    bool IsCompiled() const { return compiled; }

    // A callable alone, or a callable with the arguments to bind to it (an
    // object, the script, a placeholder for the callback's own argument).
    template <class F, class... Args> void SetCallBackDone(F f, Args... args)
    {
        Bind(m_CallBackDone, f, args...);
        m_CallBackDoneSet = true;
    }
    template <class F, class... Args> void SetCallBackLine(F f, Args... args)
    {
        Bind(m_CallBackLine, f, args...);
        m_CallBackLineSet = true;
    }
    template <class F, class... Args> void SetCallBackCompilerError(F f, Args... args)
    {
        Bind(m_CallBackCompileError, f, args...);
        m_CallBackCompileErrorSet = true;
    }
    template <class F, class... Args> void SetCallBackException(F f, Args... args)
    {
        Bind(m_CallBackException, f, args...);
        m_CallBackExceptionSet = true;
    }
    template <class F, class... Args> void SetCallBackPrint(F f, Args... args)
    {
        Bind(m_CallBackPrint, f, args...);
        m_CallBackPrintSet = true;
    }

private:
    template <class Target, class F, class... Args> static void Bind(Target &target, F f, Args... args)
    {
        if constexpr (sizeof...(Args) == 0) {
            target = f;
        } else {
            target = std::bind(f, args...);
        }
    }
};

// A queued run of a script (not owned).
class KRZCodeJob
{
public:
    KRZScript *program = nullptr;

    // Engine callbacks of the running job: on to the script's, when set.
    void OnCallBackLine(asIScriptContext *ctx);
    void OnCallBackException(asIScriptContext *ctx);
};

// Data-file names written bare in code (dem.map) become load calls, or save
// calls where they are assigned to; names inside string literals stay.
QString PreprocessDataFileNames(const QString &code);

// Owner of the scripting engine of a pass: engine start-up, compilation,
// console commands and the thread that hands queued jobs to the thread pool.
class ScriptManager : public QThread
{
    Q_OBJECT
public:
    ScriptManager();
    // Destroys first when that has not been done.
    ~ScriptManager() override;

    // Creates the engine and its wrapper, registers the script types and base
    // functions, loads the descriptions, creates the console module and
    // starts the thread. No engine: a level-0 message and throw 1.
    void Initialize();
    void RequestStop();
    // Stops the thread, ends the jobs (done(false) for those that never ran)
    // and releases the engine. A job still running after JobEndLimitMs keeps
    // the engine alive, with a level-0 message.
    void Destroy();

    QStringList GetGlobalFunctionNames();

    // Console commands on the calling thread; results are log messages.
    void RunCommand(QString line);

    KRZScript *CompileScript_Generic(KRZScript *s);
    KRZScript *CompileScript(QString code, bool singleline, bool preprocess, QString homedir);
    // "Table TableEdit(Table &t)" in the module "KRZTableScript"; run by the caller.
    KRZScript *CompileScriptTable(QString expression);
    // Queues a job; a job whose script is not compiled runs nothing.
    void RunScript(KRZScript *s);
    template <class F, class O> void RunScript(KRZScript *s, F f, O object)
    {
        s->SetCallBackDone(f, object, std::placeholders::_1);
        RunScript(s);
    }

    static int PragmaCallback(const std::string &pragmaText, CScriptBuilder &builder, void *userParam);
    static int IncludeCallback(const char *include, const char *from, CScriptBuilder *builder, void *userParam);
    static int IncludeIgnoreCallback(const char *include, const char *from, CScriptBuilder *builder, void *userParam);

    static const int JobEndLimitMs = 5000;

    QMutex m_StartWorkMutex;
    QWaitCondition m_StartWorkWaitCondition;
    QMutex m_WorkMutex;
    QList<KRZCodeJob> m_Work;
    QMutex m_CompileMutex;
    QMutex m_StopMutex;
    bool m_StopRequested = false;
    KRZScriptEngine *m_Engine = nullptr;

    // The jobs handed to the pool; shared with them, so that a job that
    // outlives the manager still finds it.
    struct RunningJobs;
    std::shared_ptr<RunningJobs> m_Jobs;

protected:
    void run() override;

private:
    bool StopRequested();
    void StartJob(const KRZCodeJob &job);

    // What the platform properties are bound to.
    QString m_PlatformNames[5];
    std::atomic<int> m_ModuleNumber{0};
};

extern ScriptManager *CScriptManager;

void InitScriptManager(ScriptManager *m);
// Destroys and deletes CScriptManager, then clears it.
void DestroyScriptManager();
