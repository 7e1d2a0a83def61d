/*
 * Compiles script text into AngelScript modules, runs compiled scripts on the global Qt thread
 * pool and carries out console commands. Initialize builds the engine and then starts the
 * manager's thread, whose run loop takes jobs queued by RunScript and hands them to StartJob.
 * Compilation optionally wraps the text and rewrites data-file names before it builds the module.
 * RunningJobs, shared between the manager and its pool jobs, lets Destroy abort running scripts
 * and wait for them before it releases the engine. Initialize must come before compiling, and
 * Destroy ends the manager for good.
 */
#include "scripting/scriptmanager.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThreadPool>

#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scripthelper.h>

#include "common/error/krzerror.h"
#include "common/glclutil/openclutil.h"
#include "io/iomanager.h"
#include "scripting/extensions/scriptqstdstring.h"
#include "scripting/scriptcatalogue.h"
#include "scripting/scriptdatatypes.h"
#include "scripting/scriptengine.h"

// Null until InitScriptManager has been called and again after DestroyScriptManager, so users have
// to allow for null.
ScriptManager *CScriptManager = nullptr;

// Each pool job holds a shared pointer to this, so it outlasts the manager if a job does. The
// mutex guards pending and contexts.
struct ScriptManager::RunningJobs
{
    QMutex mutex;
    QWaitCondition ended;
    // Handed to the pool and not yet through RunCodeJob.
    int pending = 0;
    // Atomic because line callbacks read it without the mutex. It goes from false to true once and
    // is not reset.
    std::atomic<bool> closing{false};
    // A context is taken out under the mutex before its job releases it, so one found here under
    // the mutex can still be aborted.
    QList<asIScriptContext *> contexts;
};

// ---------------------------------------------------------------------------
// Base script functions

namespace {

// Engine messages go to the compile-error callback of the compilation that
// this thread is running, if any: never to another thread's.
thread_local KRZScript *currentCompilation = nullptr;

// Messages that arrive while this thread has no compilation marked are dropped.
void MessageCallback(const asSMessageInfo *msg, void *)
{
    KRZScript *s = currentCompilation;
    if (s != nullptr && s->m_CallBackCompileErrorSet) {
        s->m_CallBackCompileError(msg);
    }
}

// The console's exec passes its value here, which shows it.
void grab(bool value) { AddMessage(value ? QStringLiteral("true") : QStringLiteral("false"), 3); }
void grab(int value) { AddMessage(QString::number(value), 3); }
void grab(unsigned int value) { AddMessage(QString::number(value), 3); }
// Six significant digits: 3.14159265 is shown as 3.14159 and 1234567 as 1.23457e+06.
void grab(float value) { AddMessage(QString::number(value, 'g', 6), 3); }
void grab(double value) { AddMessage(QString::number(value, 'g', 6), 3); }
// Lets exec take a call that returns nothing, where there is no value to show.
void grab() {}
void grab(const QString &value) { AddMessage(value, 3); }

void print(const QString &text)
{
    AddMessage(text, 3);
    AddMessageS(text, 4);
}

// Rounds to six significant digits as grab does, so the text does not always convert back to the
// same number.
QString ToString(float x) { return QString::number(x, 'g', 6); }
QString ToString(int x) { return QString::number(x); }
QString ToString(bool x) { return x ? QStringLiteral("true") : QStringLiteral("false"); }
QString ToString(double x) { return QString::number(x, 'g', 6); }

// The declaration and the function must agree in parameters and return type. The engine parses
// only the text, so a mismatch would go unnoticed until the call passes wrong arguments.
struct BaseFunction
{
    const char *declaration;
    asSFuncPtr function;
};

// In registration order.
const BaseFunction baseFunctions[] = {
    {"void _grab(bool)", asFUNCTIONPR(grab, (bool), void)},
    {"void _grab(int)", asFUNCTIONPR(grab, (int), void)},
    {"void _grab(uint)", asFUNCTIONPR(grab, (unsigned int), void)},
    {"void _grab(float)", asFUNCTIONPR(grab, (float), void)},
    {"void _grab(double)", asFUNCTIONPR(grab, (double), void)},
    {"void _grab()", asFUNCTIONPR(grab, (), void)},
    {"void _grab(const string &in)", asFUNCTIONPR(grab, (const QString &), void)},
    {"void print(const string &in)", asFUNCTION(print)},
    {"string ToString(float x)", asFUNCTIONPR(ToString, (float), QString)},
    {"string ToString(int x)", asFUNCTIONPR(ToString, (int), QString)},
    {"string ToString(bool x)", asFUNCTIONPR(ToString, (bool), QString)},
    {"string ToString(double x)", asFUNCTIONPR(ToString, (double), QString)},
    {"void SetPlatformPreference(const string &in, int id)", asFUNCTION(SetPlatformPreference)},
};

// Same order as the platforms array in Initialize, which pairs the two by index.
const char *const platformProperties[] = {"string NVIDIA_PLATFORM", "string AMD_PLATFORM", "string MESA_PLATFORM",
                                          "string INTEL_PLATFORM", "string APPLE_PLATFORM"};

// Both logs at level 3.
void CompileMessage(const QString &text)
{
    AddMessageS(text, 3);
    AddMessage(text, 3);
}

} // namespace

