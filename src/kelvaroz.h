#pragma once

#include <QObject>
#include <QString>

class QApplication;
class QTInterfaceWindow;
class IOManager;
class OpenGLCLManager;
class ParameterManager;
class KRZModel;
class ScriptManager;
class WorldWindow;

// The application object: brings the system up, runs it and tears it down.
class Kelvaroz : public QObject
{
    Q_OBJECT
public:
    Kelvaroz() = default;

    // Returns 0 after the last pass.
    int execute(int argc, char **argv);

private:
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
