/*
 * Checks MatrixTable, a table of texts whose rows may differ in length: loading and saving files,
 * resizing, cell access, copying and writing back into a parent table. Most tests fill a table
 * with Fill, run an operation and compare RowsOf with the expected rows, so a short row shows up
 * as short. The file tests work in a QTemporaryDir, which deletes its folder when it goes out of
 * scope. The last group links tables through AS_Parent and an offset, then follows AS_UpdateParent
 * as it copies cells upwards and undoes the links. The linked tables are plain locals, so a parent
 * has to live until the update is done.
 */
#include <gtest/gtest.h>

#include "common/error/krzerror.h"
#include "io/table/matrixtable.h"
#include "support/messagelog.h"
#include "support/tablerows.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using krztest::Fill;
using krztest::Rows;
using krztest::RowsOf;

// Opens without QIODevice::Text, so line ends reach the disk exactly as given, and WriteOnly
// empties a file that is already there. The QFile destructor closes the file, so it is complete
// when the path is returned. EXPECT is used because the ASSERT macros work only in functions
// returning void.
QString WriteFile(const QTemporaryDir &dir, const char *name, const QByteArray &content)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

// Reads raw bytes, so a test also compares the line ends.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

struct LoadCase
{
    const char *name;
    QByteArray content;
    // Taken as a regular expression: "[;,]" splits "a;b,c" at both characters.
    const char *sep;
    Rows rows;
};

TEST(MatrixTableTest, LoadAs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A blank line gives no row, and the short row "d" is filled up to three cells. Trimming comes
    // before splitting: "  a , b  " becomes "a , b" and then "a " and " b", so blanks next to a
    // separator stay.
    const LoadCase cases[] = {
        {"blank line, short row padded", "a,b,c\n\nd\n", ",", {{"a", "b", "c"}, {"d", "", ""}}},
        {"blanks trimmed at the line's ends only", "  a , b  \n", ",", {{"a ", " b"}}},
        {"separator as a character class", "a;b,c\n", "[;,]", {{"a", "b", "c"}}},
        {"only the separator", ",\n", ",", {{"", ""}}},
        {"CRLF line ends", "a,b\r\n\r\nc,d\r\n", ",", {{"a", "b"}, {"c", "d"}}},
        {"no quoting", "\"x,y\",z\n", ",", {{"\"x", "y\"", "z"}}},
        {"empty fields kept", "a,,b", ",", {{"a", "", "b"}}},
        {"UTF-8", "\xc3\xa9t\xc3\xa9,x\n", ",", {{QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "x"}}},
        {"empty file", "", ",", {}},
    };
    int k = 0;
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case a file of its own.
        const QString path = WriteFile(dir, QByteArray::number(k++).append(".csv").constData(), c.content);
        MatrixTable t;
        // The table starts with a cell, a title and active column types, all of which a successful
        // load has to drop.
        t.SetSize(1, 1);
        t.SetColumnTitle(0, QStringLiteral("old"));
        t.SetColumnTypesActive(true);
        EXPECT_TRUE(t.LoadAs(path, QString::fromLatin1(c.sep), false));
        EXPECT_EQ(RowsOf(t), c.rows);
        EXPECT_EQ(t.AS_FileName, path);
        EXPECT_TRUE(t.m_ColumnTitles.isEmpty());
        EXPECT_FALSE(t.m_HasColumnTypes);
    }
}

TEST(MatrixTableTest, LoadOfAMissingFileKeepsTheTable)
{
    QTemporaryDir dir;
    MatrixTable t;
    Fill(t, {{"keep", "me"}});
    // A name set beforehand shows that a failed load changes neither the cells nor the file name.
    t.AS_FileName = QStringLiteral("before");
    EXPECT_FALSE(t.LoadAs(dir.filePath("missing.csv"), QStringLiteral(","), false));
    EXPECT_EQ(RowsOf(t), (Rows{{"keep", "me"}}));
    EXPECT_EQ(t.AS_FileName, QStringLiteral("before"));
    EXPECT_FALSE(t.LoadFromFileCSV(dir.filePath("missing.csv")));
}

