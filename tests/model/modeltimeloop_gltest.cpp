// Run control through the real time loop: refused time options, runs without steps, a stop at
// the first check, a pause and resume, the display choice and the step record.

#include "model/flowrun.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <stdexcept>

namespace {

using krztest::Catchment;
using krztest::FlowResult;
using krztest::FlowSetUp;

// This fixture hides the base fixture's Run with one that fixes the terrain, so a test here
// describes only its options, water and callbacks.
class ModelTimeLoop : public krztest::FlowRunTest
{
protected:
    // Each call builds its own catchment of 6 rows and 8 columns, whose heights rise by 0.1 per
    // column from 0 to 0.7. A test that runs twice therefore gives the second run fresh input
    // maps.
    static FlowResult Run(const FlowSetUp &s, const std::function<void(KRZModel &)> &onStep = {})
    {
        Catchment c(krztest::Grid(6, 8, [](int, int col) { return float(0.1 * col); }, 2.0));
        return FlowRunTest::Run(c, s, onStep);
    }
    // Base set-up for short runs. End times are in minutes, so 0.05 x 60 = 3 s, and the tests
    // below rely on this giving exactly steps 0, 1 and 2.
    static FlowSetUp Short()
    {
        FlowSetUp s;
        s.water = [](int, int) { return 0.1f; };
        s.end = "0.05"; // 3 steps of 1 s
        return s;
    }
};

TEST_F(ModelTimeLoop, ATimeOptionThatIsNoUsableNumberStopsTheRunAtSetUp)
{
    struct Case
    {
        // The extra options are those a row needs beside the refused one, such as the switches
        // that bring in the particles.
        const char *name;
        const char *value;
        krztest::OptionSet extra;
        const char *message;
    };
    // In the last row the step is a positive number and is refused only because of the span: 1e9
    // minutes are 6e10 s, which at 0.0001 s would take 6e14 steps. The message names the time
    // step, not the end time.
    const Case cases[] = {
        {"End Time", "ten", {}, "Option \"End Time\" has an invalid value: ten"},
        {"Start Time", "nan", {}, "Option \"Start Time\" has an invalid value: nan"},
        {"End Time", "inf", {}, "Option \"End Time\" has an invalid value: inf"},
        {"Timestep", "0", {}, "Option \"Timestep\" has an invalid value: 0"},
        {"Timestep", "-1", {}, "Option \"Timestep\" has an invalid value: -1"},
        {"Timestep Flow", "0", {}, "Option \"Timestep Flow\" has an invalid value: 0"},
        {"Timestep Flow", "", {}, "Option \"Timestep Flow\" has an invalid value: "},
        {"Timestep Particle Flow", "-0.1", {{"Include Initial Solids", "1"}, {"Use Material Point Method", "1"}},
         "Option \"Timestep Particle Flow\" has an invalid value: -0.1"},
        {"Timestep", "0.0001", {{"End Time", "1e9"}}, "Option \"Timestep\" has an invalid value: 0.0001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        FlowSetUp s = Short();
        s.extra = c.extra;
        // The option under test goes in after the row's extras, so it is the last entry of the
        // list.
        s.extra.append(qMakePair(QString(c.name), QString(c.value)));
        const FlowResult bad = Run(s);
        ASSERT_TRUE(bad.stopped);
        // A string list's contains compares whole entries, so the text must match exactly. For the
        // empty value the message ends in the blank after the colon.
        EXPECT_TRUE(bad.log.contains(c.message)) << bad.log.join("\n").toStdString();
        EXPECT_TRUE(bad.log.contains("KELVAROZ ERROR, QUITTING MODEL!"));
        EXPECT_TRUE(bad.error);
        // The refusal comes at set-up, so no step is recorded and no output maps exist.
        EXPECT_TRUE(bad.steps.empty());
        EXPECT_FALSE(bad.outputMaps);
    }
    // After nine refused runs in the same process a usable set-up must still give its three steps,
    // which shows that a refusal leaves nothing behind that affects the next run.
    const FlowResult next = Run(Short());
    EXPECT_TRUE(next.finished);
    EXPECT_FALSE(next.error);
    EXPECT_EQ(next.steps.size(), 3u);
}

TEST_F(ModelTimeLoop, RunsWithoutStepsStillFinish)
{
    struct Case
    {
        const char *what;
        const char *start, *end;
        bool stopAtOnce;
    };
    // The first two rows have no time span to step through. The third spans 0 to 1 minute, which
    // is 60 steps of 1 s, so only the early stop can leave its record empty.
    const Case cases[] = {
        {"end before start", "2", "1", false},
        {"end at start", "1", "1", false},
        {"a stop at the first check", "0", "1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlowSetUp s = Short();
        s.end = c.end;
        s.extra = {{"Start Time", c.start}};
        s.stopAtOnce = c.stopAtOnce;
        const FlowResult r = Run(s);
        ASSERT_TRUE(r.stopped);
        EXPECT_FALSE(r.error);
        EXPECT_TRUE(r.steps.empty());
        // indexOf gives -1 for an absent entry, so the first check proves that the loop was
        // reached, and the second that the normal finish was logged after it.
        const int loop = r.log.indexOf("Start main program loop");
        EXPECT_GE(loop, 0);
        EXPECT_GT(r.log.indexOf("Model Finished"), loop);
    }
}

TEST_F(ModelTimeLoop, StepsCountFromTheStartTimeAndAPauseResumesAtTheSameStep)
{
    FlowSetUp s = Short();
    s.end = "1.1"; // 66 - 60 = 6 s, 6 steps
    s.extra = {{"Start Time", "1"}};
    bool paused = false;
    const FlowResult r = Run(s, [&](KRZModel &m) {
        // The flag allows one pause only, so a step 1 that was wrongly repeated after the pause
        // would appear in the record instead of pausing again.
        if (!paused && m.m_Step == 1) {
            paused = true;
            m.RequestPause();
            // The handler asks for the start itself, so the run resumes from within the pause and
            // the test needs no second thread to wake it.
            m.m_CallBack_ModelPaused = [&m]() { m.RequestStart({}); };
        }
    });
    ASSERT_TRUE(r.stopped);
    EXPECT_TRUE(r.finished);
    ASSERT_EQ(r.steps.size(), 6u);
    // Step numbers start at 0 while the time starts at 60 s, so step 5 is at 65 s. A step lost or
    // repeated by the pause would shift this sequence.
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(r.steps[i].step, i);
        EXPECT_FLOAT_EQ(r.steps[i].t, 60.0f + i);
    }
    EXPECT_TRUE(r.log.contains("Timestep 2"));
}

TEST_F(ModelTimeLoop, AStopDuringParticleSubStepsIsTakenBeforeTheNextOne)
{
    // Particles move from the second step on. A pause at its start asks for a second pause, which
    // the request check before the first particle sub-step takes; a stop there ends the run before
    // that sub-step, inside the step.
    FlowSetUp s = Short();
    s.extra = {{"Include Initial Solids", "1"}, {"Use Material Point Method", "1"}, {"Timestep Particle Flow", "0.1"}};
    int pauses = 0;
    s.before = [&](KRZModel &m) {
        // The start request comes last in both branches: it ends the current pause, while the
        // pause or stop asked for just before it must still stand at the next request check. If
        // the start cleared it, the count of two pauses below would not be reached.
        m.m_CallBack_ModelPaused = [&m, &pauses]() {
            if (++pauses == 1) {
                m.RequestPause();
            } else {
                m.RequestStop();
            }
            m.RequestStart({});
        };
    };
    const FlowResult r = Run(s, [](KRZModel &m) {
        if (m.m_Step == 0) {
            // Without particles there would be no sub-step to interrupt, and the check that none
            // was logged would prove nothing.
            EXPECT_GT(m.m_NParticle, 0);
            m.RequestPause();
        }
    });
    ASSERT_TRUE(r.stopped);
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(r.steps.size(), 1u) << "the second step never reaches its end";
    // The pattern is case-sensitive and anchored, so the step's own line, which starts with a
    // capital, does not match it.
    EXPECT_TRUE(r.log.filter(QRegularExpression("^timesteps ")).isEmpty()) << "no particle sub-step ran";
    // The second step was begun, since its number is logged, although it has no entry in the step
    // record.
    EXPECT_TRUE(r.log.contains("Timestep 1"));
}

TEST_F(ModelTimeLoop, AnOutputFolderThatStopsTakingFilesEndsTheRunWithAnError)
{
    // Run as root, a folder's permission bits do not stop a write, so after the first step the
    // folder is replaced by a file of its name, where no map can be written.
    QString res;
    const FlowResult r = Run(Short(), [&](KRZModel &m) {
        if (m.m_Step == 0) {
            res = m.m_Dir_Res;
            // Trailing slashes must go, because a path that ends in one names a folder and the
            // plain file could not be created there.
            while (res.endsWith('/')) {
                res.chop(1);
            }
            // The report thread may still be writing the maps of step 0. Joining it first keeps it
            // from writing into the folder while that is being removed.
            m.JoinReportThread();
            ASSERT_TRUE(QDir(res).removeRecursively());
            Catchment::WriteText(res, "not a folder");
        }
    });
    ASSERT_TRUE(r.stopped);
    EXPECT_TRUE(r.error);
    EXPECT_TRUE(r.log.contains("KELVAROZ ERROR, QUITTING MODEL!")) << r.log.join("\n").toStdString();
    // Step 0 was reported before the folder went, so step 1 is the first whose output fails. It
    // still enters the record, but the third step of the set-up is never taken.
    EXPECT_FALSE(r.log.filter(QRegularExpression("^The output of step 1 could not be written to ")).isEmpty());
    EXPECT_EQ(r.steps.size(), 2u);
}

TEST_F(ModelTimeLoop, AStepCallbackThatThrowsWhileTheReportIsWrittenEndsTheRunCleanly)
{
    // Every step writes map series, so the report thread is busy when the callback throws; the
    // run joins it before the maps are freed (an AddressSanitizer build sees any late access).
    FlowSetUp s = Short();
    // Three series options are switched on to give the report thread work in each step.
    s.extra = {{"Output timeseries", "1"}, {"Output timeseries of H", "1"}, {"Output timeseries of V", "1"}};
    const FlowResult r = Run(s, [](KRZModel &m) {
        if (m.m_Step == 1) {
            throw std::runtime_error("callback failed");
        }
    });
    ASSERT_TRUE(r.stopped);
    EXPECT_TRUE(r.error);
    EXPECT_TRUE(r.log.contains("STD ERROR, QUITTING MODEL!")) << r.log.join("\n").toStdString();
    // Step 1 is in the record although its callback threw, so the entry is made before the
    // callback is called.
    EXPECT_EQ(r.steps.size(), 2u);
    const FlowResult next = Run(Short());
    EXPECT_TRUE(next.finished);
    EXPECT_FALSE(next.error);
}

TEST_F(ModelTimeLoop, TheDisplayCodeFollowsTheChoiceFromTheNextStepAndIgnoresAnIndexBeyondIt)
{
    struct Case
    {
        int index;
        std::vector<int> codes; // m_uimap after each step
    };
    // The index is a position in the list of display names, not the code itself: position 2 gives
    // code 14. Positions outside the list, here 99 and -1, leave the code at 0.
    const Case cases[] = {{99, {0, 0, 0}}, {-1, {0, 0, 0}}, {2, {14, 14, 14}}, {1, {1, 1, 1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        FlowSetUp s = Short();
        // The choice is made before the run starts, so the first step already carries the code.
        s.before = [&](KRZModel &m) { m.m_InterfaceData.m_CurrentUIMap = c.index; };
        std::vector<int> codes;
        bool namesChanged = false;
        const FlowResult r = Run(s, [&](KRZModel &m) {
            codes.push_back(m.m_uimap);
            // The interface data are shared with the display side, so they are read under their
            // mutex.
            QMutexLocker lock(&m.m_ModelDataMutex);
            // The flag needs to be seen in one step only, so the steps are joined with or.
            namesChanged = namesChanged || m.m_InterfaceData.m_mapnameschanged;
        });
        EXPECT_EQ(codes, c.codes);
        EXPECT_TRUE(namesChanged);
    }
}


TEST_F(ModelTimeLoop, EachFrameShowsTheLastStepsFlowAndTheChosenVariable)
{
    for (const bool memorySave : {false, true}) {
        SCOPED_TRACE(memorySave ? "memory save" : "full display");
        FlowSetUp s = Short();
        // Water fills only a corner of 3 by 4 cells, so it spreads and the compared speeds are not
        // all zero.
        s.water = [](int r, int c) { return r < 3 && c < 4 ? 0.5f : 0.0f; };
        s.extra = {{"Limit Memory Usage", memorySave ? "1" : "0"}};
        s.before = [](KRZModel &m) { m.m_InterfaceData.m_CurrentUIMap = 2; }; // "V"
        int frames = 0;
        const FlowResult r = Run(s, [&](KRZModel &m) {
            ASSERT_NE(m.MUIH, nullptr);
            // The frame is drawn before the comparison, because drawing is what brings the display
            // maps up to the state of the step.
            krztest::DrawFrame(m);
            ++frames;
            const cTMap &dem = *m.DEM;
            for (size_t i = 0; i < dem.data.nr_cells(); i++) {
                if (dem.data.is_mv(i)) {
                    continue;
                }
                EXPECT_EQ(m.MUIH->data.cell(i), m.HF->data.cell(i)) << "cell " << i;
                // With memory saving only the water height is compared, and the velocity maps and
                // the chosen variable are left alone.
                if (memorySave) {
                    continue;
                }
                ASSERT_NE(m.MUIUX, nullptr);
                ASSERT_NE(m.MUIUY, nullptr);
                ASSERT_NE(m.MUI, nullptr);
                EXPECT_EQ(m.MUIUX->data.cell(i), m.VFX->data.cell(i)) << "cell " << i;
                EXPECT_EQ(m.MUIUY->data.cell(i), m.VFY->data.cell(i)) << "cell " << i;
                // The kernels see the choice from the step after the one that read it.
                const float speed = m.m_Step == 0 ? 0.0f : m.VELF->data.cell(i);
                EXPECT_NEAR(m.MUI->data.cell(i), speed, 1e-6) << "step " << m.m_Step << " cell " << i;
            }
        });
        EXPECT_TRUE(r.finished);
        // The cell checks sit inside the callback, so this count proves that they ran for each of
        // the three steps.
        EXPECT_EQ(frames, 3);
    }
}

} // namespace
