#pragma once

#include <QMainWindow>
#include <QString>

#include "interface/modelcontrols.h"
#include "model/model.h"

class ConsoleTool;
class ModelTool;
class QCloseEvent;
class QContextMenuEvent;
class QTabWidget;
class ScriptManager;
class WorldWindow;

// The program's main window with the tabs "Map View", "KRZ Model" and "Console" and the
// "Options" button. It also carries a second copy of the model tool's panel, run files and run
// controls (its ModelControls), which its construction neither builds nor connects: those
// members are made only by whoever calls the ModelControls::Create* functions and then
// CreateParameterWidgets.
class QTInterfaceWindow : public QMainWindow, public ModelControls
{
    Q_OBJECT
public:
    QTInterfaceWindow();
    // Frees the last outlet series of the interface record.
    ~QTInterfaceWindow() override;

    // Builds the content; once per pass, before the window is shown. Returns 0.
    int Create(ParameterManager *pm, KRZModel *m, ScriptManager *sm, WorldWindow *window);

    // Opens a file as a layer of the map view: type 0 by its extension, type 1 as a raster.
    bool OnFileOpenRequest(QString filepath, int type);

    // The second panel: a fourth tab "KRZ Model" whose own tab widget holds the panel's tabs.
    void CreateParameterWidgets();

    WorldWindow *m_WorldWindow = nullptr;
    ScriptManager *m_ScriptManager = nullptr;
    QWidget *m_MainWidget = nullptr;
    QWidget *m_ParameterWidget = nullptr;
    ModelTool *m_ModelTool = nullptr;
    ConsoleTool *m_ConsoleTool = nullptr;
    QTabWidget *TabWidget = nullptr;
    bool m_darkui = false;
    // The interface copy of the model's step record (ModelControls::m_ModelData points here).
    MODELTOINTERFACE m_ModelData;

public slots:
    void UpdateInterfaceFromModelData() { ModelControls::UpdateInterfaceFromModelData(); }
    void newFile() { ModelControls::newFile(); }
    void open() { ModelControls::ImportRunfile(); }
    void save() { ModelControls::ExportRunfile(false); }
    void saveas() { ModelControls::ExportRunfile(true); }
    void ExportRunfile(bool saveas) { ModelControls::ExportRunfile(saveas); }
    void ExportRunfile() { ModelControls::ExportRunfile(false); }
    void ImportRunfile(QString name) { ModelControls::ImportRunfile(name); }
    void ImportRunfile() { ModelControls::ImportRunfile(); }
    void ExportRunfileList() { ModelControls::ExportRunfileList(); }
    void OnRunfileIndexChanged(int i) { ModelControls::OnRunfileIndexChanged(i); }
    void OnRunFileDeleteFromList() { ModelControls::OnRunFileDeleteFromList(); }
    void print() {}
    void cut() {}
    void copy() {}
    void paste() {}
    void SignalFunction_UIButton(QString) {}
    void start() { ModelControls::start(); }
    void pause() { ModelControls::pause(); }
    void stop() { ModelControls::stop(); }
    void OnModelPaused() { ModelControls::OnModelPaused(); }
    void OnModelStopped(bool has_error) { ModelControls::OnModelStopped(has_error); }
    void ModelPaused() { ModelControls::ModelPaused(); }
    void ModelStopped(bool has_error) { ModelControls::ModelStopped(has_error); }
    void SignalFunction_UI(QString) {}
    void SignalFunction_Bool(int) {}
    void SignalFunction_Map(int index) { ModelControls::SignalFunction_Map(index); }
    void SignalFunction_Dir(int index) { ModelControls::SignalFunction_Dir(index); }
    void SignalFunction_File(int index) { ModelControls::SignalFunction_File(index); }
    void SignalFunction_Float(int) {}
    void SignalFunction_Int(int) {}
    void SignalFunction_MultiCheck(int) {}
    // Opens one more compute-device dialog; a failing OpenCL listing is logged by the dialog.
    void Device();
    void ToggleTheme();

protected:
    // Closing the main window closes the GLFW window; the render loop then
    // ends the pass, so the main window itself stays open.
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
