#pragma once

#include <QMainWindow>
#include <QString>

class ConsoleTool;
class KRZModel;
class MapViewTool;
class ParameterManager;
class QCloseEvent;
class QTabWidget;
class QVBoxLayout;
class ScriptManager;
class WorldWindow;

// The program's main window with the tabs "Map View", "KRZ Model" and "Console".
class QTInterfaceWindow : public QMainWindow
{
    Q_OBJECT
public:
    QTInterfaceWindow() = default;

    // Builds the content; once per pass, before the window is shown. Returns 0.
    int Create(ParameterManager *pm, KRZModel *m, ScriptManager *sm, WorldWindow *window);

    QString m_Dir;
    WorldWindow *m_WorldWindow = nullptr;
    ParameterManager *m_ParameterManager = nullptr;
    KRZModel *m_Model = nullptr;
    ScriptManager *m_ScriptManager = nullptr;
    QWidget *m_MainWidget = nullptr;
    QWidget *m_ParameterWidget = nullptr;
    QWidget *m_ModelTool = nullptr;
    MapViewTool *m_MapViewTool = nullptr;
    ConsoleTool *m_ConsoleTool = nullptr;
    QTabWidget *TabWidget = nullptr;
    QVBoxLayout *m_Layout = nullptr;

protected:
    // Closing the main window closes the GLFW window; the render loop then
    // ends the pass, so the main window itself stays open.
    void closeEvent(QCloseEvent *event) override;
};
