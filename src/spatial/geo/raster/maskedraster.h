#pragma once

#include "spatial/geo/raster/raster.h"

#include <cstdint>
#include <cstring>

// A missing cell has every bit set (for a float, a NaN). Missing cells are
// found by their bits, never by comparing values.
template <typename T>
inline bool KRZIsMissingValue(const T &v)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (unsigned char b : bytes) {
        if (b != 0xFF) {
            return false;
        }
    }
    return true;
}

template <>
inline bool KRZIsMissingValue<float>(const float &v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return bits == 0xFFFFFFFFu;
}

template <typename T>
inline T KRZMissingValue()
{
    T v;
    std::memset(&v, 0xFF, sizeof(T));
    return v;
}

template <typename T>
class MaskedRaster : public Raster<T>
{
public:
    using Raster<T>::Raster;

    bool is_mv(size_t index) const { return KRZIsMissingValue(this->_cells[index]); }
    bool is_mv(size_t row, size_t col) const { return is_mv(this->index(row, col)); }

    void set_mv(size_t index) { this->_cells[index] = KRZMissingValue<T>(); }
    void set_mv(size_t row, size_t col) { set_mv(this->index(row, col)); }

    void set_all_mv()
    {
        if (!this->_cells.empty()) {
            std::memset(static_cast<void *>(this->_cells.data()), 0xFF, this->_cells.size() * sizeof(T));
        }
    }

    // Every cell equal to value (by value: 0 also matches -0) becomes missing.
    void replace_with_mv(const T &value)
    {
        for (T &c : this->_cells) {
            if (c == value) {
                c = KRZMissingValue<T>();
            }
        }
    }

    // cell x scale + offset; missing cells stay missing.
    void offsetscale(const T &scale, const T &offset)
    {
        for (T &c : this->_cells) {
            if (!KRZIsMissingValue(c)) {
                c = c * scale + offset;
            }
        }
    }
};
