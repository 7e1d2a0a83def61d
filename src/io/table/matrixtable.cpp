/*
 * Stores the table as heap-allocated rows of heap-allocated strings and implements its sizing,
 * cell access, text file loading and saving, and operators. The value getters and setters go
 * through Cell, which checks the bounds, while code that walks m_Data directly relies on it
 * holding no null row or cell. Titles and types live in separate lists that ResizeLists fits to
 * the cells. An operator passes its element functions to ApplyOperatorToMatrixTables; an assigning
 * one then calls AS_UpdateParent, which writes the bound file and copies the cells into the parent
 * tables.
 */
#include "io/table/matrixtable.h"

#include "common/error/krzerror.h"
#include "math/table/tablealgebra.h"
#include "math/table/tableelementfunctions.h"

#include <QFile>
#include <QSaveFile>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace
{

// qDeleteAll frees the strings but not the vector holding them, so the row is deleted separately.
// The pointer dangles afterwards, so callers take the row out of m_Data or clear m_Data.
void DeleteRow(QVector<QString *> *row)
{
    qDeleteAll(*row);
    delete row;
}

// Lists are held at the table's size; negative sizes do not occur here.
template <typename V, typename T>
void ResizeList(V &list, int n, const T &fill)
{
    // The old length is read before resizing so that the loop touches just the added tail. When
    // the list shrinks, the loop does not run.
    const int old = list.size();
    list.resize(n);
    for (int i = old; i < n; i++) {
        list[i] = fill;
    }
}

// Grows the list when index lies past its end: storing at 4 in a list of 2 makes it 5 long, with
// fill at 2 and 3. A negative index is ignored.
template <typename V, typename T>
void StoreAt(V &list, int index, const T &value, const T &fill)
{
    if (index < 0) {
        return;
    }
    if (index >= list.size()) {
        ResizeList(list, index + 1, fill);
    }
    list[index] = value;
}

} // namespace

MatrixTable::~MatrixTable()
{
    for (QVector<QString *> *row : m_Data) {
        DeleteRow(row);
    }
    m_Data.clear();
}

void MatrixTable::Empty()
{
    for (QVector<QString *> *row : m_Data) {
        DeleteRow(row);
    }
    m_Data.clear();
    m_ColumnTitles.clear();
    m_RowTitles.clear();
    m_ColumnTypes.clear();
    m_RowTypes.clear();
    m_HasColumnTypes = false;
    m_HasRowTypes = false;
}

MatrixTable *MatrixTable::Copy() const
{
    auto *t = new MatrixTable();
    t->CopyFrom(this);
    return t;
}

void MatrixTable::CopyFrom(const MatrixTable *other)
{
    // Emptying first would lose the source when it is this table.
    if (other == nullptr || other == this) {
        return;
    }
    Empty();
    m_Data.reserve(other->m_Data.size());
    for (const QVector<QString *> *row : other->m_Data) {
        auto *copy = new QVector<QString *>();
        copy->reserve(row->size());
        for (const QString *cell : *row) {
            copy->append(new QString(*cell));
        }
        m_Data.append(copy);
    }
    m_HasColumnTypes = other->m_HasColumnTypes;
    m_HasRowTypes = other->m_HasRowTypes;
    m_ColumnTypes = other->m_ColumnTypes;
    m_RowTypes = other->m_RowTypes;
    m_ColumnTitles = other->m_ColumnTitles;
    m_RowTitles = other->m_RowTitles;
}

// Null rows become empty rows and null cells empty texts, which keeps m_Data free of null
// pointers. The data must not be this table's own m_Data, as that is emptied first.
void MatrixTable::CopyFromData(QVector<QVector<QString *> *> &data)
{
    Empty();
    for (const QVector<QString *> *row : data) {
        auto *copy = new QVector<QString *>();
        if (row != nullptr) {
            for (const QString *cell : *row) {
                copy->append(new QString(cell != nullptr ? *cell : QString()));
            }
        }
        m_Data.append(copy);
    }
}

