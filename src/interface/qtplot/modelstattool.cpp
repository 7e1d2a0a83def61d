/*
 * Shows the model's totals as labels and the series of one outlet as graphs over time.
 * OnModelDataUpdate fits the outlet box to the record, rewrites the labels and calls DisplayData;
 * a change of the box by the user reaches DisplayData through OnSpinBoxIndexChanged. Both paths
 * read the same interface record, but only the slot locks the model's mutex itself. m_InRefresh
 * keeps the first path from setting off the second.
 */
#include "interface/qtplot/modelstattool.h"

#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include "model/model.h"

namespace {

// Legend name, base colour and whether the area under the curve is filled.
struct GraphLook
{
    const char *name;
    QColor colour;
    bool fill;
};

// The order is fixed by DisplayData: entries 0 to 2 match its H, V and Q series and use the left
// axis, entry 3 is rain on the right axis.
const GraphLook GRAPHS[4] = {
    {"H (m)", QColor(70, 94, 150, 150), true},
    {"V (m/s)", QColor(170, 59, 150, 150), true},
    {"Q (m3/s)", QColor(120, 77, 150, 150), true},
    {"Rain (mm/h)", QColor(25, 25, 200, 150), false},
};

// Six significant digits, with an exponent for large values: 1234567 becomes "1.23457e+06".
QString General(float value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

ModelStatTool::ModelStatTool(KRZModel *m, MODELTOINTERFACE *minterface, QWidget *parent)
    : QWidget(parent), m_Model(m), m_ModelData(minterface)
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    m_CustomPlot = new QCustomPlot(this);

    auto *title = new QLabel("Simulation Stats");
    title->setFont(QFont("Helvetica", 16));

    auto *statsBox = new QGroupBox(left);
    auto *graphBox = new QGroupBox(left);

    auto *statsForm = new QFormLayout(statsBox);
    // Each row pairs a caption with the address of a label member. The loop creates the label
    // through that address, so OnModelDataUpdate can later set its text.
    const std::pair<const char *, QLabel **> rows[] = {
        {"Area (km2)", &m_LabelArea},         {"Time (min)", &m_LabelTime},
        {"Rain (mm)", &m_LabelRain},          {"Flow (mm)", &m_LabelFlow},
        {"Infil (mm)", &m_LabelInfil},        {"Surf. Stor. (mm)", &m_LabelSurfStor},
        {"Can. Stor. (mm)", &m_LabelCanStor}, {"Chan. Flow (mm)", &m_LabelChanFlow},
        {"Outflow (mm)", &m_LabelOutFlow},    {"Failure (mm)", &m_LabelFailure},
    };
    for (const auto &row : rows) {
        *row.second = new QLabel("0");
        statsForm->addRow(new QLabel(row.first), *row.second);
    }

    // With the range 0 to 0 only outlet 0 can be chosen until a refresh reports more.
    m_SpinBox = new QSpinBox();
    m_SpinBox->setMinimum(0);
    m_SpinBox->setMaximum(0);
    auto *graphForm = new QFormLayout(graphBox);
    graphForm->addRow(new QLabel("Graph Settings"), new QLabel());
    graphForm->addRow(new QLabel("Outlet"), m_SpinBox);
    connect(m_SpinBox, SIGNAL(valueChanged(int)), this, SLOT(OnSpinBoxIndexChanged(int)));

    leftLayout->addWidget(title);
    leftLayout->addWidget(graphBox);
    leftLayout->addWidget(statsBox);
    leftLayout->addItem(new QSpacerItem(40, 1000, QSizePolicy::Expanding, QSizePolicy::Minimum));

    layout->addWidget(left, 1);
    layout->addWidget(m_CustomPlot, 5);

    m_CustomPlot->xAxis->setLabel("Time (min)");
    m_CustomPlot->yAxis->setLabel("Value");
    m_CustomPlot->yAxis2->setLabel("Rain (mm/h)");
    m_CustomPlot->xAxis2->setVisible(true);
    m_CustomPlot->xAxis2->setTicks(false);
    m_CustomPlot->xAxis2->setTickLabels(false);
    m_CustomPlot->yAxis2->setVisible(true);
    m_CustomPlot->yAxis2->setTicks(true);
    m_CustomPlot->yAxis2->setTickLabels(true);
    m_CustomPlot->legend->setVisible(true);
    m_CustomPlot->legend->setBrush(QBrush(QColor(255, 255, 255, 150)));
}

// Reads the record without locking, so the caller must keep it from changing during the call.
void ModelStatTool::OnModelDataUpdate()
{
    // Lowering the maximum can change the value and emit valueChanged at once: with outlet 2
    // selected and one outlet left, the box drops to 0. The flag makes the slot skip that signal,
    // since DisplayData is called below anyway.
    m_InRefresh = true;
    m_SpinBox->setMinimum(0);
    // A record without outlets keeps the box at 0 rather than at -1.
    m_SpinBox->setMaximum(std::max(0, m_ModelData->outlets.size() - 1));
    m_InRefresh = false;

    const MODELTOINTERFACE &d = *m_ModelData;
    // Square metres to square kilometres, 2500000 giving 2.5; the time below goes from seconds to
    // minutes, 90 giving 1.5.
    m_LabelArea->setText(General(d.area / 1000000.0f));
    m_LabelTime->setText(General(d.t / 60.0f));
    m_LabelRain->setText(General(d.rain_total));
    m_LabelFlow->setText(General(d.wh_total));
    m_LabelInfil->setText(General(d.infil_total));
    m_LabelSurfStor->setText(General(d.surfstor_total));
    m_LabelCanStor->setText(General(d.canstor_total));
    m_LabelChanFlow->setText(General(d.chwh_total));
    m_LabelOutFlow->setText(General(d.outflow_total));
    m_LabelFailure->setText(General(d.failure_total));

    DisplayData(m_SpinBox->value());
}

// Discards the old graphs and rebuilds them all from the record. It takes no lock, so both callers
// must have the record protected.
void ModelStatTool::DisplayData(int index)
{
    const MODELTOINTERFACE &d = *m_ModelData;
    m_CustomPlot->clearGraphs();
    if (d.outlets.isEmpty()) {
        // The model reports outlet 0 with its first step; before that there is nothing to draw.
        m_CustomPlot->replot();
        return;
    }
    // An index past the end falls back to the last outlet; the empty case has already returned, so
    // the upper bound is at least 0.
    index = qBound(0, index, d.outlets.size() - 1);

    // A missing or null series counts as empty, so one absent quantity leaves its graph blank and
    // the others are still drawn.
    const auto seriesAt = [index](const QList<QList<float> *> &all) {
        return (index < all.size() && all.at(index) != nullptr) ? *all.at(index) : QList<float>();
    };
    const QList<float> outlet[3] = {seriesAt(d.H), seriesAt(d.V), seriesAt(d.Q)};

    QVector<double> keys[4], values[4];
    // Starting from 0 means that negative values never lower the maximum; with the axis beginning
    // at 0 they fall outside the visible range.
    double outletMax = 0.0;
    double rainMax = 0.0;
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < outlet[s].size(); ++i) {
            // Sample i lies at i * dt seconds, shown in minutes: with dt 30, sample 4 is at 2.
            keys[s].append(double(float(i) * d.dt / 60.0f));
            values[s].append(outlet[s].at(i));
            outletMax = std::max(outletMax, double(outlet[s].at(i)));
        }
    }
    // Rain is cut to the length of the H series, while the time axis below uses the full rain
    // length. With 10 H samples, 12 rain samples and dt 60, the last rain point is at 9 and the
    // axis ends at 12.
    for (int i = 0; i < outlet[0].size() && i < d.rain.size(); ++i) {
        keys[3].append(double(float(i) * d.dt / 60.0f));
        values[3].append(d.rain.at(i));
        rainMax = std::max(rainMax, double(d.rain.at(i)));
    }

    // A 0..0 range is refused by the plot, so such an axis keeps its previous range.
    m_CustomPlot->xAxis->setRange(0.0, double(float(d.rain.size()) * d.dt / 60.0f));
    m_CustomPlot->yAxis->setRange(0.0, outletMax);
    m_CustomPlot->yAxis2->setRange(0.0, rainMax);

    for (int g = 0; g < 4; ++g) {
        QCPAxis *valueAxis = g < 3 ? m_CustomPlot->yAxis : m_CustomPlot->yAxis2;
        QCPGraph *graph = m_CustomPlot->addGraph(m_CustomPlot->xAxis, valueAxis);
        if (g < 3) {
            graph->setLineStyle(QCPGraph::lsLine);
        }
        graph->setPen(QPen(GRAPHS[g].colour.lighter(200)));
        if (GRAPHS[g].fill) {
            graph->setBrush(QBrush(GRAPHS[g].colour));
        }
        // The last argument says the keys are already sorted, which holds because they grow with
        // the sample number; a change to the key order would have to drop it.
        graph->setData(keys[g], values[g], true);
        graph->setName(GRAPHS[g].name);
    }
    m_CustomPlot->replot();
}

void ModelStatTool::OnSpinBoxIndexChanged(int index)
{
    // This check must precede the lock: a refresh whose caller already holds a non-recursive mutex
    // would otherwise wait on itself.
    if (m_InRefresh) {
        return;
    }
    // Held until DisplayData returns, so the series cannot change under it while the model thread
    // respects the same mutex.
    QMutexLocker lock(&m_Model->m_ModelDataMutex);
    DisplayData(index);
}
