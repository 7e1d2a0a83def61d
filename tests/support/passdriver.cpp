// The program's own start-up, driven from inside for the pass tests: it runs
// Kelvaroz::execute like main does and, from the GUI thread's event loop,
// watches each pass (frames, the end-of-pass order through destroyed signals),
// requests a restart in the first pass and closes the main window in the second.
// With KRZ_DRIVER_DEVICE_DIALOG set, the restart of the first pass comes from the
// compute-device dialog, choosing its last entry, and each pass reports its device.
// What it sees goes to standard output as "DRIVER ..." lines, interleaved with
// the log's own echo, so that the test can check the order of both.
// With KRZ_DRIVER_DIALOG_AT_EXIT set it instead ends the first pass's event loop
// from a frame, which then asks for a table dialog once the loop has returned.

#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cpl_conv.h>

#include "common/glclutil/openclutil.h"
#include "interface/console/consoletool.h"
#include "interface/glplot/worldwindow.h"
#include "interface/modeltool.h"
#include "interface/qtinterfacewindow.h"
#include "interface/widgets/device/devicewidget.h"
#include "io/network/downloadmanager.h"
#include "io/table/matrixtable.h"
#include "model/model.h"
#include "scripting/scriptmanager.h"

#include "support/framecounter.h"
#include "support/programdriver.h"

namespace {

using krztest::DriverOut;
using krztest::FrameCounter;

class CloseWatcher : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            DriverOut("main window close event");
        }
        return false;
    }
};

struct PassState
{
    int pass = 0;
    QPointer<QTInterfaceWindow> window;
    OpenGLCLManager *manager = nullptr;
    FrameCounter *frames = nullptr;
    int framesAtRestart = -1;
    bool acted = false;
    bool consoleSeen = false;
};

PassState g_state;

bool DialogAtExitMode() { return !qEnvironmentVariableIsEmpty("KRZ_DRIVER_DIALOG_AT_EXIT"); }

// Set when the event loop has returned (the toolkit's aboutToQuit).
std::atomic<bool> g_loopEnded{false};

