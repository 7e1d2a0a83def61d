/*
 * Supplies the base node's defaults: arriving map data is only held weakly, no script lines are
 * written, and an unadopted settings widget dies with its model.
 */
#include "interface/visualscripting/functionalnodemodel.h"

void FunctionalNodeModel::setInData(std::shared_ptr<QtNodes::NodeData> data, QtNodes::PortIndex port)
{
    // Data of another type casts to null and empties the slot.
    std::shared_ptr<MapData> map = std::dynamic_pointer_cast<MapData>(data);
    (port == 0 ? _number1 : _number2) = map;
}

QList<QString> FunctionalNodeModel::GetCodeLine(std::vector<QString>, std::vector<QString>, KRZScriptEngine *)
{
    return {};
}

FunctionalNodeModel::~FunctionalNodeModel()
{
    if (m_KeptWidget != nullptr && m_KeptWidget->parent() == nullptr && m_KeptWidget->graphicsProxyWidget() == nullptr) {
        delete m_KeptWidget;
    }
}
