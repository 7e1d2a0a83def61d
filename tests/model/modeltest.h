#pragma once

#include "model/model.h"
#include "openglcl/openglclmanager.h"

#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace krztest {

// A model whose run body is a stub: by default `totalSteps` "steps" of `stepMs`, each behind the
// request check, marking the run data as set after every step as the time loop does.
class StubModel : public KRZModel
{
public:
    StubModel(OpenGLCLManager *manager, ParameterManager *parameters) : KRZModel(manager, parameters)
    {
        m_CallBack_ModelPaused = [this]() { ++paused; };
        m_CallBack_ModelPaused_Set = true;
        m_CallBack_ModelStopped = [this](bool error) {
            lastError = error;
            ++stopped;
        };
        m_CallBack_ModelStopped_Set = true;
    }

    // What the clean-up saw when it freed the run data.
    struct Deletion
    {
        bool resetRaised;
        bool mapsSet;
        bool glLockHeld;
        bool outputLockHeld;
    };

    // Replaces the default body when set; runs on the model thread.
    std::function<void(StubModel &)> body;
    int totalSteps = 20;
    int stepMs = 1;

    std::atomic<int> runs{0};
    std::atomic<int> steps{0};
    std::atomic<int> paused{0};
    std::atomic<int> stopped{0};
    std::atomic<bool> lastError{false};
    // True from the start of a run body until its data are freed.
    std::atomic<bool> dataAlive{false};

    std::vector<Deletion> Deletions()
    {
        std::lock_guard<std::mutex> lock(m_DeletionMutex);
        return m_Deletions;
    }

    // The default body: steps through the request check.
    void StepLoop()
    {
        for (int i = 0; i < totalSteps; ++i) {
            if (ModelRunCheckRequests()) {
                return;
            }
            {
                QMutexLocker lock(&UILayerRemoveMutex);
                m_UIMapsSet = true;
                if (i == 0) {
                    m_RequiresUIReset = true;
                }
            }
            ++steps;
            QThread::msleep(stepMs);
        }
    }

    bool CheckRequests() { return ModelRunCheckRequests(); }
    void LockForSetUp() { ModelRunLockForSetUp(); }
    void UnlockAfterSetUp() { ModelRunUnlockAfterSetUp(); }

protected:
    void DoModelRun() override
    {
        ++runs;
        dataAlive = true;
        if (body) {
            body(*this);
        } else {
            StepLoop();
        }
    }

    void ModelRunDeleteData() override
    {
        Deletion d{m_RequiresUIReset, m_UIMapsSet, !m_OpenGLCLManager->m_GLMutex.tryLock(),
                   !m_OpenGLCLManager->m_GLOutputUIMutex.tryLock()};
        if (!d.glLockHeld) {
            m_OpenGLCLManager->m_GLMutex.unlock();
        }
        if (!d.outputLockHeld) {
            m_OpenGLCLManager->m_GLOutputUIMutex.unlock();
        }
        {
            std::lock_guard<std::mutex> lock(m_DeletionMutex);
            m_Deletions.push_back(d);
        }
        dataAlive = false;
        KRZModel::ModelRunDeleteData();
    }

private:
    std::mutex m_DeletionMutex;
    std::vector<Deletion> m_Deletions;
};

// The render thread's part for the model: every few milliseconds a frame takes the output-UI lock,
// then the GL lock, and calls OnStep. With `onReset`, the frame also does what the world window does
// with the model's layer reset: under UILayerRemoveMutex it consumes a raised reset. With `onFrame`,
// the frame then runs it as the render loop runs its frame callbacks (for example the world
// window's Draw), still under both locks.
class RenderPump
{
public:
    RenderPump(OpenGLCLManager *manager, KRZModel *model, std::function<void()> onReset = {}, int tickMs = 2,
               std::function<void()> onFrame = {})
        : m_Thread([=]() {
              while (!m_Stop) {
                  {
                      QMutexLocker output(&manager->m_GLOutputUIMutex);
                      QMutexLocker gl(&manager->m_GLMutex);
                      model->OnStep();
                      if (onFrame) {
                          onFrame();
                      }
                      if (onReset) {
                          QMutexLocker layers(&model->UILayerRemoveMutex);
                          if (model->m_RequiresUIReset) {
                              onReset();
                              model->m_RequiresUIReset = false;
                          }
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(tickMs));
              }
          })
    {
    }
    ~RenderPump()
    {
        m_Stop = true;
        m_Thread.join();
    }
    RenderPump(const RenderPump &) = delete;
    RenderPump &operator=(const RenderPump &) = delete;

private:
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

// The request and status flags, read under their lock.
struct ModelFlags
{
    bool startRequested, pauseRequested, stopRequested, started, paused;
};

inline ModelFlags FlagsOf(KRZModel &m)
{
    QMutexLocker lock(&m.m_ModelStateMutex);
    return {m.m_StartRequested, m.m_PauseRequested, m.m_StopRequested, m.m_Started, m.m_Paused};
}

} // namespace krztest
