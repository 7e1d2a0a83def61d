#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

// One HTTP(S) GET request with the callbacks through which its requester follows it.
// The requester owns the task and the reply stored in Download.
class DownloadTask : public QObject
{
    Q_OBJECT

public:
    bool m_CallBackStartSet = false;
    bool m_CallBackProgressSet = false;
    bool m_CallBackFinishedSet = false;
    std::function<void(DownloadTask *)> m_CallBackStart;
    std::function<void(DownloadTask *)> m_CallBackProgress;
    std::function<void(DownloadTask *)> m_CallBackFinish;
    bool m_CallBackAddedSet = false;
    std::function<void(DownloadTask *)> m_CallBackAdd;

    QNetworkReply *Download = nullptr;
    QString Url;
    // Carried for the requester: the manager writes no file, sends no credentials
    // and applies no time-out of the task's own.
    QString file;
    QString Password;
    QString UserName;
    int timeout = 0;
    QByteArray m_Data;
    bool canbesaved = false;
    qint64 bytes_received = 0;
    qint64 bytes_total = 0;

    explicit DownloadTask(QString url);
    DownloadTask(QString url, QString file_save, QString username, QString password, int in_timeout);
    ~DownloadTask() override = default;

    template <typename T>
    void SetCallBackStart(void (T::*f)(DownloadTask *), T *obj)
    {
        m_CallBackStartSet = true;
        m_CallBackStart = [f, obj](DownloadTask *t) { (obj->*f)(t); };
    }
    template <typename T>
    void SetCallBackProgress(void (T::*f)(DownloadTask *), T *obj)
    {
        m_CallBackProgressSet = true;
        m_CallBackProgress = [f, obj](DownloadTask *t) { (obj->*f)(t); };
    }
    template <typename T>
    void SetCallBackFinished(void (T::*f)(DownloadTask *), T *obj)
    {
        m_CallBackFinishedSet = true;
        m_CallBackFinish = [f, obj](DownloadTask *t) { (obj->*f)(t); };
    }

    void OnAdd();
    void OnStart();

public slots:
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished();
    void downloadReadyRead();
    void downloadError(QNetworkReply::NetworkError code);
    void OnSSLError(const QList<QSslError> &errors);
    void OnRedirected(const QUrl &url);
};

// Performs the program's HTTP(S) requests on the thread that created it (the Qt thread).
// Queued requests report only through their callbacks; waiting requests block the caller.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    QNetworkAccessManager *manager = nullptr;
    QNetworkAccessManager *managernw = nullptr;
    QList<DownloadTask *> m_TaskList;
    QList<DownloadTask *> m_CurrentList;
    QWaitCondition m_WaitCondition;
    QMutex *m_TaskMutex = nullptr;
    bool m_DoStop = false;
    QThread *thread = nullptr;
    QMutex *m_MutexNW = nullptr;
    QWaitCondition *m_WaitNW = nullptr;
    QList<DownloadTask *> m_TaskListNW;
    QMutex *m_TaskMutexNW = nullptr;

    // How long a waiting request may run before its reply is aborted, in milliseconds.
    int m_WaitLimitMs = 10000;

    DownloadManager();
    ~DownloadManager() override;

    void AddDownload(DownloadTask *task);
    // Blocks until the request has finished, failed or been aborted at the waiting limit.
    // On the manager's own thread no event loop runs meanwhile.
    void AddDownloadAndWait(DownloadTask *task);
    void StartDownload(DownloadTask *task, bool wait);

signals:
    void OnTaskAdded();
    void OnTaskAddedNW();

public slots:
    void ProcessDownloads();
    void ProcessDownloadsNW();
    void downloadFinished(QNetworkReply *reply);

private:
    void IssueRequest(DownloadTask *task, QNetworkAccessManager *access);
    void WaitFromOtherThread(DownloadTask *task);
    void WaitOnOwnThread(DownloadTask *task);

    // Waiting callers from other threads share m_MutexNW and m_WaitNW, so they take turns.
    QMutex m_WaitCallMutex;
    // Set while ProcessDownloadsNW spins, so that a run queued meanwhile does not re-enter it.
    bool m_ServingNW = false;

    // Waiting requests made on the manager's own thread run on this thread, which owns
    // m_NetManager, so that the caller can block without running an event loop.
    QThread *m_NetThread = nullptr;
    QNetworkAccessManager *m_NetManager = nullptr;
    QMutex m_LocalMutex;
    QWaitCondition m_LocalWait;
    bool m_LocalDone = false;
    quint64 m_LocalSerial = 0;
};

extern DownloadManager *CDownloadManager;

void InitDownloadManager();
void DestroyDownloadManager();
