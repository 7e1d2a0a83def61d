#pragma once

// Include this before any node editor header. The packaged library was built
// with cached hash codes in its QString-keyed maps, while our compiler does not
// cache them for QString: the registry maps that our inline code fills would
// never be found by the library's own lookups (every create, menu placement
// and load would fail). Declaring the hash as slow makes both sides cache.

#include <QString>

#include <functional>
#include <type_traits>

namespace std {
template <> struct __is_fast_hash<hash<QString>> : false_type
{
};
} // namespace std

#include <nodes/Connection>
#include <nodes/ConnectionStyle>
#include <nodes/DataModelRegistry>
#include <nodes/FlowScene>
#include <nodes/FlowView>
#include <nodes/Node>
#include <nodes/NodeData>
#include <nodes/NodeDataModel>
#include <nodes/TypeConverter>