TEST(MatrixTableTest, SaveAs)
{
    QTemporaryDir dir;
    MatrixTable t;
    Fill(t, {{"a", "b"}, {"c", "d"}});
    // The title must not appear in the file; only cells are written.
    t.SetColumnTitle(0, QStringLiteral("title"));
    const QString path = dir.filePath("out.tbl");
    // The old content is longer than the new eight bytes, so anything left of it would show at the
    // end.
    WriteFile(dir, "out.tbl", "something longer that must go\n");
    EXPECT_TRUE(t.SaveAs(path, QStringLiteral(";"), true));
    EXPECT_EQ(ReadFile(path), QByteArray("a;b\nc;d\n"));

    // Short rows are saved without padding, and an empty row becomes a blank line. LoadAs skips
    // blank lines, so such a row is lost when the file is loaded again.
    Fill(t, {{"x"}, {}, {"y", "z"}});
    EXPECT_TRUE(t.SaveAs(path, QStringLiteral(","), false));
    EXPECT_EQ(ReadFile(path), QByteArray("x\n\ny,z\n"));

    // Missing folders are not created; the save returns false.
    EXPECT_FALSE(t.SaveAs(dir.filePath("no/such/folder/out.tbl"), QStringLiteral(","), false));
}

TEST(MatrixTableTest, SetSize)
{
    MatrixTable t;
    t.SetSize(2, 3);
    EXPECT_EQ(RowsOf(t), (Rows{{"", "", ""}, {"", "", ""}}));
    EXPECT_EQ(t.m_RowTitles.size(), 2);
    EXPECT_EQ(t.m_RowTypes.size(), 2);
    EXPECT_EQ(t.m_ColumnTitles.size(), 3);
    EXPECT_EQ(t.m_ColumnTypes.size(), 3);

    t.SetValue(0, 0, QStringLiteral("a"));
    t.SetValue(1, 2, QStringLiteral("b"));
    // Shrinking keeps the cells inside the new size: "a" at (0, 0) stays, "b" at (1, 2) goes.
    // Titles and types are cut to match.
    t.SetSize(1, 1);
    EXPECT_EQ(RowsOf(t), (Rows{{"a"}}));
    EXPECT_EQ(t.m_ColumnTitles.size(), 1);
    EXPECT_EQ(t.m_RowTypes.size(), 1);

    // A negative count is ignored as a whole; the valid column count 2 is not applied either.
    t.SetSize(-1, 2);
    EXPECT_EQ(RowsOf(t), (Rows{{"a"}}));
}

TEST(MatrixTableTest, Cells)
{
    MatrixTable t;
    Fill(t, {{"1", "12x", "1e3"}, {"x"}, {" 7 ", "-2.5", ""}});
    // Writing outside the table does nothing and never makes it grow. What counts is the length of
    // the row itself: (1, 1) is within the width of row 0, but row 1 has a single cell.
    t.SetValue(5, 0, QStringLiteral("no"));
    t.SetValue(1, 1, QStringLiteral("no"));
    t.SetValue(-1, 0, QStringLiteral("no"));
    t.SetValue(0, -1, QStringLiteral("no"));
    EXPECT_EQ(t.GetNumberOfRows(), 3);
    EXPECT_EQ(t.m_Data.at(1)->size(), 1);

    EXPECT_EQ(t.GetValueInt(0, 0), 1);
    // The whole text has to be a number: "12x" gives 0, not 12.
    EXPECT_EQ(t.GetValueInt(0, 1), 0);
    EXPECT_EQ(t.GetValueDouble(0, 2), 1000.0);
    EXPECT_EQ(t.GetValueDouble(2, 1), -2.5);
    // Reading outside the table gives 0 or an empty text.
    EXPECT_EQ(t.GetValueInt(9, 9), 0);
    EXPECT_EQ(t.GetValueDouble(-1, 0), 0.0);
    EXPECT_EQ(t.GetValueStringQ(1, 2), QString());
    EXPECT_EQ(t.GetValueStringQ(1, 0), QStringLiteral("x"));
    EXPECT_EQ(t.GetValueString(1, 0), std::string("x"));
    EXPECT_EQ(t.GetValueStringQRef(1, 5), QString());

    // The sum is 0.30000000000000004 as a double. Doubles are written with six significant digits,
    // which gives "0.3" here and shortens 1234567 to 1.23457e+06 below.
    t.SetValue(2, 2, 0.1 + 0.2);
    EXPECT_EQ(t.GetValueStringQ(2, 2), QStringLiteral("0.3"));
    t.SetValue(2, 2, 1234567.0);
    EXPECT_EQ(t.GetValueStringQ(2, 2), QStringLiteral("1.23457e+06"));
    t.SetValue(2, 2, -42);
    EXPECT_EQ(t.GetValueStringQ(2, 2), QStringLiteral("-42"));
    t.SetValue(2, 2, std::string("s"));
    EXPECT_EQ(t.GetValueStringQ(2, 2), QStringLiteral("s"));
}

