#pragma once

#include "interface/visualscripting/functionalnodemodel.h"
#include "scripting/scriptcatalogue.h"

class ScriptManager;

// The node of one script function: a global function, a method, a member
// operator, a constructor, or an operator on base types that the tool itself
// describes. Everything it shows and writes comes from the record.
class MapFunctionModel : public FunctionalNodeModel
{
    Q_OBJECT

public:
    MapFunctionModel(ScriptFunctionInfo f, ScriptManager *sm);

    QString caption() const override;
    bool captionVisible() const override { return true; }
    QString portCaption(QtNodes::PortType type, QtNodes::PortIndex index) const override;
    bool portCaptionVisible(QtNodes::PortType, QtNodes::PortIndex) const override { return true; }
    QString name() const override;
    unsigned int nPorts(QtNodes::PortType type) const override;
    std::shared_ptr<QtNodes::NodeDataType> dataType(QtNodes::PortType type, QtNodes::PortIndex index) const override;
    QWidget *embeddedWidget() override { return nullptr; }
    std::unique_ptr<QtNodes::NodeDataModel> clone() const override;

    QList<QString> GetCodeLine(std::vector<QString> inputs, std::vector<QString> outputs,
                               KRZScriptEngine *engine) override;

    const ScriptFunctionInfo &Function() const { return m_Function; }

private:
    int ParamCount() const;
    int ParamTypeId(int i) const;
    int ReturnTypeId() const;
    // The member operator symbol and readable name of a method, with the four
    // fixed comparison names; empty for a method that is no operator.
    QString MemberSymbol() const;
    QString MemberOperatorName() const;
    bool MemberReversed() const;
    bool IsMemberOperator() const { return m_Function.is_member && !MemberSymbol().isEmpty(); }
    // The symbol that a base-type operator writes: the logical forms on bools.
    QString BaseOperatorCodeSymbol() const;
    QString ParameterList(KRZScriptEngine *engine) const;

    ScriptFunctionInfo m_Function;
    ScriptManager *m_ScriptManager;
};
