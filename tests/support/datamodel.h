#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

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

} // namespace krztest
