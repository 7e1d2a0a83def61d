// The manager's window side on a real GLFW window: the render loop on its own
// thread, the input relay and the dialog hand-over.

#include "openglcl/openglclmanager.h"

#include "common/error/krzerror.h"
#include "interface/widgets/layerinfowidget.h"
#include "io/table/matrixtable.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/textures/openglcltexture.h"

#include "openglcl/managertest.h"

#include "support/gltestcontext.h"
#include "support/messagelog.h"
#include "support/testpaths.h"
#include "support/wait.h"
#include "support/x11windowclient.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// Last: the X headers' macros would clash with the toolkit's names.
#include <GL/glx.h>

namespace {

// Frame callbacks recording what each frame saw.
struct FrameRecorder
{
    // Must be set before Step runs, which reads the frame buffer through it; Draw works without
    // it.
    OpenGLCLManager *m = nullptr;
    // Guards calls, sizes and samples, which the render thread appends to while a GUI tick may
    // read them.
    std::mutex mutex;
    std::vector<char> calls; // 'S' step, 'D' draw
    std::vector<std::pair<int, int>> sizes;
    std::vector<int> samples;
    // Counted by Draw alone. Atomic, so that a GUI tick can read it without the mutex.
    std::atomic<int> frames{0};
    // Runs on the thread that calls Draw, with frame numbers starting at 1. May be left empty.
    std::function<void(int frame)> onDraw;

    void Step()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back('S');
        OpenGLCLMSAARenderTarget *t = m->GetFrameBuffer();
        sizes.emplace_back(t->m_FrameBufferWidth, t->m_FrameBufferHeight);
        // A target without multisampling counts as one sample, whatever m_MSAA holds.
        samples.push_back(t->do_msaa ? t->m_MSAA : 1);
    }
    void Draw()
    {
        {
            // The inner scope ends the lock before onDraw runs, so that a callback may use the
            // recorder or take its time without blocking a reader.
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back('D');
        }
        const int frame = ++frames;
        if (onDraw) {
            onDraw(frame);
        }
    }
};

// Gives each test its own manager and a slot for a render thread. The window's context can be
// current on one thread at a time, so a test body that calls GL takes it and gives it back before
// the render thread or Destroy needs it.
class ManagerGL : public ::testing::Test
{
protected:
    std::unique_ptr<OpenGLCLManager> m;
    std::thread render;

    void SetUp() override
    {
        m.reset(krztest::StartManager());
        ASSERT_NE(m, nullptr) << "no manager (tests run under xvfb-run)";
        // Releases the context on this thread; the render thread could not make it current
        // otherwise.
        glfwMakeContextCurrent(nullptr);
        GetMessages();
    }

    void TearDown() override
    {
        // Still joinable when a test left early, for example on a failed ASSERT, and destroying a
        // joinable std::thread ends the process. Close flag and refusal come before the join,
        // because a render thread waiting for a dialog answer would not get to see the flag.
        if (render.joinable()) {
            m->SetWindowShouldClose();
            m->RefuseDialogs();
            render.join();
        }
        // The window is null when the test has already called Destroy itself.
        if (m && m->window != nullptr) {
            m->Destroy();
        }
    }

    // Runs the render loop and the GUI event loop as the shell does until the
    // loop ends it; guiTick runs on every GUI poll. A guard closes the window
    // when the loop hangs.
    int RunPass(const std::function<void()> &guiTick = {}, bool armEvents = true)
    {
        render = std::thread([this]() { m->GLCLLoop(); });
        if (armEvents) {
            m->ProcessEvents();
        }
        QTimer tick;
        if (guiTick) {
            QObject::connect(&tick, &QTimer::timeout, guiTick);
            // An interval of 0 fires on every turn of the event loop.
            tick.start(0);
        }
        bool guarded = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&]() {
            guarded = true;
            m->SetWindowShouldClose();
            m->RefuseDialogs();
        });
        // Well above the 20 s limit inside the resize test, so that test's own check runs out
        // first.
        guard.start(60000);
        // Blocks until something calls exit. The code it returns is what the tests compare: 0
        // after a close, 1 after a restart request.
        const int result = QCoreApplication::exec();
        tick.stop();
        // Delivers what is still queued for this thread now, while the manager and the test's
        // locals exist.
        QCoreApplication::processEvents();
        // Needed when something other than the end of the loop stopped exec; the join below could
        // otherwise wait forever.
        m->SetWindowShouldClose();
        m->RefuseDialogs();
        render.join();
        EXPECT_FALSE(guarded) << "the loop did not end by itself";
        return result;
    }
};

TEST_F(ManagerGL, CallbacksRunInOrderUntilTheCloseFlag)
{
    FrameRecorder rec;
    rec.m = m.get();
    rec.onDraw = [&](int frame) {
        if (frame == 3) {
            m->SetWindowShouldClose();
        }
    };
    // Callbacks run in the order they are registered, so S comes before D in each frame.
    m->SetCallBackFrame(&FrameRecorder::Step, &rec);
    m->SetCallBackFrame(&FrameRecorder::Draw, &rec);

    EXPECT_EQ(RunPass(), 0);

    // The flag set in frame 3 ends the loop at the start of frame 4.
    EXPECT_EQ(rec.calls, (std::vector<char>{'S', 'D', 'S', 'D', 'S', 'D'}));
    ASSERT_FALSE(rec.sizes.empty());
    EXPECT_EQ(rec.sizes.front(), std::make_pair(1600, 800));
    EXPECT_EQ(rec.samples.front(), 1);
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "Done initializing OpenGL and OpenCL, Starting Loop..", 2));

    // From the second frame on the target is cleared grey.
    glfwMakeContextCurrent(m->window);
    const krztest::RGBA8Image target =
        krztest::ReadTextureRGBA8(m->GetFrameBuffer()->GetTexture(), 1600, 800);
    EXPECT_TRUE(target.IsColor(800, 400, 128, 128, 128, 2));
    EXPECT_EQ(krztest::TakeGLErrors(), std::vector<GLenum>());
    glfwMakeContextCurrent(nullptr);
}