// ---------------------------------------------------------------------------
// Start-up and the job thread

ScriptManager::ScriptManager() : m_Jobs(std::make_shared<RunningJobs>()) {}

// Harmless after an explicit Destroy, since the second call returns at once. It is needed
// otherwise: a QThread must not be destroyed while it runs.
ScriptManager::~ScriptManager() { Destroy(); }

void ScriptManager::Initialize()
{
    // The version constant lets the library compare itself with the headers used here; a mismatch
    // gives null.
    asIScriptEngine *engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (engine == nullptr) {
        AddMessage(QStringLiteral("Could not create script engine"), 0);
        throw 1;
    }
    // From here on the bare engine is used only through the wrapper, which logs refused
    // registrations.
    m_Engine = new KRZScriptEngine(engine);
    m_Engine->SetMessageCallback(asFUNCTION(MessageCallback), this, asCALL_CDECL);

    // The types that the declarations name come first: one refused
    // declaration and the engine refuses every later build.
    krzstring::RegisterQStdString(m_Engine);
    // The true makes this the default array type, so scripts may write int[] for array<int>.
    RegisterScriptArray(m_Engine, true);
    RegisterScriptDataTypes(m_Engine);

    for (const BaseFunction &f : baseFunctions) {
        m_Engine->RegisterGlobalFunction(f.declaration, f.function, asCALL_CDECL);
    }
    const QString *platforms[] = {&NVIDIA_PLATFORM, &AMD_PLATFORM, &MESA_PLATFORM, &INTEL_PLATFORM, &APPLE_PLATFORM};
    for (int i = 0; i < 5; i++) {
        // Copies: a script that writes to one leaves the program's names alone.
        m_PlatformNames[i] = *platforms[i];
        // The engine keeps the address of the array element. Destroy releases the engine before
        // the members go, so the address stays valid while that engine can use it.
        m_Engine->RegisterGlobalProperty(platformProperties[i], &m_PlatformNames[i]);
    }

    m_Engine->RegisterFunctionDescriptions(
        ReadFunctionDescriptionLines(QCoreApplication::applicationDirPath() + "/assets/" + "functions.txt"));
    // Created now because ExecString only looks the module up and does not create it.
    m_Engine->GetModule("console", asGM_CREATE_IF_NOT_EXISTS);

    // Comes last, since the thread reads m_Engine as soon as it finds a job.
    start();
}

// Called by run with the queue's lock held, so the lock order is queue first, then stop flag. Code
// holding m_StopMutex must not go on to take the queue's lock.
bool ScriptManager::StopRequested()
{
    QMutexLocker lock(&m_StopMutex);
    return m_StopRequested;
}

void ScriptManager::run()
{
    // Held except while waiting, so a wake-up sent under it is never lost;
    // jobs queued before the first wait are handed out before it.
    QMutexLocker lock(&m_StartWorkMutex);
    // The flag is checked before each job, so jobs still queued when a stop comes stay in m_Work
    // for Destroy to report.
    while (!StopRequested()) {
        if (m_Work.isEmpty()) {
            // Releases the queue's lock while asleep and holds it again on return. A wake-up
            // without work simply goes round the loop.
            m_StartWorkWaitCondition.wait(&m_StartWorkMutex);
        } else {
            // Oldest job first. StartJob only passes the job to the pool, so the queue's lock is
            // held briefly even for a long script.
            StartJob(m_Work.takeFirst());
        }
    }
}

void ScriptManager::RequestStop()
{
    QMutexLocker lock(&m_StopMutex);
    m_StopRequested = true;
}

namespace {

// Exceptions from the callback end here. On a pool thread one that got through would skip the
// bookkeeping at the end of the job, and Destroy would wait for a job that no longer runs.
void CallDone(KRZScript *s, bool ok)
{
    if (!s->m_CallBackDoneSet) {
        return;
    }
    try {
        s->m_CallBackDone(ok);
    } catch (...) {
        AddMessage(QStringLiteral("Exception thrown during script run"), 0);
    }
}

// The engine callbacks of one job on its pool thread: a line callback that
// also ends the script once the manager is closing.
struct JobCallbacks
{
    KRZCodeJob job;
    // Points into RunningJobs, which the job's own shared pointer keeps alive during the run.
    const std::atomic<bool> *closing;

