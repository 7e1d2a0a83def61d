#pragma once

#include "interface/visualscripting/loopfunctionmodel.h"

// The conditional loop: its last input is the condition, often wired from
// its own last inner output.
class WhileFunctionModel : public LoopNodeModel
{
    Q_OBJECT

public:
    WhileFunctionModel(QList<QString> types, std::function<void(WhileFunctionModel *)> reset, int count_default,
                       QList<int> intypes);

    QString name() const override { return "While"; }
    std::unique_ptr<QtNodes::NodeDataModel> clone() const override;

    std::function<void(WhileFunctionModel *)> m_FuncReset;

protected:
    void Reset() override { m_FuncReset(this); }
    QString LimitType() const override { return "bool"; }
    QString LimitWord() const override { return "Condition"; }
    bool RestoreOwn(QJsonObject const &p) override;
};