TEST_F(ManagerGL, RestartRequestsGiveOneMoreFrameAndResultOne)
{
    FrameRecorder rec;
    rec.m = m.get();
    m->SetCallBackFrame(&FrameRecorder::Draw, &rec);
    // Three requests made before the loop starts collapse into one restart: a single frame is
    // drawn and the event loop ends with code 1.
    m->Restart();
    m->Restart();
    m->Restart();

    EXPECT_EQ(RunPass(), 1);
    EXPECT_EQ(rec.frames.load(), 1);
    // The request is used up by the pass, while the window's close flag stays set.
    EXPECT_FALSE(m->m_RequestGLRestart);
    EXPECT_NE(glfwWindowShouldClose(m->window), 0);
}

TEST_F(ManagerGL, WindowResizeRecreatesTheTargetWithAConsistentSize)
{
    FrameRecorder rec;
    rec.m = m.get();
    m->SetCallBackFrame(&FrameRecorder::Step, &rec);
    m->SetCallBackFrame(&FrameRecorder::Draw, &rec);

    bool resized = false;
    QElapsedTimer clock;
    clock.start();
    RunPass([&]() {
        // Waits for two frames, so that the old size is recorded before the change. GLFW wants
        // window sizes set from the main thread, which is where this tick runs.
        if (!resized && rec.frames.load() >= 2) {
            resized = true;
            glfwSetWindowSize(m->window, 1000, 700);
            return;
        }
        std::lock_guard<std::mutex> lock(rec.mutex);
        // The time limit turns a resize that never arrives into a failed size check below instead
        // of a hang.
        if ((!rec.sizes.empty() && rec.sizes.back() == std::make_pair(1000, 700))
            || clock.elapsed() > 20000) {
            m->SetWindowShouldClose();
        }
    });

    ASSERT_FALSE(rec.sizes.empty());
    EXPECT_EQ(rec.sizes.back(), std::make_pair(1000, 700));
    // A target built from the new width and the old height, 1000 x 800, would show up here.
    for (const auto &size : rec.sizes) {
        EXPECT_TRUE(size == std::make_pair(1600, 800) || size == std::make_pair(1000, 700))
            << size.first << " x " << size.second;
    }
    EXPECT_EQ(m->GL_GLOBAL.Width, 1000);
    EXPECT_EQ(m->GL_GLOBAL.Height, 700);
}