    void OnLine(asIScriptContext *ctx)
    {
        // A script that begins to execute only after Destroy has sent its aborts is still stopped,
        // at its first line callback.
        if (closing->load()) {
            ctx->Abort();
            return;
        }
        job.OnCallBackLine(ctx);
    }
};

} // namespace

void ScriptManager::StartJob(const KRZCodeJob &job)
{
    // The job captures these copies and not the manager itself, which may be deleted while the job
    // is still running.
    std::shared_ptr<RunningJobs> jobs = m_Jobs;
    KRZScriptEngine *engine = m_Engine;
    {
        QMutexLocker lock(&jobs->mutex);
        // Counted before the pool gets the job, so Destroy cannot see zero while a job is waiting
        // for a free pool thread.
        jobs->pending++;
    }
    QThreadPool::globalInstance()->start([jobs, engine, job]() {
        KRZScript *s = job.program;
        bool ok = false;
        bool thrown = false;
        asIScriptContext *ctx = nullptr;
        // Null for a script that did not compile; the job then skips execution and reports false
        // through CallDone.
        asIScriptModule *module = s->compiled && s->scriptbuilder != nullptr ? s->scriptbuilder->GetModule() : nullptr;
        if (module != nullptr) {
            ctx = engine->CreateContext();
            // The function exists here, because compiled is set only after this same lookup has
            // succeeded.
            ctx->Prepare(module->GetFunctionByDecl("void main()"));
            // Testing closing and adding the context happen under one lock. Destroy sets closing
            // before it takes this lock to abort, so either it finds the context in the list or
            // the job sees the flag and gives up.
            QMutexLocker lock(&jobs->mutex);
            if (jobs->closing) {
                lock.unlock();
                ctx->Release();
                ctx = nullptr;
            } else {
                jobs->contexts.append(ctx);
            }
        }
        if (ctx != nullptr) {
            SetASDirs(s->HomeDir);
            // The context keeps the address of this local object, so it has to live until Execute
            // has returned.
            JobCallbacks callbacks{job, &jobs->closing};
            ctx->SetLineCallback(asMETHOD(JobCallbacks, OnLine), &callbacks, asCALL_THISCALL);
            ctx->SetExceptionCallback(asMETHOD(KRZCodeJob, OnCallBackException), &callbacks.job, asCALL_THISCALL);
            try {
                // Only a normal end counts as success; an aborted script or one that raised a
                // script exception gives false.
                ok = ctx->Execute() == asEXECUTION_FINISHED;
            } catch (...) {
                thrown = true;
                AddMessage(QStringLiteral("Exception thrown during script run"), 0);
            }
            {
                QMutexLocker lock(&jobs->mutex);
                jobs->contexts.removeOne(ctx);
            }
            ctx->Release();
        }
        // After a C++ exception out of Execute the log entry is the only report; the done callback
        // is not called.
        if (!thrown) {
            CallDone(s, ok);
        }
        // The engine's data of this pool thread; the thread may end without a word.
        asThreadCleanup();
        QMutexLocker lock(&jobs->mutex);
        // Comes after the last use of the engine by this job. Once the count reaches zero, Destroy
        // is free to release it.
        jobs->pending--;
        jobs->ended.wakeAll();
    });
}

