/*
 * Drives a StubModel through starts, pauses, resumes, stops, failures and destruction, and checks
 * the flags, messages, locks and counters that each leaves behind. A request is first just a flag:
 * it takes a frame, that is a call of OnStep from a RenderPump or from the test itself, to turn a
 * start into a run on the model's thread. The run executes the stub's body, answers pause and stop
 * requests between steps and ends in the stopped callback. Tests therefore make a request, poll
 * the stub's counters or flags until the effect shows, and then compare. Run files and script
 * starts are checked at the end, through the calls that wait for the run's record.
 */
#include <gtest/gtest.h>

#include <CL/opencl.hpp>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/error/krzerror.h"
#include "io/iomanager.h"
#include "model/parameters/parametermanager.h"
#include "model/modeltest.h"
#include "support/messagelog.h"
#include "support/qtprint.h"
#include "support/wait.h"

namespace {

using krztest::EnsureLog;
using krztest::FlagsOf;
using krztest::HasMessage;
using krztest::RenderPump;
using krztest::StubModel;
using krztest::WaitUntil;

// Far more than any run in these tests lasts: the runs below end by a request.
constexpr int ENDLESS = 1 << 30;
// Waits only detect hangs.
constexpr int HANG_MS = 20000;

// Each test gets a new manager, parameter set and model. No frames pass until a test calls
// StartPump or OnStep, so a test can hold a start back for as long as it needs.
class RunControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLog();
        // Reading the logs empties them. Later checks compare whole message lists, so leftovers
        // from an earlier test would make them fail.
        GetMessages();
        GetMessagesS();
        model = std::make_unique<StubModel>(&manager, &parameters);
    }

    void TearDown() override
    {
        // The pump works on a raw pointer to the model, so the frames must end before the model is
        // destroyed.
        pump.reset();
        model->Destroy();
    }

    // onReset is called from the frames, while the test thread goes on, so whatever it shares with
    // the test needs a lock.
    void StartPump(std::function<void()> onReset = {}) { pump = std::make_unique<RenderPump>(&manager, model.get(), onReset); }

    // The count is the total of ends since the model was made, not one per run: a test with
    // several runs passes 1, 2, 3 and so on.
    bool WaitStopped(int count) { return WaitUntil([&]() { return model->stopped >= count; }, HANG_MS); }
    bool WaitPaused()
    {
        // The flag is polled, not the counter model->paused: the flag falls again on a resume, so
        // the same wait works for every pause of a run, while the counter keeps growing.
        return WaitUntil([&]() { return FlagsOf(*model).paused; }, HANG_MS);
    }

    // What every run end leaves behind.
    void ExpectRunEnded(bool error)
    {
        // Call this after the end of the run has been waited for; during a run the started flag is
        // still set.
        EXPECT_EQ(model->lastError, error);
        const krztest::ModelFlags f = FlagsOf(*model);
        EXPECT_FALSE(f.started);
        EXPECT_FALSE(f.paused);
        // Held to the end of the method, so that both layer fields are read as one consistent
        // state.
        QMutexLocker lock(&model->UILayerRemoveMutex);
        EXPECT_FALSE(model->m_UIMapsSet);
        EXPECT_TRUE(model->m_RequiresUIReset);
    }

    // Members are destroyed in reverse order: the pump goes before the model it points to, and the
    // model before the parameters and manager it was given. Keep this order when adding members.
    OpenGLCLManager manager;
    ParameterManager parameters;
    std::unique_ptr<StubModel> model;
    std::unique_ptr<RenderPump> pump;
};

} // namespace

TEST_F(RunControl, AStartWaitsForTheNextFrame)
{
    model->RequestStart({});
    // Gives a start that wrongly ignores the frames time to show itself.
    QThread::msleep(50);
    EXPECT_EQ(model->runs, 0);
    EXPECT_FALSE(model->isRunning());
    EXPECT_TRUE(FlagsOf(*model).startRequested);

    // One frame is enough: it turns the request into a run, which then goes through all its steps
    // without further frames.
    model->OnStep();
    ASSERT_TRUE(WaitStopped(1));
    EXPECT_EQ(model->runs, 1);
    EXPECT_EQ(model->steps, model->totalSteps);
    ExpectRunEnded(false);
}