// The window shows the output target pixel for pixel: a one-pixel checkerboard arrives unmixed,
// translucent texels replace what the window held instead of blending into an older frame, and
// the copy leaves the texture's own filtering, the sampler binding and blending as they were.
TEST_F(ManagerGL, TheWindowCopyShowsEveryTexelOfTheTarget)
{
    // No render thread runs in this test; it draws and reads back on its own thread.
    glfwMakeContextCurrent(m->window);
    const int w = m->m_width, h = m->m_height;
    std::vector<uint8_t> board(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint8_t *p = &board[(size_t(y) * w + x) * 4];
            // Red alternates between 255 and 0 from texel to texel, green and blue follow the
            // position, and alpha varies. Texel (3, 2) gets 0, 3, 2 and alpha 3 * 7 + 2 * 3 = 27.
            // A shift by one texel already changes every red value.
            const uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
            p[0] = v;
            p[1] = uint8_t(x % 251);
            p[2] = uint8_t(y % 241);
            p[3] = uint8_t((x * 7 + y * 3) % 256);
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // If the copy used this filter away from the texel centres, neighbouring 255 and 0 would mix
    // to grey.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, board.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A background unlike the board: blending the translucent texels over it would change the
    // colours read back.
    glClearColor(0.2f, 0.9f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m->DrawTextureToWindow(texture, w, h);
    const krztest::RGBA8Image shown = krztest::ReadFramebufferRGBA8(0, w, h);
    int wrong = 0;
    for (size_t i = 0; i < board.size(); i += 4) {
        // Adds at most 1 per pixel, as the comparisons join into one bool. Alpha is not compared.
        wrong += shown.data[i] != board[i] || shown.data[i + 1] != board[i + 1] || shown.data[i + 2] != board[i + 2];
    }
    EXPECT_EQ(wrong, 0) << "of " << w * h << " pixels";
    GLint sampler = -1, filter = 0;
    // A sampler object left bound would override the filtering of whatever texture is drawn next
    // on that unit.
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(sampler, 0);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    KRZ_EXPECT_NO_GL_ERROR();
    glfwMakeContextCurrent(nullptr);
}

TEST_F(ManagerGL, BetweenFramesTheRenderThreadHoldsNoLockAndNoContext)
{
    FrameRecorder rec;
    rec.m = m.get();
    m->SetCallBackFrame(&FrameRecorder::Draw, &rec);

    bool checked = false;
    bool contextOurs = false;
    bool stalled = false;
    RunPass([&]() {
        // Second phase: reaching frame 8 shows that the loop went on after the locks were given
        // back.
        if (checked) {
            if (rec.frames.load() >= 8) {
                m->SetWindowShouldClose();
            }
            return;
        }
        if (rec.frames.load() < 3) {
            return;
        }
        checked = true;
        // UI mutex first, GL mutex second, released in reverse. Two threads that take them in
        // opposite orders could each wait for the other.
        m->m_GLOutputUIMutex.lock();
        m->m_GLMutex.lock();
        // Succeeds only if the context is current on no other thread, so the render thread must
        // have released it after its frame.
        glfwMakeContextCurrent(m->window);
        contextOurs = glfwGetCurrentContext() == m->window;
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        // Both locks are held from here to the second count, so no frame may finish in between. At
        // 60 Hz the 100 ms would hold about six.
        const int before = rec.frames.load();
        QThread::msleep(100);
        stalled = rec.frames.load() == before;
        // Released before the locks, or the render thread could get the locks and still fail to
        // take the context.
        glfwMakeContextCurrent(nullptr);
        m->m_GLMutex.unlock();
        m->m_GLOutputUIMutex.unlock();
    });

    EXPECT_TRUE(checked);
    EXPECT_TRUE(contextOurs);
    EXPECT_TRUE(stalled) << "a frame ran while another thread held the GL locks";
    EXPECT_GE(rec.frames.load(), 8);
}

TEST_F(ManagerGL, ExceptionsOfAFrameCallbackAreLoggedAndTheLoopGoesOn)
{
    struct Thrower
    {
        int frame = 0;
        void Throw()
        {
            // One kind of exception per frame: a plain int, an OpenCL error, a standard exception,
            // and nothing from frame 4 on.
            switch (++frame) {
            case 1:
                throw 7;
            case 2:
                throw cl::Error(-5, "clEnqueueReadImage");
            case 3:
                throw std::runtime_error("broken");
            default:
                break;
            }
        }
    } thrower;
    FrameRecorder rec;
    rec.m = m.get();
    rec.onDraw = [&](int frame) {
        if (frame == 4) {
            m->SetWindowShouldClose();
        }
    };
    m->SetCallBackFrame(&Thrower::Throw, &thrower);
    // Registered after the thrower, so its count of 4 shows that an exception in one callback does
    // not skip the later ones.
    m->SetCallBackFrame(&FrameRecorder::Draw, &rec);

    EXPECT_EQ(RunPass(), 0);

    // Each frame finished: the later callback ran every time.
    EXPECT_EQ(rec.frames.load(), 4);
    const QList<LeveledMessage> log = GetMessages();
    EXPECT_TRUE(krztest::HasMessage(log, "Error in frame callback. Code 7", 0)) << krztest::LogLines(log).join("\n").toStdString();
    EXPECT_TRUE(krztest::HasMessage(log, "Error in frame callback: clEnqueueReadImage(-5) CL_OUT_OF_RESOURCES", 0))
        << krztest::LogLines(log).join("\n").toStdString();
    EXPECT_TRUE(krztest::HasMessage(log, "Unknown error in frame callback.", 0));
    // Succeeds only if the loop also released its locks on the frames that threw.
    EXPECT_TRUE(m->m_GLOutputUIMutex.tryLock());
    EXPECT_TRUE(m->m_GLMutex.tryLock());
    m->m_GLMutex.unlock();
    m->m_GLOutputUIMutex.unlock();
}

TEST_F(ManagerGL, DestroyFreesThePassObjectsAndLeavesNoContextCurrent)
{
    FrameRecorder rec;
    rec.m = m.get();
    m->SetCallBackFrame(&FrameRecorder::Draw, &rec);
    // Creating textures needs a current context. One is made through each of the two getters, so
    // that both texture lists have something to free.
    glfwMakeContextCurrent(m->window);
    std::vector<float> data(4, 1.0f);
    m->GetMGLTexture(2, 2, data.data(), false, true);
    m->ModelGetMCLGLTexture(2, 2, 0.0f, false, true);
    glfwMakeContextCurrent(nullptr);

    // As at the end of a pass: called on the GUI thread with no context current.
    m->Destroy();

    EXPECT_EQ(m->window, nullptr);
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);
    EXPECT_TRUE(m->m_GLProgramList.isEmpty());
    EXPECT_TRUE(m->m_GLCLTextureList.isEmpty());
    EXPECT_TRUE(m->m_GLCLTextureModelList.isEmpty());
    EXPECT_TRUE(m->m_CallBackFrameList.isEmpty());
    EXPECT_EQ(m->m_GLProgram_CopyText, nullptr);
    EXPECT_EQ(m->m_Quad, nullptr);
    EXPECT_EQ(m->m_TextPainter, nullptr);
    EXPECT_EQ(m->m_ShapePainter, nullptr);
    EXPECT_EQ(m->m_TexturePainter, nullptr);
    // The target object itself outlives Destroy; only its created state is gone.
    ASSERT_NE(m->m_MSAATarget, nullptr);
    EXPECT_FALSE(m->m_MSAATarget->m_Created);
}

// Pacing of the loop and the hand-off of its locks.

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A frame callback that takes `workMs` and records when each call began and ended.
struct TimedFrame
{
    int workMs = 0;
    std::mutex mutex;
    // Begin and end of each call. Appended under the mutex by the render thread; a test reads it
    // without the lock only after RunPass has joined that thread.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> calls;
    void Run()
    {
        const Clock::time_point begin = Clock::now();
        if (workMs > 0) {
            // Sleeps before the lock is taken, so that Count does not have to wait for the
            // simulated work.
            std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
        }
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(begin, Clock::now());
    }
    // Counts finished calls; a frame still at work is not in it yet.
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }
};

