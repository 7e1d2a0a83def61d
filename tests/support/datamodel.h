#pragma once

#include "spatial/geo/raster/ctmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace krztest {

// Frees a shape, feature, layer or shape file as its owner does: Destroy,
// then delete.
struct DestroyThenDelete
{
    template <typename T>
    void operator()(T *o) const
    {
        o->Destroy();
        delete o;
    }
};
template <typename T>
using Owned = std::unique_ptr<T, DestroyThenDelete>;

template <typename T>
Owned<T> Own(T *o)
{
    return Owned<T>(o);
}

// A float's bit pattern, which tells the missing value (all bits set) from
// other NaNs.
inline uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof(b));
    return b;
}

inline float FromBits(uint32_t b)
{
    float v;
    std::memcpy(&v, &b, sizeof(v));
    return v;
}

// A new map of rows x cols cells, all `value`, at origin 0 with cell size 1,
// without projection or name; owned by the caller.
inline cTMap *FilledMap(int rows, int cols, float value)
{
    auto *map = new cTMap(MaskedRaster<float>(rows, cols, 0.0, 0.0, 1.0), QString(), QString(), false);
    std::fill(map->data.data(), map->data.data() + map->data.nr_cells(), value);
    return map;
}

// cols x rows cells given row by row from row 0, at west `west` and `north`
// with the signed cell sizes; an empty crs is the generic projection.
inline std::unique_ptr<cTMap> MapOf(int rows, int cols, const std::vector<float> &cells, double north, double csx,
                                    double csy, const QString &crs = QString(), double west = 0.0)
{
    auto map = std::make_unique<cTMap>(MaskedRaster<float>(rows, cols, north, west, csx, csy), crs, "m", false);
    std::copy(cells.begin(), cells.end(), map->data.data());
    return map;
}

} // namespace krztest
