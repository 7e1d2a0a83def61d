#pragma once

#include "interface/layer/uilayer.h"

#include <QMap>
#include <QString>

#include <functional>

// Builds an empty layer of a saved type name, so that a scene can restore it.
class UILayerTypeRegistry
{
public:
    // A new default-constructed layer, owned by the caller.
    using Creator = std::function<UILayer *()>;

    // Registers T under the name its layertypeName() gives; a later class of
    // the same name does not replace an earlier one.
    template <typename T>
    void registerModel()
    {
        Creator creator = [] { return new T(); };
        UILayer *probe = creator();
        const QString name = probe->layertypeName();
        delete probe;
        if (!_registeredItemCreators.contains(name)) {
            _registeredItemCreators.insert(name, creator);
        }
    }

    // Null when no type of that name is registered.
    UILayer *create(const QString &name) const
    {
        const auto it = _registeredItemCreators.constFind(name);
        return it == _registeredItemCreators.constEnd() ? nullptr : it.value()();
    }

    bool isRegistered(QString name) const { return _registeredItemCreators.contains(name); }

private:
    QMap<QString, Creator> _registeredItemCreators;
};
