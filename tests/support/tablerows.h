#pragma once

#include "io/table/matrixtable.h"

#include <QString>
#include <QVector>

#include <vector>

namespace krztest {

// A table's cells as plain rows, for building fixtures and comparing results.
using Rows = std::vector<std::vector<QString>>;

inline Rows RowsOf(const MatrixTable &t)
{
    Rows rows;
    for (int r = 0; r < t.GetNumberOfRows(); r++) {
        std::vector<QString> row;
        for (const QString *cell : *t.m_Data.at(r)) {
            row.push_back(*cell);
        }
        rows.push_back(row);
    }
    return rows;
}

// Replaces the cells; rows keep their own lengths.
inline void Fill(MatrixTable &t, const Rows &rows)
{
    t.Empty();
    for (const auto &row : rows) {
        auto *cells = new QVector<QString *>();
        for (const QString &c : row) {
            cells->append(new QString(c));
        }
        t.m_Data.append(cells);
    }
}

} // namespace krztest
