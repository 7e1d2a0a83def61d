/*
 * Feeds hand-made outlet records to the statistics tool and checks its labels, graphs, axis ranges
 * and painted pixels. The tool gets the address of one record when it is built, so Set() changes
 * that record in place and Refresh() then makes the tool read it under the model's data lock. The
 * outlet box picks the series that are drawn, and a change of its value redraws them without a
 * refresh.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMutexLocker>
#include <QSpinBox>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

// The GL loader's header goes before the plot's, which includes the system's GL header.
#include "interface/modelcontrols.h"
#include "interface/qtplot/modelstattool.h"
#include "model/model.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/openglclmanager.h"
#include <qcustomplot.h>

namespace {

// An outlet's three series and the rain, one value per reported step.
struct Outlet
{
    QList<float> h, v, q;
};

class Statistics : public ::testing::Test
{
protected:
    Statistics() : model(&manager, &parameters), stats(&model, &record, nullptr) {}
    ~Statistics() override
    {
        FreeOutletSeries(&record);
        model.Destroy();
    }

    // Replaces the series but leaves the area, the time and the totals alone, so a test may set
    // those before it. The lists are made with new and belong to the record until FreeOutletSeries
    // releases them; outlets is cleared here, while H, V and Q rely on that call.
    void Set(float dt, const QList<float> &rain, const QList<Outlet> &outlets)
    {
        FreeOutletSeries(&record);
        record.dt = dt;
        record.rain = rain;
        record.outlets.clear();
        for (int k = 0; k < outlets.size(); ++k) {
            // The numbers run 0, 10, 20, so an outlet's number differs from its position, which is
            // what the box selects.
            record.outlets.append(k * 10);
            record.H.append(new QList<float>(outlets.at(k).h));
            record.V.append(new QList<float>(outlets.at(k).v));
            record.Q.append(new QList<float>(outlets.at(k).q));
        }
    }
    // The refresh as the model tool runs it: with the data lock held.
    void Refresh()
    {
        QMutexLocker lock(&model.m_ModelDataMutex);
        stats.OnModelDataUpdate();
    }
    QCustomPlot *Plot() { return stats.m_CustomPlot; }

    // The order of these members matters: the model takes the manager and the parameters, and the
    // tool takes the model and the record. Destruction runs backwards, so the tool goes first.
    OpenGLCLManager manager;
    ParameterManager parameters;
    KRZModel model;
    MODELTOINTERFACE record;
    ModelStatTool stats;
};

QList<float> Constant(int n, float value)
{
    return QList<float>(QVector<float>(n, value).toList());
}

TEST_F(Statistics, TheLabelsConvertAreaAndTime)
{
    // The area is divided by a million, 2500000 to 2.5, and the time by 60, 90 to 1.5.
    record.area = 2500000.0f;
    record.t = 90.0f;
    record.rain_total = 12.25f;
    record.failure_total = 1e-7f;
    Set(30.0f, {0.0f}, {{{0.0f}, {0.0f}, {0.0f}}});
    Refresh();
    EXPECT_EQ(stats.m_LabelArea->text(), "2.5");
    EXPECT_EQ(stats.m_LabelTime->text(), "1.5");
    EXPECT_EQ(stats.m_LabelRain->text(), "12.25");
    EXPECT_EQ(stats.m_LabelFailure->text(), "1e-07");
    EXPECT_EQ(stats.m_LabelFlow->text(), "0");
}

TEST_F(Statistics, StepsOfThirtySecondsGiveHalfMinutePoints)
{
    Set(30.0f, Constant(20, 1.0f), {{Constant(20, 0.0f), Constant(20, 0.0f), Constant(20, 0.0f)},
                                    {Constant(20, 2.0f), Constant(20, 1.0f), Constant(20, 3.0f)}});
    // A spin box clamps its value to the maximum, and no refresh has raised that yet for two
    // outlets. Outlet 0 is all zeros, so the range checked below shows that outlet 1 is drawn.
    stats.m_SpinBox->setMaximum(1);
    stats.m_SpinBox->setValue(1);
    Refresh();
    ASSERT_EQ(Plot()->graphCount(), 4);
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        auto data = Plot()->graph(g)->data();
        ASSERT_EQ(data->size(), 20);
        EXPECT_DOUBLE_EQ(data->at(0)->key, 0.0);
        // Point i lies at i * 30 / 60 minutes, so the last of 20 is at 19 * 0.5 = 9.5. The axis
        // ends one step later, at 10.
        EXPECT_DOUBLE_EQ(data->at(19)->key, 9.5);
    }
    EXPECT_EQ(Plot()->xAxis->range(), QCPRange(0.0, 10.0));
    // The top is the largest value of the three outlet series, 2, 1 and 3. Rain has its own axis
    // on the right.
    EXPECT_EQ(Plot()->yAxis->range(), QCPRange(0.0, 3.0));
    EXPECT_EQ(Plot()->yAxis2->range(), QCPRange(0.0, 1.0));
    EXPECT_EQ(Plot()->graph(0)->name(), "H (m)");
    EXPECT_EQ(Plot()->graph(3)->name(), "Rain (mm/h)");
    EXPECT_EQ(Plot()->graph(3)->valueAxis(), Plot()->yAxis2);
}

TEST_F(Statistics, TheOutletBoxAllowsEveryOutlet)
{
    const struct
    {
        int outlets;
        int max;
    } cases[] = {{1, 0}, {3, 2}, {7, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outlets);
        Set(10.0f, {1.0f}, QList<Outlet>(QVector<Outlet>(c.outlets, Outlet{{1.0f}, {1.0f}, {1.0f}}).toList()));
        Refresh();
        EXPECT_EQ(stats.m_SpinBox->minimum(), 0);
        EXPECT_EQ(stats.m_SpinBox->maximum(), c.max);
    }
}

TEST_F(Statistics, AllZeroOutletSeriesKeepTheLeftAxis)
{
    Set(60.0f, {1.0f, 2.0f}, {{{1.0f, 4.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}});
    Refresh();
    ASSERT_EQ(Plot()->yAxis->range(), QCPRange(0.0, 4.0));
    // The largest outlet value is now 0, which would give an axis without height, so the earlier
    // top of 4 stays, and the -1 does not lower the bottom. The rain axis keeps its 2 likewise,
    // while the time axis follows the three one-minute steps.
    Set(60.0f, {0.0f, 0.0f, 0.0f}, {{{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}});
    Refresh();
    EXPECT_EQ(Plot()->yAxis->range(), QCPRange(0.0, 4.0));
    EXPECT_EQ(Plot()->yAxis2->range(), QCPRange(0.0, 2.0));
    EXPECT_EQ(Plot()->xAxis->range(), QCPRange(0.0, 3.0));
}

TEST_F(Statistics, FewerOutletsThanTheChosenOneRedrawTheLastWithoutWaiting)
{
    Set(60.0f, {1.0f}, {{{0.0f}, {0.0f}, {0.0f}}, {{1.0f}, {1.0f}, {1.0f}}, {{2.0f}, {2.0f}, {2.0f}}});
    Refresh();
    stats.m_SpinBox->setValue(2);
    ASSERT_EQ(Plot()->graph(0)->data()->at(0)->value, 2.0);

    // Two outlets remain while the box stands at 2. Lowering its maximum to 1 clamps the value and
    // emits a change, so the redraw starts inside the refresh, while the caller holds the lock.
    Set(60.0f, {1.0f}, {{{0.0f}, {0.0f}, {0.0f}}, {{5.0f}, {1.0f}, {1.0f}}});
    // A refresh that waited for the lock its caller holds would never return.
    std::atomic<bool> done{false};
    std::thread watchdog([&]() {
        // Waits up to 1000 * 20 ms, about 20 seconds, before it gives up.
        for (int i = 0; i < 1000 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!done) {
            std::cerr << "The refresh waits for the data lock that its caller holds." << std::endl;
            // A blocked test thread cannot be unwound, so the whole process ends at once.
            std::_Exit(1);
        }
    });
    Refresh();
    done = true;
    // The thread uses done by reference and must end before this function does.
    watchdog.join();
    EXPECT_EQ(stats.m_SpinBox->value(), 1);
    ASSERT_EQ(Plot()->graphCount(), 4);
    EXPECT_EQ(Plot()->graph(0)->data()->at(0)->value, 5.0);
}

TEST_F(Statistics, ARecordWithoutOutletsDrawsNothing)
{
    Set(60.0f, {1.0f, 2.0f}, {{{1.0f, 2.0f}, {1.0f, 2.0f}, {1.0f, 2.0f}}});
    Refresh();
    ASSERT_EQ(Plot()->graphCount(), 4);
    Set(60.0f, {}, {});
    Refresh();
    EXPECT_EQ(Plot()->graphCount(), 0);
    EXPECT_EQ(stats.m_SpinBox->maximum(), 0);
}

// Composes `c` at its alpha over white, as the plot paints a fill on its white background.
QColor OverWhite(QColor c)
{
    // Moves each channel from white towards the colour by alpha / 255. For red 70 at alpha 150
    // that is 255 - 185 * 150 / 255, about 146.
    const auto mix = [&](int v) { return int(std::lround(255.0 + (v - 255.0) * c.alpha() / 255.0)); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(Statistics, TheRenderedPlotShowsTheFillsAndTheRainLine)
{
    // Outlet 1: H of 1 for the first half, 0 after; rain 1 at the first step, 0.5 in the second half.
    QList<float> h, rain;
    for (int i = 0; i < 20; ++i) {
        h.append(i < 10 ? 1.0f : 0.0f);
        // The 1 at the first step sets the top of the rain axis, so the later 0.5 runs at half
        // height, clear of the frame.
        rain.append(i == 0 ? 1.0f : (i < 10 ? 0.0f : 0.5f));
    }
    Set(30.0f, rain, {{Constant(20, 0.0f), Constant(20, 0.0f), Constant(20, 0.0f)},
                      {h, Constant(20, 0.0f), Constant(20, 0.0f)}});
    stats.m_SpinBox->setMaximum(1);
    stats.m_SpinBox->setValue(1);
    Refresh();
    // The picture at the plot's own layout, so that the axes' pixel positions hold for it.
    Plot()->setViewport(QRect(0, 0, 800, 600));
    Plot()->replot();
    const QImage image = Plot()->toPixmap(800, 600).toImage();
    const QRect legend = Plot()->legend->outerRect();
    const auto at = [&](double minutes, double value, QCPAxis *axis) {
        return QPoint(int(Plot()->xAxis->coordToPixel(minutes)), int(axis->coordToPixel(value)));
    };

    // At 2.5 minutes H is 1, so half that height lies inside its fill.
    const QPoint under = at(2.5, 0.5, Plot()->yAxis);
    EXPECT_TRUE(Near(image.pixelColor(under), OverWhite(QColor(70, 94, 150, 150)), 3))
        << image.pixelColor(under).name().toStdString();

    // At 7 minutes H is 0 and rain is 0.5, so 0.7 is above both and must show the background. The
    // legend must not cover the point, or the check would read its pixels.
    const QPoint above = at(7.0, 0.7, Plot()->yAxis);
    ASSERT_FALSE(legend.contains(above));
    EXPECT_EQ(image.pixelColor(above), QColor(Qt::white));

    // Along the rain line of the second half: the pen's colour over white, a light blue of equal
    // red and green, which an antialiased line spreads over two rows.
    const QColor rainPen = OverWhite(QColor(25, 25, 200, 150).lighter(200));
    // The upper limit of 245 for red shuts out the white background, whose red is 255.
    const auto isRainPen = [&](QColor c) {
        return std::abs(c.red() - c.green()) <= 4 && c.blue() >= 250 && c.red() >= rainPen.red() - 8 && c.red() <= 245;
    };
    int seen = 0;
    const QPoint from = at(6.25, 0.5, Plot()->yAxis2), to = at(7.75, 0.5, Plot()->yAxis2);
    for (int x = from.x(); x <= to.x(); ++x) {
        for (int y = from.y() - 1; y <= from.y() + 1; ++y) {
            seen += isRainPen(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    // The count must reach about one matching pixel per column, so a line with gaps fails unless
    // neighbouring rows make up for them.
    EXPECT_GE(seen, to.x() - from.x()) << rainPen.name().toStdString();
}

} // namespace