int MatrixTable::GetNumberOfRows() const
{
    return m_Data.size();
}

// Scans all rows, so the cost grows with the row count; loops here take the result once
// beforehand. Rows of 2, 5 and 3 cells give 5, and a table without rows gives 0.
int MatrixTable::GetNumberOfCols() const
{
    int n = 0;
    for (const QVector<QString *> *row : m_Data) {
        n = std::max(n, row->size());
    }
    return n;
}

// Counts the rows long enough to have the column: with lengths 3, 1 and 2, column 1 gives 2.
int MatrixTable::GetNumberOfRowsAtColumn(int col) const
{
    if (col < 0) {
        return 0;
    }
    int n = 0;
    for (const QVector<QString *> *row : m_Data) {
        if (col < row->size()) {
            n++;
        }
    }
    return n;
}

// Takes its sizes from the cells, so it must run after they have changed. With no rows the width
// is 0, and the column titles and types go too.
void MatrixTable::ResizeLists()
{
    const int rows = GetNumberOfRows();
    const int cols = GetNumberOfCols();
    ResizeList(m_RowTypes, rows, 0);
    ResizeList(m_RowTitles, rows, std::string());
    ResizeList(m_ColumnTypes, cols, 0);
    ResizeList(m_ColumnTitles, cols, std::string());
}

void MatrixTable::SetSize(int rows, int cols)
{
    if (rows < 0 || cols < 0) {
        return;
    }
    while (m_Data.size() > rows) {
        DeleteRow(m_Data.takeLast());
    }
    while (m_Data.size() < rows) {
        m_Data.append(new QVector<QString *>());
    }
    // Each row is adjusted by its own length: for cols 3, a row of 5 loses its last two cells and
    // a row of 1 gains two empty ones.
    for (QVector<QString *> *row : m_Data) {
        while (row->size() > cols) {
            delete row->takeLast();
        }
        while (row->size() < cols) {
            row->append(new QString());
        }
    }
    ResizeLists();
}

void MatrixTable::AddColumn(int index)
{
    if (index < 0) {
        return;
    }
    for (QVector<QString *> *row : m_Data) {
        // Inserting at the row's own size is valid and appends. For index 4, a row of 5 gets the
        // new cell at 4, while a row of 2 gets it at 2.
        if (index <= row->size()) {
            row->insert(index, new QString());
        } else {
            row->append(new QString());
        }
    }
    ResizeLists();
}

void MatrixTable::AddRow(int r)
{
    if (r < 0 || r > m_Data.size()) {
        return;
    }
    // In a table without rows the width is 0, so the new row has no cells.
    const int cols = GetNumberOfCols();
    auto *row = new QVector<QString *>();
    row->reserve(cols);
    for (int i = 0; i < cols; i++) {
        row->append(new QString());
    }
    m_Data.insert(r, row);
    ResizeLists();
}

// Titles and types are kept by position: they do not move up with the rows below, and their lists
// keep their length.
void MatrixTable::RemoveRow(int r)
{
    if (r < 0 || r >= m_Data.size()) {
        return;
    }
    DeleteRow(m_Data.takeAt(r));
}

void MatrixTable::RemoveColumn(int col)
{
    if (col < 0) {
        return;
    }
    for (QVector<QString *> *row : m_Data) {
        if (col < row->size()) {
            delete row->takeAt(col);
        }
    }
}

void MatrixTable::fill()
{
    const int cols = GetNumberOfCols();
    for (QVector<QString *> *row : m_Data) {
        while (row->size() < cols) {
            row->append(new QString());
        }
    }
}

