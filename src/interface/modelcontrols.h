#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <atomic>

#include "interface/parameterwidget.h"

class KRZModel;
class MapViewTool;
class ModelStatTool;
class ParameterManager;
class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QProgressBar;
class QSignalMapper;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
struct MODELTOINTERFACE;

// The generated parameter panel, the run files with their recent list and the run control, with
// their members. The model tool and the main window both carry them: each derives from this
// next to its widget class and declares the slots by the names used here, because the widgets
// are connected to those slots by name on `m_Self`. The two differ only in where the panel's
// tabs go, the first layout of the panel and the title of the folder dialog.
class ModelControls
{
public:
    KRZModel *m_Model = nullptr;
    // The interface copy of the model's step record; the main window owns it.
    MODELTOINTERFACE *m_ModelData = nullptr;
    ModelStatTool *m_ModelStatTool = nullptr;
    QProgressBar *m_ProgressBar = nullptr;
    QVBoxLayout *m_Layout = nullptr;
    QMenu *fileMenu = nullptr;
    QList<QVBoxLayout *> TabWidgetLayouts;
    QComboBox *m_DropDown = nullptr;
    QToolButton *m_delButton = nullptr;
    QSignalMapper *m_SignalMapper_UI = nullptr;
    QSignalMapper *m_SignalMapper_Bool = nullptr;
    QSignalMapper *m_SignalMapper_Map = nullptr;
    QSignalMapper *m_SignalMapper_Dir = nullptr;
    QSignalMapper *m_SignalMapper_File = nullptr;
    QSignalMapper *m_SignalMapper_Float = nullptr;
    QSignalMapper *m_SignalMapper_Int = nullptr;
    QSignalMapper *m_SignalMapper_MultiCheck = nullptr;
    QList<ParameterWidget> m_ParameterWidgetList;
    QIcon *icon_start = nullptr;
    QIcon *icon_pause = nullptr;
    QIcon *icon_stop = nullptr;
    QIcon *icon_open = nullptr;
    QIcon *icon_save = nullptr;
    QIcon *icon_saveas = nullptr;
    QIcon *icon_new = nullptr;
    QIcon *icon_info = nullptr;
    QAction *newAct = nullptr;
    QAction *openAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveasAct = nullptr;
    QAction *printAct = nullptr;
    QAction *exitAct = nullptr;
    QAction *startAct = nullptr;
    QAction *pauseAct = nullptr;
    QAction *stopAct = nullptr;
    QString m_Dir;
    QString m_Path_Current;
    QString m_Path_runfiles;
    MapViewTool *m_MapViewTool = nullptr;
    ParameterManager *m_ParameterManager = nullptr;

    // The members the operations below need, made as the model tool makes its own; the main
    // window's construction calls none of them.
    void CreateSignalMappers();
    void LoadIcons();
    // The actions, in the menu bar when one is given.
    void CreateActions(QMenuBar *bar);
    void CreateRunFileWidgets();
    void CreateProgressAndStats();
    // The paths of the recent list; the program folder must be set.
    void SetRunFilePaths();
    // The recent list read at start-up, then rewritten.
    void ReadRunFileList();

    // Widgets to table and back.
    void UpdateParameters();
    void UpdateInterface();

    // The operations of the slots of the same names.
    void SignalFunction_Dir(int index);
    void SignalFunction_File(int index);
    void SignalFunction_Map(int index);
    void newFile();
    void ImportRunfile(QString name = QString());
    void ExportRunfile(bool saveas = false);
    void ExportRunfileList();
    void OnRunfileIndexChanged(int i);
    void OnRunFileDeleteFromList();
    void start();
    void pause();
    void stop();
    void OnModelPaused();
    void OnModelStopped(bool has_error);
    void ModelPaused();
    void ModelStopped(bool has_error);
    void UpdateInterfaceFromModelData();

protected:
    ModelControls(QWidget *self, QString dirDialogTitle);
    virtual ~ModelControls();

    // The panel, its top-level tabs in `tabs`.
    void BuildParameterPanel(QTabWidget *tabs);
    // The step record copied into the interface's on the model thread; posts one refresh.
    void CopyStepRecord();

private:
    // The folder the dialogs start in.
    QString StartFolder() const;
    // The entry put on top of the drop-down and made current, signals blocked.
    void PutOnTop(const QString &entry);
    void ShowCritical(const QString &text);

    QWidget *m_Self;
    QString m_DirDialogTitle;
    // A refresh is posted and has not started yet: a fast run does not pile up redraws.
    std::atomic<bool> m_RefreshQueued{false};
};

// Frees the outlet series that the interface copy owns.
void FreeOutletSeries(MODELTOINTERFACE *record);