void ScriptManager::Destroy()
{
    // From here on nothing new runs. Once is enough: a job that outlived
    // the first call keeps what it uses.
    if (m_Jobs->closing.exchange(true)) {
        return;
    }
    if (isRunning()) {
        // The flag is set before the wake-up, so the thread finds it when it checks again.
        RequestStop();
        {
            // The thread holds this lock from checking the flag until it waits. Taking it here
            // means the thread is either already waiting or will check the flag again, so the
            // wake-up is not missed.
            QMutexLocker lock(&m_StartWorkMutex);
            m_StartWorkWaitCondition.wakeAll();
        }
        // Allows 100 ms for a normal end and then forces one; the second wait returns once the
        // thread has really gone.
        if (!wait(100)) {
            terminate();
            wait();
        }
    }

    // Queued jobs never start. A thread terminated while handing out a job
    // may have kept the queue's lock: then the queue is left as it is.
    QList<KRZCodeJob> queued;
    if (m_StartWorkMutex.tryLock(100)) {
        // Empties the queue under the lock but leaves the callbacks for later. A done callback
        // that calls RunScript would otherwise block on this lock.
        queued.swap(m_Work);
        m_StartWorkMutex.unlock();
    }
    {
        QMutexLocker lock(&m_Jobs->mutex);
        for (asIScriptContext *ctx : m_Jobs->contexts) {
            // Only a request: the script ends a little later on its own thread, which is why the
            // wait below is needed.
            ctx->Abort();
        }
    }
    for (const KRZCodeJob &job : queued) {
        // Each queued script still gets its done callback, with false and on the thread that
        // called Destroy.
        CallDone(job.program, false);
    }

    bool ended = true;
    {
        QMutexLocker lock(&m_Jobs->mutex);
        // One deadline for all the jobs. Each job that ends wakes the loop, and a fresh time limit
        // per wait would let the total grow with the number of jobs.
        QDeadlineTimer deadline(JobEndLimitMs);
        while (m_Jobs->pending > 0 && ended) {
            ended = m_Jobs->ended.wait(&m_Jobs->mutex, deadline);
        }
        // Read again under the lock, because the last job can end just as the wait times out.
        ended = m_Jobs->pending == 0;
    }
    // Initialize was not called or did not get as far as creating the wrapper.
    if (m_Engine == nullptr) {
        return;
    }
    if (!ended) {
        // The job may still use the engine: it stays alive, for the rest of the process.
        AddMessage(QStringLiteral("Script engine not released: a script job is still running"), 0);
        // The list is never deleted, so the engines in it also outlast the destruction of static
        // objects at exit.
        static QList<KRZScriptEngine *> *enginesInUse = new QList<KRZScriptEngine *>();
        *enginesInUse << m_Engine;
        m_Engine = nullptr;
        return;
    }
    // The wrapped engine goes first, since deleting the wrapper does not release it.
    m_Engine->ShutDownAndRelease();
    delete m_Engine;
    m_Engine = nullptr;
}

// Overloads are listed one by one, so a name can occur several times: the base functions alone
// give "_grab" seven times. Needs an engine, so call it between Initialize and Destroy.
QStringList ScriptManager::GetGlobalFunctionNames()
{
    QStringList names;
    for (asUINT i = 0; i < m_Engine->GetGlobalFunctionCount(); i++) {
        names << QString::fromUtf8(m_Engine->GetGlobalFunctionByIndex(i)->GetName());
    }
    return names;
}

// ---------------------------------------------------------------------------
// Compilation and jobs

KRZScript::~KRZScript() { delete scriptbuilder; }

void KRZCodeJob::OnCallBackLine(asIScriptContext *ctx)
{
    if (program->m_CallBackLineSet) {
        program->m_CallBackLine(ctx);
    }
}

void KRZCodeJob::OnCallBackException(asIScriptContext *ctx)
{
    if (program->m_CallBackExceptionSet) {
        program->m_CallBackException(ctx);
    }
}

int ScriptManager::PragmaCallback(const std::string &, CScriptBuilder &, void *) { return 0; }

int ScriptManager::IncludeCallback(const char *, const char *, CScriptBuilder *, void *) { return 0; }

int ScriptManager::IncludeIgnoreCallback(const char *, const char *, CScriptBuilder *, void *) { return 0; }

// Returns the same object it was given. Success shows only in s->compiled; the pointer says
// nothing about it. The text in s->code is replaced by the text that was really compiled.
KRZScript *ScriptManager::CompileScript_Generic(KRZScript *s)
{
    s->compiled = false;
    if (s->code.isEmpty()) {
        // An empty script is left uncompiled without a message, and a module from an earlier
        // compilation stays in place.
        return s;
    }
    if (s->is_singleline) {
        s->code = " void main() {\n" + s->code + "\n;}";
    }
    if (s->is_preprocess) {
        s->code = PreprocessDataFileNames(s->code);
    }

    // A module of its own, so that a compiled script whose job has not
    // started yet is never replaced by another compilation.
    if (s->scriptbuilder != nullptr) {
        if (asIScriptModule *old = s->scriptbuilder->GetModule()) {
            // The engine owns the module, so deleting the builder alone would leave it loaded.
            old->Discard();
        }
        delete s->scriptbuilder;
    }
    s->scriptbuilder = new CScriptBuilder();
    const QByteArray moduleName = "KRZScript" + QByteArray::number(++m_ModuleNumber);
    if (s->scriptbuilder->StartNewModule(m_Engine, moduleName.constData()) < 0) {
        CompileMessage(QStringLiteral("Could not create new module for script!"));
        return s;
    }
    s->scriptbuilder->SetPragmaCallback(PragmaCallback, s);
    s->scriptbuilder->SetIncludeCallback(s->is_allowinclude ? IncludeCallback : IncludeIgnoreCallback, s);

    int result = 0;
    {
        // The engine builds one module at a time and refuses a second build meanwhile, so
        // compilations take turns here.
        QMutexLocker lock(&m_CompileMutex);
        // Set just for this thread and cleared again before the lock is released; there is no
        // return in between, so a failed build clears it too.
        currentCompilation = s;
        // Kept in a variable because the builder is given a bare pointer. The length is in bytes
        // and not characters: "é" counts as 2.
        const QByteArray utf8 = s->code.toUtf8();
        result =
            s->scriptbuilder->AddSectionFromMemory("main", utf8.constData(), static_cast<unsigned>(utf8.size()), 0);
        AddMessage(s->code, 3);
        if (result >= 0) {
            result = s->scriptbuilder->BuildModule();
        }
        currentCompilation = nullptr;
    }
    if (result < 0) {
        return s;
    }
    // A module can build without errors and still lack the entry point that StartJob looks up, so
    // this is a separate test.
    if (s->scriptbuilder->GetModule()->GetFunctionByDecl("void main()") != nullptr) {
        s->compiled = true;
    } else {
        CompileMessage(QStringLiteral("Could not find entry point: void main()"));
    }
    return s;
}

