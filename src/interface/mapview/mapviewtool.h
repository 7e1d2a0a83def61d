#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "interface/mapview/layerwidget.h"

#include <atomic>
#include <functional>

class EditorWidget;
class GeoWindowState;
class KRZModel;
class LayerWidget;
class ListWidgetE;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class ScriptManager;
class ShapeFile;
class SwitchButton;
class UILayer;
class UILayerEditor;
class VideoCapture;
class WorldWindow;
class cTMap;
struct MODELTOINTERFACE;

// The "Map View" tab: the world window's user layers as rows, the add-layer
// buttons, scenes, the view's coordinate system, image and video capture, the
// time animation and the view-layer functions for scripts.
//
// Locks: the world window's operations take its layer lock themselves, so
// nothing here calls one while holding it. The rebuild, the focus relay and
// the video frame wait neither for the layer lock nor for the render locks
// while the manager runs its table dialog (the render thread may hold them
// waiting for that dialog): they re-arm a single-shot timer instead.
class MapViewTool : public QWidget
{
    Q_OBJECT
public:
    MapViewTool(KRZModel *m, MODELTOINTERFACE *minterface, WorldWindow *w, QTabWidget *tabwidget, QWidget *parent);
    ~MapViewTool() override;

    // Declares the view-layer functions for scripts.
    void SetScriptFunctions(ScriptManager *sm);

    // View-layer functions (script threads); they take the world window's
    // lock only through its own operations.
    int AddLayerFromScript(cTMap *m, QString name, bool removeable);
    int AddLayerFromScript(ShapeFile *s, QString name, bool removeable);
    void RemoveLayerFromScript(int id);
    void ReplaceLayerFromScript(int id, cTMap *m);
    void ReplaceLayerFromScript(int id, ShapeFile *s);
    int GetLayerMapId(QString name);
    int GetLayerShapesId(QString name);
    cTMap *ScriptGetLayerMap(int id);
    ShapeFile *ScriptGetLayerShapeFile(int id);

    // The off-screen view state of a capture of w by h pixels over the current look.
    GeoWindowState CaptureState(int w, int h);
    // The bit rate (bit/s) of a recording of w by h pixels.
    static int VideoBitRate(int w, int h);

    // The one layer edit under way; the rows start and stop it.
    LayerEditSession *Edits() { return &m_Edit; }

    // The row widgets, first row first.
    QList<LayerWidget *> Rows() const;

    WorldWindow *m_WorldWindow = nullptr;
    QComboBox *m_map_combo = nullptr;
    KRZModel *m_Model = nullptr;
    MODELTOINTERFACE *m_ModelData = nullptr;
    ListWidgetE *m_Layers = nullptr;
    QTabWidget *m_ParentTabWidget = nullptr;
    QLabel *CRSLabel = nullptr;
    QTimer m_VideoTimer;
    QToolButton *m_RecordButton = nullptr;
    QToolButton *m_StopButton = nullptr;
    QToolButton *m_DelButton = nullptr;
    QDoubleSpinBox *m_FPSBox = nullptr;
    QDoubleSpinBox *m_RecordFPSBox = nullptr;
    QSpinBox *m_WidthBox = nullptr;
    QSpinBox *m_HeightBox = nullptr;
    QLineEdit *m_RecordFile = nullptr;
    VideoCapture *m_VideoCapture = nullptr;
    QToolButton *m_RecordImButton = nullptr;
    QSpinBox *m_WidthImBox = nullptr;
    QSpinBox *m_HeightImBox = nullptr;
    QLineEdit *m_RecordImFile = nullptr;
    SwitchButton *m_3DButton = nullptr;
    SwitchButton *m_3DGlobeButton = nullptr;
    QTimer *m_AnimateTimer = nullptr;
    // Rebuilds of the list so far.
    int m_Rebuilds = 0;

public slots:
    void OnSelectedLayerChanged();
    void OnCRSPressed();
    void OnAddPressed();
    void OnAddRasterMemoryPressed();
    void OnAddRasterStreamPressed();
    void OnAddRasterTimeSeriesPressed();
    void OnAddRasterDuoPressed();
    void OnAddRasterNewPressed();
    void OnAddVNewPressed();
    void OnAddVPressed();
    void OnAddEVOceanPressed();
    void OnAddEVSkyPressed();
    void OnAddEVCloudPressed();
    void OnAddEVObjectPressed();
    void OnAddWebPressed();
    void OnAddWebDEMPressed();
    void OnListOrderChanged();
    void OnLayerDataChanged();
    void OnMapIndexChanged(int index);
    void OnImageRecord();
    void OnVideoRecord();
    void OnVideoStop();
    void OnVideoDel();
    void GetVideoFrame();
    void OnLinesToggled(bool);
    void OnUIToggled(bool);
    void OnLegendToggled(bool);
    void onUIScaleChanged(double);
    void On3DToggled(bool);
    void On3DGlobeToggled(bool);
    void AnimationUpdate();
    void OnFocusLocationChanged();
    void SavePressed();
    void SaveAsPressed();
    void NewPressed();
    void LoadPressed();

private:
    // Construction steps.
    QToolButton *MakeToolButton(const QString &icon, bool menu);
    QAction *MakeAction(const QString &text, const QString &tip, const char *slot);
    QWidget *BuildTitleBar();
    void BuildSections(class QVBoxLayout *layout);
    // The manager's table dialog runs (its requester holds the render and layer locks).
    bool DialogOpen() const;
    // True while the dialog runs: the caller then re-arms slot with a
    // single-shot timer and returns.
    bool DeferDuringDialog(const char *slot);
    // Adds a layer built from chosen files, or drops a null one.
    void AddBuilt(UILayer *l);
    // The chosen raster files when all exist; else the critical message for the first missing one, and none.
    QStringList ExistingRasterFiles(const QStringList &files);
    void SaveScene();
    // Ends the recording: the encoder finished with save, deleted, the tab idle.
    void EndRecording(bool save);
    void SetRecordingInputs(bool recording);
    // Styles and adds a layer built for a script; its id.
    int AddScriptLayer(UILayer *l);
    // Replaces the layer of id by build(its name, its native flag), with its style.
    void ReplaceScriptLayer(int id, const std::function<UILayer *(QString, bool)> &build);
    // The script functions refuse the edited layer, with a level-0 line.
    bool RefusedForEdit(UILayer *l, const char *what);

    QString m_Dir;
    LayerEditSession m_Edit;
    bool m_NullFrameLogged = false;
    // A row's layer has time steps (as of the last rebuild).
    bool m_HasTimeLayers = false;
    std::atomic<bool> m_RebuildQueued{false};
};