TEST_F(RunControl, PauseThenStartResumesAtTheSameStep)
{
    model->totalSteps = ENDLESS;
    StartPump();
    model->RequestStart({});
    ASSERT_TRUE(WaitUntil([&]() { return model->steps >= 3; }, HANG_MS));
    model->RequestPause();
    ASSERT_TRUE(WaitPaused());
    EXPECT_EQ(model->paused, 1);
    // Read after the pause has taken hold, so the number is final until the resume. If it is 4, it
    // must still be 4 after the sleep, and the resumed run must reach 7 to pass the wait below.
    const int at = model->steps;
    QThread::msleep(50);
    EXPECT_EQ(model->steps, at);

    model->RequestStart({});
    ASSERT_TRUE(WaitUntil([&]() { return model->steps > at + 2; }, HANG_MS));
    EXPECT_EQ(model->paused, 1);
    // Still one run: the second start request continued the paused run and did not begin another.
    EXPECT_EQ(model->runs, 1);
    EXPECT_FALSE(FlagsOf(*model).paused);

    model->RequestStop();
    ASSERT_TRUE(WaitStopped(1));
    ExpectRunEnded(false);
}

TEST_F(RunControl, AStopWakesAPausedRun)
{
    model->totalSteps = ENDLESS;
    StartPump();
    model->RequestStart({});
    ASSERT_TRUE(WaitUntil([&]() { return model->steps >= 1; }, HANG_MS));
    model->RequestPause();
    ASSERT_TRUE(WaitPaused());
    // No resume comes first, so the stop itself has to wake the waiting model thread.
    model->RequestStop();
    ASSERT_TRUE(WaitStopped(1));
    const krztest::ModelFlags f = FlagsOf(*model);
    // Both requests must be used up with the run, or they would act on the next one.
    EXPECT_FALSE(f.pauseRequested);
    EXPECT_FALSE(f.stopRequested);
    EXPECT_EQ(model->runs, 1);
    ExpectRunEnded(false);
    EXPECT_TRUE(HasMessage(GetMessages(), "Deleting all model related memory objects", 2));
}

TEST_F(RunControl, DestroyEndsARunningOrPausedRun)
{
    struct Case
    {
        const char *what;
        bool pause;
    };
    for (const Case &c : {Case{"running", false}, Case{"paused", true}}) {
        SCOPED_TRACE(c.what);
        // Destroy finishes the model's thread for good, so each case needs its own model. Its
        // counters start from zero too, which the check for exactly one stop relies on.
        model = std::make_unique<StubModel>(&manager, &parameters);
        std::atomic<int> reportsStarted{0};
        std::atomic<int> reportsDone{0};
        // Each step leaves a report thread running, as the time loop does; a stop leaves the last one.
        model->body = [&](StubModel &m) {
            for (;;) {
                // The one place in this body where a pause or a stop can take hold; true means the
                // run has to end.
                if (m.CheckRequests()) {
                    return;
                }
                // Assigning to a std::thread that is still joinable terminates the program, so the
                // previous report is joined first.
                if (m.m_ThreadReport.joinable()) {
                    m.m_ThreadReport.join();
                }
                // Counted before the thread exists, while reportsDone follows 20 ms later. With a
                // report still in flight the counts differ, say 3 started and 2 done, so equal
                // counts after Destroy prove that the last one was waited for.
                ++reportsStarted;
                m.m_ThreadReport = std::thread([&]() {
                    QThread::msleep(20);
                    ++reportsDone;
                });
                {
                    QMutexLocker lock(&m.UILayerRemoveMutex);
                    // Raised so that finding it false after the run shows that the run's end
                    // cleared it.
                    m.m_UIMapsSet = true;
                }
                ++m.steps;
            }
        };
        StartPump();
        model->RequestStart({});
        ASSERT_TRUE(WaitUntil([&]() { return model->steps >= 2; }, HANG_MS));
        if (c.pause) {
            model->RequestPause();
            ASSERT_TRUE(WaitPaused());
        }
        // At exit the render thread has ended before the model is destroyed.
        pump.reset();
        // No frames are left to help here: Destroy alone has to end the run, even one that is
        // waiting in a pause.
        model->Destroy();
        EXPECT_TRUE(model->isFinished());
        EXPECT_FALSE(model->m_ThreadReport.joinable());
        EXPECT_EQ(reportsDone, reportsStarted);
        EXPECT_EQ(model->stopped, 1);
        ExpectRunEnded(false);
        EXPECT_EQ(model->Deletions().size(), 1u);
    }
}