// The caller owns the returned object, also when compilation failed. It is created here, so a
// caller cannot set an error callback before the build; one who needs that fills a KRZScript and
// calls CompileScript_Generic.
KRZScript *ScriptManager::CompileScript(QString code, bool singleline, bool preprocess, QString homedir)
{
    auto *s = new KRZScript();
    s->code = code;
    s->HomeDir = homedir;
    s->is_singleline = singleline;
    s->is_preprocess = preprocess;
    return CompileScript_Generic(s);
}

KRZScript *ScriptManager::CompileScriptTable(QString expression)
{
    auto *s = new KRZScript();
    // The expression works on the parameter t, which is then returned: "t = a" becomes a function
    // whose second line is "t = a;". Data-file names are not rewritten on this path.
    s->code = "Table TableEdit(Table &t) {\n" + expression + ";\nreturn t;\n}";
    s->is_singleline = true;
    s->scriptbuilder = new CScriptBuilder();
    if (s->scriptbuilder->StartNewModule(m_Engine, "KRZTableScript") < 0) {
        CompileMessage(QStringLiteral("Could not create new module for script!"));
        return s;
    }
    s->scriptbuilder->SetPragmaCallback(PragmaCallback, s);
    s->scriptbuilder->SetIncludeCallback(IncludeCallback, s);
    const QByteArray utf8 = s->code.toUtf8();
    int result =
        s->scriptbuilder->AddSectionFromMemory("main", utf8.constData(), static_cast<unsigned>(utf8.size()), 0);
    AddMessage(s->code, 3);
    if (result >= 0) {
        result = s->scriptbuilder->BuildModule();
    }
    if (result < 0) {
        CompileMessage(QStringLiteral("Script compilation error!"));
    } else if (s->scriptbuilder->GetModule()->GetFunctionByDecl("Table TableEdit(Table &t) ") != nullptr) {
        s->compiled = true;
    } else {
        CompileMessage(QStringLiteral("Could not find entry point: Table TableEdit(Table &t)"));
    }
    return s;
}

// The queue stores only the pointer, so the script has to stay alive until its job has ended.
void ScriptManager::RunScript(KRZScript *s)
{
    // Under the queue's lock: Destroy either finds the job queued or has
    // said that it is closing.
    bool queued = false;
    {
        QMutexLocker lock(&m_StartWorkMutex);
        if (!m_Jobs->closing) {
            m_Work.append(KRZCodeJob{s});
            queued = true;
        }
    }
    if (!queued) {
        // Here the done callback runs on the caller's thread before RunScript returns, while for a
        // started job it runs on a pool thread. It is called after the queue's lock has been
        // released.
        CallDone(s, false);
        return;
    }
    m_StartWorkWaitCondition.wakeAll();
}

// ---------------------------------------------------------------------------
// Data-file names

