#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <string>

// The table operators, one line per operation: the member name, its element
// functions (TableElement in math/table/tableelementfunctions.h), its group
// (New: a new table; Assign: in place) and its operand kinds (T another table,
// I int, D double, S text).
#define KRZ_TABLE_OPERATORS(X) \
    X(AS_OpAdd, Add, New, TIDS) \
    X(AS_OpAdd_r, AddR, New, IDS) \
    X(AS_OpAddAssign, Add, Assign, TIDS) \
    X(AS_OpSub, Sub, New, TID) \
    X(AS_OpSub_r, SubR, New, ID) \
    X(AS_OpSubAssign, Sub, Assign, TID) \
    X(AS_OpMul, Mul, New, TID) \
    X(AS_OpMul_r, Mul, New, ID) \
    X(AS_OpMulAssign, Mul, Assign, TID) \
    X(AS_OpDiv, Div, New, TID) \
    X(AS_OpDiv_r, DivR, New, ID) \
    X(AS_OpDivAssign, Div, Assign, TID) \
    X(AS_OpMod, Mod, New, TID) \
    X(AS_OpMod_r, ModR, New, ID) \
    X(AS_OpModAssign, Mod, Assign, TID) \
    X(AS_OpPow, Pow, New, TID) \
    X(AS_OpPow_r, PowR, New, ID) \
    X(AS_OpPowAssign, Pow, Assign, TID) \
    X(AS_EqualTo, EqualTo, New, TIDS) \
    X(AS_EqualTo_r, EqualToR, New, IDS) \
    X(AS_NotEqualTo, NotEqualTo, New, TIDS) \
    X(AS_NotEqualTo_r, NotEqualToR, New, IDS) \
    X(AS_LargerThen, LargerThen, New, TID) \
    X(AS_LargerThen_r, LargerThenR, New, ID) \
    X(AS_SmallerThen, SmallerThen, New, TID) \
    X(AS_SmallerThen_r, SmallerThenR, New, ID) \
    X(AS_LargerEqualThen, LargerEqualThen, New, TID) \
    X(AS_LargerEqualThen_r, LargerEqualThenR, New, ID) \
    X(AS_SmallerEqualThen, SmallerEqualThen, New, TID) \
    X(AS_SmallerEqualThen_r, SmallerEqualThenR, New, ID) \
    X(AS_And, And, New, TID) \
    X(AS_And_r, AndR, New, ID) \
    X(AS_AndAssign, And, Assign, TID) \
    X(AS_Or, Or, New, TID) \
    X(AS_Or_r, OrR, New, ID) \
    X(AS_OrAssign, Or, Assign, TID) \
    X(AS_Xor, Xor, New, TID) \
    X(AS_Xor_r, XorR, New, ID) \
    X(AS_XorAssign, Xor, Assign, TID) \
    X(AS_Assign, Assign, Assign, IDS)

// F once per operand kind of an operation.
#define KRZ_TABLE_OPERANDS_TIDS(F, name, op, group) \
    F(name, op, group, MatrixTable *) F(name, op, group, int) F(name, op, group, double) F(name, op, group, QString)
#define KRZ_TABLE_OPERANDS_TID(F, name, op, group) \
    F(name, op, group, MatrixTable *) F(name, op, group, int) F(name, op, group, double)
#define KRZ_TABLE_OPERANDS_IDS(F, name, op, group) \
    F(name, op, group, int) F(name, op, group, double) F(name, op, group, QString)
#define KRZ_TABLE_OPERANDS_ID(F, name, op, group) F(name, op, group, int) F(name, op, group, double)

// A table of text cells, row-major; rows may differ in length and the number
// of columns is that of the longest row. Titles and types are stored by
// position, independently of the cells. Indices outside the table, negative
// ones included, are never an error: reads give empty texts or 0, writes do
// nothing.
//
// Concurrency: no locks. Several threads may work on one table at once, each
// on its own rows, while nothing else changes it; the accessors keep no
// shared mutable state.
class MatrixTable
{
public:
    // Owned rows of owned cells.
    QVector<QVector<QString *> *> m_Data;
    // UTF-8.
    QVector<std::string> m_ColumnTitles;
    QVector<std::string> m_RowTitles;
    QVector<int> m_ColumnTypes;
    QVector<int> m_RowTypes;
    bool m_HasColumnTypes = false;
    bool m_HasRowTypes = false;

