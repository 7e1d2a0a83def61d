#pragma once

#include "interface/visualscripting/functionalnodemodel.h"

#include <QComboBox>

#include <functional>

// A node of one chosen type: its settings widget is the type selector, and a
// new type replaces the node through the reset function.
class TypedNodeModel : public FunctionalNodeModel
{
    Q_OBJECT

public:
    TypedNodeModel(QList<QString> types, int index_default);

    QString caption() const override { return name(); }
    bool captionVisible() const override { return true; }
    bool portCaptionVisible(QtNodes::PortType, QtNodes::PortIndex) const override { return true; }
    QWidget *embeddedWidget() override { return m_ComboBox; }

    QJsonObject save() const override;
    void restore(QJsonObject const &p) override;

    QList<QString> m_Types;
    int m_IndexType = 0;
    QComboBox *m_ComboBox;

public slots:
    void OnTypeChanged(int index);

protected:
    virtual void Reset() = 0;
    // The type index used for a saved index outside the list.
    virtual int DefaultIndex() const = 0;
    QString Type() const { return m_Types.value(m_IndexType); }
};

class VariableFunctionModel : public TypedNodeModel
{
    Q_OBJECT

public:
    VariableFunctionModel(QList<QString> types, std::function<void(VariableFunctionModel *)> reset, int index_default);

    QString name() const override { return "Variable"; }
    QString portCaption(QtNodes::PortType type, QtNodes::PortIndex index) const override;
    unsigned int nPorts(QtNodes::PortType type) const override { return type == QtNodes::PortType::In ? 2 : 1; }
    std::shared_ptr<QtNodes::NodeDataType> dataType(QtNodes::PortType, QtNodes::PortIndex) const override
    {
        return GetDataFromTypeName(Type());
    }
    std::unique_ptr<QtNodes::NodeDataModel> clone() const override;

    std::function<void(VariableFunctionModel *)> m_FuncReset;

protected:
    void Reset() override { m_FuncReset(this); }
    int DefaultIndex() const override { return 0; }
};
