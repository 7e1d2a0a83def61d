#include "interface/mapview/mapviewtool.h"

MapViewTool::MapViewTool(QWidget *parent) : QWidget(parent) {}

// No view-layer function exists yet, so none is declared.
void MapViewTool::SetScriptFunctions(ScriptManager *) {}
