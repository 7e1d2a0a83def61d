#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <angelscript.h>

#include <atomic>
#include <functional>

class KRZScript;

// Start, pause and stop of one tool's script (the script tool, the visual
// scripting tool). The GUI thread requests, the script's pool thread acts in
// its line callback; widgets change only through the three signals, which
// the tool connects queued to its button slots.
class ScriptRunControl : public QObject
{
    Q_OBJECT

public:
    ScriptRunControl() = default;

    // GUI thread. A compiled script is about to be queued.
    void Begin();
    bool IsRunning() const { return m_CodeIsRunning.load(); }
    bool IsPaused() const { return m_CodeIsPaused.load(); }
    // Start while running: wakes a paused script, else nothing.
    void RequestResume();
    void RequestPause();
    void RequestStop();
    // Waits until the done callback of the last run has returned.
    void WaitUntilEnded();
    // Requests a stop, wakes a pause and waits as above: the stop acts at
    // the script's next statement.
    void StopAndWait();

    // The script's thread, from the line callback after the run line is set:
    // holds a requested pause until a resume or a stop, then aborts and
    // suspends the context when a stop was requested.
    void OnLine(asIScriptContext *ctx);
    // The script's thread, from the done callback: clears the flags, runs
    // rest, emits the stop update, and marks the run ended, last.
    void OnDone(const std::function<void()> &rest);

signals:
    void int_update_buttons_start();
    void int_update_buttons_pause();
    void int_update_buttons_stop();

private:
    QMutex m_PauseMutex;
    QWaitCondition m_PauseWaitCondition;
    std::atomic<bool> m_CodeIsRunning{false};
    std::atomic<bool> m_CodeIsPaused{false};
    std::atomic<bool> m_CodeIsStopRequested{false};
    std::atomic<bool> m_CodeIsPauseRequested{false};
    // Under m_PauseMutex: what ends a pause.
    bool m_ResumeRequested = false;
    bool m_StopWake = false;

    QMutex m_EndMutex;
    QWaitCondition m_EndCondition;
    bool m_JobActive = false;
};

// What the callbacks of a tool's scripts reach once the tool may be gone
// (the database tool and the tool dialog cannot stop their scripts). The tool
// and its callbacks share it; the tool detaches when it is destroyed. It also
// keeps each queued script alive until its done callback has run.
class ScriptToolLink
{
public:
    ScriptToolLink() = default;
    ScriptToolLink(const ScriptToolLink &) = delete;
    ScriptToolLink &operator=(const ScriptToolLink &) = delete;
    ~ScriptToolLink();

    // Runs f under the link's lock while the tool is attached; false once it
    // has detached. The tool's destructor cannot pass a running f.
    bool IfAttached(const std::function<void()> &f);

    // GUI thread: s is queued now and runs until Ended(s).
    void Adopt(KRZScript *s);
    // GUI thread: deletes the scripts whose runs have ended.
    void DeleteEnded();
    // Tool destructor: from here on no callback reaches the tool; ended
    // scripts are deleted now, running ones when they end.
    void Detach();

    // The last statement of a done callback: s's run has ended. Once the tool
    // has gone, s is deleted here, and the callback must touch nothing after.
    void Ended(KRZScript *s);

private:
    QMutex m_Mutex;
    bool m_Attached = true;
    QList<KRZScript *> m_Running;
    QList<KRZScript *> m_Ended;
};