TEST(MatrixTableTest, VerticalStringList)
{
    MatrixTable t;
    Fill(t, {{"a", "b"}, {"c"}, {"d", "e"}});
    // Both row numbers are included, so 0 to 4 gives five entries. Row 1 is too short and rows 3
    // and 4 do not exist; each gives an empty text, so positions still match row numbers.
    EXPECT_EQ(t.GetVerticalStringList(1, 0, 4), (QList<QString>{"b", "", "e", "", ""}));
    EXPECT_TRUE(t.GetVerticalStringList(1, 2, 1).isEmpty());
    // A negative start is not moved to 0: row -1 gives an empty text ahead of "a".
    EXPECT_EQ(t.GetVerticalStringList(0, -1, 0), (QList<QString>{"", "a"}));
}

TEST(MatrixTableTest, AddRowKeepsTheWidth)
{
    MatrixTable t;
    t.SetSize(2, 3);
    t.SetValue(0, 0, QStringLiteral("top"));
    // The number is the position the new row takes. It gets three empty cells like its neighbours,
    // and the row titles grow with it.
    t.AddRow(1);
    EXPECT_EQ(RowsOf(t), (Rows{{"top", "", ""}, {"", "", ""}, {"", "", ""}}));
    EXPECT_EQ(t.GetNumberOfCols(), 3);
    EXPECT_EQ(t.m_RowTitles.size(), 3);
    EXPECT_EQ(t.m_ColumnTypes.size(), 3);
    // A position equal to the row count appends; 9 and -1 below are ignored.
    t.AddRow(3);
    EXPECT_EQ(t.GetNumberOfRows(), 4);
    t.AddRow(9);
    t.AddRow(-1);
    EXPECT_EQ(t.GetNumberOfRows(), 4);
}

TEST(MatrixTableTest, AddColumn)
{
    MatrixTable t;
    Fill(t, {{"a", "b", "c"}, {"d"}});
    // Row 0 gets its new cell between "b" and "c". Row 1 has no position 2, so the cell goes to
    // its end and it becomes {"d", ""}, still shorter than row 0.
    t.AddColumn(2);
    EXPECT_EQ(RowsOf(t), (Rows{{"a", "b", "", "c"}, {"d", ""}}));
    EXPECT_EQ(t.m_ColumnTitles.size(), 4);
    EXPECT_EQ(t.m_RowTypes.size(), 2);
    t.AddColumn(-1);
    EXPECT_EQ(RowsOf(t), (Rows{{"a", "b", "", "c"}, {"d", ""}}));
}

