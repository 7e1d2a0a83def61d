/*
 * Coordinates a script's pool thread with the GUI thread that controls it. Requests set flags,
 * which OnLine acts on at the script's next line, and OnDone closes the run that Begin opened. One
 * mutex guards what ends a pause, another the end of the run. ScriptToolLink covers tools that may
 * go before their scripts do.
 */
#include "interface/scripting/scriptruncontrol.h"

#include "common/error/krzerror.h"
#include "scripting/scriptmanager.h"

void ScriptRunControl::Begin()
{
    {
        QMutexLocker lock(&m_EndMutex);
        // From here WaitUntilEnded blocks until OnDone, so each Begin needs a run that reaches it.
        m_JobActive = true;
    }
    QMutexLocker lock(&m_PauseMutex);
    m_ResumeRequested = false;
    m_StopWake = false;
    m_CodeIsPaused = false;
    m_CodeIsStopRequested = false;
    m_CodeIsPauseRequested = false;
    m_CodeIsRunning = true;
}

void ScriptRunControl::RequestResume()
{
    QMutexLocker lock(&m_PauseMutex);
    // A resume counts only while a pause is held; otherwise it would be left over and end a later
    // pause at once.
    if (m_CodeIsPaused) {
        m_ResumeRequested = true;
        m_PauseWaitCondition.wakeAll();
    }
}

void ScriptRunControl::RequestPause()
{
    if (m_CodeIsRunning && !m_CodeIsPaused) {
        m_CodeIsPauseRequested = true;
    }
}

void ScriptRunControl::RequestStop()
{
    if (!m_CodeIsRunning) {
        return;
    }
    QMutexLocker lock(&m_PauseMutex);
    m_CodeIsStopRequested = true;
    // Set even when no pause is held yet: a pause already requested then falls straight through to
    // the stop.
    m_StopWake = true;
    if (m_CodeIsPaused) {
        m_PauseWaitCondition.wakeAll();
    }
}

void ScriptRunControl::WaitUntilEnded()
{
    // Must not be called on the script's thread, which would wait for its own OnDone.
    QMutexLocker lock(&m_EndMutex);
    while (m_JobActive) {
        m_EndCondition.wait(&m_EndMutex);
    }
}

void ScriptRunControl::StopAndWait()
{
    {
        // The lock is released before waiting, since a paused OnLine needs it to wake up.
        QMutexLocker lock(&m_PauseMutex);
        m_CodeIsStopRequested = true;
        m_StopWake = true;
        m_PauseWaitCondition.wakeAll();
    }
    WaitUntilEnded();
}

void ScriptRunControl::OnLine(asIScriptContext *ctx)
{
    if (m_CodeIsPauseRequested) {
        QMutexLocker lock(&m_PauseMutex);
        m_CodeIsPaused = true;
        AddMessageS(QStringLiteral("Paused script execution"), 2);
        emit int_update_buttons_pause();
        // A wake-up without a request keeps the script paused.
        while (!m_ResumeRequested && !m_StopWake) {
            m_PauseWaitCondition.wait(&m_PauseMutex);
        }
        m_ResumeRequested = false;
        m_CodeIsPauseRequested = false;
        m_CodeIsPaused = false;
        emit int_update_buttons_start();
    }
    // Tested after the pause, so a stop that ends a pause aborts on the same line.
    if (m_CodeIsStopRequested) {
        ctx->Abort();
        ctx->Suspend();
        AddMessageS(QStringLiteral("Stopped script execution"), 2);
    }
}

void ScriptRunControl::OnDone(const std::function<void()> &rest)
{
    m_CodeIsPaused = false;
    m_CodeIsStopRequested = false;
    m_CodeIsPauseRequested = false;
    m_CodeIsRunning = false;
    // The stop update goes last: once the buttons are idle again, every update
    // the run's end queued (done marks, messages) has been handled before it.
    rest();
    emit int_update_buttons_stop();
    QMutexLocker lock(&m_EndMutex);
    m_JobActive = false;
    m_EndCondition.wakeAll();
}

ScriptToolLink::~ScriptToolLink()
{
    qDeleteAll(m_Ended);
}

bool ScriptToolLink::IfAttached(const std::function<void()> &f)
{
    // The lock is held while f runs and is not recursive, so f must not call back into this link.
    QMutexLocker lock(&m_Mutex);
    if (!m_Attached) {
        return false;
    }
    f();
    return true;
}

void ScriptToolLink::Adopt(KRZScript *s)
{
    QMutexLocker lock(&m_Mutex);
    m_Running.append(s);
}

void ScriptToolLink::DeleteEnded()
{
    QList<KRZScript *> ended;
    {
        QMutexLocker lock(&m_Mutex);
        ended.swap(m_Ended);
    }
    // Deleted outside the lock, so script destructors do not hold up callbacks.
    qDeleteAll(ended);
}

void ScriptToolLink::Detach()
{
    {
        QMutexLocker lock(&m_Mutex);
        m_Attached = false;
    }
    DeleteEnded();
}

void ScriptToolLink::Ended(KRZScript *s)
{
    QMutexLocker lock(&m_Mutex);
    m_Running.removeOne(s);
    if (m_Attached) {
        m_Ended.append(s);
        return;
    }
    // Unlocked first, because deleting s may release the last share of this link, and the mutex
    // with it.
    lock.unlock();
    delete s;
}
