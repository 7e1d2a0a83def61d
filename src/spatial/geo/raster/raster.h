#pragma once

#include "spatial/geo/raster/array.h"

#include <initializer_list>

// A two-dimensional grid with its georeference. (_north, _west) is the outer
// corner of row 0, column 0; _cell_sizeY is negative for north-up grids, so
// extents always add rows x _cell_sizeY to _north.
template <typename T>
class Raster : public Array<T, 2>
{
public:
    double _north = 0.0;
    double _west = 0.0;
    double _cell_size = 0.0;
    double _cell_sizeX = 0.0;
    double _cell_sizeY = 0.0;

    Raster() = default;

    // Rows of equal length; a ragged list leaves the short rows' cells 0.
    Raster(std::initializer_list<std::initializer_list<T>> rows)
    {
        size_t cols = 0;
        for (const auto &row : rows) {
            cols = row.size() > cols ? row.size() : cols;
        }
        this->_shape[0] = rows.size();
        this->_shape[1] = cols;
        this->_cells.assign(rows.size() * cols, T());
        size_t r = 0;
        for (const auto &row : rows) {
            size_t c = 0;
            for (const T &v : row) {
                this->_cells[r * cols + c] = v;
                c++;
            }
            r++;
        }
    }

    Raster(size_t nr_rows, size_t nr_cols, double north, double west, double cell_size)
        : Array<T, 2>(nr_rows, nr_cols), _north(north), _west(west), _cell_size(cell_size),
          _cell_sizeX(cell_size), _cell_sizeY(cell_size)
    {
    }

    Raster(size_t nr_rows, size_t nr_cols, double north, double west, double cell_sizeX, double cell_sizeY)
        : Array<T, 2>(nr_rows, nr_cols), _north(north), _west(west), _cell_size(cell_sizeX),
          _cell_sizeX(cell_sizeX), _cell_sizeY(cell_sizeY)
    {
    }

    size_t nr_rows() const { return this->_shape[0]; }
    size_t nr_cols() const { return this->_shape[1]; }
    size_t nr_cells() const { return this->_cells.size(); }
    double north() const { return _north; }
    double west() const { return _west; }
    double cell_size() const { return _cell_size; }
    double cell_sizeX() const { return _cell_sizeX; }
    double cell_sizeY() const { return _cell_sizeY; }

    size_t index(size_t row, size_t col) const { return row * nr_cols() + col; }

    // The first cell of a row, so that r[row][col] addresses a cell.
    T *operator[](size_t row) { return this->_cells.data() + row * nr_cols(); }
    const T *operator[](size_t row) const { return this->_cells.data() + row * nr_cols(); }

    T &cell(size_t index) { return this->_cells[index]; }
    const T &cell(size_t index) const { return this->_cells[index]; }
    T &cell(size_t row, size_t col) { return this->_cells[index(row, col)]; }
    const T &cell(size_t row, size_t col) const { return this->_cells[index(row, col)]; }
};
