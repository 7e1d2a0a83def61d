#include "model/model.h"

#include "openglcl/openglclmanager.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QCoreApplication>
#include <QMutexLocker>

KRZModel::KRZModel(OpenGLCLManager *manager, ParameterManager *parameters)
    : QThread(nullptr), m_OpenGLCLManager(manager), m_ParameterManager(parameters)
{
}

KRZModel::~KRZModel()
{
    // The outlet series are the model's; the interface holds copies of its own.
    qDeleteAll(m_InterfaceData.H);
    qDeleteAll(m_InterfaceData.Q);
    qDeleteAll(m_InterfaceData.V);
}

void KRZModel::InitModel() { m_KernelDir = QCoreApplication::applicationDirPath() + "/kernels/"; }

void KRZModel::RequestStart(QList<QString> options)
{
    QMutexLocker lock(&m_ModelStateMutex);
    // A pause or stop pressed while idle must not hit the run this start begins.
    if (!m_Started) {
        m_PauseRequested = false;
        m_StopRequested = false;
    }
    m_Options = options;
    m_StartRequested = true;
}

void KRZModel::RequestPause()
{
    QMutexLocker lock(&m_ModelStateMutex);
    m_PauseRequested = true;
}

void KRZModel::RequestStop()
{
    QMutexLocker lock(&m_ModelStateMutex);
    m_StopRequested = true;
}

void KRZModel::OnStep()
{
    QMutexLocker lock(&m_ModelStateMutex);
    if (m_StartRequested) {
        if (!m_Started) {
            // The thread of the last run may still be in its last lines; start() would then do
            // nothing, so the request waits for a later frame.
            if (!isRunning()) {
                m_StartRequested = false;
                m_Started = true;
                m_Paused = false;
                start();
            }
        } else {
            m_StartRequested = false;
            if (m_Paused) {
                m_ResumeRequested = true;
                PauseCondition.wakeAll();
            }
        }
    }
    if (m_StopRequested && m_Started && m_Paused) {
        PauseCondition.wakeAll();
    }
}

void KRZModel::Destroy()
{
    if (isRunning()) {
        {
            QMutexLocker lock(&m_ModelStateMutex);
            m_StopRequested = true;
            if (m_Started && m_Paused) {
                PauseCondition.wakeAll();
            }
        }
        // The render thread, which repeats the wake every frame, has ended.
        while (!wait(10)) {
            QMutexLocker lock(&m_ModelStateMutex);
            if (m_Started && m_Paused) {
                PauseCondition.wakeAll();
            }
        }
        QMutexLocker lock(&m_ModelStateMutex);
        m_Started = false;
        m_Paused = false;
    }
    // Program exit: a write failure is only logged.
    JoinReportThread();
    if (m_UIMapsSet) {
        DeleteRunDataLocked();
    }
}

void KRZModel::MakeContextCurrent(bool current)
{
    if (m_OpenGLCLManager->window != nullptr) {
        glfwMakeContextCurrent(current ? m_OpenGLCLManager->window : nullptr);
    }
}

void KRZModel::DeleteRunDataLocked()
{
    // The render thread's frames hold both locks; while they are held here no frame can rebuild the
    // model layers over data being freed, and the reset raised with the deletion reaches the next frame.
    // Taken through the hand-off: with frames back to back, a plain wait can lose them frame after frame.
    ModelRunLocked([this]() {
        {
            QMutexLocker layerLock(&UILayerRemoveMutex);
            m_RequiresUIReset = true;
            m_UIMapsSet = false;
        }
        ModelRunDeleteData();
    });
}