// The shared bounds check. The column is tested against this row's own length, so a short row
// gives null even for a column that other rows have.
const QString *MatrixTable::Cell(int r, int col) const
{
    if (r < 0 || r >= m_Data.size() || col < 0) {
        return nullptr;
    }
    const QVector<QString *> *row = m_Data.at(r);
    if (col >= row->size()) {
        return nullptr;
    }
    return row->at(col);
}

QString *MatrixTable::Cell(int r, int col)
{
    // The cast to const selects the const overload; without it this function would call itself.
    // Dropping const again is valid because this table is not const here.
    return const_cast<QString *>(static_cast<const MatrixTable *>(this)->Cell(r, col));
}

void MatrixTable::SetValue(int r, int col, QString value)
{
    if (QString *cell = Cell(r, col)) {
        *cell = value;
    }
}

void MatrixTable::SetValue(int r, int col, int v)
{
    SetValue(r, col, QString::number(v, 10));
}

void MatrixTable::SetValue(int r, int col, double v)
{
    // Digits beyond the sixth are lost: 1234567.0 is stored as 1.23457e+06 and reads back as
    // 1234570.
    SetValue(r, col, QString::number(v, 'g', 6));
}

void MatrixTable::SetValue(int r, int col, std::string value)
{
    SetValue(r, col, QString::fromStdString(value));
}

QString MatrixTable::GetValueStringQ(int r, int col) const
{
    const QString *cell = Cell(r, col);
    return cell != nullptr ? *cell : QString();
}

std::string MatrixTable::GetValueString(int r, int col) const
{
    return GetValueStringQ(r, col).toStdString();
}

// Avoids copying the text. The reference into a cell holds only as long as that cell exists, and
// it shows later changes to it.
const QString &MatrixTable::GetValueStringQRef(int r, int col) const
{
    // Immutable, so sharing it between threads is safe.
    static const QString none;
    const QString *cell = Cell(r, col);
    return cell != nullptr ? *cell : none;
}

int MatrixTable::GetValueInt(int r, int col) const
{
    const QString *cell = Cell(r, col);
    if (cell == nullptr) {
        return 0;
    }
    bool ok = false;
    // Text must be a whole decimal number within the int range: "3.5" gives 0 and is not rounded.
    const int v = cell->toInt(&ok, 10);
    return ok ? v : 0;
}

double MatrixTable::GetValueDouble(int r, int col) const
{
    const QString *cell = Cell(r, col);
    if (cell == nullptr) {
        return 0.0;
    }
    bool ok = false;
    // The conversion ignores the system locale and expects a decimal point, so "3,5" gives 0.
    const double v = cell->toDouble(&ok);
    return ok ? v : 0.0;
}

QList<QString> MatrixTable::GetVerticalStringList(int col, int rmin, int rmax) const
{
    QList<QString> list;
    // The list has rmax - rmin + 1 entries, or none when rmin is above rmax, so entry i belongs to
    // row rmin + i.
    for (int r = rmin; r <= rmax; r++) {
        list.append(GetValueStringQ(r, col));
    }
    return list;
}

// A title may be set before its column exists, since StoreAt lengthens the list. A later
// ResizeLists cuts it off if the table is still too narrow.
void MatrixTable::SetColumnTitle(int col, QString title)
{
    StoreAt(m_ColumnTitles, col, title.toStdString(), std::string());
}

void MatrixTable::SetColumnTitle(int col, std::string title)
{
    StoreAt(m_ColumnTitles, col, title, std::string());
}

void MatrixTable::SetRowTitle(int r, QString title)
{
    StoreAt(m_RowTitles, r, title.toStdString(), std::string());
}

void MatrixTable::SetRowTitle(int r, std::string title)
{
    StoreAt(m_RowTitles, r, title, std::string());
}

std::string MatrixTable::GetColumnTitle(int col) const
{
    return col >= 0 && col < m_ColumnTitles.size() ? m_ColumnTitles.at(col) : std::string();
}

std::string MatrixTable::GetRowTitle(int r) const
{
    return r >= 0 && r < m_RowTitles.size() ? m_RowTitles.at(r) : std::string();
}

