#pragma once

#include <QWidget>

class KRZModel;
class QComboBox;
class QTabWidget;
class ScriptManager;
class WorldWindow;
struct MODELTOINTERFACE;

// The "Map View" tab.
class MapViewTool : public QWidget
{
    Q_OBJECT
public:
    MapViewTool(KRZModel *model, MODELTOINTERFACE *minterface, WorldWindow *window, QTabWidget *tabs, QWidget *parent);

    // Declares the view-layer functions for scripts.
    void SetScriptFunctions(ScriptManager *sm);

    // The model's display maps; the model tool fills it.
    QComboBox *m_map_combo = nullptr;
};
