/*
 * Writes a constant as one line of script and stores its value with the graph. The shared base
 * does the naming, saving and code text and asks the concrete source for the value through
 * ValueText, SaveValue and RestoreValue. Each concrete constructor creates its own input widget,
 * so those three need a fully constructed object.
 */
#include "interface/visualscripting/numbersourcemodel.h"

SourceNodeModel::SourceNodeModel(QString title, QString portName, QString type)
    : m_Title(std::move(title)), m_PortName(std::move(portName)), m_Type(std::move(type))
{
}

QString SourceNodeModel::portCaption(QtNodes::PortType type, QtNodes::PortIndex) const
{
    return type == QtNodes::PortType::None ? QString() : "Value (" + m_PortName + ")";
}

QJsonObject SourceNodeModel::save() const
{
    QJsonObject o = FunctionalNodeModel::save();
    o["value"] = SaveValue();
    return o;
}

void SourceNodeModel::restore(QJsonObject const &p)
{
    // A node saved without a value keeps what its widget shows after construction.
    const QJsonValue v = p["value"];
    if (!v.isUndefined()) {
        RestoreValue(v);
    }
}

QList<QString> SourceNodeModel::GetCodeLine(std::vector<QString>, std::vector<QString> outputs, KRZScriptEngine *)
{
    // Without an output name there is nothing to declare, so no line is written. For type int,
    // output a and value 5 the line is "int a=5;".
    if (outputs.empty()) {
        return {};
    }
    return {m_Type + " " + outputs[0] + "=" + ValueText() + ";"};
}

TextSourceModel::TextSourceModel(QString title, QString portName, QString type)
    : SourceNodeModel(std::move(title), std::move(portName), std::move(type)), m_ValueEdit(new QLineEdit())
{
    KeepWidget(m_ValueEdit);
}

SelectionSourceModel::SelectionSourceModel(QString title, QString portName, QString type,
                                           ParameterSelectionWidget *widget)
    : SourceNodeModel(std::move(title), std::move(portName), std::move(type)), m_ValueEdit(widget)
{
    KeepWidget(m_ValueEdit);
}

IntSourceModel::IntSourceModel() : SourceNodeModel("Integer Source", "Integer", "int"), m_ValueEdit(new QSpinBox())
{
    KeepWidget(m_ValueEdit);
}

DoubleSourceModel::DoubleSourceModel()
    : SourceNodeModel("Number Source", "Number", "double"), m_ValueEdit(new QDoubleSpinBox())
{
    KeepWidget(m_ValueEdit);
}

BoolSourceModel::BoolSourceModel() : SourceNodeModel("Boolean Source", "Boolean", "bool"), m_ValueEdit(new QCheckBox())
{
    KeepWidget(m_ValueEdit);
}
