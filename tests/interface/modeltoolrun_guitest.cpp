/*
 * Runs the tool's start, pause and stop against a stub model whose body each test supplies, and
 * watches the progress bar, the map combo and the plots. The body fills the model's record under
 * the data mutex and then calls the model-to-interface callback, after which the interface updates
 * its own record and widgets. As the run is on another thread, the tests wait with WaitUntil
 * instead of reading at once, and use atomics to hold the body at a chosen point. SetUp builds the
 * tool before starting the pump, and TearDown ends any run that is still going.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMutexLocker>
#include <QProgressBar>
#include <QSpinBox>

#include <atomic>
#include <thread>

// The GL loader's header goes before the plot's, which includes the system's GL header.
#include "interface/modeltoolhost.h"
#include <qcustomplot.h>
#include "interface/qtplot/modelstattool.h"
#include "support/modaldialog.h"
#include "support/wait.h"

namespace {

using krztest::StubModel;
using krztest::WaitUntil;

// Waits only detect hangs.
constexpr int HANG_MS = 20000;

// One report of a run with outlets 0 and 7: the model's record as the time loop fills it. The
// first report of a run frees the run's series and makes new ones, as the model does.
void Report(StubModel &m, int step, int steps, float value)
{
    {
        QMutexLocker lock(&m.m_ModelDataMutex);
        MODELTOINTERFACE &d = m.m_InterfaceData;
        // The lists are held by pointer, so the old ones are freed before new ones are appended.
        // Later steps only add values to them.
        if (step == 1) {
            FreeOutletSeries(&d);
            d.outlets = {0, 7};
            d.rain.clear();
            for (int k = 0; k < 2; ++k) {
                d.H.append(new QList<float>());
                d.V.append(new QList<float>());
                d.Q.append(new QList<float>());
            }
        }
        d.timesteps = steps;
        d.step = step;
        d.dt = 30.0f;
        d.t = step * 30.0f;
        d.rain_total = float(step);
        for (int k = 0; k < 2; ++k) {
            // Outlet 0 gets zeros and outlet 7 the full figures: with value 2 the second series
            // receive 2, 1 and 0.5 per step. The value thus marks which run a number came from.
            d.H[k]->append(k * value);
            d.V[k]->append(k * value / 2);
            d.Q[k]->append(k * value / 4);
        }
        d.rain.append(value);
    }
    // Called after the block above has released the mutex, so that the receiving side can take it.
    m.m_CallBack_ModelToInterface();
}

class RunControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(krztest::RunfileList());
        host.parameters.AddLabel(0, "Tab", "");
        host.parameters.AddParameter(2, KRZ_PARAMETER_FLOAT, "Value", {}, "", QString("1"), 0.0, 0.0, 1.0, false);
        tool = host.Build();
        host.StartPump();
    }
    void TearDown() override
    {
        // A run may still be looping when a test ends or fails. It is asked to stop and waited
        // for, because the host destroys the model and the tool right after this.
        host.model->RequestStop();
        WaitUntil([&]() { return !krztest::FlagsOf(*host.model).started; }, HANG_MS);
        QFile::remove(krztest::RunfileList());
    }

    // A run of `steps` reports every `ms` milliseconds, each behind the request check.
    void Steps(int steps, int ms, float value = 1.0f)
    {
        // Captures by copy, since the run uses these numbers long after Steps has returned.
        host.model->body = [=](StubModel &m) {
            for (int i = 1; i <= steps; ++i) {
                // Asked before each report, so a stop takes effect between steps and never halfway
                // through one. True ends the run.
                if (m.CheckRequests()) {
                    return;
                }
                Report(m, i, steps, value);
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            }
        };
    }
    QProgressBar *Bar() { return tool->m_ProgressBar; }
    bool BarIs(int min, int max, int value, const QString &format)
    {
        // A range of 0 to 0 is Qt's busy indicator, so BarIs(0, 0, 0, ...) means started with no
        // step shown yet.
        return Bar()->minimum() == min && Bar()->maximum() == max && Bar()->value() == value && Bar()->format() == format;
    }
    int RecordStep()
    {
        // Reads the interface's record, which is separate from the m_InterfaceData that Report
        // fills. The lock is needed as the run goes on in another thread.
        QMutexLocker lock(&host.model->m_ModelDataMutex);
        return host.record.step;
    }

    krztest::ModelToolHost host;
    ModelTool *tool = nullptr;
};

TEST_F(RunControl, TheProgressBarFollowsStartStepsPauseResumeAndStop)
{
    // At 5 ms a step this run would take at least 500 seconds, so it cannot end by itself while
    // the test is busy.
    const int steps = 100000;
    Steps(steps, 5);
    const QString defaultFormat = Bar()->format();

    tool->start();
    EXPECT_TRUE(BarIs(0, 0, 0, defaultFormat));

    ASSERT_TRUE(WaitUntil([&]() { return Bar()->maximum() == steps && Bar()->value() >= 3; }, HANG_MS));
    EXPECT_EQ(Bar()->format(), defaultFormat);

    tool->pause();
    ASSERT_TRUE(WaitUntil([&]() { return Bar()->format() == " Paused at %p% "; }, HANG_MS));
    EXPECT_TRUE(Bar()->isTextVisible());
    // The condition is never true, so this simply lets 300 ms pass. Reports made just before the
    // pause can still arrive in that time, and the step is read only afterwards.
    WaitUntil([]() { return false; }, 300);
    const int pausedAt = Bar()->value();
    EXPECT_EQ(pausedAt, RecordStep());
    EXPECT_EQ(Bar()->maximum(), steps);
    // Another second, some 200 steps at full speed, in which neither the bar nor the record may
    // move.
    WaitUntil([]() { return false; }, 1000);
    EXPECT_EQ(Bar()->value(), pausedAt);
    EXPECT_EQ(RecordStep(), pausedAt);

    tool->start();
    EXPECT_TRUE(BarIs(0, 0, 0, defaultFormat));
    ASSERT_TRUE(WaitUntil([&]() { return Bar()->maximum() == steps && Bar()->value() > pausedAt; }, HANG_MS));

    // A box would come with the stop's queued follow-up; the watch ends before the test does.
    const int watchMs = 1500;
    auto boxSeen = krztest::WhenModal<QMessageBox>([](QMessageBox *box) { box->close(); },
                                                   std::make_shared<bool>(false), watchMs);
    tool->stop();
    ASSERT_TRUE(WaitUntil([&]() { return Bar()->format() == " Finished %p% "; }, HANG_MS));
    EXPECT_TRUE(BarIs(0, 1, 0, " Finished %p% "));
    EXPECT_TRUE(Bar()->isTextVisible());
    // Outlasts the watch of 1500 ms by 300 ms, so the watch is over before boxSeen is read and the
    // test returns.
    WaitUntil([]() { return false; }, watchMs + 300);
    EXPECT_FALSE(*boxSeen);
}

TEST_F(RunControl, ARunThatEndsNormallyShowsFinished)
{
    Steps(5, 1);
    tool->start();
    ASSERT_TRUE(WaitUntil([&]() { return Bar()->format() == " Finished %p% "; }, HANG_MS));
    EXPECT_TRUE(BarIs(0, 1, 0, " Finished %p% "));
    // The finished bar goes from 0 to 1 and stands at 0, which Qt turns into 0% for %p, not 100%.
    EXPECT_EQ(Bar()->text(), " Finished 0% ");
}

TEST_F(RunControl, AFailingRunShowsTheErrorAndTheBox)
{
    // One good report comes first, so the error has to replace the display of a run already under
    // way.
    host.model->body = [](StubModel &m) {
        Report(m, 1, 10, 1.0f);
        throw 1;
    };
    auto text = std::make_shared<QString>();
    auto title = std::make_shared<QString>();
    // Text and title are copied before the click, because the box closes with it.
    auto seen = krztest::WhenModal<QMessageBox>([=](QMessageBox *box) {
        *text = box->text();
        *title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    tool->start();
    ASSERT_TRUE(WaitUntil([&]() { return *seen; }, HANG_MS));
    EXPECT_EQ(*title, "Error");
    EXPECT_EQ(*text, "A critical error has occured! \nSee console for details.");
    EXPECT_TRUE(BarIs(0, 1, 0, " Error %p% "));
}

TEST_F(RunControl, NewDisplayMapNamesRefillTheComboOnceAndSelectTheFirstMap)
{
    std::atomic<bool> goOn{false};
    host.model->body = [&](StubModel &m) {
        {
            QMutexLocker lock(&m.m_ModelDataMutex);
            m.m_InterfaceData.m_mapnameschanged = true;
        }
        m.m_UIMapNames = {"Flow height", "Velocity", "Infiltration"};
        Report(m, 1, 1000, 1.0f);
        // Holds the run after its first report, so the refilled combo can be examined while no
        // more reports arrive. The request check lets a stop end the wait if the test fails early.
        while (!goOn && !m.CheckRequests()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 2; i < 1000 && !m.CheckRequests(); ++i) {
            Report(m, i, 1000, 1.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    QComboBox *combo = host.mapView->m_map_combo;
    int notified = 0;
    // Counts change signals from the combo. A refill must be silent, since a signal would look
    // like a choice made by the user.
    QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), [&](int) { ++notified; });
    {
        QMutexLocker lock(&host.model->m_ModelDataMutex);
        // Starts from 2, so that the 0 expected later shows a real reset.
        host.record.m_CurrentUIMap = 2;
    }

    tool->start();
    ASSERT_TRUE(WaitUntil([&]() { return combo->count() == 3; }, HANG_MS));
    EXPECT_EQ(combo->itemText(0), "Flow height");
    EXPECT_EQ(combo->itemText(2), "Infiltration");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(notified, 0);
    {
        QMutexLocker lock(&host.model->m_ModelDataMutex);
        EXPECT_EQ(host.record.m_CurrentUIMap, 0);
        EXPECT_FALSE(host.record.m_mapnameschanged);
    }

    // The user picks another map; later steps do not refill the combo.
    combo->setCurrentIndex(1);
    goOn = true;
    const int before = RecordStep();
    // If the record stood at step 1, the bar has to reach 7, so several reports without the flag
    // have passed before the combo is checked.
    ASSERT_TRUE(WaitUntil([&]() { return Bar()->value() > before + 5; }, HANG_MS));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST_F(RunControl, ASecondRunsFirstReportLeavesTheInterfaceCopyValid)
{
    Steps(3, 1, 1.0f);
    tool->start();
    ASSERT_TRUE(WaitUntil([&]() { return Bar()->format() == " Finished %p% "; }, HANG_MS));
    ModelStatTool *stats = tool->m_ModelStatTool;
    stats->m_SpinBox->setValue(1);
    // The first run used value 1, so the plotted 1.0 belongs to it, and 2.0 will mark the second
    // run.
    ASSERT_EQ(stats->m_CustomPlot->graphCount(), 4);
    EXPECT_EQ(stats->m_CustomPlot->graph(0)->data()->at(0)->value, 1.0);

    // The second run frees the first run's series, then waits for the test before it reports.
    std::atomic<bool> freed{false}, goOn{false};
    host.model->body = [&](StubModel &m) {
        {
            QMutexLocker lock(&m.m_ModelDataMutex);
            // Report frees the series again at step 1, so this call has to leave the lists empty
            // instead of holding dead pointers.
            FreeOutletSeries(&m.m_InterfaceData);
        }
        freed = true;
        while (!goOn) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 1; i <= 3; ++i) {
            Report(m, i, 3, 2.0f);
        }
    };
    tool->start();
    ASSERT_TRUE(WaitUntil([&]() { return bool(freed); }, HANG_MS));
    // The interface still holds the first run's values, its own copies.
    stats->OnSpinBoxIndexChanged(1);
    EXPECT_EQ(stats->m_CustomPlot->graph(0)->data()->size(), 3);
    EXPECT_EQ(stats->m_CustomPlot->graph(0)->data()->at(2)->value, 1.0);
    goOn = true;
    // Starting put the default format back, so this text cannot be left over from the first run.
    ASSERT_TRUE(WaitUntil([&]() { return Bar()->format() == " Finished %p% "; }, HANG_MS));
    ASSERT_TRUE(WaitUntil([&]() { return stats->m_CustomPlot->graph(0)->data()->at(0)->value == 2.0; }, HANG_MS));
    stats->OnSpinBoxIndexChanged(1);
    // Three points and not six: the second run's series replace those of the first.
    EXPECT_EQ(stats->m_CustomPlot->graph(0)->data()->size(), 3);
    EXPECT_EQ(stats->m_CustomPlot->graph(0)->data()->at(2)->value, 2.0);
}

} // namespace
