#pragma once

#include <QWidget>

class ScriptManager;

// The "Map View" tab.
class MapViewTool : public QWidget
{
    Q_OBJECT
public:
    explicit MapViewTool(QWidget *parent);

    // Declares the view-layer functions for scripts.
    void SetScriptFunctions(ScriptManager *sm);
};
