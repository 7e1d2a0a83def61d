#pragma once

#include "interface/visualscripting/functionalnodemodel.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include <functional>

// The loops: per loop variable k the inputs In (2k) and Loop (2k+1, fed back
// from the body) and the outputs Out (2k, after the loop) and Loop (2k+1,
// inside the body); the last input is the count or the condition. A change of
// shape replaces the node through the reset function.
class LoopNodeModel : public FunctionalNodeModel
{
    Q_OBJECT

public:
    LoopNodeModel(QList<QString> types, int count_default, QList<int> intypes);

    QString caption() const override { return name(); }
    bool captionVisible() const override { return true; }
    QString portCaption(QtNodes::PortType type, QtNodes::PortIndex index) const override;
    bool portCaptionVisible(QtNodes::PortType, QtNodes::PortIndex) const override { return true; }
    unsigned int nPorts(QtNodes::PortType type) const override;
    std::shared_ptr<QtNodes::NodeDataType> dataType(QtNodes::PortType type, QtNodes::PortIndex index) const override;
    QWidget *embeddedWidget() override { return m_Widget; }

    QJsonObject save() const override;
    void restore(QJsonObject const &p) override;

    QList<QString> m_Types;
    QList<int> m_IndexTypes;
    int m_Count = 0;

protected:
    virtual void Reset() = 0;
    // The last input: "Iterations (int)" or "Condition (bool)".
    virtual QString LimitType() const = 0;
    virtual QString LimitWord() const = 0;
    // Rows above the type rows ("Loop" has its iteration count).
    virtual void AddTopRows() {}
    // Reads the keys of the subclass; false leaves the node unchanged.
    virtual bool RestoreOwn(QJsonObject const &p) = 0;
    void BuildRows();
    QString TypeAt(int k) const { return m_Types.value(m_IndexTypes.value(k)); }

    QGroupBox *m_Widget;
    QVBoxLayout *m_Layout;
};

class LoopFunctionModel : public LoopNodeModel
{
    Q_OBJECT

public:
    LoopFunctionModel(QList<QString> types, std::function<void(LoopFunctionModel *)> reset, int count_default,
                      QList<int> intypes, int iterations);

    QString name() const override { return "Loop"; }
    std::unique_ptr<QtNodes::NodeDataModel> clone() const override;
    QJsonObject save() const override;

    int m_Iterations = 1;
    std::function<void(LoopFunctionModel *)> m_FuncReset;

protected:
    void Reset() override { m_FuncReset(this); }
    QString LimitType() const override { return "int"; }
    QString LimitWord() const override { return "Iterations"; }
    void AddTopRows() override;
    bool RestoreOwn(QJsonObject const &p) override;
};
