#pragma once

#include "interface/visualscripting/nodeeditor.h"

#include <QList>
#include <QString>

#include <memory>

// Port types of the visual scripting nodes: script type names. No data travels
// along the connections (the graph only becomes code), so the data classes carry
// nothing but their type.

static inline std::shared_ptr<QtNodes::NodeDataType> GetDataFromTypeName(const QString &name)
{
    static const QStringList known = {"Map",    "Shapes", "Table", "PointCloud", "BoundingBox",   "string",  "bool",
                                      "double", "float",  "int",   "Point",      "GeoProjection", "MapArray"};
    const QString id = known.contains(name) ? name : QStringLiteral("unknown");
    return std::make_shared<QtNodes::NodeDataType>(id, id);
}

// The types that the program-flow and variable nodes offer; saved graphs hold
// indexes into this list.
static inline QList<QString> VariableTypeList()
{
    return {"Map",   "GeoProjection", "Shapes", "Table",  "PointCloud", "MapArray", "BoundingBox",
            "Point", "bool",          "double", "float",  "int",        "string"};
}

class intData : public QtNodes::NodeData
{
public:
    std::shared_ptr<QtNodes::NodeDataType> type() const override { return GetDataFromTypeName("int"); }
};

class floatData : public QtNodes::NodeData
{
public:
    std::shared_ptr<QtNodes::NodeDataType> type() const override { return GetDataFromTypeName("float"); }
};

class doubleData : public QtNodes::NodeData
{
public:
    std::shared_ptr<QtNodes::NodeDataType> type() const override { return GetDataFromTypeName("double"); }
};

// Accepted by the models' setInData; nothing creates one.
class MapData : public QtNodes::NodeData
{
public:
    std::shared_ptr<QtNodes::NodeDataType> type() const override { return GetDataFromTypeName("Map"); }
};

// The converters drop their argument and give a fresh object of their target type.
template <class Target> struct NodeDataConverter
{
    std::shared_ptr<QtNodes::NodeData> operator()(std::shared_ptr<QtNodes::NodeData>) const
    {
        return std::make_shared<Target>();
    }
};

using BoolToIntConverter = NodeDataConverter<intData>;
using DoubleToIntConverter = NodeDataConverter<intData>;
using FloatToIntConverter = NodeDataConverter<intData>;
using IntToFloatConverter = NodeDataConverter<floatData>;
using DoubleToFloatConverter = NodeDataConverter<floatData>;
using FloatToDoubleConverter = NodeDataConverter<doubleData>;
using IntToDoubleConverter = NodeDataConverter<doubleData>;