// Length of one display refresh, for example 16.7 ms at 60 Hz.
double PeriodMs(const OpenGLCLManager &m) { return 1000.0 / m.RefreshRate(); }

// A small window keeps a frame's own drawing and buffer swap short on a loaded
// machine, so that what the loop adds to them shows.
::testing::AssertionResult ShrinkWindow(OpenGLCLManager &m)
{
    // The size reaches m_width and m_height through the window's size callback, so events have to
    // be polled before waiting for them.
    m.ProcessEvents();
    glfwSetWindowSize(m.window, 64, 64);
    if (krztest::WaitUntil([&m]() { return m.m_width == 64 && m.m_height == 64; }, 10000)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the window is still " << m.m_width << " x " << m.m_height;
}

TEST_F(ManagerGL, ACheapFrameIsPacedToTheDisplayRate)
{
    TimedFrame frame;
    m->SetCallBackFrame(&TimedFrame::Run, &frame);
    // Armed before the pass and fired by the event loop inside RunPass.
    QTimer::singleShot(2000, [this]() { m->SetWindowShouldClose(); });
    const Clock::time_point begin = Clock::now();
    EXPECT_EQ(RunPass(), 0);
    // Includes starting and stopping the loop, so the rate comes out somewhat lower than that of
    // the loop alone.
    const double seconds = Ms(Clock::now() - begin) / 1000.0;

    // Unpaced, llvmpipe draws several hundred such frames a second.
    const double rate = frame.Count() / seconds;
    // At 60 Hz the accepted range is 30 to 66 frames a second. The lower bound leaves room for
    // start-up and a busy machine, the upper one catches a loop without pacing.
    EXPECT_GE(rate, 0.5 * m->RefreshRate()) << frame.Count() << " frames in " << seconds << " s";
    EXPECT_LE(rate, 1.1 * m->RefreshRate()) << frame.Count() << " frames in " << seconds << " s";
}

TEST_F(ManagerGL, FramesLongerThanThePeriodFollowBackToBack)
{
    TimedFrame frame;
    // Has to exceed the refresh period, so that each frame is already late when it ends: 30 ms
    // against 16.7 ms at 60 Hz.
    frame.workMs = 30;
    m->SetCallBackFrame(&TimedFrame::Run, &frame);
    ASSERT_TRUE(ShrinkWindow(*m));
    QTimer::singleShot(1500, [this]() { m->SetWindowShouldClose(); });
    EXPECT_EQ(RunPass(), 0);

    // From the end of one callback to the start of the next: the rest of that
    // frame and the start of the next, but no sleep for a period.
    std::vector<double> gaps;
    // Starts at 1, since a gap needs the call before it.
    for (size_t i = 1; i < frame.calls.size(); ++i) {
        gaps.push_back(Ms(frame.calls[i].first - frame.calls[i - 1].second));
    }
    // 1.5 s holds at most 50 frames of 30 ms, so ten gaps leave a wide margin and still make a
    // usable median.
    ASSERT_GE(gaps.size(), 10u);
    // The median keeps a few slow frames from deciding the result. nth_element puts only that
    // element in its sorted place, which is all that is read.
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], PeriodMs(*m));
}

TEST_F(ManagerGL, AThreadAskingForTheLocksGetsThemBeforeTheNextFrame)
{
    TimedFrame frame;
    m->SetCallBackFrame(&TimedFrame::Run, &frame);
    ASSERT_TRUE(ShrinkWindow(*m));
    const int takes = 200;
    std::vector<double> waits;
    // Written by the asking thread and read only after it has been joined, so no lock is needed.
    size_t mostFramesWhileWaiting = 0;
    size_t framesDuring = 0;
    std::thread other;
    const auto asker = [&]() {
        const size_t before = frame.Count();
        for (int i = 0; i < takes; ++i) {
            const Clock::time_point asked = Clock::now();
            const size_t begun = frame.Count();
            m->TakeGLLocks();
            // Taken with the locks still held, so neither the time nor the frame count below can
            // include a frame that starts afterwards.
            waits.push_back(Ms(Clock::now() - asked));
            // At most the frame that held the locks when this thread asked.
            mostFramesWhileWaiting = std::max(mostFramesWhileWaiting, frame.Count() - begun);
            // The pause that follows is 0.5, 2.2, 3.9, 5.6 or 7.3 ms in turn, so the next request
            // does not always meet the loop at the same point.
            m->ReleaseGLLocks();
            // Asks at every phase of the frame.
            std::this_thread::sleep_for(std::chrono::microseconds(500 + 1700 * (i % 5)));
        }
        framesDuring = frame.Count() - before;
        // The asking thread ends the pass; apart from this only the guard in RunPass would.
        m->SetWindowShouldClose();
    };
    bool started = false;
    EXPECT_EQ(RunPass([&]() {
                  // Lets the loop draw three frames first. The flag keeps a second thread from
                  // being assigned over a joinable one, which would end the process.
                  if (!started && frame.Count() >= 3) {
                      started = true;
                      other = std::thread(asker);
                  }
              }),
              0);
    other.join();

    ASSERT_EQ(waits.size(), static_cast<size_t>(takes));
    double total = 0.0;
    for (double w : waits) {
        total += w;
    }
    const double mean = total / takes;
    const double worst = *std::max_element(waits.begin(), waits.end());
    // Goes into GoogleTest's report, so the waiting times can be followed while the test passes.
    RecordProperty("mean_wait_ms", std::to_string(mean));
    RecordProperty("worst_wait_ms", std::to_string(worst));
    // One is the frame already running at the time of the request. More would mean that the loop
    // took the locks again ahead of the waiting thread.
    EXPECT_LE(mostFramesWhileWaiting, 1u);
    EXPECT_LT(mean, PeriodMs(*m)) << "worst " << worst << " ms";
    // At 60 Hz the mean must stay below 16.7 ms and the longest wait below 50 ms.
    EXPECT_LT(worst, 3 * PeriodMs(*m)) << "mean " << mean << " ms";
    // The loop still drew between the takes.
    EXPECT_GE(framesDuring, 5u);
}

