/*
 * Keeps the cells in one flat vector with the extents beside it; the constructors set both
 * together and a move empties both in the source. Access takes a flat index and checks nothing,
 * leaving row and column arithmetic to derived grids.
 */
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

// Contiguous, row-major storage of N-dimensional cells.
template <typename T, size_t N>
class Array
{
public:
    // Its size equals the product of _shape; code that writes either member directly has to keep
    // that true.
    std::vector<T> _cells;
    // For N = 2: rows, then columns.
    std::array<size_t, N> _shape{};

    Array() = default;

    // Braces choose this constructor: for int cells, {5} is a single cell holding 5, while (5)
    // makes five zero cells.
    Array(std::initializer_list<T> values) : _cells(values)
    {
        static_assert(N == 1, "a flat value list builds a one-dimensional array");
        _shape[0] = _cells.size();
    }

    explicit Array(size_t size) : _cells(size)
    {
        static_assert(N == 1, "one size builds a one-dimensional array");
        _shape[0] = size;
    }

    Array(size_t size1, size_t size2) : _cells(size1 * size2)
    {
        static_assert(N == 2, "two sizes build a two-dimensional array");
        _shape[0] = size1;
        _shape[1] = size2;
    }

    // A moved-from array is empty, shape included.
    Array(Array &&other) noexcept : _cells(std::move(other._cells)), _shape(other._shape)
    {
        other._cells.clear();
        // Moving a std::array of numbers only copies them, so the old extents have to be cleared
        // by hand.
        other._shape = {};
    }

    Array &operator=(Array &&other) noexcept
    {
        if (this != &other) {
            _cells = std::move(other._cells);
            _shape = other._shape;
            other._cells.clear();
            other._shape = {};
        }
        return *this;
    }

    Array(const Array &) = default;
    Array &operator=(const Array &) = default;
    virtual ~Array() = default;

    size_t size() const { return _cells.size(); }
    T *data() { return _cells.data(); }
    const T *data() const { return _cells.data(); }
    T &operator[](size_t index) { return _cells[index]; }
    const T &operator[](size_t index) const { return _cells[index]; }
    const std::array<size_t, N> &shape() const { return _shape; }
};
