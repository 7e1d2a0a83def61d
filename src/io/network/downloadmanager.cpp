#include "io/network/downloadmanager.h"

#include <iostream>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QTimer>
#ifndef QT_NO_SSL
#include <QSslConfiguration>
#endif

DownloadManager *CDownloadManager = nullptr;

void InitDownloadManager()
{
    CDownloadManager = new DownloadManager();
}

void DestroyDownloadManager()
{
    if (CDownloadManager != nullptr) {
        delete CDownloadManager;
        CDownloadManager = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// DownloadTask

DownloadTask::DownloadTask(QString url) : QObject(nullptr), Url(std::move(url)) {}

DownloadTask::DownloadTask(QString url, QString file_save, QString username, QString password,
                           int in_timeout)
    : QObject(nullptr), Url(std::move(url)), file(std::move(file_save)), Password(std::move(password)),
      UserName(std::move(username)), timeout(in_timeout)
{
    // Only the last level is created: a destination deep inside missing folders is refused.
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir(folder).exists()) {
        QDir().mkdir(folder);
    }
    canbesaved = QFileInfo(folder).isDir();
}

void DownloadTask::OnAdd()
{
    if (m_CallBackAddedSet) {
        m_CallBackAdd(this);
    }
}

void DownloadTask::OnStart()
{
    if (m_CallBackStartSet) {
        m_CallBackStart(this);
    }
}

void DownloadTask::downloadProgress(qint64 received, qint64 total)
{
    bytes_received = received;
    bytes_total = total;
    if (m_CallBackProgressSet) {
        m_CallBackProgress(this);
    }
}

void DownloadTask::downloadFinished()
{
    if (m_CallBackFinishedSet) {
        // An aborted reply is closed and has nothing left to read.
        if (Download != nullptr && Download->isOpen()) {
            m_Data = Download->readAll();
        }
        m_CallBackFinish(this);
    }
}

void DownloadTask::downloadReadyRead() {}
void DownloadTask::downloadError(QNetworkReply::NetworkError) {}
void DownloadTask::OnSSLError(const QList<QSslError> &) {}
void DownloadTask::OnRedirected(const QUrl &) {}

// ---------------------------------------------------------------------------------------------
// The network thread of waiting requests made on the manager's own thread.

namespace {

class NetworkThread : public QThread
{
public:
    QNetworkAccessManager *access = nullptr;
    QSemaphore ready;

protected:
    void run() override
    {
        // Created and destroyed on this thread, so its replies live here too.
        QNetworkAccessManager nam;
        access = &nam;
        ready.release();
        exec();
        access = nullptr;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// DownloadManager

DownloadManager::DownloadManager() : QObject(nullptr)
{
    m_TaskMutex = new QMutex();
    m_TaskMutexNW = new QMutex();
    thread = QThread::currentThread();
    manager = new QNetworkAccessManager();
    managernw = new QNetworkAccessManager();

    connect(manager, SIGNAL(finished(QNetworkReply *)), this, SLOT(downloadFinished(QNetworkReply *)));
    connect(this, SIGNAL(OnTaskAdded()), this, SLOT(ProcessDownloads()), Qt::QueuedConnection);
    connect(this, SIGNAL(OnTaskAddedNW()), this, SLOT(ProcessDownloadsNW()), Qt::QueuedConnection);
}

DownloadManager::~DownloadManager()
{
    // The network thread goes first: its access manager and replies end on that thread.
    if (m_NetThread != nullptr) {
        m_NetThread->quit();
        m_NetThread->wait();
        delete m_NetThread;
        m_NetThread = nullptr;
        m_NetManager = nullptr;
    }
    delete manager;
    delete managernw;
    delete m_TaskMutex;
    delete m_TaskMutexNW;
    delete m_MutexNW;
    delete m_WaitNW;
}

void DownloadManager::AddDownload(DownloadTask *task)
{
    m_TaskMutex->lock();
    task->moveToThread(thread);
    m_TaskList.append(task);
    emit OnTaskAdded();
    m_TaskMutex->unlock();
}

void DownloadManager::AddDownloadAndWait(DownloadTask *task)
{
    if (QThread::currentThread() == thread) {
        WaitOnOwnThread(task);
    } else {
        WaitFromOtherThread(task);
    }
}

void DownloadManager::WaitFromOtherThread(DownloadTask *task)
{
    // One waiting caller at a time: the pair below is shared and reused, never leaked.
    QMutexLocker serial(&m_WaitCallMutex);
    if (m_MutexNW == nullptr) {
        m_MutexNW = new QMutex();
        m_WaitNW = new QWaitCondition();
    }

    m_MutexNW->lock();
    m_TaskMutexNW->lock();
    task->moveToThread(thread);
    m_TaskListNW.append(task);
    std::cout << "download added " << std::endl;
    emit OnTaskAddedNW();
    m_TaskMutexNW->unlock();
    std::cout << "wait... " << std::endl;

    // The serving slot holds m_MutexNW from the start of the request to its end, so whenever
    // this thread holds it the task is either still queued or completely served.
    // A manager thread that never serves the queue is given up on after the waiting limit.
    QDeadlineTimer deadline(m_WaitLimitMs);
    for (;;) {
        m_WaitNW->wait(m_MutexNW, deadline);
        m_TaskMutexNW->lock();
        const bool queued = m_TaskListNW.contains(task);
        if (queued && deadline.hasExpired()) {
            m_TaskListNW.removeAll(task);
        }
        m_TaskMutexNW->unlock();
        if (!queued || deadline.hasExpired()) {
            break;
        }
    }
    m_MutexNW->unlock();
    std::cout << "finished " << std::endl;
}

void DownloadManager::WaitOnOwnThread(DownloadTask *task)
{
    // This thread may hold the render locks, and a nested event loop could fire a capture
    // timer that takes them again; so the request runs on the network thread and this thread
    // only blocks on a wait condition.
    if (m_NetThread == nullptr) {
        auto *net = new NetworkThread();
        net->start();
        net->ready.acquire();
        m_NetManager = net->access;
        m_NetThread = net;
    }

    quint64 serial = 0;
    {
        QMutexLocker lock(&m_LocalMutex);
        m_LocalDone = false;
        serial = ++m_LocalSerial;
    }
    task->moveToThread(m_NetThread);
    std::cout << "download added " << std::endl;

    QMetaObject::invokeMethod(
        m_NetManager,
        [this, task]() {
            IssueRequest(task, m_NetManager);
            QNetworkReply *reply = task->Download;
            // Connected after the task's own slots, so the finish callback has run by now.
            connect(reply, &QNetworkReply::finished, m_NetManager, [this, task]() {
                task->moveToThread(thread);
                QMutexLocker lock(&m_LocalMutex);
                m_LocalDone = true;
                m_LocalWait.wakeAll();
            });
        },
        Qt::QueuedConnection);

    std::cout << "wait... " << std::endl;
    QMutexLocker lock(&m_LocalMutex);
    QDeadlineTimer deadline(m_WaitLimitMs);
    bool abortPosted = false;
    while (!m_LocalDone) {
        if (!abortPosted) {
            if (m_LocalWait.wait(&m_LocalMutex, deadline) || m_LocalDone) {
                continue;
            }
            // The limit has passed: abort on the reply's own thread. Its finish callback then
            // runs with OperationCanceledError and marks the request done.
            abortPosted = true;
            QMetaObject::invokeMethod(
                m_NetManager,
                [this, task, serial]() {
                    bool live = false;
                    {
                        QMutexLocker check(&m_LocalMutex);
                        live = (serial == m_LocalSerial) && !m_LocalDone;
                    }
                    if (live && task->Download != nullptr && !task->Download->isFinished()) {
                        task->Download->abort();
                    }
                },
                Qt::QueuedConnection);
        } else {
            m_LocalWait.wait(&m_LocalMutex);
        }
    }
    std::cout << "finished " << std::endl;
}

void DownloadManager::ProcessDownloads()
{
    m_TaskMutex->lock();
    for (DownloadTask *task : m_TaskList) {
        task->OnAdd();
        StartDownload(task, false);
    }
    m_TaskList = QList<DownloadTask *>();
    m_TaskMutex->unlock();
}

void DownloadManager::ProcessDownloadsNW()
{
    // The spin below processes events, which may deliver a run queued by an earlier caller.
    if (m_ServingNW) {
        return;
    }
    if (m_MutexNW == nullptr) {
        return;
    }
    m_ServingNW = true;
    m_MutexNW->lock();
    m_TaskMutexNW->lock();
    for (DownloadTask *task : m_TaskListNW) {
        std::cout << "start download" << std::endl;
        StartDownload(task, true);
        QNetworkReply *reply = task->Download;
        QElapsedTimer running;
        running.start();
        while (!reply->isFinished() && reply->error() == QNetworkReply::NoError) {
            const qint64 left = m_WaitLimitMs - running.elapsed();
            if (left <= 0) {
                // Emits finished at once, with OperationCanceledError.
                reply->abort();
                break;
            }
            // One pass serves events for at most 25 ms and sleeps while there are none.
            QEventLoop pass;
            QTimer::singleShot(static_cast<int>(qMin<qint64>(25, left)), &pass, &QEventLoop::quit);
            connect(reply, &QNetworkReply::finished, &pass, &QEventLoop::quit);
            pass.exec(QEventLoop::ExcludeUserInputEvents);
            std::cout << "process events" << std::endl;
        }
        std::cout << "done" << std::endl;
    }
    m_TaskListNW = QList<DownloadTask *>();
    m_TaskMutexNW->unlock();
    m_MutexNW->unlock();
    m_WaitNW->wakeAll();
    m_ServingNW = false;
}

void DownloadManager::downloadFinished(QNetworkReply *) {}

void DownloadManager::StartDownload(DownloadTask *task, bool wait)
{
    IssueRequest(task, wait ? managernw : manager);
}

void DownloadManager::IssueRequest(DownloadTask *task, QNetworkAccessManager *access)
{
    QNetworkRequest request(QUrl(task->Url, QUrl::TolerantMode));
    task->OnStart();
#ifndef QT_NO_SSL
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::AnyProtocol);
    request.setSslConfiguration(config);
#endif
    // Qt 5 leaves redirects to the caller, which would report a redirected tile as a success
    // without data. Follow them, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *reply = access->get(request);
    task->Download = reply;

    connect(reply, SIGNAL(downloadProgress(qint64, qint64)), task, SLOT(downloadProgress(qint64, qint64)));
    connect(reply, SIGNAL(finished()), task, SLOT(downloadFinished()));
    connect(reply, SIGNAL(readyRead()), task, SLOT(downloadReadyRead()));
    connect(reply, SIGNAL(errorOccurred(QNetworkReply::NetworkError)), task,
            SLOT(downloadError(QNetworkReply::NetworkError)));
#ifndef QT_NO_SSL
    connect(reply, SIGNAL(sslErrors(const QList<QSslError> &)), task, SLOT(OnSSLError(const QList<QSslError> &)));
#endif
    connect(reply, SIGNAL(redirected(const QUrl &)), task, SLOT(OnRedirected(const QUrl &)));
}
