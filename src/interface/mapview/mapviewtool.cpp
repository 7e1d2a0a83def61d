#include "interface/mapview/mapviewtool.h"

#include <QComboBox>
#include <QVBoxLayout>

MapViewTool::MapViewTool(KRZModel *, MODELTOINTERFACE *, WorldWindow *, QTabWidget *, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_map_combo = new QComboBox();
    m_map_combo->addItem("Default");
    layout->addWidget(m_map_combo);
    layout->addStretch();
}

// No view-layer function exists yet, so none is declared.
void MapViewTool::SetScriptFunctions(ScriptManager *) {}