namespace {

struct DataFileKind
{
    // Includes the dot, and the two call texts below include the opening parenthesis, so the
    // rewriting only adds the quoted name and the closing one.
    const char *extension;
    const char *load;
    const char *save;
    // Whether subscripts may stand between the name and the assignment, as in "t.csv[0][1] = 3".
    bool indexed;
};

// Tried in this order, one pass each. A name replaced in an earlier pass stands in quotes
// afterwards, so later passes leave it alone.
const DataFileKind dataFileKinds[] = {
    {".map", "LoadMap(", "SaveThisMap(", false},
    {".tif", "LoadMap(", "SaveThisMap(", false},
    {".asc", "LoadMap(", "SaveThisMap(", false},
    {".shp", "LoadVector(", "SaveThisVector(", false},
    {".csv", "LoadTable(", "SaveThisTable(", true},
    {".tbl", "LoadTable(", "SaveThisTable(", true},
    {".las", "LoadPointCloud(", "SaveThisPointCloud(", false},
};

// The characters inside double-quoted literals, quotes included. Inside one,
// a backslash escapes the next character and a doubled quote stays inside;
// an unclosed quote marks nothing.
QVector<bool> LiteralMarks(const QString &text)
{
    QVector<bool> marks(text.size(), false);
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) != '"') {
            i++;
            continue;
        }
        // For "a""b" with its quotes, six characters, the scan passes the doubled quote at 2 and
        // 3, finds the end at 5 and marks 0 to 5.
        int j = i + 1;
        int end = -1;
        while (j < text.size()) {
            if (text.at(j) == '\\') {
                // May step past the end of the text when the backslash is the last character; the
                // loop then stops with no end found.
                j += 2;
            } else if (text.at(j) == '"') {
                if (j + 1 < text.size() && text.at(j + 1) == '"') {
                    j += 2;
                } else {
                    end = j;
                    break;
                }
            } else {
                j++;
            }
        }
        if (end < 0) {
            // Text from an unclosed quote on counts as code.
            break;
        }
        for (int k = i; k <= end; k++) {
            marks[k] = true;
        }
        i = end + 1;
    }
    return marks;
}

// Plain ASCII letters, digits and underscore only. A hyphen, slash or other letter ends the name,
// so in "a-b.map" the name found is "b.map".
bool IsNameChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

// Whether the text from e on assigns to the name before it.
bool IsAssigned(const QString &text, const QVector<bool> &marks, int e, bool indexed)
{
    int i = e;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            i++;
        } else if (indexed && c == '[' && !marks[i]) {
            // Skips one subscript and goes round again, so "[0][1] = 3" ends at the equals sign. A
            // closing bracket inside a string literal does not count.
            i++;
            while (i < text.size() && !(text.at(i) == ']' && !marks[i])) {
                i++;
            }
            if (i >= text.size()) {
                return false;
            }
            i++;
        } else {
            break;
        }
    }
    if (i >= text.size()) {
        return false;
    }
    const QChar c = text.at(i);
    const bool last = i + 1 >= text.size();
    if (c == '=') {
        // "=" assigns and "==" compares. An equals sign at the very end of the text is taken as an
        // assignment.
        return last || text.at(i + 1) != '=';
    }
    // Compound assignment: "+=" counts, while "+ 1" only reads the name.
    if (QStringLiteral("%&*+-/^|").contains(c)) {
        return last || text.at(i + 1) == '=';
    }
    return false;
}

} // namespace

// "out.map = dem.map * 2" becomes SaveThisMap("out.map") = LoadMap("dem.map") * 2. The first name
// is followed by a single equals sign and the second by "*" and a blank.
QString PreprocessDataFileNames(const QString &code)
{
    QString text = code;
    for (const DataFileKind &kind : dataFileKinds) {
        const QString extension = QString::fromLatin1(kind.extension);
        // Worked out anew for each kind, because the pass before may have moved the text.
        const QVector<bool> marks = LiteralMarks(text);
        struct Replacement
        {
            int start;
            int end;
            QString with;
        };
        QList<Replacement> replacements;
        for (int p = text.indexOf(extension); p >= 0; p = text.indexOf(extension, p + extension.size())) {
            const int e = p + extension.size();
            int start = p;
            // Walks back over the name in front of the extension. It may find none, and then the
            // extension alone is the name.
            while (start > 0 && IsNameChar(text.at(start - 1))) {
                start--;
            }
            // An extension contains no quotes, so one of its characters tells for the whole name
            // whether it stands inside a literal.
            if (marks[e - 2]) {
                continue;
            }
            const bool assigned = IsAssigned(text, marks, e, kind.indexed);
            replacements << Replacement{start, e,
                                        QString::fromLatin1(assigned ? kind.save : kind.load) + "\"" +
                                            text.mid(start, e - start) + "\")"};
        }
        // From last to first, so that a replacement does not shift the positions of those still to
        // be made.
        for (int r = replacements.size() - 1; r >= 0; r--) {
            const Replacement &rep = replacements.at(r);
            text.replace(rep.start, rep.end - rep.start, rep.with);
        }
    }
    // The line break is added even when nothing was replaced.
    return text + "\n";
}

// ---------------------------------------------------------------------------
// Console commands

