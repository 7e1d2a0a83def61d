#pragma once

#include "interface/visualscripting/mapdatatype.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <memory>
#include <vector>

class KRZScriptEngine;

// The base of every visual scripting node: a validation state that the tool
// sets while it generates and runs code, and the node's script lines.
class FunctionalNodeModel : public QtNodes::NodeDataModel
{
    Q_OBJECT

public:
    FunctionalNodeModel() = default;
    // The library owns a widget it has shown; one never shown goes with its model.
    ~FunctionalNodeModel() override;

    QtNodes::NodeValidationState modelValidationState = QtNodes::NodeValidationState::Valid;
    QString modelValidationError;

    void SetValidationState(QtNodes::NodeValidationState s) { modelValidationState = s; }
    void SetValidationMessage(const QString &m) { modelValidationError = m; }

    QJsonObject save() const override { return QtNodes::NodeDataModel::save(); }
    void restore(QJsonObject const &) override {}

    QtNodes::NodeValidationState validationState() const override { return modelValidationState; }
    QString validationMessage() const override { return modelValidationError; }

    // No data flows in this program: incoming MapData is only kept, and the
    // output is always empty.
    using QtNodes::NodeDataModel::setInData;
    void setInData(std::shared_ptr<QtNodes::NodeData> data, QtNodes::PortIndex port) override;
    std::shared_ptr<QtNodes::NodeData> outData(QtNodes::PortIndex) override { return _result; }

    // inputs: the variables feeding the input ports in port order; outputs: the
    // names the output ports define, one per port. An empty list writes nothing.
    virtual QList<QString> GetCodeLine(std::vector<QString> inputs, std::vector<QString> outputs,
                                       KRZScriptEngine *engine);

protected:
    // A copy made through save and restore, for the models whose settings are
    // all in their saved object.
    template <class Model, class... Args> std::unique_ptr<QtNodes::NodeDataModel> CloneBySave(Args &&...args) const
    {
        auto copy = std::make_unique<Model>(std::forward<Args>(args)...);
        copy->restore(save());
        return copy;
    }

    // The settings widget, made without a parent.
    void KeepWidget(QWidget *w) { m_KeptWidget = w; }

    std::weak_ptr<MapData> _number1;
    std::weak_ptr<MapData> _number2;
    std::shared_ptr<MapData> _result;

private:
    QPointer<QWidget> m_KeptWidget;
};
