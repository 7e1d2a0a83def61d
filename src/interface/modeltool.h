/*
 * Joins a Qt widget to the shared ModelControls behaviour. A signal or model callback arrives at a
 * slot here, and most slots forward at once to the base function of the same or a related name, so
 * the work and nearly all the state stay in ModelControls.
 */
#pragma once

#include <QWidget>

#include "interface/modelcontrols.h"

class QTabWidget;

// The "KRZ Model" tab: the menu row with the run-file drop-down, the generated parameter panel,
// the "Simulation Stats" page and the progress bar. It binds the model's three callbacks.
class ModelTool : public QWidget, public ModelControls
{
    Q_OBJECT
public:
    // The pointers are stored, not owned; `m` is used at once to register the callbacks and must
    // not be null.
    ModelTool(KRZModel *m, MODELTOINTERFACE *minterface, MapViewTool *mpview, ParameterManager *pm, QWidget *parent);

    // The model's step callback (model thread).
    void OnModelStepDone();

    // Must exist before CreateParameterWidgets, which hands it to the base as the place for the
    // panel's tabs.
    QTabWidget *m_TabWidget = nullptr;

public slots:
    // The ModelControls:: prefix is essential in these forwards: a slot hides the base function of
    // its name, so an unqualified call would call the slot itself without end.
    void UpdateInterfaceFromModelData() { ModelControls::UpdateInterfaceFromModelData(); }
    void newFile() { ModelControls::newFile(); }
    void open() { ModelControls::ImportRunfile(); }
    void save() { ModelControls::ExportRunfile(false); }
    void saveas() { ModelControls::ExportRunfile(true); }
    void SignalFunction_UIButton(QString) {}
    void ExportRunfile(bool saveas) { ModelControls::ExportRunfile(saveas); }
    void ExportRunfile() { ModelControls::ExportRunfile(false); }
    void ImportRunfile(QString name) { ModelControls::ImportRunfile(name); }
    void ImportRunfile() { ModelControls::ImportRunfile(); }
    void ExportRunfileList() { ModelControls::ExportRunfileList(); }
    void OnRunfileIndexChanged(int i) { ModelControls::OnRunfileIndexChanged(i); }
    void OnRunFileDeleteFromList() { ModelControls::OnRunFileDeleteFromList(); }
    void CreateParameterWidgets() { BuildParameterPanel(m_TabWidget); }
    void UpdateParameters() { ModelControls::UpdateParameters(); }
    void UpdateInterface() { ModelControls::UpdateInterface(); }
    void start() { ModelControls::start(); }
    void pause() { ModelControls::pause(); }
    void stop() { ModelControls::stop(); }
    // The model's callbacks call this and OnModelStopped directly, not through a queued signal, so
    // both run on the thread the model calls from.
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
};