// CPU time of the calling thread alone: time asleep and work on other threads do not count.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST_F(ManagerGL, AnArmedEventHookLetsTheIdleGUIThreadSleep)
{
    m->ProcessEvents();
    const double before = ThreadCpuSeconds();
    QTimer::singleShot(1000, []() { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // A poll on a 0 ms timer keeps the thread busy the whole second.
    EXPECT_LT(ThreadCpuSeconds() - before, 0.3);
}

// A GL context outside GLFW, on an X connection of its own, so that it
// outlives glfwTerminate; its first `names` textures exist.
class ForeignContext
{
public:
    // Any step that fails returns early and leaves m_Ok false; the members not reached stay null
    // or 0, which the destructor checks for. On success the new context stays current on the
    // calling thread.
    explicit ForeignContext(GLuint names)
    {
        m_Display = XOpenDisplay(nullptr);
        if (m_Display == nullptr) {
            return;
        }
        // GLX attribute lists are name and value pairs ended by None. A pbuffer surface is enough,
        // as nothing is shown.
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
        int count = 0;
        GLXFBConfig *configs = glXChooseFBConfig(m_Display, DefaultScreen(m_Display), attributes, &count);
        if (configs == nullptr || count == 0) {
            return;
        }
        m_Context = glXCreateNewContext(m_Display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        const int size[] = {GLX_PBUFFER_WIDTH, 8, GLX_PBUFFER_HEIGHT, 8, None};
        m_Surface = glXCreatePbuffer(m_Display, configs[0], size);
        // The list is allocated by the library and freed after its last use, before the early
        // return below can skip it.
        XFree(configs);
        if (m_Context == nullptr || !MakeCurrent()) {
            return;
        }
        for (GLuint i = 0; i < names; ++i) {
            GLuint name = 0;
            glGenTextures(1, &name);
            // glGenTextures only reserves a name. The first bind creates the texture, and
            // glIsTexture is false until then.
            glBindTexture(GL_TEXTURE_2D, name);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        m_Ok = true;
    }
    ~ForeignContext()
    {
        if (m_Display == nullptr) {
            return;
        }
        // Detached first, because GLX puts off destroying a context for as long as it is current.
        glXMakeContextCurrent(m_Display, None, None, nullptr);
        if (m_Surface != 0) {
            glXDestroyPbuffer(m_Display, m_Surface);
        }
        if (m_Context != nullptr) {
            glXDestroyContext(m_Display, m_Context);
        }
        XCloseDisplay(m_Display);
    }
    // A copy would destroy the same context and close the same connection a second time.
    ForeignContext(const ForeignContext &) = delete;
    ForeignContext &operator=(const ForeignContext &) = delete;

    bool Ok() const { return m_Ok; }
    // Can be repeated after another context was current on this thread. Needs the display to be
    // open, so check Ok first.
    bool MakeCurrent() { return glXMakeContextCurrent(m_Display, m_Surface, m_Surface, m_Context) != 0; }

private:
    Display *m_Display = nullptr;
    GLXContext m_Context = nullptr;
    GLXPbuffer m_Surface = 0;
    bool m_Ok = false;
};

// Destroy deletes the pass objects in the window's own context, even when the
// calling thread has another context current; that context's objects of the
// same names survive.
TEST_F(ManagerGL, DestroyDeletesInTheWindowsContextNotTheCurrentOne)
{
    glfwMakeContextCurrent(m->window);
    std::vector<float> data(4, 1.0f);
    const GLuint kept = m->GetMGLTexture(2, 2, data.data(), false, true)->m_texgl;
    glfwMakeContextCurrent(nullptr);

    // New contexts usually hand out names from 1 upwards, so kept + 8 textures should include the
    // name kept; the glIsTexture check below makes sure. The constructor leaves this context
    // current, which is the situation Destroy has to handle.
    ForeignContext foreign(kept + 8);
    ASSERT_TRUE(foreign.Ok()) << "no GLX context of our own";
    ASSERT_TRUE(glIsTexture(kept));

    m->Destroy();

    // glIsTexture answers for the current context, so the foreign one is made current again in
    // case Destroy changed it.
    ASSERT_TRUE(foreign.MakeCurrent());
    EXPECT_TRUE(glIsTexture(kept)) << "Destroy deleted texture " << kept << " of the context current on its thread";
}

// Input relay.

struct RecordingListener : GLListener
{
    // One string per call in order of arrival, so that a test can compare a whole sequence at
    // once.
    QStringList calls;
    // arg writes doubles in the short general form: 1e9 is recorded as "1e+09".
    void OnMouseScroll(double dx, double dy) override { calls << QString("scroll %1 %2").arg(dx).arg(dy); }
    void OnMouseMove(double x, double y) override { calls << QString("move %1 %2").arg(x).arg(y); }
    void OnMouseInOut(bool entered) override { calls << QString("inout %1").arg(entered); }
    void OnMouseKey(int button, int action, int mods) override
    {
        calls << QString("mousekey %1 %2 %3").arg(button).arg(action).arg(mods);
    }
    void OnFrameBufferSize(int width, int height) override
    {
        calls << QString("size %1 %2").arg(width).arg(height);
    }
    void OnKey(int key, int action, int mods) override
    {
        calls << QString("key %1 %2 %3").arg(key).arg(action).arg(mods);
    }
};

TEST_F(ManagerGL, InputCallbacksUpdateTheStateAndReachTheListeners)
{
    RecordingListener l;
    m->AddListener(&l);
    GLFWwindow *w = m->window;

    // The callbacks are called directly here, so the results do not depend on the window system.
    glfw_framebuffer_size_callback(w, 800, 600);
    EXPECT_EQ(m->m_width, 800);
    EXPECT_EQ(m->m_height, 600);
    EXPECT_EQ(m->GL_GLOBAL.Width, 800);
    EXPECT_EQ(m->GL_GLOBAL.Height, 600);

    m->GL_GLOBAL.zoom = 2.0f;
    // The button goes down at (10, 0) and up after the move to (30, 5), so the drag is (20, 5).
    // With zoom 2 the compensated drag is (40, 10).
    glfw_mouse_move_callback(w, 10, 0);
    glfw_mouse_callback(w, 0, 1, 0);
    EXPECT_TRUE(m->GL_GLOBAL.Dragging);
    glfw_mouse_move_callback(w, 30, 5);
    glfw_mouse_callback(w, 0, 0, 0);
    EXPECT_FALSE(m->GL_GLOBAL.Dragging);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.Drag_x, 20.0f);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.Drag_y, 5.0f);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.Drag_zoomcomp_x, 40.0f);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.Drag_zoomcomp_y, 10.0f);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.Pos_x, 30.0f);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.Pos_y, 5.0f);

    // Both ends are clamped: scroll stops at 1e8 with zoom at its reciprocal 1e-8, and at -1e7
    // with zoom at 1e7.
    glfw_mouse_scroll_callback(w, 0, 1e9);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.Scroll, 100000000.0f);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.zoom, 0.00000001f);
    glfw_mouse_scroll_callback(w, 0, -1e9);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.Scroll, -10000000.0f);
    EXPECT_FLOAT_EQ(m->GL_GLOBAL.zoom, 10000000.0f);

    glfw_mouse_inout_callback(w, 1);
    EXPECT_EQ(m->GetKey(GLFW_KEY_A), GLFW_RELEASE);
    glfw_key_callback(w, GLFW_KEY_A, 38, GLFW_PRESS, GLFW_MOD_SHIFT);
    EXPECT_EQ(m->GetKey(GLFW_KEY_A), GLFW_PRESS);
    // A repeat leaves the stored state at pressed, but the listeners still receive it as action 2.
    glfw_key_callback(w, GLFW_KEY_A, 38, GLFW_REPEAT, 0);
    EXPECT_EQ(m->GetKey(GLFW_KEY_A), GLFW_PRESS);
    glfw_key_callback(w, GLFW_KEY_A, 38, GLFW_RELEASE, 0);
    EXPECT_EQ(m->GetKey(GLFW_KEY_A), GLFW_RELEASE);
    // Keys outside the table must not index it. GLFW reports unknown keys as -1, and they read as
    // released.
    EXPECT_EQ(m->GetKey(-1), GLFW_RELEASE);
    EXPECT_EQ(m->GetKey(GLFW_KEY_LAST + 1), GLFW_RELEASE);

    // Listeners get the raw values: the scroll of 1e+09 is passed on although the stored one is
    // clamped.
    EXPECT_EQ(l.calls, (QStringList{"size 800 600", "move 10 0", "mousekey 0 1 0", "move 30 5",
                                    "mousekey 0 0 0", "scroll 0 1e+09", "scroll 0 -1e+09", "inout 1",
                                    QString("key %1 1 1").arg(GLFW_KEY_A),
                                    QString("key %1 2 0").arg(GLFW_KEY_A),
                                    QString("key %1 0 0").arg(GLFW_KEY_A)}));

    // A window without the manager as user pointer reaches nothing.
    l.calls.clear();
    const UI_STATE before = m->GL_GLOBAL;
    // The callbacks find the manager through the window's user pointer, so a null pointer there,
    // or a null window, must end them before they touch any state.
    glfwSetWindowUserPointer(w, nullptr);
    glfw_framebuffer_size_callback(w, 10, 10);
    glfw_mouse_move_callback(w, 1, 1);
    glfw_mouse_callback(w, 0, 1, 0);
    glfw_mouse_scroll_callback(w, 0, 1);
    glfw_mouse_inout_callback(w, 0);
    glfw_key_callback(w, GLFW_KEY_B, 0, GLFW_PRESS, 0);
    glfw_framebuffer_size_callback(nullptr, 10, 10);
    // Put back at once, so that the teardown finds the window as it was.
    glfwSetWindowUserPointer(w, m.get());
    EXPECT_TRUE(l.calls.isEmpty());
    EXPECT_EQ(m->m_width, 800);
    EXPECT_EQ(m->GL_GLOBAL.Pos_x, before.Pos_x);
    EXPECT_EQ(m->GL_GLOBAL.Dragging, before.Dragging);
    EXPECT_EQ(m->GetKey(GLFW_KEY_B), GLFW_RELEASE);
}