template <typename Done> bool WaitFor(Done done)
{
    for (int i = 0; i < 2000 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A frame callback that ends the event loop, as a close does, and asks for a
// dialog only when the loop has returned: only the shell can then answer it.
struct DialogAtExit
{
    OpenGLCLManager *manager = nullptr;
    std::atomic<bool> asked{false};
    void OnFrame()
    {
        if (asked.exchange(true)) {
            return;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), []() { QCoreApplication::exit(0); },
                                  Qt::QueuedConnection);
        if (!WaitFor([]() { return g_loopEnded.load(); })) {
            DriverOut("the event loop did not end");
            return;
        }
        DriverOut("dialog requested after the event loop ended");
        MatrixTable table;
        table.SetSize(1, 1);
        MatrixTable *result = manager->DoTableDialog(&table);
        DriverOut(QString("dialog answered code=%1 result=%2")
                .arg(manager->GetResultingMatrixTableCode())
                .arg(result != nullptr ? "table" : "null"));
        delete result;
    }
};

void OnLoopEnded()
{
    g_loopEnded = true;
    OpenGLCLManager *manager = g_state.manager;
    if (manager == nullptr) {
        return;
    }
    const bool pending = WaitFor([manager]() {
        QMutexLocker lock(&manager->m_DialogMutex);
        return manager->m_DoDialog;
    });
    DriverOut(pending ? "dialog pending when the event loop returned" : "no dialog pending when the event loop returned");
}

QString ConsoleText(QTInterfaceWindow *w)
{
    QPlainTextEdit *view = w->m_ConsoleTool->findChild<QPlainTextEdit *>();
    return view != nullptr ? view->toPlainText() : QString();
}

void WatchEndOfPass(QTInterfaceWindow *w)
{
    OpenGLCLManager *manager = g_state.manager;
    FrameCounter *frames = g_state.frames;
    QObject::connect(w, &QObject::destroyed, [manager, frames]() {
        DriverOut(QString("main window destroyed frames=%1 callbacks=%2")
                .arg(frames->count.load())
                .arg(manager->m_CallBackFrameList.size()));
    });
    QObject::connect(CDownloadManager, &QObject::destroyed, [manager]() {
        DriverOut(QString("download manager destroyed callbacks=%1").arg(manager->m_CallBackFrameList.size()));
    });
    QObject::connect(CScriptManager, &QThread::finished, CScriptManager, []() { DriverOut("script thread finished"); },
                     Qt::DirectConnection);
    QObject::connect(CScriptManager, &QObject::destroyed, []() { DriverOut("script manager destroyed"); });
    QObject::connect(manager, &QObject::destroyed, []() { DriverOut("manager destroyed"); });
    QObject::connect(w->m_Model, &QObject::destroyed, [frames]() {
        DriverOut(QString("model destroyed frames=%1 script=%2 download=%3")
                .arg(frames->count.load())
                .arg(CScriptManager == nullptr ? "null" : "set")
                .arg(CDownloadManager == nullptr ? "null" : "set"));
    });
    w->installEventFilter(new CloseWatcher());
}

void StartPass(QTInterfaceWindow *w)
{
    ++g_state.pass;
    g_state.window = w;
    g_state.manager = w->m_WorldWindow->m_OpenGLCLManager;
    g_state.frames = new FrameCounter();
    g_state.framesAtRestart = -1;
    g_state.acted = false;
    g_state.consoleSeen = false;

    QStringList tabs;
    for (int i = 0; i < w->TabWidget->count(); ++i) {
        tabs << w->TabWidget->tabText(i);
    }
    DriverOut(QString("pass %1 window \"%2\" tabs %3").arg(g_state.pass).arg(w->windowTitle(), tabs.join('|')));
    // Each pass's model tool reads the recent list anew and takes the pass's model's callbacks.
    ModelTool *tool = w->m_ModelTool;
    const bool bound = tool->m_Model == w->m_Model && w->m_Model->m_CallBack_ModelToInterface_Set &&
                       w->m_Model->m_CallBack_ModelStopped_Set && w->m_Model->m_CallBack_ModelPaused_Set;
    DriverOut(QString("pass %1 model tool bound=%2 runfiles=%3 top=%4")
            .arg(g_state.pass)
            .arg(bound ? "yes" : "no")
            .arg(tool->m_DropDown->count())
            .arg(QFileInfo(tool->m_DropDown->itemText(0)).fileName()));

    // A value only the GDAL set-up would overwrite.
    if (g_state.pass == 1) {
        CPLSetConfigOption("GDAL_MAX_BAND_COUNT", "7");
    } else {
        DriverOut(QString("gdal band count option %1").arg(CPLGetConfigOption("GDAL_MAX_BAND_COUNT", "")));
    }

    {
        // Both GL locks: the render thread walks the callback list under them.
        QMutexLocker ui(&g_state.manager->m_GLOutputUIMutex);
        QMutexLocker gl(&g_state.manager->m_GLMutex);
        g_state.manager->SetCallBackFrame(&FrameCounter::OnFrame, g_state.frames);
    }
    WatchEndOfPass(w);
}

void Tick()
{
    if (g_state.window.isNull()) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *w = qobject_cast<QTInterfaceWindow *>(top);
            if (w != nullptr && w->isVisible() && w->m_ConsoleTool != nullptr) {
                StartPass(w);
                break;
            }
        }
        return;
    }
    QTInterfaceWindow *w = g_state.window;
    const QString console = ConsoleText(w);
    if (!g_state.consoleSeen && console.contains("OPENING MODEL")) {
        g_state.consoleSeen = true;
        DriverOut(QString("pass %1 console shows the log").arg(g_state.pass));
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        DriverOut("dialog shown");
        modal->close();
    }
    if (g_state.acted || g_state.frames->count < 2) {
        return;
    }
    if (DialogAtExitMode()) {
        g_state.acted = true;
        auto *dialog = new DialogAtExit();
        dialog->manager = g_state.manager;
        QMutexLocker ui(&g_state.manager->m_GLOutputUIMutex);
        QMutexLocker gl(&g_state.manager->m_GLMutex);
        g_state.manager->SetCallBackFrame(&DialogAtExit::OnFrame, dialog);
        return;
    }
    if (g_state.pass == 1 && qEnvironmentVariableIsSet("KRZ_DRIVER_DEVICE_DIALOG")) {
        g_state.acted = true;
        DriverOut("pass 1 device " + CLInfoText(g_state.manager->m_device.getInfo<CL_DEVICE_NAME>()));
        DeviceWidget dialog(g_state.manager);
        dialog.m_DeviceCB->setCurrentIndex(dialog.m_DeviceCB->count() - 1);
        DriverOut("chose device " + dialog.m_DeviceCB->currentText());
        dialog.m_ApplyButton->click();
    } else if (g_state.pass == 2 && qEnvironmentVariableIsSet("KRZ_DRIVER_DEVICE_DIALOG")) {
        g_state.acted = true;
        DriverOut("pass 2 device " + CLInfoText(g_state.manager->m_device.getInfo<CL_DEVICE_NAME>()));
        w->close();
    } else if (g_state.pass == 1) {
        g_state.acted = true;
        // Holding the output lock keeps the next frame from starting meanwhile.
        QMutexLocker ui(&g_state.manager->m_GLOutputUIMutex);
        g_state.manager->Restart();
        g_state.manager->Restart();
        g_state.manager->Restart();
        g_state.framesAtRestart = g_state.frames->count;
        DriverOut(QString("restart requested frames=%1").arg(g_state.framesAtRestart));
    } else if (console.contains("Closing resources") && console.contains("Closing window")) {
        g_state.acted = true;
        DriverOut(QString("pass %1 console shows the previous pass's closing").arg(g_state.pass));
        w->close();
    }
}

void StartDriver()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, Tick);
    timer->start(10);
    if (DialogAtExitMode()) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, OnLoopEnded);
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)

int main(int argc, char **argv) { return krztest::RunProgram(argc, argv); }
