#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class KRZScriptEngine;

// Owner of the scripting engine of a pass and of the thread that will hand
// queued script jobs to the thread pool.
class ScriptManager : public QThread
{
    Q_OBJECT
public:
    ScriptManager() = default;
    ~ScriptManager() override;

    // Creates the engine wrapper and starts the job thread.
    void Initialize();
    void RequestStop();
    // Stops the thread (100 ms, then it is terminated) and releases the engine.
    void Destroy();

    // The command word is the text before the first blank, compared exactly.
    void RunCommand(QString line);

    QMutex m_StartWorkMutex;
    QWaitCondition m_StartWorkWaitCondition;
    QMutex m_StopMutex;
    bool m_StopRequested = false;
    KRZScriptEngine *m_Engine = nullptr;

protected:
    void run() override;

private:
    bool StopRequested();
};

extern ScriptManager *CScriptManager;

void InitScriptManager(ScriptManager *m);
// Destroys and deletes CScriptManager, then clears it.
void DestroyScriptManager();