TEST(MatrixTableTest, Removals)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*op)(MatrixTable &);
        Rows rows;
    };
    // RemoveColumn acts on each row that is long enough. Column 2 leaves {"d"} alone, and column 0
    // takes its only cell but keeps the empty row.
    const Case cases[] = {
        {"row", [](MatrixTable &t) { t.RemoveRow(1); }, {{"a", "b", "c"}}},
        {"row out of range", [](MatrixTable &t) { t.RemoveRow(2); }, {{"a", "b", "c"}, {"d"}}},
        {"negative row", [](MatrixTable &t) { t.RemoveRow(-1); }, {{"a", "b", "c"}, {"d"}}},
        {"column from every long row", [](MatrixTable &t) { t.RemoveColumn(0); }, {{"b", "c"}, {}}},
        {"column beyond a short row", [](MatrixTable &t) { t.RemoveColumn(2); }, {{"a", "b"}, {"d"}}},
        {"column out of range", [](MatrixTable &t) { t.RemoveColumn(3); }, {{"a", "b", "c"}, {"d"}}},
        {"negative column", [](MatrixTable &t) { t.RemoveColumn(-1); }, {{"a", "b", "c"}, {"d"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MatrixTable t;
        Fill(t, {{"a", "b", "c"}, {"d"}});
        c.op(t);
        EXPECT_EQ(RowsOf(t), c.rows);
    }
}

TEST(MatrixTableTest, CopyAndCopyFrom)
{
    MatrixTable t;
    Fill(t, {{"a", "b"}, {"c"}});
    t.SetColumnTitle(1, QString::fromUtf8("\xc3\xa9"));
    t.SetRowTitle(0, std::string("r0"));
    t.SetColumnType(0, 3);
    t.SetRowType(1, 5);
    t.SetColumnTypesActive(true);
    t.AS_FileName = QStringLiteral("file");
    t.AS_writeonassign = true;
    t.AS_HasParent = true;

    // The caller owns the table that Copy returns, hence the unique_ptr.
    std::unique_ptr<MatrixTable> c(t.Copy());
    EXPECT_EQ(RowsOf(*c), RowsOf(t));
    EXPECT_EQ(c->GetColumnTitleQ(1), QString::fromUtf8("\xc3\xa9"));
    EXPECT_EQ(c->GetRowTitle(0), std::string("r0"));
    EXPECT_EQ(c->GetColumnType(0), 3);
    EXPECT_EQ(c->GetRowType(1), 5);
    // A column without a type reads as type 0.
    EXPECT_EQ(c->GetColumnType(7), 0);
    EXPECT_TRUE(c->m_HasColumnTypes);
    EXPECT_FALSE(c->m_HasRowTypes);
    // The file name, the write flag and the parent flag stay behind, so AS_UpdateParent on the
    // copy does not write to the source's file or parent.
    EXPECT_TRUE(c->AS_FileName.isEmpty());
    EXPECT_FALSE(c->AS_writeonassign);
    EXPECT_FALSE(c->AS_HasParent);
    EXPECT_EQ(c->AS_refcount, 1);
    // Own cells.
    c->SetValue(0, 0, QStringLiteral("z"));
    EXPECT_EQ(t.GetValueStringQ(0, 0), QStringLiteral("a"));

    MatrixTable d;
    Fill(d, {{"old", "old", "old"}});
    d.CopyFrom(&t);
    EXPECT_EQ(RowsOf(d), RowsOf(t));
    EXPECT_EQ(d.GetColumnTitleQ(1), QString::fromUtf8("\xc3\xa9"));

    // Copying a table onto itself must not clear the cells before they are read.
    d.CopyFrom(&d);
    EXPECT_EQ(RowsOf(d), RowsOf(t));

    // Copies of the texts, rows as they are, no titles.
    d.CopyFromData(t.m_Data);
    EXPECT_EQ(RowsOf(d), (Rows{{"a", "b"}, {"c"}}));
    EXPECT_TRUE(d.m_ColumnTitles.isEmpty());
    // The cells are pointers. Different pointers with equal texts mean that each table has its own
    // strings.
    EXPECT_NE(d.m_Data.at(0)->at(0), t.m_Data.at(0)->at(0));
}

class LogFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        krztest::EnsureLog();
        // Called only to take out messages left by earlier tests, so that a test can count its
        // own.
        GetMessages();
    }
};

using MatrixTableParentTest = LogFixture;

TEST_F(MatrixTableParentTest, UpdateParentClimbsTheChain)
{
    MatrixTable grand;
    Fill(grand, {{"g", "g"}, {"g", "g"}});
    MatrixTable parent;
    Fill(parent, {{"0", "1", "2"}, {"3", "4", "5"}, {"6", "7", "8"}});
    parent.AS_HasParent = true;
    parent.AS_Parent = &grand;
    parent.AS_Parent_sr = 1;
    parent.AS_Parent_sc = 0;
    MatrixTable sub;
    Fill(sub, {{"a", "b"}, {"c"}});
    sub.AS_HasParent = true;
    sub.AS_Parent = &parent;
    sub.AS_Parent_sr = 1;
    sub.AS_Parent_sc = 1;

    // The offset (1, 1) puts "a" at (1, 1), "b" at (1, 2) and "c" at (2, 1) of the parent. The
    // parent then goes into grand at (1, 0), where only its first two cells, "0" and "1", find a
    // place.
    sub.AS_UpdateParent();
    // (2, 2) gets an empty text from the sub-table's short row.
    EXPECT_EQ(RowsOf(parent), (Rows{{"0", "1", "2"}, {"3", "a", "b"}, {"6", "c", ""}}));
    EXPECT_EQ(RowsOf(grand), (Rows{{"g", "g"}, {"0", "1"}}));
    // Each link is undone once it has been used, so a second call would copy nothing.
    for (const MatrixTable *t : {&sub, &parent}) {
        EXPECT_FALSE(t->AS_HasParent);
        EXPECT_EQ(t->AS_Parent, nullptr);
        EXPECT_EQ(t->AS_Parent_sr, 0);
        EXPECT_EQ(t->AS_Parent_sc, 0);
    }
}

