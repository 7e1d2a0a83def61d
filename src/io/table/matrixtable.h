#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <string>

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

private:
    const QString *Cell(int r, int col) const;
    QString *Cell(int r, int col);
    void ResizeLists();
};