TEST_F(RunControl, AFailureIsReportedAndTheNextStartWorks)
{
    struct Case
    {
        const char *what;
        std::function<void(StubModel &)> fail;
        QString message;
        std::string printed;
    };
    const Case cases[] = {
        {"the program's own failure", [](StubModel &) { throw 1; }, "KELVAROZ ERROR, QUITTING MODEL!", ""},
        {"a failure inside the set-up, GL lock held",
         [](StubModel &m) {
             // The throw skips UnlockAfterSetUp, so the handling of the failure has to release the
             // GL lock; the tryLock below checks this for each case.
             m.LockForSetUp();
             throw 1;
         },
         "KELVAROZ ERROR, QUITTING MODEL!", ""},
        {"an OpenCL error with its text", [](StubModel &) { throw cl::Error(-5, "clEnqueueReadImage"); },
         "CL ERROR, QUITTING MODEL!", "clEnqueueReadImage(-5)  CL_OUT_OF_RESOURCES\n"},
        {"an OpenCL error without text", [](StubModel &) { throw cl::Error(-34); }, "CL ERROR, QUITTING MODEL!",
         "empty(-34)  CL_INVALID_CONTEXT\n"},
        {"a standard exception", [](StubModel &) { throw std::runtime_error("x"); }, "STD ERROR, QUITTING MODEL!",
         ""},
        {"anything else", [](StubModel &) { throw 2.5; },
         "UNKNOWN ERROR (suspect memory limitation), QUITTING MODEL!", ""},
        {"a failure after some steps",
         [](StubModel &m) {
             m.StepLoop();
             throw 1;
         },
         "KELVAROZ ERROR, QUITTING MODEL!", ""},
    };
    StartPump();
    int ends = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model->body = c.fail;
        std::ostringstream out;
        // Swapped before the start, so that what the model thread prints about the failure lands
        // in out.
        std::streambuf *saved = std::cout.rdbuf(out.rdbuf());
        model->RequestStart({});
        const bool ended = WaitStopped(++ends);
        // Restored before the assertion: a failed ASSERT leaves the function and destroys out, and
        // std::cout would be left with a dangling buffer.
        std::cout.rdbuf(saved);
        ASSERT_TRUE(ended);
        // The whole list is compared, so a failure must give exactly one message at level 0.
        EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList{c.message});
        if (!c.printed.empty()) {
            EXPECT_NE(out.str().find(c.printed), std::string::npos) << out.str();
        }
        ExpectRunEnded(true);
        EXPECT_FALSE(model->m_Initializing);
        // Succeeds from this thread only if no other thread still holds the lock.
        ASSERT_TRUE(manager.m_GLMutex.tryLock());
        manager.m_GLMutex.unlock();

        // Without a body the stub goes through its default steps, so an ordinary run follows each
        // failure. Each case thus adds two ends: the first gives 1 and 2, the seventh 13 and 14.
        model->body = nullptr;
        model->RequestStart({});
        ASSERT_TRUE(WaitStopped(++ends));
        ExpectRunEnded(false);
        // Drops the messages of the good run, so that the next case sees just those of its own
        // failure.
        GetMessages();
    }
}

TEST_F(RunControl, AStartFromTheStoppedCallbackStartsTheNextRun)
{
    // Frames pass while the ending run's thread is still in its callback.
    model->m_CallBack_ModelStopped = [&](bool error) {
        model->lastError = error;
        // Only the first end asks for another run; without the condition each run would start the
        // next one without end.
        if (++model->stopped == 1) {
            model->RequestStart({});
            QThread::msleep(30);
        }
    };
    StartPump();
    model->RequestStart({});
    ASSERT_TRUE(WaitStopped(2));
    EXPECT_EQ(model->runs, 2);
    ExpectRunEnded(false);
}

