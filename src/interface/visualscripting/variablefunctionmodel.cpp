/*
 * Implements nodes whose data type is picked in a combo box, and the conditional node that writes
 * a ternary expression. A pick stores the new index and calls the reset function, which replaces
 * the node by a clone built with that index. Loading a saved node sets the index directly and
 * skips the replacement. The type is kept as a position in the type list, so the order of that
 * list is part of the saved format.
 */
#include "interface/visualscripting/variablefunctionmodel.h"

#include "common/error/krzerror.h"
#include "interface/visualscripting/conditionalfunctionmodel.h"
#include "scripting/scriptengine.h"

#include <QJsonValue>
#include <QSignalBlocker>

#include <iostream>

using QtNodes::PortIndex;
using QtNodes::PortType;

TypedNodeModel::TypedNodeModel(QList<QString> types, int index_default)
    : m_Types(std::move(types)), m_IndexType(index_default), m_ComboBox(new QComboBox())
{
    // The selector is filled before the signal is connected. Otherwise these calls would reach
    // OnTypeChanged and the pure virtual Reset while the object is still under construction.
    m_ComboBox->addItems(m_Types);
    m_ComboBox->setCurrentIndex(m_IndexType);
    connect(m_ComboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(OnTypeChanged(int)));
    KeepWidget(m_ComboBox);
}

void TypedNodeModel::OnTypeChanged(int index)
{
    // Stored before Reset, because clone passes this index on to the replacement.
    m_IndexType = index;
    Reset();
    std::cout << "variable type changed " << std::endl;
}

QJsonObject TypedNodeModel::save() const
{
    QJsonObject o = FunctionalNodeModel::save();
    o["type"] = m_IndexType;
    return o;
}

void TypedNodeModel::restore(QJsonObject const &p)
{
    if (!p.contains("type")) {
        return;
    }
    int index = p["type"].toInt();
    // With 10 types the valid indexes are 0 to 9; a saved 12 is reported and replaced by the
    // default of the node kind.
    if (index < 0 || index >= m_Types.size()) {
        AddMessage(name() + ": type index " + QString::number(index) + " is not a known type; using " +
                       QString::number(DefaultIndex()),
                   0);
        index = DefaultIndex();
    }
    // Set by hand because the blocked signal will not do it through OnTypeChanged.
    m_IndexType = index;
    // Restoring sets the selector without rebuilding the node.
    const QSignalBlocker block(m_ComboBox);
    m_ComboBox->setCurrentIndex(index);
}

VariableFunctionModel::VariableFunctionModel(QList<QString> types, std::function<void(VariableFunctionModel *)> reset,
                                             int index_default)
    : TypedNodeModel(std::move(types), index_default), m_FuncReset(std::move(reset))
{
}

QString VariableFunctionModel::portCaption(PortType type, PortIndex index) const
{
    const QString t = " (" + Type() + ")";
    if (type == PortType::In) {
        return (index == 0 ? "Set" : "Update") + t;
    }
    return type == PortType::Out ? "Value" + t : QString();
}

std::unique_ptr<QtNodes::NodeDataModel> VariableFunctionModel::clone() const
{
    // The current index becomes the default of the clone, so the replacement opens with the type
    // just chosen.
    return std::make_unique<VariableFunctionModel>(m_Types, m_FuncReset, m_IndexType);
}

ConditionalFunctionModel::ConditionalFunctionModel(QList<QString> types,
                                                   std::function<void(ConditionalFunctionModel *)> reset,
                                                   int index_default)
    : TypedNodeModel(std::move(types), index_default), m_FuncReset(std::move(reset))
{
}

QString ConditionalFunctionModel::portCaption(PortType type, PortIndex index) const
{
    if (type == PortType::In) {
        if (index == 0) {
            return "Condition (bool)";
        }
        return (index == 1 ? "If true (" : "If false (") + Type() + ")";
    }
    return type == PortType::Out ? "Out " + Type() : QString();
}

std::shared_ptr<QtNodes::NodeDataType> ConditionalFunctionModel::dataType(PortType type, PortIndex index) const
{
    if (type == PortType::None) {
        return std::make_shared<QtNodes::NodeDataType>("Map", "Map");
    }
    // The condition is bool whatever type is selected; both branches and the output share the
    // selected type.
    return GetDataFromTypeName(type == PortType::In && index == 0 ? QString("bool") : Type());
}

std::unique_ptr<QtNodes::NodeDataModel> ConditionalFunctionModel::clone() const
{
    return std::make_unique<ConditionalFunctionModel>(m_Types, m_FuncReset, m_IndexType);
}

QList<QString> ConditionalFunctionModel::GetCodeLine(std::vector<QString> inputs, std::vector<QString> outputs,
                                                     KRZScriptEngine *engine)
{
    // The inputs count by position: condition, value if true, value if false.
    if (inputs.size() != 3 || outputs.size() != 1) {
        std::cout << "input parameters do not match parameter count " << std::endl;
        return {};
    }
    // The engine may know the selector's type name under another script name; without an engine or
    // a match the selector's name is used. With int, inputs c, a, b and output r, the line is "int
    // r = c ? a : b;".
    QString t = engine != nullptr ? engine->GetTypeNameFromUIName(Type()) : QString();
    if (t.isEmpty()) {
        t = Type();
    }
    return {t + " " + outputs[0] + " = " + inputs[0] + " ? " + inputs[1] + " : " + inputs[2] + ";"};
}