TEST_F(ManagerGL, ARealSizeChangeArrivesThroughPolling)
{
    RecordingListener l;
    m->AddListener(&l);
    glfwSetWindowSize(m->window, 900, 500);
    QElapsedTimer clock;
    clock.start();
    // Each turn polls, runs queued events and sleeps 5 ms to avoid spinning. After 10 s it gives
    // up and the checks below fail.
    while (m->m_width != 900 && clock.elapsed() < 10000) {
        m->ProcessEvents();
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(m->m_width, 900);
    EXPECT_EQ(m->m_height, 500);
    EXPECT_TRUE(l.calls.contains("size 900 500"));
}

// Input through the X server, served by the armed event hook alone.
TEST_F(ManagerGL, WindowSystemEventsReachTheCallbacksThroughTheArmedHook)
{
    RecordingListener l;
    m->AddListener(&l);
    // The only ProcessEvents call in this test; everything below has to arrive through the polling
    // it arms.
    m->ProcessEvents();
    // The helper returns 0 on success. Keys sent before the window is up would be lost.
    ASSERT_TRUE(krztest::WaitUntil([]() { return krztest::X11OwnWindow({"size", "Trevalune"}) == 0; }, 10000))
        << "the window is not shown";

    ASSERT_EQ(krztest::X11OwnWindow({"key", "Trevalune", "a"}), 0);
    const QString pressed = QString("key %1 1 0").arg(GLFW_KEY_A);
    const QString released = QString("key %1 0 0").arg(GLFW_KEY_A);
    // Waits for the release, which comes after the press, so the press must already be in the list
    // when this succeeds.
    EXPECT_TRUE(krztest::WaitUntil([&]() { return l.calls.contains(released); }, 5000))
        << l.calls.join(", ").toStdString();
    EXPECT_TRUE(l.calls.contains(pressed)) << l.calls.join(", ").toStdString();

    glfwSetWindowSize(m->window, 1000, 600);
    EXPECT_TRUE(krztest::WaitUntil([&]() { return m->m_width == 1000 && m->m_height == 600; }, 5000))
        << m->m_width << " x " << m->m_height;
    EXPECT_TRUE(l.calls.contains("size 1000 600"));

    EXPECT_FALSE(m->WindowShouldClose());
    ASSERT_EQ(krztest::X11OwnWindow({"close", "Trevalune"}), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(krztest::WaitUntil([&]() { return m->WindowShouldClose(); }, 5000, 1));
    // The 5 s above only bound the wait; the requirement is that the close request arrives within
    // half a second.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_NE(glfwWindowShouldClose(m->window), 0);
}

TEST(GLFWErrorCallback, WritesTheNumberAndDescription)
{
    testing::internal::CaptureStdout();
    glfw_error_callback(65544, "X11: broken");
    // Number and description follow each other with no space between them.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "glfw error callback 65544X11: broken\n");
}

// Dialog hand-over.

MatrixTable *SampleTable()
{
    // The caller owns the table. Titles and a column type are set besides the cells, so that the
    // tests can see whether a copy carries them along.
    auto *t = new MatrixTable();
    t->SetSize(2, 2);
    t->SetValue(0, 0, QString("a"));
    t->SetValue(0, 1, QString("b"));
    t->SetValue(1, 0, QString("c"));
    t->SetValue(1, 1, QString("d"));
    t->SetColumnTitle(0, QString("first"));
    t->SetColumnTitle(1, QString("second"));
    t->SetColumnTypesActive(true);
    t->SetColumnType(1, 3);
    return t;
}

// One way of answering the dialog and the code the requester must then read: 1 for accepted, 0 for
// rejected.
struct DialogCase
{
    const char *name;
    bool accept;
    int code;
};

TEST_F(ManagerGL, ARequestFromAnotherThreadShowsTheDialogOnTheGUIThread)
{
    const DialogCase cases[] = {{"accepted", true, 1}, {"rejected", false, 0}};
    // Every direct call adds a polling chain; a poll that fires inside the
    // dialog's own loop must not block on the hand-over's lock.
    m->ProcessEvents();
    for (const DialogCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MatrixTable> input(SampleTable());
        // Set last by the requester. result and code are plain variables and are checked only
        // after the join.
        std::atomic<bool> done{false};
        MatrixTable *result = nullptr;
        int code = -1;
        bool guiThreadDialog = false;
        // The answer is armed before the request exists: a poll may serve the
        // request at once, in the direct call below, and the dialog's own loop
        // then has to find it.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&]() {
            // The cast gives null until the modal dialog is up, so the timer simply tries again
            // every 10 ms.
            if (auto *d = dynamic_cast<LayerInfoWidget *>(QApplication::activeModalWidget())) {
                guiThreadDialog = d->thread() == QThread::currentThread();
                QAbstractItemModel *cells = d->m_Table->model();
                // Edited before the answer in both cases, so the rejected one shows what happens
                // to an edit as well.
                cells->setData(cells->index(1, 0), QString("edited"));
                if (c.accept) {
                    d->accept();
                } else {
                    d->reject();
                }
            }
            // Leaves the event loop only after DoTableDialog has returned. Leaving earlier would
            // block this thread in the join while the requester still waits for it.
            if (done) {
                QCoreApplication::exit(0);
            }
        });
        answer.start(10);
        QTimer guard;
        // The exit code 1 makes the check on exec fail if no answer comes.
        QObject::connect(&guard, &QTimer::timeout, []() { QCoreApplication::exit(1); });
        guard.start(30000);

        // Plays the part of the render thread: the request blocks it until the GUI thread has
        // answered.
        std::thread requester([&]() {
            result = m->DoTableDialog(input.get(), true, true, true, true, true, true);
            code = m->GetResultingMatrixTableCode();
            done = true;
        });

        m->ProcessEvents();
        EXPECT_EQ(QCoreApplication::exec(), 0);
        requester.join();

        EXPECT_TRUE(guiThreadDialog);
        EXPECT_EQ(code, c.code);
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result, input.get());
        EXPECT_EQ(result, m->GetResultingMatrixTable());
        // Holds for the rejected case too: rejecting changes the code, not the contents of the
        // result.
        EXPECT_EQ(result->GetValueStringQ(1, 0), "edited");
        EXPECT_EQ(result->GetValueStringQ(0, 1), "b");
        EXPECT_EQ(result->GetColumnTitleQ(1), "second");
        EXPECT_TRUE(result->m_HasColumnTypes);
        EXPECT_EQ(result->GetColumnType(1), 3);
        // The dialog edits the requester's table in place; the result is a copy of it.
        EXPECT_EQ(input->GetValueStringQ(1, 0), "edited");
        // The result belongs to the requester.
        delete result;
    }
}

