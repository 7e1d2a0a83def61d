#pragma once

#include "common/error/krzerror.h"
#include "io/table/matrixtable.h"

#include <QString>

#include <climits>
#include <cmath>
#include <exception>
#include <functional>

// The driver of the table operators: applies one two-operand operation cell by
// cell to a table M1 and a second operand (a table of the same size, an int, a
// double or a text). Each column takes one form of the operation by M1's
// column type: 3 the real form, 0 and 5 (and columns without a type) the text
// form, every other code the integer form. Results are written into M1 when
// write_to_one is set, else into a copy that is returned to the caller.
//
// A null table or tables of different size (row count or longest row) are
// reported and throw the integer 1 before anything is copied or changed.
//
// The rows of a column run in parallel (one OpenMP region per column, static
// schedule); each thread writes only the cells of its own rows, so the result
// does not depend on the number of threads.
namespace
{

using TableIntFunction = std::function<int(int, int)>;
using TableRealFunction = std::function<double(double, double)>;
using TableTextFunction = std::function<QString(QString, QString)>;

// The second operand: the cells of a table, or one value in each form.
struct TableOperandCells
{
    const MatrixTable *table;
};

struct TableOperandValue
{
    int intValue = 0;
    double realValue = 0.0;
    QString textValue;
    // A text that does not convert leaves the rows of numeric columns alone.
    bool intOk = true;
    bool realOk = true;
};

inline TableOperandValue TableOperandOf(int val)
{
    TableOperandValue v;
    v.intValue = val;
    v.realValue = val;
    v.textValue = QString::number(val, 10);
    return v;
}

inline TableOperandValue TableOperandOf(double val)
{
    TableOperandValue v;
    // Truncated toward zero. The conversion is undefined for NaN and out of
    // range, so NaN gives 0 and other values are clamped to the int range.
    if (std::isnan(val)) {
        v.intValue = 0;
    } else if (val <= static_cast<double>(INT_MIN)) {
        v.intValue = INT_MIN;
    } else if (val >= static_cast<double>(INT_MAX)) {
        v.intValue = INT_MAX;
    } else {
        v.intValue = static_cast<int>(val);
    }
    v.realValue = val;
    v.textValue = QString::number(val, 'g', 6);
    return v;
}

inline TableOperandValue TableOperandOf(const QString &val)
{
    TableOperandValue v;
    v.intValue = val.toInt(&v.intOk, 10);
    v.realValue = val.toDouble(&v.realOk);
    v.textValue = val;
    return v;
}

// The value of cell (r, c) in a form; a table's missing cell gives 0, 0.0 or
// the empty text.
inline void ReadCell(const MatrixTable *t, int r, int c, int &v) { v = t->GetValueInt(r, c); }
inline void ReadCell(const MatrixTable *t, int r, int c, double &v) { v = t->GetValueDouble(r, c); }
inline void ReadCell(const MatrixTable *t, int r, int c, QString &v) { v = t->GetValueStringQ(r, c); }

// The second value of a row in a form; false skips the row.
template <typename T>
bool ReadOperand(const TableOperandCells &o, int r, int c, T &v)
{
    ReadCell(o.table, r, c, v);
    return true;
}

inline bool ReadOperand(const TableOperandValue &o, int, int, int &v) { return v = o.intValue, o.intOk; }
inline bool ReadOperand(const TableOperandValue &o, int, int, double &v) { return v = o.realValue, o.realOk; }
// A text of its own for each row: one text shared by all threads would have
// them contend for its reference count.
inline bool ReadOperand(const TableOperandValue &o, int, int, QString &v)
{
    v = QString(o.textValue.constData(), o.textValue.size());
    return true;
}

// One column, its rows in parallel. The function is also called for cells
// missing in M1 (first value 0, 0.0 or empty); SetValue then drops the
// result. A throw (only an allocation can fail here) must not leave the
// region: the first one is kept and raised after it.
template <typename T, typename Operand>
void ApplyToColumn(const MatrixTable *M1, const Operand &operand, const std::function<T(T, T)> &f,
                   MatrixTable *Target, int rows, int c)
{
    std::exception_ptr error;
#pragma omp parallel for schedule(static)
    for (int r = 0; r < rows; r++) {
        try {
            T val2;
            if (!ReadOperand(operand, r, c, val2)) {
                continue;
            }
            T val1;
            ReadCell(M1, r, c, val1);
            Target->SetValue(r, c, f(val1, val2));
        } catch (...) {
#pragma omp critical(krz_table_algebra_error)
            if (!error) {
                error = std::current_exception();
            }
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

template <typename Operand>
MatrixTable *ApplyOperatorToOperand(MatrixTable *M1, const Operand &operand, const TableIntFunction &fi,
                                    const TableRealFunction &ff, const TableTextFunction &fs, bool write_to_one)
{
    MatrixTable *Target = write_to_one ? M1 : M1->Copy();
    const int rows = M1->GetNumberOfRows();
    const int cols = rows == 0 ? 0 : M1->GetNumberOfCols();
    try {
        for (int c = 0; c < cols; c++) {
            const int type = M1->GetColumnType(c);
            if (type == 3) {
                ApplyToColumn(M1, operand, ff, Target, rows, c);
            } else if (type == 0 || type == 5) {
                ApplyToColumn(M1, operand, fs, Target, rows, c);
            } else {
                ApplyToColumn(M1, operand, fi, Target, rows, c);
            }
        }
    } catch (...) {
        if (Target != M1) {
            delete Target;
        }
        throw;
    }
    return Target;
}

// Logged with the log and standard output.
inline void RequireTable(const MatrixTable *t)
{
    if (t == nullptr) {
        AddMessage(QStringLiteral("One of the tables provided to the operator is zero"), 0);
        throw 1;
    }
}

inline MatrixTable *ApplyOperatorToMatrixTables(MatrixTable *M1, MatrixTable *M2, TableIntFunction fi,
                                                TableRealFunction ff, TableTextFunction fs, bool write_to_one)
{
    RequireTable(M1);
    RequireTable(M2);
    if (M1->GetNumberOfCols() != M2->GetNumberOfCols() || M1->GetNumberOfRows() != M2->GetNumberOfRows()) {
        // Script output only.
        AddMessageS(QStringLiteral("Could not do operation on tables of different size"), 0);
        throw 1;
    }
    return ApplyOperatorToOperand(M1, TableOperandCells{M2}, fi, ff, fs, write_to_one);
}

inline MatrixTable *ApplyOperatorToMatrixTables(MatrixTable *M1, int val, TableIntFunction fi, TableRealFunction ff,
                                                TableTextFunction fs, bool write_to_one)
{
    RequireTable(M1);
    return ApplyOperatorToOperand(M1, TableOperandOf(val), fi, ff, fs, write_to_one);
}

inline MatrixTable *ApplyOperatorToMatrixTables(MatrixTable *M1, double val, TableIntFunction fi,
                                                TableRealFunction ff, TableTextFunction fs, bool write_to_one)
{
    RequireTable(M1);
    return ApplyOperatorToOperand(M1, TableOperandOf(val), fi, ff, fs, write_to_one);
}

inline MatrixTable *ApplyOperatorToMatrixTables(MatrixTable *M1, QString val, TableIntFunction fi,
                                                TableRealFunction ff, TableTextFunction fs, bool write_to_one)
{
    RequireTable(M1);
    return ApplyOperatorToOperand(M1, TableOperandOf(val), fi, ff, fs, write_to_one);
}

} // namespace
