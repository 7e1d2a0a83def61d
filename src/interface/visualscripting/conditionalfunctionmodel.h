#pragma once

#include "interface/visualscripting/variablefunctionmodel.h"

// The two-way choice: Condition, If true and If false in, one value out.
class ConditionalFunctionModel : public TypedNodeModel
{
    Q_OBJECT

public:
    ConditionalFunctionModel(QList<QString> types, std::function<void(ConditionalFunctionModel *)> reset,
                             int index_default);

    QString name() const override { return "If,Else"; }
    QString portCaption(QtNodes::PortType type, QtNodes::PortIndex index) const override;
    unsigned int nPorts(QtNodes::PortType type) const override { return type == QtNodes::PortType::In ? 3 : 1; }
    std::shared_ptr<QtNodes::NodeDataType> dataType(QtNodes::PortType type, QtNodes::PortIndex index) const override;
    std::unique_ptr<QtNodes::NodeDataModel> clone() const override;

    // One line that defines the output: t O = I0 ? I1 : I2;
    QList<QString> GetCodeLine(std::vector<QString> inputs, std::vector<QString> outputs,
                               KRZScriptEngine *engine) override;

    std::function<void(ConditionalFunctionModel *)> m_FuncReset;

protected:
    void Reset() override { m_FuncReset(this); }
    int DefaultIndex() const override { return 3; }
};