TEST_F(MatrixTableParentTest, UpdateParentSkipsCellsTheParentLacks)
{
    MatrixTable parent;
    Fill(parent, {{"0", "1", "2"}, {"3"}});
    MatrixTable sub;
    Fill(sub, {{"a", "b", "c", "d"}, {"e", "f"}, {"g"}});
    sub.AS_HasParent = true;
    sub.AS_Parent = &parent;
    sub.AS_Parent_sr = 0;
    sub.AS_Parent_sc = 1;
    // With the offset (0, 1), "a" and "b" land in columns 1 and 2, while "c" and "d" would need
    // columns 3 and 4. Row 1 of the parent has no column 1 and row 2 does not exist, so the rest
    // is dropped and the parent does not grow.
    sub.AS_UpdateParent();
    EXPECT_EQ(RowsOf(parent), (Rows{{"0", "a", "b"}, {"3"}}));
}

TEST_F(MatrixTableParentTest, UpdateParentWritesThroughTheBoundFunction)
{
    MatrixTable t;
    Fill(t, {{"x"}});
    t.AS_FileName = QStringLiteral("bound.tbl");
    t.AS_writeonassign = true;
    int calls = 0;
    QString name;
    MatrixTable *seen = nullptr;
    // Captures locals by reference, so the function may be called only while this test runs.
    t.AS_writefunc = [&](MatrixTable *m, QString file) {
        calls++;
        seen = m;
        name = file;
    };
    t.AS_UpdateParent();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &t);
    EXPECT_EQ(name, QStringLiteral("bound.tbl"));
    EXPECT_FALSE(t.AS_writeonassign);
    // The first call cleared the write flag, so the second must not write again.
    t.AS_UpdateParent();
    EXPECT_EQ(calls, 1);
}

TEST_F(MatrixTableParentTest, UpdateParentWithoutWriteFunctionLogsAndGoesOn)
{
    MatrixTable parent;
    Fill(parent, {{"p"}});
    MatrixTable t;
    Fill(t, {{"x"}});
    t.AS_FileName = QStringLiteral("unbound.tbl");
    t.AS_writeonassign = true;
    t.AS_HasParent = true;
    t.AS_Parent = &parent;
    // AS_writefunc is not set here. The update has to log that, clear the flag and still copy "x"
    // into the parent.
    EXPECT_NO_THROW(t.AS_UpdateParent());
    EXPECT_FALSE(t.AS_writeonassign);
    EXPECT_EQ(parent.GetValueStringQ(0, 0), QStringLiteral("x"));
    const QList<LeveledMessage> messages = GetMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).Level, 0);
    EXPECT_TRUE(messages.at(0).Message.contains(QStringLiteral("unbound.tbl")));
}

TEST_F(MatrixTableParentTest, ParentLinksThatLoopEnd)
{
    MatrixTable a;
    Fill(a, {{"a"}});
    MatrixTable b;
    Fill(b, {{"b"}});
    a.AS_HasParent = true;
    a.AS_Parent = &b;
    b.AS_HasParent = true;
    b.AS_Parent = &a;
    // a and b are each other's parent. If the link of a were still set when the climb came back to
    // it, the climb would never end.
    a.AS_UpdateParent();
    EXPECT_EQ(b.GetValueStringQ(0, 0), QStringLiteral("a"));
    EXPECT_FALSE(a.AS_HasParent);
    EXPECT_FALSE(b.AS_HasParent);
}

} // namespace