    // Script binding.
    std::function<void(QString, int, QString)> AS_SetAttributeFunction;
    bool AS_DoSetAttribute = false;
    QString AS_DoSetAttributeName;
    bool AS_HasParent = false;
    MatrixTable *AS_Parent = nullptr;
    int AS_Parent_sr = 0;
    int AS_Parent_sc = 0;
    QString AS_FileName;
    bool AS_writeonassign = false;
    std::function<void(MatrixTable *, QString)> AS_writefunc;
    std::function<MatrixTable *(QString)> AS_readfunc;
    bool AS_Created = false;
    int AS_refcount = 1;

    MatrixTable() = default;
    ~MatrixTable();
    MatrixTable(const MatrixTable &) = delete;
    MatrixTable &operator=(const MatrixTable &) = delete;

    // Drops all cells, titles and types.
    void Empty();
    // A new table owned by the caller: cells, titles, types and flags, no script binding.
    MatrixTable *Copy() const;
    void CopyFrom(const MatrixTable *other);
    // Copies of the texts; the caller keeps data.
    void CopyFromData(QVector<QVector<QString *> *> &data);

    int GetNumberOfRows() const;
    int GetNumberOfCols() const;
    int GetNumberOfRowsAtColumn(int col) const;

    void SetSize(int rows, int cols);
    // An empty cell at index in every row (appended to shorter rows).
    void AddColumn(int index);
    // A row as wide as the table, inserted before row r (r may be the row count).
    void AddRow(int r);
    void RemoveRow(int r);
    // From every row long enough to have it.
    void RemoveColumn(int col);
    // Lengthens the short rows with empty cells.
    void fill();

    void SetValue(int r, int col, QString value);
    void SetValue(int r, int col, int v);
    // 'g' with 6 significant digits.
    void SetValue(int r, int col, double v);
    void SetValue(int r, int col, std::string value);

    QString GetValueStringQ(int r, int col) const;
    std::string GetValueString(int r, int col) const;
    const QString &GetValueStringQRef(int r, int col) const;
    int GetValueInt(int r, int col) const;
    double GetValueDouble(int r, int col) const;
    // Rows rmin .. rmax inclusive; cells outside the table give empty texts.
    QList<QString> GetVerticalStringList(int col, int rmin, int rmax) const;

    void SetColumnTitle(int col, QString title);
    void SetColumnTitle(int col, std::string title);
    void SetRowTitle(int r, QString title);
    void SetRowTitle(int r, std::string title);
    std::string GetColumnTitle(int col) const;
    std::string GetRowTitle(int r) const;
    QString GetColumnTitleQ(int col) const;
    QString GetRowTitleQ(int r) const;

    void SetColumnType(int col, int type);
    void SetRowType(int r, int type);
    int GetColumnType(int col) const;
    int GetRowType(int r) const;
    void SetColumnTypesActive(bool b) { m_HasColumnTypes = b; }
    void SetRowTypesActive(bool b) { m_HasRowTypes = b; }

    // One row per non-blank line, split at sep (a regular expression). False,
    // with the table unchanged, when the file cannot be read. skipempty takes
    // no part.
    bool LoadAs(QString file, QString sep, bool skipempty);
    bool LoadFromFileCSV(QString file) { return LoadAs(file, QStringLiteral(","), false); }
    // Cells joined by sep, one line per row; nothing quoted, no titles. header
    // takes no part.
    bool SaveAs(QString file, QString sep, bool header);

    // Writes the table back to its file (when bound) and into its parent,
    // climbing the chain of parents; then forgets the parent.
    void AS_UpdateParent();

    // -----------------------------------------------------------------------
    // Table operators (math/table), in the library only: nothing offers them
    // to scripts. Element-wise against another table of the same size (row
    // count and longest row) or an int, double or text operand; each column
    // takes the integer, real or text form by its type. Plain and reversed
    // (_r) operators return a new table owned by the caller and change
    // nothing. Assigning operators work in place and return the target: this
    // table, or for a table bound to a file (AS_writeonassign) the table read
    // from it, which then is written back; this table then stays as it is.
    // Failures throw the integer 1 with nothing changed.
#define KRZ_TABLE_DECLARE_ONE(name, op, group, Operand) MatrixTable *name(Operand operand);
#define KRZ_TABLE_DECLARE(name, op, group, kinds) KRZ_TABLE_OPERANDS_##kinds(KRZ_TABLE_DECLARE_ONE, name, op, group)
    KRZ_TABLE_OPERATORS(KRZ_TABLE_DECLARE)
#undef KRZ_TABLE_DECLARE
#undef KRZ_TABLE_DECLARE_ONE
    // Each cell times -1.
    MatrixTable *AS_OpNeg();
    // The logical complement of each cell.
    MatrixTable *AS_OpCom();

private:
    const QString *Cell(int r, int col) const;
    QString *Cell(int r, int col);
    void ResizeLists();
};