TEST_F(RunControl, AStartDuringAnUnpausedRunIsDropped)
{
    // 40 steps of 2 ms keep the run going for about 80 ms, so both extra starts, made from step 2
    // on and 10 ms apart, normally fall inside it.
    model->totalSteps = 40;
    model->stepMs = 2;
    StartPump();
    model->RequestStart({});
    ASSERT_TRUE(WaitUntil([&]() { return model->steps >= 2; }, HANG_MS));
    model->RequestStart({});
    QThread::msleep(10);
    model->RequestStart({});
    ASSERT_TRUE(WaitStopped(1));
    // Frames go on during this sleep, so a start request that had been kept would begin a second
    // run here.
    QThread::msleep(50);
    EXPECT_EQ(model->runs, 1);
    EXPECT_EQ(model->steps, 40);
}

TEST_F(RunControl, RequestsMadeWhileIdle)
{
    struct Case
    {
        const char *what;
        bool pauseBefore, stopBefore, stopAfter;
        int steps;
    };
    // The step count tells the outcomes apart: 20 when the idle requests had no effect on the run,
    // 0 when the stop ended it before its first step.
    const Case cases[] = {
        {"a stop while idle does not end the next run", false, true, false, 20},
        {"a pause while idle does not pause the next run", true, false, false, 20},
        {"both while idle", true, true, false, 20},
        {"a stop after the start request ends the run at its first step", false, false, true, 0},
    };
    // Frames come from this thread, so no run can start between the requests of a case.
    int ends = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model->steps = 0;
        model->paused = 0;
        if (c.pauseBefore) {
            model->RequestPause();
        }
        if (c.stopBefore) {
            model->RequestStop();
        }
        model->RequestStart({});
        if (c.stopAfter) {
            model->RequestStop();
        }
        ++ends;
        // Each poll also plays a frame. In the last case the first OnStep starts the run with the
        // stop already pending, so it ends with steps still at 0.
        ASSERT_TRUE(WaitUntil(
            [&]() {
                model->OnStep();
                return model->stopped >= ends;
            },
            HANG_MS));
        EXPECT_EQ(model->steps, c.steps);
        EXPECT_EQ(model->paused, 0);
        ExpectRunEnded(false);
    }
}

TEST_F(RunControl, PausesResumesAndStopsAtRandomMomentsNeverStick)
{
    model->totalSteps = ENDLESS;
    StartPump();
    // The fixed seed repeats the same delays in each execution; what still varies is how the
    // threads interleave.
    std::mt19937 random(16);
    std::uniform_int_distribution<int> pauseUs(0, 3000);
    for (int round = 1; round <= 15; ++round) {
        SCOPED_TRACE(round);
        model->RequestStart({});
        // Waits for the new run to begin, so that the pauses below meet a run and are not dropped
        // as idle requests.
        ASSERT_TRUE(WaitUntil([&]() { return model->runs == round; }, HANG_MS));
        for (int pair = 0; pair < 6; ++pair) {
            QThread::usleep(pauseUs(random));
            model->RequestPause();
            ASSERT_TRUE(WaitPaused());
            QThread::usleep(pauseUs(random));
            // Steps stand still during the pause, so any higher count afterwards proves that the
            // resume arrived.
            const int at = model->steps;
            model->RequestStart({});
            ASSERT_TRUE(WaitUntil([&]() { return model->steps > at; }, HANG_MS)) << "a resume was lost";
        }
        QThread::usleep(pauseUs(random));
        // The gap before the stop is between 0 and 3 ms, so the stop may come before, during or
        // after the moment the pause takes hold. The run has to end in all three cases.
        model->RequestPause();
        QThread::usleep(pauseUs(random));
        model->RequestStop();
        ASSERT_TRUE(WaitStopped(round));
        ExpectRunEnded(false);
    }
}

TEST_F(RunControl, AResumeSeenBeforeThePausedRunWaitsIsKept)
{
    // The paused callback runs after the pause has begun and before the model thread waits: a
    // resume that a frame handles then must still end the pause.
    model->m_CallBack_ModelPaused = [&]() {
        ++model->paused;
        model->RequestStart({});
        // Keeps the model thread inside the callback until a frame has taken the start request,
        // which forces the resume to come before the wait. It needs the pump, since this thread
        // cannot play frames meanwhile.
        EXPECT_TRUE(WaitUntil([&]() { return !FlagsOf(*model).startRequested; }, HANG_MS));
    };
    model->body = [](StubModel &m) {
        for (int i = 0; i < 5; ++i) {
            // The run asks for its own pause, which takes hold at the start of the step loop that
            // follows. Five rounds of 3 steps give the 5 pauses and 15 steps expected below.
            m.RequestPause();
            m.StepLoop();
        }
    };
    model->totalSteps = 3;
    StartPump();
    model->RequestStart({});
    ASSERT_TRUE(WaitStopped(1));
    EXPECT_EQ(model->paused, 5);
    EXPECT_EQ(model->steps, 15);
    ExpectRunEnded(false);
}

