#pragma once

#include <QObject>
#include <QString>

class QApplication;
class QPixmap;
class QSplashScreen;
class QTInterfaceWindow;
class IOManager;
class OpenGLCLManager;
class ParameterManager;
class KRZModel;
class ScriptManager;
class WorldWindow;

// The application object: brings the system up, runs it and tears it down,
// once more in a further pass whenever the render loop asks for a restart.
class Kelvaroz : public QObject
{
    Q_OBJECT
public:
    Kelvaroz() = default;

    // 0 after the last pass; 1 when a pass failed to initialise (no further pass follows).
    int execute(int argc, char **argv);

    // The first frame callback: the model's step, then its draw.
    void OnGLCLFrame();
    // The two halves of a frame: the model's step and its draw.
    void processTimeStep();
    void renderFrame();

private:
    // The guarded initialisation of a pass; failures throw.
    void InitializePass(const QPixmap &iconPixmap);
    // Runs the pass until its event loop returns; true when a restart was asked for.
    bool RunPass(QSplashScreen *splash);
    // Frees what the pass built: the GPU runtime and the windows only after a
    // successful initialisation, the managers in every case.
    void ClosePass(bool initialized);

    QApplication *m_App = nullptr;
    // The program folder, without a trailing separator.
    QString Dir;
    QTInterfaceWindow *m_InterfaceWindow = nullptr;
    IOManager *m_IOManager = nullptr;
    OpenGLCLManager *m_OpenGLCLManager = nullptr;
    ParameterManager *m_ParameterManager = nullptr;
    KRZModel *m_model = nullptr;
    ScriptManager *m_ScriptManager = nullptr;
    WorldWindow *m_WorldPainter = nullptr;
};