TEST_F(ManagerGL, ARequestPendingAtCloseIsAnsweredAndTheRenderThreadJoins)
{
    // The close arrives while the render thread waits in its frame.
    std::unique_ptr<MatrixTable> input(SampleTable());
    MatrixTable *result = nullptr;
    int code = -1;
    // SetCallBackFrame takes a member function and its object, so the lambda is wrapped in a
    // struct.
    struct Requester
    {
        std::function<void()> body;
        void Run() { body(); }
    } requester;
    requester.body = [&]() {
        // Asks once only, should the callback run in a further frame.
        if (result != nullptr) {
            return;
        }
        // Set before the request, so the pass is already closing when the render thread begins to
        // wait.
        m->SetWindowShouldClose();
        result = m->DoTableDialog(input.get());
        code = m->GetResultingMatrixTableCode();
    };
    m->SetCallBackFrame(&Requester::Run, &requester);

    EXPECT_EQ(RunPass(), 0);
    // The same code as for a rejected dialog; the caller still gets a copy of its table and not
    // null.
    EXPECT_EQ(code, 0);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, input.get());
    EXPECT_EQ(result->GetValueStringQ(1, 1), "d");
    delete result;

    // Once refused, later requests are answered at once.
    MatrixTable *later = m->DoTableDialog(input.get());
    // This request came from the GUI thread, which could not show a dialog while waiting for
    // itself. The refusal left standing by the pass is what lets the call return.
    EXPECT_EQ(m->GetResultingMatrixTableCode(), 0);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetValueStringQ(0, 0), "a");
    delete later;
}

