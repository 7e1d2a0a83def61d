#pragma once

// A download manager living on a thread of its own that runs its event loop,
// as the program's lives on the Qt thread while the render thread draws. The
// test thread then plays the render thread. While it exists it is the
// process's CDownloadManager.

#include "io/network/downloadmanager.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace krztest {

class DownloadThread
{
public:
    explicit DownloadThread(int waitLimitMs = 300)
    {
        m_Thread.start();
        m_Context = new QObject();
        m_Context->moveToThread(&m_Thread);
        QMetaObject::invokeMethod(
            m_Context,
            [this, waitLimitMs]() {
                m_Manager = new DownloadManager();
                m_Manager->m_WaitLimitMs = waitLimitMs;
            },
            Qt::BlockingQueuedConnection);
        m_Previous = CDownloadManager;
        CDownloadManager = m_Manager;
    }

    ~DownloadThread()
    {
        CDownloadManager = m_Previous;
        // What was queued there (deletions, aborts) runs before the manager goes.
        QMetaObject::invokeMethod(
            m_Context,
            [this]() {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                delete m_Manager;
                delete m_Context;
            },
            Qt::BlockingQueuedConnection);
        m_Thread.quit();
        m_Thread.wait();
    }

    DownloadThread(const DownloadThread &) = delete;
    DownloadThread &operator=(const DownloadThread &) = delete;

    DownloadManager *Manager() const { return m_Manager; }
    QThread *Thread() { return &m_Thread; }
    // Returns once everything queued to the thread so far has run.
    void Sync()
    {
        QMetaObject::invokeMethod(m_Context, []() {}, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_Thread;
    QObject *m_Context = nullptr;
    DownloadManager *m_Manager = nullptr;
    DownloadManager *m_Previous = nullptr;
};

} // namespace krztest
