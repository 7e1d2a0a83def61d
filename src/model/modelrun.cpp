#include "model/model.h"

#include "common/error/krzerror.h"
#include "common/glclutil/openclutil.h"
#include "openglcl/openglclmanager.h"

#include <CL/opencl.hpp>
#include <QMutexLocker>

#include <exception>
#include <iostream>

namespace {

// How long a paused run sleeps before it looks at the requests again by itself.
constexpr unsigned long PAUSE_RECHECK_MS = 10;

} // namespace

void KRZModel::run()
{
    QMutexLocker finishLock(&FinishMutex);

    bool error = true;
    try {
        DoModelRun();
        error = false;
    } catch (const cl::Error &e) {
        std::cout << e.what() << "(" << e.err() << ")  " << OCL_GetErrorString(e.err()) << std::endl;
        AddMessage("CL ERROR, QUITTING MODEL!", 0);
    } catch (int) {
        AddMessage("KELVAROZ ERROR, QUITTING MODEL!", 0);
    } catch (const std::exception &) {
        AddMessage("STD ERROR, QUITTING MODEL!", 0);
    } catch (...) {
        AddMessage("UNKNOWN ERROR (suspect memory limitation), QUITTING MODEL!", 0);
    }

    if (m_Initializing) {
        ModelRunUnlockAfterSetUp();
    }
    // A run that failed may leave a report thread writing the maps about to be freed.
    JoinReportThread();
    DeleteRunDataLocked();

    {
        QMutexLocker lock(&m_ModelStateMutex);
        m_Started = false;
        m_Paused = false;
    }
    if (m_CallBack_ModelStopped_Set) {
        m_CallBack_ModelStopped(error);
    }
    // Woken before FinishMutex is free: a waiter that takes it afterwards belongs to a later run.
    FinishCondition.wakeAll();
}

void KRZModel::ModelRunLockForSetUp()
{
    // Through the hand-off: with frames back to back, a plain wait can lose the lock frame after frame.
    m_OpenGLCLManager->TakeGLLock();
    MakeContextCurrent(true);
    m_Initializing = true;
}

void KRZModel::ModelRunUnlockAfterSetUp()
{
    m_Initializing = false;
    MakeContextCurrent(false);
    m_OpenGLCLManager->m_GLMutex.unlock();
}

bool KRZModel::ModelRunCheckRequests()
{
    QMutexLocker lock(&m_ModelStateMutex);
    if (m_PauseRequested) {
        m_PauseRequested = false;
        m_ResumeRequested = false;
        m_Paused = true;
        PauseMutex.lock();
        lock.unlock();
        if (m_CallBack_ModelPaused_Set) {
            m_CallBack_ModelPaused();
        }
        // A wake sent before this thread waits is lost, so the wait is bounded and the flags,
        // which OnStep and Destroy set before they wake, decide when the pause ends.
        for (;;) {
            PauseCondition.wait(&PauseMutex, PAUSE_RECHECK_MS);
            lock.relock();
            if (m_ResumeRequested || m_StopRequested) {
                break;
            }
            lock.unlock();
        }
        m_Paused = false;
        m_ResumeRequested = false;
        PauseMutex.unlock();
    }
    if (m_StopRequested) {
        m_PauseRequested = false;
        m_StopRequested = false;
        return true;
    }
    return false;
}