TEST_F(RunControl, TheRunDataAreFreedBehindTheLayerReset)
{
    struct Case
    {
        const char *what;
        std::function<void(StubModel &)> body;
        bool stop;
        bool error;
    };
    const Case cases[] = {
        {"a normal end", nullptr, false, false},
        {"a stop",
         [](StubModel &m) {
             m.totalSteps = ENDLESS;
             m.StepLoop();
         },
         true, false},
        {"a failure",
         [](StubModel &m) {
             // The stop case left totalSteps at ENDLESS on the same model; without a new value
             // this loop would not come to the throw.
             m.totalSteps = 5;
             m.StepLoop();
             throw 1;
         },
         false, true},
    };
    // The frames record whether the data they rebuild layers over are still there.
    std::mutex seenMutex;
    // Written by the frames and read by the test thread, hence the mutex around each access.
    std::vector<bool> resetsSeenWithData;
    StartPump([&]() {
        std::lock_guard<std::mutex> lock(seenMutex);
        resetsSeenWithData.push_back(model->dataAlive);
    });
    int ends = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model->body = c.body;
        model->steps = 0;
        model->RequestStart({});
        ASSERT_TRUE(WaitUntil([&]() { return model->steps >= 2; }, HANG_MS));
        if (c.stop) {
            model->RequestStop();
        }
        ASSERT_TRUE(WaitStopped(++ends));
        EXPECT_EQ(model->lastError, c.error);
        const std::vector<StubModel::Deletion> deletions = model->Deletions();
        ASSERT_EQ(deletions.size(), size_t(ends));
        const StubModel::Deletion &d = deletions.back();
        // The record describes the moment of deletion: the layer reset already raised, the maps
        // already marked as not set, and both the GL and the output lock held, so that no frame
        // holding the GL lock can be using the data as they go.
        EXPECT_TRUE(d.resetRaised);
        EXPECT_FALSE(d.mapsSet);
        EXPECT_TRUE(d.glLockHeld);
        EXPECT_TRUE(d.outputLockHeld);
        // The reset raised with the deletion reaches a frame after the data are gone.
        ASSERT_TRUE(WaitUntil(
            [&]() {
                std::lock_guard<std::mutex> lock(seenMutex);
                return !resetsSeenWithData.empty() && !resetsSeenWithData.back();
            },
            HANG_MS));
    }
}

TEST_F(RunControl, AWaitingStartReturnsTheRecordOfItsOwnRun)
{
    model->totalSteps = 30;
    model->stepMs = 2;
    model->body = [](StubModel &m) {
        // Copies the run's own option into its record, so that the folder in a returned record
        // tells which run it came from.
        m.FinishResult.Dir_Output = m.GetOptionString("Output Directory");
        m.StepLoop();
    };
    StartPump();
    struct Case
    {
        const char *what;
        bool otherRunFirst;
        QString folder;
    };
    const Case cases[] = {
        {"while idle", false, "c/"},
        {"while another run is in progress", true, "b/"},
        {"right after another run", false, "d/"},
    };
    int runs = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherRunFirst) {
            model->RequestStart({"Output Directory=a/"});
            // Run a/ has begun but has about 60 ms of steps to go, so the waiting start below
            // meets a run in progress and must not return that run's record.
            ASSERT_TRUE(WaitUntil([&]() { return model->runs == runs + 1; }, HANG_MS));
            ++runs;
        }
        // The call blocks until its run has ended, so it gets a thread of its own and the test
        // waits on the future with a time limit.
        auto result = std::async(std::launch::async, [&]() {
            return model->RequestStartAndWait(QList<QString>{"Output Directory=" + c.folder});
        });
        ASSERT_EQ(result.wait_for(std::chrono::milliseconds(HANG_MS)), std::future_status::ready);
        EXPECT_EQ(result.get().Dir_Output, c.folder);
        ++runs;
        // Each request gave exactly one run: c/ makes 1, a/ and b/ make 3, d/ makes 4.
        EXPECT_EQ(model->runs, runs);
    }
}

