#include "kelvaroz.h"

#include <cstdio>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QSplashScreen>

#include "common/error/krzerror.h"
#include "interface/glplot/worldwindow.h"
#include "interface/mapview/mapviewtool.h"
#include "interface/qtinterfacewindow.h"
#include "interface/settings/generalsettingsmanager.h"
#include "io/gdal/iogdal.h"
#include "io/iomanager.h"
#include "io/network/downloadmanager.h"
#include "model/model.h"
#include "model/parameters/parametermanager.h"
#include "openglcl/openglclmanager.h"
#include "scripting/scriptmanager.h"

namespace {

// Progress markers go to standard output only, through the same stream as the log's echo.
void WriteMarker(const char *text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void WritePendingMessages()
{
    for (const LeveledMessage &m : GetMessages()) {
        const QByteArray text = m.Message.toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

} // namespace

int Kelvaroz::execute(int argc, char **argv)
{
    // Once per process: the log first, so that everything after it is kept.
    InitMessages();
    InitMessagesS();

    AddMessage("============================", 2);
    AddMessage("=      Kelvaroz Model       ", 2);
    AddMessage("= Opening main structure    ", 2);
    AddMessage("=                           ", 2);
    AddMessage("============================", 2);
    AddMessage("", 2);
    AddMessage("Initiated Messages", 3);
    AddMessage("Updating console", 3);

    // The one application object of the process; every pass runs its event loop on it.
    m_App = new QApplication(argc, argv);

    QPixmap *splashPixmap =
        new QPixmap(QCoreApplication::applicationDirPath() + "/assets/" + "splash.png");
    QSplashScreen *splash = new QSplashScreen(*splashPixmap);
    splash->show();

    Dir = QCoreApplication::applicationDirPath();

    InitializeGeneralSettingsManager(Dir + "/settings.ini");

    WriteMarker("test 1");
    PreInitializeGDAL(Dir);
    WriteMarker("test 2");

    bool firstPass = true;
    bool restart = false;
    bool failed = false;
    do {
        WriteMarker("test 3");
        WriteMarker("test 3.5");

        if (firstPass) {
            InitializeGDAL();
        }

        WriteMarker("test 4");
        const QIcon icon(Dir + "/assets/" + "logo.png");
        QApplication::setWindowIcon(icon);
        const QPixmap iconPixmap = icon.pixmap(48, 48, QIcon::Normal, QIcon::Off);
        WriteMarker("test 6");

        m_ScriptManager = new ScriptManager();
        m_IOManager = new IOManager();
        m_OpenGLCLManager = new OpenGLCLManager();
        m_ParameterManager = new ParameterManager();
        m_model = new KRZModel(m_OpenGLCLManager, m_ParameterManager);
        m_InterfaceWindow = new QTInterfaceWindow();
        InitDownloadManager();
        InitScriptManager(m_ScriptManager);

        QLocale locale = QLocale::system();
        locale.setNumberOptions(QLocale(QLocale::C, QLocale::AnyCountry).numberOptions());
        QLocale::setDefault(locale);

        WriteMarker("test 7");
        AddMessage("OPENING MODEL", 2);

        bool success = false;
        try {
            InitializePass(iconPixmap);
            success = true;
        } catch (int code) {
            WritePendingMessages();
            AddMessage("Error in initialization of main application framework. Code " + QString::number(code), 0);
        } catch (...) {
            WritePendingMessages();
            AddMessage("Unknown error in initialization of main application framework.", 0);
        }

        restart = success && RunPass(splash);
        failed = !success;

        AddMessage("Closing resources", 2);
        ClosePass(success);

        firstPass = false;
    } while (restart);

    DestroyGeneralSettingsManager();
    delete splash;
    delete splashPixmap;

    // The application object refers to this call's argc, so it must not outlive it.
    delete m_App;
    m_App = nullptr;

    return failed ? 1 : 0;
}

void Kelvaroz::InitializePass(const QPixmap &iconPixmap)
{
    m_ScriptManager->Initialize();
    m_ParameterManager->InitParameters();

    const int window = m_OpenGLCLManager->CreateGLWindow(iconPixmap);
    if (window == OpenGLCLManager::GLFW_WINDOW_FAILED) {
        QMessageBox::warning(nullptr, tr("Trevalune"), tr("Could not create OpenGL Context with OpenGL 4.0 support!"),
                             QMessageBox::Ok);
    }
    if (window != 0) {
        throw 1;
    }
    if (m_OpenGLCLManager->InitGLCL() > 0) {
        throw 1;
    }

    m_OpenGLCLManager->SetScriptFunctions(m_ScriptManager);
    m_IOManager->SetScriptFunctions(m_ScriptManager);

    m_OpenGLCLManager->SetCallBackFrame(&Kelvaroz::OnGLCLFrame, this);

    m_model->InitModel();

    // Built while the GL context is still current on this thread.
    m_WorldPainter = new WorldWindow(m_OpenGLCLManager);
    m_WorldPainter->SetModel(m_model);
    m_OpenGLCLManager->SetCallBackFrame(&WorldWindow::Draw, m_WorldPainter);

    // From here on only the thread holding the GL lock makes the context current.
    glfwMakeContextCurrent(nullptr);
}

bool Kelvaroz::RunPass(QSplashScreen *splash)
{
    std::thread render(&OpenGLCLManager::GLCLLoop, m_OpenGLCLManager);

    m_InterfaceWindow->Create(m_ParameterManager, m_model, m_ScriptManager, m_WorldPainter);
    splash->finish(m_InterfaceWindow);
    m_InterfaceWindow->show();

    m_InterfaceWindow->m_MapViewTool->SetScriptFunctions(m_ScriptManager);

    m_OpenGLCLManager->ProcessEvents();

    const int result = m_App->exec();
    // With the event loop ended a dialog request of the render thread cannot
    // be served any more; answering it lets the render thread finish its frame
    // and end. Refused before the pending events run, so none of them shows it.
    m_OpenGLCLManager->RefuseDialogs();
    QCoreApplication::processEvents();

    m_OpenGLCLManager->SetWindowShouldClose();
    render.join();

    return result == 1;
}

void Kelvaroz::ClosePass(bool initialized)
{
    if (initialized) {
        AddMessage("Closing window", 2);
        m_model->Destroy();
        QApplication::closeAllWindows();
        // The main window's own close only forwards to the GLFW window; deleting it closes it for good.
        delete m_InterfaceWindow;
        m_InterfaceWindow = nullptr;
        m_ParameterManager->Destroy();
        m_OpenGLCLManager->Destroy();
        // Its GL objects went with the window's context; its destructor makes no GL call.
        delete m_WorldPainter;
        m_WorldPainter = nullptr;
    }

    DestroyDownloadManager();
    DestroyScriptManager();
    m_ScriptManager = nullptr;

    delete m_IOManager;
    m_IOManager = nullptr;
    delete m_OpenGLCLManager;
    m_OpenGLCLManager = nullptr;
    delete m_ParameterManager;
    m_ParameterManager = nullptr;
    delete m_model;
    m_model = nullptr;
    // Never shown when the initialisation failed.
    delete m_InterfaceWindow;
    m_InterfaceWindow = nullptr;
}

void Kelvaroz::OnGLCLFrame()
{
    processTimeStep();
    renderFrame();
}

void Kelvaroz::processTimeStep() { m_model->OnStep(); }

void Kelvaroz::renderFrame() { m_model->OnDraw(); }