QString MatrixTable::GetColumnTitleQ(int col) const
{
    return QString::fromStdString(GetColumnTitle(col));
}

QString MatrixTable::GetRowTitleQ(int r) const
{
    return QString::fromStdString(GetRowTitle(r));
}

void MatrixTable::SetColumnType(int col, int type)
{
    StoreAt(m_ColumnTypes, col, type, 0);
}

void MatrixTable::SetRowType(int r, int type)
{
    StoreAt(m_RowTypes, r, type, 0);
}

// A result of 0 can mean a stored 0 or a type that was not set.
int MatrixTable::GetColumnType(int col) const
{
    return col >= 0 && col < m_ColumnTypes.size() ? m_ColumnTypes.at(col) : 0;
}

int MatrixTable::GetRowType(int r) const
{
    return r >= 0 && r < m_RowTypes.size() ? m_RowTypes.at(r) : 0;
}

bool MatrixTable::LoadAs(QString file, QString sep, bool)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    const QRegularExpression splitter(sep);
    QVector<QStringList> rows;
    while (!f.atEnd()) {
        // Trimming also drops the carriage return of a CRLF line end.
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        // Keeping empty parts holds fields in their columns: "a,,b" split at a comma gives three
        // cells, the middle one empty.
        rows.append(line.split(splitter, Qt::KeepEmptyParts));
    }
    // The old cells, titles and types are dropped only after the reading, so a failed open leaves
    // them intact.
    Empty();
    m_Data.reserve(rows.size());
    for (const QStringList &fields : rows) {
        auto *row = new QVector<QString *>();
        row->reserve(fields.size());
        for (const QString &field : fields) {
            row->append(new QString(field));
        }
        m_Data.append(row);
    }
    // Lines may have different field counts, so short rows are padded to the widest one.
    fill();
    AS_FileName = file;
    return true;
}

bool MatrixTable::SaveAs(QString file, QString sep, bool)
{
    // Written aside and moved over the old file only when every row is out, so
    // a full disk leaves the old table as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    for (const QVector<QString *> *row : m_Data) {
        QString line;
        for (int i = 0; i < row->size(); i++) {
            if (i > 0) {
                // The separator is inserted literally, whereas LoadAs takes it as a regular
                // expression; one with special characters, such as a vertical bar, must be escaped
                // there but not here.
                line += sep;
            }
            line += *row->at(i);
        }
        line += QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();
        if (f.write(bytes) != bytes.size()) {
            // Cancelling makes the commit below return false, so a short write and a failed commit
            // share one error path.
            f.cancelWriting();
            break;
        }
    }
    if (!f.commit()) {
        AddMessage(QStringLiteral("Could not write table to file: ") + file, 0);
        return false;
    }
    return true;
}