namespace {

void ExecString(KRZScriptEngine *engine, const QByteArray &statement)
{
    // The statement becomes an argument, so it has to be an expression: "1 + 2" runs as _grab(1 +
    // 2) and shows 3, while a declaration such as "int x = 1" is refused.
    const QByteArray code = "_grab(" + statement + ")";
    const int result = ExecuteString(engine, code.constData(), engine->GetModule("console", asGM_ONLY_IF_EXISTS),
                                     static_cast<asIScriptContext *>(nullptr));
    // Negative means that the text did not compile or could not be run. Other results are context
    // states, and a normal end needs no message.
    if (result < 0) {
        AddMessage(QStringLiteral("Invalid script statement. "), 0);
    } else if (result == asEXECUTION_EXCEPTION) {
        AddMessage(QStringLiteral("A script exception was raised."), 0);
    }
}

void AddVariable(KRZScriptEngine *engine, QByteArray declaration)
{
    asIScriptModule *mod = engine->GetModule("console", asGM_CREATE_IF_NOT_EXISTS);
    if (!declaration.isEmpty() && !declaration.endsWith(';')) {
        // Lets the user leave the semicolon out: "int x = 3" is compiled as "int x = 3;".
        declaration += ';';
    }
    // The variable joins the console module, so later exec and addfunc commands can use it.
    const int result = mod->CompileGlobalVar("addvar", declaration.constData(), 0);
    AddMessage(result < 0 ? QStringLiteral("Failed to add variable. ") : QStringLiteral("Variable added. "), 0);
}

void AddFunction(KRZScriptEngine *engine, const QByteArray &declaration)
{
    asIScriptModule *mod = engine->GetModule("console", asGM_CREATE_IF_NOT_EXISTS);
    asIScriptFunction *function = nullptr;
    // The module keeps the function because of the flag, and the output pointer carries a
    // reference of our own that must be released below. The lookup by name then gives null if the
    // name is ambiguous, so an overload of an existing console function is turned down.
    const int result = mod->CompileFunction("addfunc", declaration.constData(), 0, asCOMP_ADD_TO_MODULE, &function);
    if (result < 0) {
        AddMessage(QStringLiteral("Failed to add function. "), 0);
    } else if (mod->GetFunctionByName(function->GetName()) != nullptr) {
        AddMessage(QStringLiteral("Function added. "), 0);
    } else {
        // The name was taken already, so it is now ambiguous. The reference
        // goes first: the engine refuses to free a function that still
        // names its module.
        function->Release();
        mod->RemoveFunction(function);
        // Keeps the release at the end from giving the same reference back twice.
        function = nullptr;
        AddMessage(QStringLiteral("Another function with that name already exists."), 0);
    }
    if (function != nullptr) {
        function->Release();
    }
}

// Turns " x \r\n" into "x"; a name of blanks only becomes empty.
QByteArray TrimName(const QByteArray &name)
{
    int begin = 0;
    int end = name.size();
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (begin < end && blank(name.at(begin))) {
        begin++;
    }
    while (end > begin && blank(name.at(end - 1))) {
        end--;
    }
    return name.mid(begin, end - begin);
}

void DeleteVariable(KRZScriptEngine *engine, const QByteArray &name)
{
    asIScriptModule *mod = engine->GetModule("console", asGM_ONLY_IF_EXISTS);
    if (mod == nullptr || mod->GetGlobalVarCount() == 0) {
        AddMessage(QStringLiteral("No variables have been added. "), 0);
        return;
    }
    // Trimmed first, because the lookup compares the exact name. A negative index means not found
    // and must not reach the unsigned parameter below.
    const int index = mod->GetGlobalVarIndexByName(TrimName(name).constData());
    if (index < 0) {
        AddMessage(QStringLiteral("No such variable. "), 0);
    } else {
        mod->RemoveGlobalVar(static_cast<asUINT>(index));
        AddMessage(QStringLiteral("Variable removed. "), 0);
    }
}

void DeleteFunction(KRZScriptEngine *engine, const QByteArray &name)
{
    asIScriptModule *mod = engine->GetModule("console", asGM_ONLY_IF_EXISTS);
    if (mod == nullptr || mod->GetFunctionCount() == 0) {
        AddMessage(QStringLiteral("No functions have been added. "), 0);
        return;
    }
    // Null both for an unknown name and for one shared by several functions.
    asIScriptFunction *function = mod->GetFunctionByName(TrimName(name).constData());
    if (function != nullptr) {
        mod->RemoveFunction(function);
        AddMessage(QStringLiteral("Function removed. "), 0);
    } else {
        AddMessage(QStringLiteral("No such function. "), 0);
    }
    // Frees what the removed function may have left behind in reference cycles.
    engine->GarbageCollect(asGC_FULL_CYCLE, 1);
}

void PrintHelp()
{
    for (const char *line :
         {"Commands:", " addfunc [decl] - adds a user function", " addvar [decl]  - adds a user variable",
          " delfunc [name] - removes a user function", " delvar [name]  - removes a user variable",
          " exec [script]  - executes script statement and prints the result", " help           - this command",
          " listfuncs      - list functions", " listvars       - list variables"}) {
        AddMessage(QString::fromLatin1(line), 3);
    }
}

void ListFunctions(KRZScriptEngine *engine)
{
    AddMessage(QStringLiteral("Application functions:"), 3);
    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); i++) {
        asIScriptFunction *function = engine->GetGlobalFunctionByIndex(i);
        // Names with a leading underscore are internal helpers, such as _grab, and are not shown.
        if (function->GetName()[0] == '_') {
            continue;
        }
        AddMessage(" " + QString::fromUtf8(function->GetDeclaration(true, false, false)), 3);
    }
    asIScriptModule *mod = engine->GetModule("console", asGM_ONLY_IF_EXISTS);
    if (mod != nullptr) {
        AddMessage(QStringLiteral("User functions:"), 3);
        for (asUINT i = 0; i < mod->GetFunctionCount(); i++) {
            AddMessage(QString::fromUtf8(mod->GetFunctionByIndex(i)->GetDeclaration(true, false, false)), 3);
        }
    }
}

