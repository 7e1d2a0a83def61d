#include "scripting/scriptmanager.h"

#include <QByteArray>
#include <QMutexLocker>

#include "common/error/krzerror.h"
#include "scripting/scriptengine.h"

ScriptManager *CScriptManager = nullptr;

ScriptManager::~ScriptManager() { delete m_Engine; }

void ScriptManager::Initialize()
{
    m_Engine = new KRZScriptEngine();
    start();
}

bool ScriptManager::StopRequested()
{
    QMutexLocker lock(&m_StopMutex);
    return m_StopRequested;
}

void ScriptManager::run()
{
    // Held except while waiting, so a wake-up sent under it is never lost.
    QMutexLocker lock(&m_StartWorkMutex);
    while (!StopRequested()) {
        m_StartWorkWaitCondition.wait(&m_StartWorkMutex);
    }
}

void ScriptManager::RequestStop()
{
    QMutexLocker lock(&m_StopMutex);
    m_StopRequested = true;
}

void ScriptManager::Destroy()
{
    if (isRunning()) {
        RequestStop();
        {
            QMutexLocker lock(&m_StartWorkMutex);
            m_StartWorkWaitCondition.wakeAll();
        }
        if (!wait(100)) {
            terminate();
            wait();
        }
    }
    delete m_Engine;
    m_Engine = nullptr;
}

void ScriptManager::RunCommand(QString line)
{
    const QByteArray text = line.toUtf8();
    const int blank = text.indexOf(' ');
    const QByteArray word = blank < 0 ? text : text.left(blank);

    // The console commands need the script engine, which does not exist
    // yet: the known words are accepted and do nothing until it does.
    static const char *const commands[] = {"exec",   "addfunc", "delfunc",   "addvar",
                                           "delvar", "help",    "listfuncs", "listvars"};
    for (const char *command : commands) {
        if (word == command) {
            return;
        }
    }
    AddMessage("Unknown command.", 0);
}

void InitScriptManager(ScriptManager *m) { CScriptManager = m; }

void DestroyScriptManager()
{
    if (CScriptManager != nullptr) {
        CScriptManager->Destroy();
        delete CScriptManager;
        CScriptManager = nullptr;
    }
}
