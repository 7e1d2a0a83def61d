/*
 * Runs DownloadManager against a test HTTP server and checks callbacks, bodies and errors. A
 * request is either queued, and then needs the manager's thread to serve its event loop, or waited
 * for, from another thread or from the manager's own. A Recorder bound to a task notes what the
 * callbacks report, and the test compares that with the reply and the task's data. Drain gives
 * queued events a chance to arrive, so that a surplus callback would show in the counts. Further
 * tests cover the task's destination folder, the request headers and the process-wide manager
 * pointer.
 */
#include "support/wait.h"
#include "io/network/downloadmanager.h"

#include <atomic>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "support/httptestserver.h"

using krztest::HttpTestServer;

using krztest::WaitUntil;

namespace {

// Serves the event loop for a moment, so that what a finished request queued is delivered.
void Drain()
{
    // Without WaitForMoreEvents a pass returns as soon as nothing is pending, so the 20 rounds
    // usually take far less than 20 * 5 = 100 ms.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

bool Finished(const DownloadTask *t)
{
    // Download may still be null for a task that has not been started, which counts as unfinished.
    return t->Download != nullptr && t->Download->isFinished();
}

// A requester that records what the manager tells it.
struct Recorder
{
    QStringList events;
    std::atomic<int> starts{0};
    std::atomic<int> progresses{0};
    std::atomic<int> finishes{0};
    QList<qint64> totals;
    // Starts as NoError, so a check for that value means something only together with finishes ==
    // 1.
    QNetworkReply::NetworkError finishError = QNetworkReply::NoError;
    std::function<void(DownloadTask *)> onProgress;

    void OnStart(DownloadTask *)
    {
        events << QStringLiteral("start");
        ++starts;
    }
    void OnProgress(DownloadTask *t)
    {
        events << QStringLiteral("progress");
        totals << t->bytes_total;
        ++progresses;
        if (onProgress) {
            onProgress(t);
        }
    }
    void OnFinish(DownloadTask *t)
    {
        events << QStringLiteral("finish");
        // A finish without a reply is recorded as an error so that it cannot pass for success. The
        // counter goes up last, so whoever waits on it finds finishError filled in.
        finishError = t->Download != nullptr ? t->Download->error() : QNetworkReply::UnknownNetworkError;
        ++finishes;
    }

    // The task is given this recorder's address, so the recorder must live until the task's last
    // callback.
    void BindAll(DownloadTask *t)
    {
        t->SetCallBackStart(&Recorder::OnStart, this);
        t->SetCallBackProgress(&Recorder::OnProgress, this);
        t->SetCallBackFinished(&Recorder::OnFinish, this);
    }
};

class DownloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<HttpTestServer>();
        dm = new DownloadManager();
    }
    void TearDown() override
    {
        // The manager goes first because it may still refer to the tasks, and the server last
        // because requests talk to it.
        delete dm;
        qDeleteAll(tasks);
        server.reset();
    }

    // A task for path; with rec, all its callbacks go to rec.
    DownloadTask *NewTask(const QString &path, Recorder *rec = nullptr)
    {
        auto *t = new DownloadTask(server->Url(path));
        tasks << t;
        if (rec != nullptr) {
            rec->BindAll(t);
        }
        return t;
    }

    // Queues t and waits for the first finish rec hears of.
    bool QueueAndAwaitFinish(DownloadTask *t, const Recorder &rec)
    {
        dm->AddDownload(t);
        // rec must be fresh: a finish counted earlier would end the wait at once.
        return WaitUntil([&] { return rec.finishes > 0; });
    }

    std::unique_ptr<HttpTestServer> server;
    DownloadManager *dm = nullptr;
    QList<DownloadTask *> tasks;
};

TEST_F(DownloadManagerTest, QueuedDownloadReportsStartProgressAndOneFinishWithTheBody)
{
    Recorder rec;
    DownloadTask *t = NewTask("/ok", &rec);
    ASSERT_TRUE(QueueAndAwaitFinish(t, rec));
    Drain();

    EXPECT_EQ(rec.finishes, 1);
    ASSERT_GE(rec.events.size(), 3);
    EXPECT_EQ(rec.events.first(), "start");
    EXPECT_EQ(rec.events.at(1), "progress");
    EXPECT_EQ(rec.events.last(), "finish");
    EXPECT_EQ(t->m_Data, HttpTestServer::OkBody());
    EXPECT_EQ(t->bytes_received, 102400);
    EXPECT_EQ(t->bytes_total, 102400);
    EXPECT_EQ(t->Download->error(), QNetworkReply::NoError);
}