TEST_F(RunControl, StartsFromRunFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    {
        QFile f(folder + "x.run");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[KELVAROZ RUNFILE VERSION 0.1a]\nEnd Time=5\nManning=n.map=2\n");
    }
    parameters.InitParameters();
    // Relative names from a script are resolved against this folder: y.run becomes the folder's
    // path followed by y.run.
    SetASDirs(folder);
    std::mutex optionsMutex;
    QList<QString> options;
    model->body = [&](StubModel &m) {
        std::lock_guard<std::mutex> lock(optionsMutex);
        // Two locks for two owners: optionsMutex guards the test's copy, m_ModelStateMutex the
        // model's own list. The body takes no steps, so the run ends right after the copy.
        QMutexLocker state(&m.m_ModelStateMutex);
        options = m.m_Options;
    };

    // Missing files: no run is requested (none could start: no frames), an empty record at once.
    struct Missing
    {
        const char *what;
        std::function<AS_MODELRESULT()> start;
        QString scriptFile;
        QString path;
    };
    const QString absent = dir.path() + "/absent.run";
    const Missing missing[] = {
        {"a missing file", [&]() { return model->RequestStartAndWait(absent, QString()); }, "", absent},
        {"a script's relative name",
         [&]() { return model->AS_StartModelFromRunFile(QString("y.run"), QString()); }, "y.run", folder + "y.run"},
        {"a script's absolute name", [&]() { return model->AS_StartModelFromRunFile(std::string(absent.toStdString())); },
         absent, absent},
        {"a script's name with options",
         [&]() { return model->AS_StartModelFromRunFile(std::string("z.run"), std::string("End Time=1")); }, "z.run",
         folder + "z.run"},
    };
    for (const Missing &c : missing) {
        SCOPED_TRACE(c.what);
        auto result = std::async(std::launch::async, c.start);
        ASSERT_EQ(result.wait_for(std::chrono::milliseconds(HANG_MS)), std::future_status::ready);
        const AS_MODELRESULT r = result.get();
        EXPECT_TRUE(r.Dir_Output.isEmpty());
        EXPECT_TRUE(r.Name_HFFINAL.isEmpty());
        EXPECT_EQ(r.RainTotal, 0.0f);
        EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0), QStringList{"Run file could not be found " + c.path});
        // Only the script entry points write to this second log. They name the file as the script
        // gave it, such as y.run, while the error above names the resolved path.
        const QList<LeveledMessage> script = GetMessagesS();
        if (c.scriptFile.isEmpty()) {
            EXPECT_TRUE(script.isEmpty());
        } else {
            EXPECT_TRUE(HasMessage(script, "Requesting model simulation with runfile : " + c.scriptFile, 2));
        }
        EXPECT_FALSE(FlagsOf(*model).startRequested);
    }

    // Frames begin only now, after the missing files, so that no run could start during those
    // cases.
    StartPump();
    struct Found
    {
        const char *what;
        std::function<AS_MODELRESULT()> start;
        QList<QString> options;
    };
    // The lists are compared with their order. The line Manning=n.map=2 splits into a multiplier
    // option and the map itself, and the override End Time=7 takes the place of the file's 5
    // instead of being added to it.
    const Found found[] = {
        {"a run file with an override", [&]() { return model->RequestStartAndWait(folder + "x.run", "End Time=7"); },
         {"End Time=7", "Manning_cal_mult=2", "Manning=n.map"}},
        {"a script's run file beside the script", [&]() { return model->AS_StartModelFromRunFile(std::string("x.run")); },
         {"End Time=5", "Manning_cal_mult=2", "Manning=n.map"}},
    };
    int runs = 0;
    for (const Found &c : found) {
        SCOPED_TRACE(c.what);
        auto result = std::async(std::launch::async, c.start);
        ASSERT_EQ(result.wait_for(std::chrono::milliseconds(HANG_MS)), std::future_status::ready);
        EXPECT_EQ(model->runs, ++runs);
        std::lock_guard<std::mutex> lock(optionsMutex);
        EXPECT_EQ(options, c.options);
    }
}
