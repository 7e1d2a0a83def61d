// The program's own start-up, driven from inside for the modeller's path: it runs Kelvaroz::execute
// like main does and, from the GUI thread's event loop, uses the "KRZ Model" tab as a new user
// would. KRZ_DRIVER_RUNFILE names the run file to open, KRZ_DRIVER_SHOT the screenshot to save.
// With KRZ_DRIVER_SECOND set it only reports what the tool loaded at start and closes the window.
// What it sees goes to standard output as "DRIVER ..." lines.

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMutexLocker>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "interface/mapview/mapviewtool.h"
#include "interface/modeltool.h"
#include "interface/qtinterfacewindow.h"
#include "interface/qtplot/modelstattool.h"
#include "model/model.h"
#include "support/modaldialog.h"

#include <qcustomplot.h>

#include "support/programdriver.h"

namespace {

using krztest::DriverOut;

// Keeps each report on a single output line: file text "a\nb" is printed as "a|b". The text comes
// in by value, so the caller's string stays as it was.
QString OneLine(QString text) { return text.replace('\n', '|'); }

// A file that can't be opened gives "<missing>", which the output can tell apart from a file that
// exists but is empty.
QString ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

// One stage of the path: it acts once, then waits until `done` holds (at most a minute).
struct Stage
{
    QString name;
    // May be empty: the stage then only waits for `done`.
    std::function<void()> act;
    // May be empty too: the stage then ends in the same tick that ran `act`. Otherwise it is
    // polled once per tick, beginning with that same tick.
    std::function<bool()> done;
};

class Driver
{
public:
    // Runs from a 10 ms timer and moves the plan on by at most one stage per call, so the event
    // loop gets to work between stages.
    void Tick()
    {
        // While `act` runs, m_Acted is already true, so a nested tick would go straight on to the
        // `done` test. "open" has no `done`: without this return the plan would move on to
        // "opened" while the file dialog is still up.
        if (m_Busy) {
            return; // a dialog's own event loop runs this timer too
        }
        // The QPointer is null before the window is found and again once it is destroyed. In both
        // cases the tick only searches, and no stage touches the tool.
        if (m_Window.isNull()) {
            Find();
            return;
        }
        // Reached after the last stage, after a timeout, and in the KRZ_DRIVER_SECOND run, where
        // the plan stays empty (0 >= 0).
        if (m_Next >= m_Stages.size()) {
            return;
        }
        Stage &s = m_Stages[m_Next];
        if (!m_Acted) {
            m_Acted = true;
            m_Clock.start();
            m_Busy = true;
            if (s.act) {
                s.act();
            }
            m_Busy = false;
        }
        // Has to come before the `done` test, which reads the m_SawBusy and m_Highest that this
        // call brings up to date.
        Watch();
        if (!s.done || s.done()) {
            ++m_Next;
            m_Acted = false;
        } else if (m_Clock.elapsed() > 60000) {
            DriverOut("timeout in " + s.name + ": " + State());
            // Ends the plan before closing, so that ticks arriving while the window closes don't
            // poll this stage and report the timeout again.
            m_Next = m_Stages.size();
            m_Window->close();
        }
    }

private:
    QProgressBar *Bar() const { return m_Tool->m_ProgressBar; }
    QString BarText() const { return Bar()->text(); }

    // What a stage that timed out saw: the bar and the model's run state, so a failure names its cause.
    QString State() const
    {
        KRZModel *model = m_Tool->m_Model;
        // Held until the string is built, so that the flags are read together under the model's
        // own state lock.
        QMutexLocker lock(&model->m_ModelStateMutex);
        return QString("text=\"%1\" range=%2..%3 value=%4 thread running=%5 started=%6 paused=%7 "
                       "requests start=%8 pause=%9 stop=%10 dialog=%11")
            .arg(BarText())
            .arg(Bar()->minimum())
            .arg(Bar()->maximum())
            .arg(Bar()->value())
            .arg(YesNo(model->isRunning()), YesNo(model->m_Started), YesNo(model->m_Paused),
                 YesNo(model->m_StartRequested), YesNo(model->m_PauseRequested), YesNo(model->m_StopRequested),
                 YesNo(QApplication::activeModalWidget() != nullptr));
    }
    static QString YesNo(bool b) { return b ? "yes" : "no"; }