TEST_F(DownloadManagerTest, OneRunStartsEveryQueuedTaskInOrderAndLaterRunsStartNone)
{
    QStringList added;
    QStringList started;
    Recorder rec;
    for (int i = 0; i < 3; ++i) {
        DownloadTask *t = NewTask("/ok");
        const QString name = QString::number(i);
        // The setters are used with member functions elsewhere; for a lambda the test fills in the
        // function and its flag by hand, and needs both. The name is captured by value because it
        // ends with the pass.
        t->m_CallBackAddedSet = true;
        t->m_CallBackAdd = [&added, name](DownloadTask *) { added << name; };
        t->m_CallBackStartSet = true;
        t->m_CallBackStart = [&started, name](DownloadTask *) { started << name; };
        t->SetCallBackFinished(&Recorder::OnFinish, &rec);
        dm->AddDownload(t);
    }
    // AddDownload only queues: nothing starts before the event loop runs, so all three tasks still
    // sit in the list.
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(dm->m_TaskList.size(), 3);

    ASSERT_TRUE(WaitUntil([&] { return rec.finishes == 3; }));
    Drain();
    // A further run on the empty list must not start anything; a restart would add a fourth name
    // to started.
    dm->ProcessDownloads();

    EXPECT_EQ(added, QStringList({"0", "1", "2"}));
    EXPECT_EQ(started, QStringList({"0", "1", "2"}));
    EXPECT_TRUE(dm->m_TaskList.isEmpty());
    EXPECT_EQ(server->Count("/ok"), 3);
}

TEST_F(DownloadManagerTest, MissingCallbacksAreSkipped)
{
    struct Case
    {
        bool start;
        bool finish;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.start ? "no finish callback" : "no start callback");
        Recorder rec;
        DownloadTask *t = NewTask("/ok");
        if (c.start) {
            t->SetCallBackStart(&Recorder::OnStart, &rec);
        }
        if (c.finish) {
            t->SetCallBackFinished(&Recorder::OnFinish, &rec);
        }
        dm->AddDownload(t);
        // Waits on the reply itself, since one of the cases has no finish callback to count.
        ASSERT_TRUE(WaitUntil([&] { return Finished(t); }));
        Drain();
        EXPECT_EQ(rec.starts, c.start ? 1 : 0);
        EXPECT_EQ(rec.finishes, c.finish ? 1 : 0);
        // The body is expected in m_Data only when a finish callback is set; without one the
        // request still succeeds but m_Data stays empty.
        EXPECT_EQ(t->m_Data.isEmpty(), !c.finish);
        EXPECT_EQ(t->Download->error(), QNetworkReply::NoError);
    }
}

TEST_F(DownloadManagerTest, ChunkedBodyHasUnknownTotal)
{
    Recorder rec;
    DownloadTask *t = NewTask("/chunked", &rec);
    ASSERT_TRUE(QueueAndAwaitFinish(t, rec));
    ASSERT_FALSE(rec.totals.isEmpty());
    // Qt gives -1 as the total when the length is not announced, as with chunked transfer.
    EXPECT_EQ(rec.totals.first(), -1);
    EXPECT_EQ(t->m_Data, HttpTestServer::ChunkedBody());
}

// The ways to run a request: AddDownload with the event loop serving it, or AddDownloadAndWait
// called on a worker thread or on the manager's own.
enum class Mode { Queued, WaitOtherThread, WaitOwnThread };

const char *ModeName(Mode m)
{
    switch (m) {
    case Mode::Queued:
        return "queued";
    case Mode::WaitOtherThread:
        return "waiting from another thread";
    case Mode::WaitOwnThread:
        return "waiting on the manager's thread";
    }
    return "";
}

// Hands t to a thread that asks for it and waits there, the manager's thread
// serving it; then, still on that thread, runs after. False when the waiting
// did not return in time.
bool WaitFromOtherThread(DownloadManager *dm, DownloadTask *t, const std::function<void()> &after = {})
{
    std::atomic<bool> returned{false};
    // Qt lets a thread push its own objects elsewhere but not pull another thread's. Clearing the
    // thread here, on the owner's side, lets the worker claim the task with its own moveToThread
    // call.
    t->moveToThread(nullptr);
    QThread *worker = QThread::create([&] {
        t->moveToThread(QThread::currentThread());
        dm->AddDownloadAndWait(t);
        if (after) {
            after();
        }
        returned = true;
    });
    worker->start();
    const bool done = WaitUntil([&] { return returned.load(); }, 30000);
    // Needed even when the time ran out: the worker uses locals of this function by reference, so
    // the function must not return before it ends.
    worker->wait();
    delete worker;
    return done;
}

