// The program's own start-up, driven from inside as a new user would work the
// "Map View" tab: its real actions, buttons and dialogs (answered by the
// modal-dialog helpers), the console's command line, screenshots of the GLFW
// window (import) and of the tab (grab). KRZ_DRIVER_DIR holds the test's files
// and receives the outputs; KRZ_DRIVER_SHOTS the screenshots. KRZ_DRIVER_MODE
// "build" adds the files, captures, saves a scene and closes; "reload" loads
// the scene, uses the view-layer functions from the console and closes.
// What it sees goes to standard output as "DRIVER ..." lines.

#include <atomic>
#include <cstdio>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "interface/console/consoletool.h"
#include "interface/glplot/worldwindow.h"
#include "interface/mapview/layerwidget.h"
#include "interface/mapview/listwidgete.h"
#include "interface/mapview/mapviewtool.h"
#include "interface/qtinterfacewindow.h"
#include "interface/widgets/switchbutton.h"
#include "kelvaroz.h"
#include "support/modaldialog.h"

#include <X11/Xlib.h>

// GLFW's native access, declared here: its header would bring X11's and GL's
// names in before Qt's and glad's.
extern "C" Window glfwGetX11Window(GLFWwindow *window);

namespace {

void Out(const QString &line)
{
    const QByteArray text = "DRIVER " + line.toUtf8() + "\n";
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

struct FrameCounter
{
    std::atomic<int> count{0};
    void OnFrame() { ++count; }
};

QString Dir() { return qEnvironmentVariable("KRZ_DRIVER_DIR"); }

// One step of the run: done when it returns true; asked again each tick until then.
using Step = std::function<bool()>;

struct Driver
{
    QPointer<QTInterfaceWindow> window;
    MapViewTool *tool = nullptr;
    OpenGLCLManager *manager = nullptr;
    FrameCounter frames;
    QList<Step> steps;
    bool busy = false;
    int waitUntilFrame = 0;

    QAction *Action(const QString &text, const QString &tipStart = QString())
    {
        for (QAction *a : tool->findChildren<QAction *>()) {
            if (a->text() == text && a->statusTip().startsWith(tipStart)) {
                return a;
            }
        }
        Out("no action " + text);
        return nullptr;
    }
    QStringList Rows()
    {
        QStringList names;
        for (LayerWidget *row : tool->Rows()) {
            names << (row != nullptr ? row->m_Name->text() : QString("<none>"));
        }
        return names;
    }
    // Frames to pass before the next step.
    Step Frames(int n)
    {
        return [this, n]() {
            if (waitUntilFrame == 0) {
                waitUntilFrame = frames.count + n;
            }
            if (frames.count < waitUntilFrame) {
                return false;
            }
            waitUntilFrame = 0;
            return true;
        };
    }
    Step Shot(const QString &name)
    {
        return [this, name]() {
            // Without a window manager both windows start at the screen's corner:
            // the main window goes below the GLFW window for the shot.
            const QPoint at = window->pos();
            window->move(0, 820);
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 300) {
                QCoreApplication::processEvents();
            }
            const unsigned long id = glfwGetX11Window(manager->window);
            const QString path = qEnvironmentVariable("KRZ_DRIVER_SHOTS") + "/" + name;
            const int code = QProcess::execute("import", {"-window", QString::number(id), path});
            Out(QString("shot %1 %2").arg(name).arg(code));
            window->move(at);
            return true;
        };
    }
    Step Console(const QString &command)
    {
        return [this, command]() {
            auto *line = window->m_ConsoleTool->findChild<QLineEdit *>();
            line->setText(command);
            emit line->returnPressed();
            Out("console " + command);
            return true;
        };
    }
    Step RowsAre(int n)
    {
        return [this, n]() {
            if (tool->Rows().size() != n) {
                return false;
            }
            Out("rows " + Rows().join("|"));
            return true;
        };
    }

    void Build()
    {
        const QString dir = Dir();
        steps << [this, dir]() {
            krztest::AnswerFilesDialog({dir + "/raster.tif"});
            Action("Add", "Add a raster")->trigger();
            return true;
        };
        steps << [this, dir]() {
            krztest::AnswerFileDialog(dir + "/poly.shp");
            Action("Add", "Add a vector")->trigger();
            return true;
        };
        steps << [this, dir]() {
            krztest::AnswerFileDialog(dir + "/points.las");
            Action("Add", "Add a vector")->trigger();
            return true;
        };
        steps << RowsAre(3) << Frames(10) << Shot("mapview_2d.png");
        steps << [this]() {
            QTest::mouseClick(tool->m_3DButton, Qt::LeftButton);
            return true;
        };
        steps << Frames(20) << Shot("mapview_3d.png");
        steps << [this]() {
            QTest::mouseClick(tool->m_3DButton, Qt::LeftButton);
            return true;
        };
        steps << Frames(10);
        steps << [this, dir]() {
            krztest::AnswerFileDialog(dir + "/scene.gsc");
            Action("Save")->trigger();
            Out(QString("scene saved %1").arg(QFile::exists(dir + "/scene.gsc") ? "yes" : "no"));
            return true;
        };
        steps << [this, dir]() {
            tool->m_WidthImBox->setValue(320);
            tool->m_HeightImBox->setValue(240);
            tool->m_RecordImFile->setText(dir + "/image.png");
            tool->m_RecordImButton->click();
            tool->m_WidthBox->setValue(320);
            tool->m_HeightBox->setValue(240);
            tool->m_FPSBox->setValue(0.1);
            tool->m_RecordFile->setText(dir + "/video.mp4");
            tool->m_RecordButton->click();
            return true;
        };
        steps << [this]() {
            static QElapsedTimer recording;
            if (!recording.isValid()) {
                recording.start();
            }
            if (recording.elapsed() < 1000) {
                return false;
            }
            tool->m_StopButton->click();
            return true;
        };
        steps << [this]() {
            const QString path = qEnvironmentVariable("KRZ_DRIVER_SHOTS") + "/mapview_tab.png";
            Out(QString("tab grabbed %1").arg(tool->grab().save(path) ? "yes" : "no"));
            Out("build done");
            window->close();
            return true;
        };
    }

    void Reload()
    {
        const QString dir = Dir();
        steps << [this, dir]() {
            krztest::AnswerFileDialog(dir + "/scene.gsc");
            Action("Load")->trigger();
            return true;
        };
        steps << RowsAre(3) << Frames(10) << Shot("mapview_2d_reload.png");
        steps << Console("exec AddViewLayer(LoadMapAbsPath(\"" + dir + "/raster.tif\"), \"x\", true)");
        steps << [this]() {
            if (tool->Rows().size() != 4) {
                return false;
            }
            LayerWidget *row = tool->Rows().last();
            Out(QString("script row %1 removable=%2").arg(row->m_Name->text()).arg(row->DelButton->isEnabled()));
            return true;
        };
        steps << Console("exec GetViewLayerMapId(\"x\")") << Frames(10);
        steps << [this]() {
            const QString text = window->m_ConsoleTool->findChild<QPlainTextEdit *>()->toPlainText();
            Out(QString("console id %1 of %2").arg(text.trimmed().split('\n').last().trimmed()).arg(
                tool->GetLayerMapId("x")));
            return true;
        };
        steps << Console("exec RemoveViewLayer(GetViewLayerMapId(\"x\"))") << RowsAre(3);
        steps << [this]() {
            Out("reload done");
            window->close();
            return true;
        };
    }

    void Tick()
    {
        if (busy) {
            return;
        }
        if (window.isNull()) {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *w = qobject_cast<QTInterfaceWindow *>(top);
                if (w != nullptr && w->isVisible() && w->m_MapViewTool != nullptr) {
                    window = w;
                    tool = w->m_MapViewTool;
                    manager = w->m_WorldWindow->m_OpenGLCLManager;
                    QMutexLocker ui(&manager->m_GLOutputUIMutex);
                    QMutexLocker gl(&manager->m_GLMutex);
                    manager->SetCallBackFrame(&FrameCounter::OnFrame, &frames);
                    if (qEnvironmentVariable("KRZ_DRIVER_MODE") == "reload") {
                        Reload();
                    } else {
                        Build();
                    }
                    break;
                }
            }
            return;
        }
        if (frames.count < 2 || steps.isEmpty()) {
            return;
        }
        // A step that opens a dialog runs the ticks of its loop meanwhile.
        busy = true;
        if (steps.first()()) {
            steps.removeFirst();
        }
        busy = false;
    }
};

Driver *g_driver = nullptr;

void StartDriver()
{
    g_driver = new Driver();
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, []() { g_driver->Tick(); });
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)

int main(int argc, char **argv)
{
    XInitThreads();
    Kelvaroz app;
    const int result = app.execute(argc, argv);
    Out(QString("execute returned %1").arg(result));
    return result;
}