    // Clicks an action where the user sees it: in the tool's menu bar.
    void Click(QAction *action)
    {
        auto *bar = m_Tool->findChild<QMenuBar *>();
        // The rectangle is in the menu bar's coordinates, as mouseClick expects. With no menu bar,
        // or no place for the action in it, it is invalid; the action is then triggered directly
        // and the output says so.
        const QRect r = bar != nullptr ? bar->actionGeometry(action) : QRect();
        if (r.isValid()) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, r.center());
        } else {
            DriverOut("action not in the menu bar: " + action->text());
            action->trigger();
        }
    }

    // What the progress bar showed since the last stage began: a busy bar, the highest step.
    void Watch()
    {
        // A maximum of 0 is how the bar shows "busy". Steps count only after that was seen, so a
        // value left from before is ignored: when resuming from step 40, the 40 still on the bar
        // does not reach m_Highest until a busy bar has passed.
        if (Bar()->maximum() == 0) {
            m_SawBusy = true;
        } else if (m_SawBusy && Bar()->value() > m_Highest) {
            m_Highest = Bar()->value();
        }
        // Reports one dialog, then stays quiet until the "stop" stage resets m_SawModal.
        if (QApplication::activeModalWidget() != nullptr && !m_SawModal) {
            m_SawModal = true;
            DriverOut("dialog shown: " + QApplication::activeModalWidget()->windowTitle());
        }
    }

    void Find()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *w = qobject_cast<QTInterfaceWindow *>(top);
            // A window that is not yet visible or has no model tool is passed over; the next tick
            // looks again.
            if (w != nullptr && w->isVisible() && w->m_ModelTool != nullptr) {
                m_Window = w;
                m_Tool = w->m_ModelTool;
                break;
            }
        }
        if (m_Window.isNull()) {
            return;
        }
        const QString list = QCoreApplication::applicationDirPath() + "/runfiles.ini";
        DriverOut(QString("start entries=%1 top=%2 list=%3")
                .arg(m_Tool->m_DropDown->count())
                .arg(m_Tool->m_DropDown->itemText(0), OneLine(ReadAll(list))));
        // Being set is enough, even to an empty value. Plan() is not called, so later ticks find
        // no stages to run.
        if (qEnvironmentVariableIsSet("KRZ_DRIVER_SECOND")) {
            DriverOut("loaded end time=" + Field("End Time"));
            m_Window->close();
            return;
        }
        Plan(list);
    }

    // The text of the panel's field of that parameter.
    QString Field(const QString &name) const
    {
        // Takes the first entry of that name that has an editor widget. For the spin boxes, text()
        // includes any prefix and suffix shown.
        for (const ParameterWidget &p : m_Tool->m_ParameterWidgetList) {
            if (p.m_ParameterName != name) {
                continue;
            }
            if (p.m_LineEdit != nullptr) {
                return p.m_LineEdit->text();
            }
            if (p.m_DSpinBox != nullptr) {
                return p.m_DSpinBox->text();
            }
            if (p.m_SpinBox != nullptr) {
                return p.m_SpinBox->text();
            }
        }
        return "<none>";
    }

    // The lambdas run long after this function has returned, so they capture `list` and `runfile`
    // by value. The order matters: "resume" compares with the step that "paused" stored.
    void Plan(const QString &list)
    {
        const QString runfile = qEnvironmentVariable("KRZ_DRIVER_RUNFILE");
        m_Window->TabWidget->setCurrentIndex(1);
        m_Stages = {
            {"open",
             [this, runfile]() {
                 // The answer is arranged first, because trigger() does not return while the
                 // dialog's own loop is running.
                 krztest::AnswerFileDialog(runfile);
                 m_Tool->openAct->trigger();
             },
             nullptr},
            {"opened",
             [this, list]() {
                 DriverOut(QString("opened top=%1 list=%2 end time=%3")
                         .arg(m_Tool->m_DropDown->itemText(0), OneLine(ReadAll(list)), Field("End Time")));
             },
             nullptr},
            {"start",
             [this]() {
                 // Cleared before the click, so that only what the bar shows from here on counts.
                 // With -1, even step 0 is a new highest.
                 m_SawBusy = false;
                 m_Highest = -1;
                 Click(m_Tool->startAct);
             },
             [this]() { return m_SawBusy && m_Highest >= 30; }},
            {"running",
             [this]() {
                 // "first=yes" can be a fixed text: the "start" stage does not end until a busy
                 // bar was seen.
                 DriverOut(QString("running busy first=yes maximum=%1 step=%2").arg(Bar()->maximum()).arg(m_Highest));
                 ModelStatTool *stats = m_Tool->m_ModelStatTool;
                 DriverOut(QString("labels area=%1 time=%2 rain=%3 outflow=%4")
                         .arg(stats->m_LabelArea->text(), stats->m_LabelTime->text(), stats->m_LabelRain->text(),
                              stats->m_LabelOutFlow->text()));
                 DriverOut(QString("graphs=%1").arg(stats->m_CustomPlot->graphCount()));
                 QComboBox *maps = m_Window->m_MapViewTool->m_map_combo;
                 QStringList names;
                 for (int i = 0; i < maps->count(); ++i) {
                     names << maps->itemText(i);
                 }
                 DriverOut(QString("display maps=%1 current=%2").arg(names.join('|')).arg(maps->currentIndex()));
                 Shoot();
             },
             nullptr},
            {"pause", [this]() { Click(m_Tool->pauseAct); }, [this]() { return BarText().startsWith(" Paused at "); }},
            {"paused",
             [this]() {
                 // Kept for two uses: the output shows whether the step moved during the following
                 // second, and "resume" must get beyond it.
                 m_PausedAt = Bar()->value();
                 DriverOut(QString("paused text=\"%1\" step=%2").arg(BarText()).arg(m_PausedAt));
             },
             [this]() { return m_Clock.elapsed() > 1000; }},
            {"still paused",
             [this]() { DriverOut(QString("after a second step=%1 text=\"%2\"").arg(Bar()->value()).arg(BarText())); },
             nullptr},
            {"resume",
             [this]() {
                 m_SawBusy = false;
                 m_Highest = -1;
                 Click(m_Tool->startAct);
             },
             [this]() { return m_SawBusy && m_Highest > m_PausedAt; }},
            {"resumed", [this]() { DriverOut(QString("resumed busy first=yes step=%1").arg(m_Highest)); }, nullptr},
            {"stop",
             [this]() {
                 // Reset here so that the "dialog=" value printed at the end covers only the time
                 // since the stop. The "stopped" stage waits half a second more, with Watch()
                 // still running, to catch a dialog that comes late.
                 m_SawModal = false;
                 Click(m_Tool->stopAct);
             },
             [this]() { return BarText() == " Finished 0% "; }},
            {"stopped", nullptr, [this]() { return m_Clock.elapsed() > 500; }},
            {"close",
             [this]() {
                 DriverOut(QString("stopped text=\"%1\" dialog=%2").arg(BarText()).arg(m_SawModal ? "yes" : "no"));
                 m_Window->close();
             },
             nullptr},
        };
    }

    // The main window on its statistics page, saved; the pixels of each graph's colours counted in
    // the plot area, outside the legend.
    void Shoot()
    {
        m_Tool->m_TabWidget->setCurrentWidget(m_Tool->m_ModelStatTool);
        // The first channel outlet, as a user picks one.
        m_Tool->m_ModelStatTool->m_SpinBox->setValue(1);
        // Reads the value back, since a spin box limits what it is given to its range.
        DriverOut(QString("outlet=%1").arg(m_Tool->m_ModelStatTool->m_SpinBox->value()));
        QCustomPlot *plot = m_Tool->m_ModelStatTool->m_CustomPlot;
        plot->replot();
        // Lets pending layout and paint events through before the grab. The timer may fire in
        // here, but m_Busy is set and that tick returns at once.
        QApplication::processEvents();
        const QString shot = qEnvironmentVariable("KRZ_DRIVER_SHOT");
        DriverOut(QString("screenshot saved=%1").arg(m_Window->grab().save(shot) ? "yes" : "no"));
        const QImage image = plot->grab().toImage();
        const QRect area = plot->axisRect()->rect();
        const QRect legend = plot->legend->outerRect();
        QStringList counts;
        for (int g = 0; g < plot->graphCount(); ++g) {
            // Each graph's line colour, drawn over the white plot area.
            const QColor c = plot->graph(g)->pen().color();
            // Blends the pen with white by its alpha: pure red at alpha 0.5 gives about (255, 127,
            // 127), the colour to look for in the image.
            const double a = c.alphaF();
            const QColor seen(int(c.red() * a + 255 * (1 - a)), int(c.green() * a + 255 * (1 - a)),
                              int(c.blue() * a + 255 * (1 - a)));
            const QColor fill = plot->graph(g)->brush().color();
            // Without a brush the alpha is 0, so `filled` comes out white and the comparison below
            // skips it.
            const double fa = plot->graph(g)->brush().style() == Qt::NoBrush ? 0.0 : fill.alphaF();
            const QColor filled(int(fill.red() * fa + 255 * (1 - fa)), int(fill.green() * fa + 255 * (1 - fa)),
                                int(fill.blue() * fa + 255 * (1 - fa)));
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (legend.contains(x, y)) {
                        continue;
                    }
                    const QColor p = image.pixelColor(x, y);
                    for (const QColor &want : {seen, filled}) {
                        // White would match the empty background. Each channel may differ by 6:
                        // for a wanted (255, 127, 127), a pixel (250, 130, 127) counts and (255,
                        // 140, 127) does not.
                        if (want != QColor(255, 255, 255) && std::abs(p.red() - want.red()) <= 6 &&
                            std::abs(p.green() - want.green()) <= 6 && std::abs(p.blue() - want.blue()) <= 6) {
                            ++n;
                            // A pixel that matches both line and fill counts once for this graph.
                            break;
                        }
                    }
                }
            }
            counts << QString::number(n);
        }
        DriverOut("graph colour pixels=" + counts.join(','));
        m_Tool->m_TabWidget->setCurrentIndex(0);
    }

    QPointer<QTInterfaceWindow> m_Window;
    ModelTool *m_Tool = nullptr;
    QList<Stage> m_Stages;
    int m_Next = 0;
    bool m_Acted = false;
    bool m_Busy = false;
    bool m_SawBusy = false;
    bool m_SawModal = false;
    int m_Highest = -1;
    int m_PausedAt = -1;
    // Restarted as each stage begins; it serves both the one-minute limit and the stages that
    // simply wait.
    QElapsedTimer m_Clock;
};

void StartDriver()
{
    auto *driver = new Driver();
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [driver]() { driver->Tick(); });
    timer->start(10);
}

} // namespace

// Runs StartDriver while the application object is being constructed, before the main window
// exists; this is why Tick() has to search for it.
Q_COREAPP_STARTUP_FUNCTION(StartDriver)

int main(int argc, char **argv) { return krztest::RunProgram(argc, argv); }