// Runs one request in the given mode and returns once it has ended.
void RunRequest(DownloadManager *dm, DownloadTask *t, Mode mode)
{
    switch (mode) {
    case Mode::Queued:
        dm->AddDownload(t);
        WaitUntil([&] { return Finished(t); });
        break;
    case Mode::WaitOwnThread:
        dm->AddDownloadAndWait(t);
        break;
    case Mode::WaitOtherThread:
        WaitFromOtherThread(dm, t);
        break;
    }
}

TEST_F(DownloadManagerTest, HttpErrorsFinishOnceWithTheErrorAndStatus)
{
    struct Case
    {
        const char *path;
        QNetworkReply::NetworkError error;
        int status;
    };
    const Case cases[] = {
        {"/404", QNetworkReply::ContentNotFoundError, 404},
        {"/500", QNetworkReply::InternalServerError, 500},
    };
    for (const Case &c : cases) {
        for (Mode mode : {Mode::Queued, Mode::WaitOtherThread, Mode::WaitOwnThread}) {
            SCOPED_TRACE(std::string(c.path) + ", " + ModeName(mode));
            Recorder rec;
            DownloadTask *t = NewTask(c.path, &rec);
            RunRequest(dm, t, mode);
            Drain();
            ASSERT_NE(t->Download, nullptr);
            EXPECT_TRUE(t->Download->isFinished());
            EXPECT_EQ(rec.finishes, 1);
            EXPECT_EQ(rec.finishError, c.error);
            EXPECT_EQ(t->Download->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
        }
    }
}

TEST_F(DownloadManagerTest, RedirectsAreFollowedOrEndInAnError)
{
    struct Case
    {
        const char *path;
        QNetworkReply::NetworkError error;
        bool okBody;
    };
    // The first path must end in the normal body, while the second keeps redirecting until Qt's
    // limit stops it.
    const Case cases[] = {
        {"/redirect", QNetworkReply::NoError, true},
        {"/loop", QNetworkReply::TooManyRedirectsError, false},
    };
    for (const Case &c : cases) {
        for (Mode mode : {Mode::Queued, Mode::WaitOwnThread}) {
            SCOPED_TRACE(std::string(c.path) + ", " + ModeName(mode));
            Recorder rec;
            DownloadTask *t = NewTask(c.path, &rec);
            RunRequest(dm, t, mode);
            Drain();
            EXPECT_EQ(rec.finishes, 1);
            EXPECT_EQ(rec.finishError, c.error);
            if (c.okBody) {
                EXPECT_EQ(t->m_Data, HttpTestServer::OkBody());
            }
        }
    }
}

TEST_F(DownloadManagerTest, AbortFromProgressFinishesOnceCancelled)
{
    Recorder rec;
    DownloadTask *t = NewTask("/slow", &rec);
    rec.onProgress = [](DownloadTask *task) {
        // Holds back until body data has arrived, so the abort hits a running transfer. Qt signals
        // finished for an aborted reply as well, and that must lead to a single finish callback.
        if (task->bytes_received > 0) {
            task->Download->abort();
        }
    };
    ASSERT_TRUE(QueueAndAwaitFinish(t, rec));
    Drain();
    EXPECT_EQ(rec.finishes, 1);
    EXPECT_EQ(rec.finishError, QNetworkReply::OperationCanceledError);
}

TEST_F(DownloadManagerTest, ShortBodyIsAnError)
{
    Recorder rec;
    DownloadTask *t = NewTask("/short", &rec);
    ASSERT_TRUE(QueueAndAwaitFinish(t, rec));
    EXPECT_NE(rec.finishError, QNetworkReply::NoError);
}

TEST_F(DownloadManagerTest, WaitingForAnUnansweredRequestGivesUpAtTheLimit)
{
    // Sets the limit to 300 ms so the test stays short. The manager is then expected to cancel the
    // request, which the callback sees as OperationCanceledError.
    dm->m_WaitLimitMs = 300;
    for (Mode mode : {Mode::WaitOtherThread, Mode::WaitOwnThread}) {
        SCOPED_TRACE(ModeName(mode));
        Recorder rec;
        DownloadTask *t = NewTask("/hang", &rec);
        QElapsedTimer clock;
        clock.start();
        RunRequest(dm, t, mode);
        const qint64 took = clock.elapsed();
        Drain();
        // Bounded, not timed: far below the suite's time-out, far above the limit.
        EXPECT_LT(took, 5000);
        EXPECT_EQ(rec.finishes, 1);
        EXPECT_EQ(rec.finishError, QNetworkReply::OperationCanceledError);
    }
}

TEST_F(DownloadManagerTest, WaitingFromAnotherThreadReturnsAfterTheFinishCallback)
{
    Recorder rec;
    DownloadTask *t = NewTask("/ok", &rec);
    // -1 tells the case where the check on the worker did not run from one where it saw zero
    // finishes.
    int finishesSeen = -1;
    QByteArray dataSeen;
    ASSERT_TRUE(WaitFromOtherThread(dm, t, [&] {
        finishesSeen = rec.finishes;
        dataSeen = t->m_Data;
    }));
    EXPECT_EQ(finishesSeen, 1);
    EXPECT_EQ(dataSeen, HttpTestServer::OkBody());
    // The worker had claimed the task; after the wait it must belong to the manager's thread
    // again, as the worker is gone.
    EXPECT_EQ(t->thread(), QThread::currentThread());
}

TEST_F(DownloadManagerTest, WaitingOnTheManagersThreadRunsNoEventLoop)
{
    Recorder rec;
    DownloadTask *t = NewTask("/ok", &rec);
    bool timerFired = false;
    // A zero timer fires as soon as this thread serves events, so a flag that is still false after
    // the wait shows that the wait blocked without an event loop.
    QTimer::singleShot(0, [&] { timerFired = true; });

    dm->AddDownloadAndWait(t);

    EXPECT_FALSE(timerFired);
    EXPECT_EQ(rec.finishes, 1);
    EXPECT_EQ(t->m_Data, HttpTestServer::OkBody());
    EXPECT_EQ(t->Download->error(), QNetworkReply::NoError);
    // Back on the manager's thread, so later signals reach it there.
    EXPECT_EQ(t->thread(), QThread::currentThread());
    Drain();
    EXPECT_TRUE(timerFired);

    // The network thread is reused by the next waiting request.
    Recorder again;
    DownloadTask *t2 = NewTask("/ok", &again);
    dm->AddDownloadAndWait(t2);
    EXPECT_EQ(again.finishes, 1);
    EXPECT_EQ(t2->m_Data, HttpTestServer::OkBody());
}

TEST(DownloadTaskTest, DestinationFolderIsCreatedOneLevelDeepOnly)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    QFile plain(root + "/plain.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    struct Case
    {
        const char *name;
        QString file;
        QString folder;
        bool saved;
    };
    // With root in place, root/new needs one new folder and is created, while root/deep/er would
    // need two and is refused. A regular file in the path cannot hold a folder, and an empty
    // destination cannot be saved to.
    const Case cases[] = {
        {"existing folder", root + "/x.tif", root, true},
        {"one level missing", root + "/new/x.tif", root + "/new", true},
        {"two levels missing", root + "/deep/er/x.tif", root + "/deep/er", false},
        {"below a file", root + "/plain.txt/x.tif", root + "/plain.txt", false},
        {"empty destination", QString(), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DownloadTask t("http://127.0.0.1:1/x", c.file, "u", "p", 5);
        EXPECT_EQ(t.canbesaved, c.saved);
        if (c.saved) {
            EXPECT_TRUE(QFileInfo(c.folder).isDir());
        }
    }
    // A refused destination must not leave its upper folder behind either.
    EXPECT_FALSE(QFileInfo::exists(root + "/deep"));
}

TEST_F(DownloadManagerTest, CredentialsAndTimeoutAreNotSent)
{
    Recorder plainRec;
    Recorder credRec;
    DownloadTask *plain = NewTask("/ok");
    plain->SetCallBackFinished(&Recorder::OnFinish, &plainRec);
    auto *cred = new DownloadTask(server->Url("/ok"), QDir::tempPath() + "/x.bin", "someone", "secret", 3);
    tasks << cred;
    cred->SetCallBackFinished(&Recorder::OnFinish, &credRec);

    ASSERT_TRUE(QueueAndAwaitFinish(plain, plainRec));
    ASSERT_TRUE(QueueAndAwaitFinish(cred, credRec));

    const QList<QByteArray> heads = server->Requests();
    ASSERT_EQ(heads.size(), 2);
    // Byte equality with the plain request also covers the user name and the timeout, which the
    // checks below do not name.
    EXPECT_EQ(heads.at(0), heads.at(1));
    EXPECT_FALSE(heads.at(1).contains("secret"));
    EXPECT_FALSE(heads.at(1).toLower().contains("authorization"));
}

TEST(DownloadManagerLifetime, InitAndDestroySetAndClearTheProcessWidePointer)
{
    // The fixture's tests make their own manager, so this pointer is expected to be null until
    // Init sets it.
    ASSERT_EQ(CDownloadManager, nullptr);
    InitDownloadManager();
    ASSERT_NE(CDownloadManager, nullptr);
    EXPECT_EQ(CDownloadManager->thread, QThread::currentThread());
    DestroyDownloadManager();
    EXPECT_EQ(CDownloadManager, nullptr);
    // A second call finds a null pointer and must leave it so.
    DestroyDownloadManager();
    EXPECT_EQ(CDownloadManager, nullptr);
}

} // namespace