void ListVariables(KRZScriptEngine *engine)
{
    AddMessage(QStringLiteral("Application variables:"), 3);
    for (asUINT i = 0; i < engine->GetGlobalPropertyCount(); i++) {
        const char *name = nullptr;
        int typeId = 0;
        bool isConst = false;
        // The namespace is not needed, so null is passed for it. The initial values above stay in
        // place if the call fails.
        engine->GetGlobalPropertyByIndex(i, &name, nullptr, &typeId, &isConst);
        AddMessage(QString::fromLatin1(isConst ? " const " : " ") +
                       QString::fromUtf8(engine->GetTypeDeclaration(typeId, false)) + " " + QString::fromUtf8(name),
                   3);
    }
    asIScriptModule *mod = engine->GetModule("console", asGM_ONLY_IF_EXISTS);
    if (mod != nullptr) {
        AddMessage(QStringLiteral("User variables:"), 3);
        for (asUINT i = 0; i < mod->GetGlobalVarCount(); i++) {
            AddMessage(" " + QString::fromUtf8(mod->GetGlobalVarDeclaration(i, false)), 3);
        }
    }
}

} // namespace

void ScriptManager::RunCommand(QString line)
{
    const QByteArray text = line.toUtf8();
    // Only the first blank separates: "exec 1 + 2" gives the word "exec" and the argument "1 + 2".
    // Without a blank the whole line is the word.
    const int blank = text.indexOf(' ');
    const QByteArray word = blank < 0 ? text : text.left(blank);
    const QByteArray argument = blank < 0 ? QByteArray() : text.mid(blank + 1);

    struct Command
    {
        const char *word;
        std::function<void()> run;
    };
    KRZScriptEngine *engine = m_Engine;
    // The lambdas refer to locals of this call, which is fine because the chosen one runs before
    // it returns.
    const Command commands[] = {
        {"exec", [&] { ExecString(engine, argument); }},        {"addfunc", [&] { AddFunction(engine, argument); }},
        {"delfunc", [&] { DeleteFunction(engine, argument); }}, {"addvar", [&] { AddVariable(engine, argument); }},
        {"delvar", [&] { DeleteVariable(engine, argument); }},  {"help", [] { PrintHelp(); }},
        {"listfuncs", [&] { ListFunctions(engine); }},          {"listvars", [&] { ListVariables(engine); }},
    };
    for (const Command &command : commands) {
        // The whole word has to match, in lower case as listed.
        if (word == command.word) {
            // Before Initialize and after Destroy there is no engine to run them on.
            if (engine != nullptr) {
                command.run();
            }
            // A known command without an engine ends here silently; the message below is for
            // unknown words only.
            return;
        }
    }
    AddMessage(QStringLiteral("Unknown command."), 0);
}

// The manager must come from new, since DestroyScriptManager deletes it. A manager set earlier is
// not freed here, and Initialize is left to the caller.
void InitScriptManager(ScriptManager *m) { CScriptManager = m; }

void DestroyScriptManager()
{
    if (CScriptManager != nullptr) {
        // Stops the thread and the jobs while the global pointer is still set, so done callbacks
        // run from here can still reach the manager.
        CScriptManager->Destroy();
        delete CScriptManager;
        // Makes a second call do nothing.
        CScriptManager = nullptr;
    }
}