TEST_F(ManagerGL, TheShellRefusesAPendingRequestBeforeItJoins)
{
    // Without the event hook nobody serves the request; the shell's refusal must.
    std::unique_ptr<MatrixTable> input(SampleTable());
    MatrixTable *result = nullptr;
    std::atomic<bool> asked{false};
    struct Requester
    {
        std::function<void()> body;
        void Run() { body(); }
    } requester;
    requester.body = [&]() {
        // exchange returns the old value, so only the first frame makes a request.
        if (asked.exchange(true)) {
            return;
        }
        result = m->DoTableDialog(input.get());
    };
    m->SetCallBackFrame(&Requester::Run, &requester);

    // Started by hand, because RunPass would enter the event loop and this test must leave the
    // request unserved.
    render = std::thread([this]() { m->GLCLLoop(); });
    // Waits until the request is really pending. A refusal before that would test a request made
    // after the refusal instead.
    EXPECT_TRUE(krztest::DialogRequested(m.get(), 20000));
    // The flag comes first, so that the render thread finds it once the refusal wakes it. The join
    // comes last, since it could not return while the request stands.
    m->SetWindowShouldClose();
    m->RefuseDialogs();
    render.join();
    EXPECT_EQ(m->GetResultingMatrixTableCode(), 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetValueStringQ(0, 0), "a");
    delete result;
    // Handles what is still queued for this thread before the test's objects go away.
    QCoreApplication::processEvents();
}

} // namespace