void MatrixTable::AS_UpdateParent()
{
    if (AS_writeonassign) {
        if (AS_writefunc) {
            AS_writefunc(this, AS_FileName);
        } else {
            AddMessage(QStringLiteral("Could not write table to file \"%1\": no write function is bound").arg(AS_FileName), 0);
        }
        // Cleared so that a further call does not write the file again.
        AS_writeonassign = false;
    }
    // The link is dropped before climbing, so that a chain that loops back
    // on itself ends.
    MatrixTable *parent = AS_HasParent ? AS_Parent : nullptr;
    // The start position is saved before the link is reset, because the copy below still needs it.
    const int sr = AS_Parent_sr;
    const int sc = AS_Parent_sc;
    AS_HasParent = false;
    AS_Parent = nullptr;
    AS_Parent_sr = 0;
    AS_Parent_sc = 0;
    if (parent == nullptr) {
        return;
    }
    // In 64 bits: the start row and column are script-supplied.
    const long long rows = std::min<long long>(GetNumberOfRows(), (long long)parent->GetNumberOfRows() - sr);
    // Limits the copy to what fits in the parent: with 5 parent columns, start column 3 and 4
    // columns here, 2 are copied.
    const long long cols = std::min<long long>(GetNumberOfCols(), (long long)parent->GetNumberOfCols() - sc);
    for (long long j = 0; j < rows; j++) {
        for (long long l = 0; l < cols; l++) {
            const long long pr = sr + j;
            const long long pc = sc + l;
            // A negative start position skips the part outside the parent: with start row -1, row
            // 0 is left out and row 1 lands in parent row 0.
            if (pr < 0 || pc < 0) {
                continue;
            }
            // A cell that a short parent row lacks is skipped, and the parent is not enlarged. A
            // cell missing here is copied as empty text.
            if (QString *target = parent->Cell(static_cast<int>(pr), static_cast<int>(pc))) {
                *target = GetValueStringQ(static_cast<int>(j), static_cast<int>(l));
            }
        }
    }
    // The parent has changed too, so it writes its own file if bound and passes its cells on to
    // its own parent.
    parent->AS_UpdateParent();
}

// ---------------------------------------------------------------------------
// Table operators

namespace
{

template <class Op, typename Operand>
MatrixTable *NewOperator(MatrixTable *self, Operand operand)
{
    return ApplyOperatorToMatrixTables(self, operand, &Op::Int, &Op::Real, &Op::Text, false);
}

template <class Op, typename Operand>
MatrixTable *AssignOperator(MatrixTable *self, Operand operand)
{
    MatrixTable *target = self;
    // Owned until the result is written: a failing driver call leaves no
    // table behind and writes nothing to the file.
    std::unique_ptr<MatrixTable> read;
    // For a bound table the work is done on a fresh read of the file, and self keeps its cells and
    // its write-on-assign flag.
    if (self->AS_writeonassign) {
        read.reset(self->AS_readfunc(QString(self->AS_FileName)));
        target = read.get();
        // The table read back carries no binding; it takes over this table's,
        // so that its write-on-assign hook writes the result to the file.
        if (target != nullptr) {
            target->AS_FileName = self->AS_FileName;
            target->AS_writefunc = self->AS_writefunc;
            target->AS_readfunc = self->AS_readfunc;
            target->AS_writeonassign = true;
        }
    }
    ApplyOperatorToMatrixTables(target, operand, &Op::Int, &Op::Real, &Op::Text, true);
    // Runs after the operator so that the file and the parents receive the finished result.
    target->AS_UpdateParent();
    // Passes a table read from the file to the caller, who must delete it. Without a file binding,
    // read is empty and the result is self, so there is nothing new to free.
    read.release();
    return target;
}

} // namespace

// The group is pasted onto Operator to choose NewOperator or AssignOperator.
#define KRZ_TABLE_DEFINE_ONE(name, op, group, Operand) \
    MatrixTable *MatrixTable::name(Operand operand) \
    { \
        return group##Operator<TableElement::op>(this, operand); \
    }
#define KRZ_TABLE_DEFINE(name, op, group, kinds) KRZ_TABLE_OPERANDS_##kinds(KRZ_TABLE_DEFINE_ONE, name, op, group)
// Expands the same list that declares the members in the class, so a line added there is also
// defined here. The AS_OpSub_r line, with kinds ID, yields an int and a double overload, both
// calling NewOperator with TableElement::SubR.
KRZ_TABLE_OPERATORS(KRZ_TABLE_DEFINE)
#undef KRZ_TABLE_DEFINE
#undef KRZ_TABLE_DEFINE_ONE

MatrixTable *MatrixTable::AS_OpNeg()
{
    return NewOperator<TableElement::Mul>(this, -1);
}

MatrixTable *MatrixTable::AS_OpCom()
{
    // The complement ignores its operand.
    return NewOperator<TableElement::Com>(this, QStringLiteral("1"));
}
