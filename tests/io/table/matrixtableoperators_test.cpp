/*
 * Runs the arithmetic, text, logical, assignment and comparison operators of MatrixTable on one
 * small typed table and compares the cells as text. A table of cases covers results, and separate
 * tests cover failing operands and tables bound to a file through a read and a write function. The
 * tests check ownership along with the cells: an assigning operator on an unbound table returns
 * the table itself, while the others, and assigning operators on a bound table, return a table the
 * caller must delete. The suite runs with the parameters 1 and 4 and expects the same cells from
 * both.
 */
#include "io/table/matrixtable.h"

#include "common/error/krzerror.h"
#include "support/messagelog.h"
#include "support/tablerows.h"
#include "support/threadcount.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using krztest::Fill;
using krztest::Rows;
using krztest::RowsOf;
using krztest::ThrownCode;

// An integer, a real and a text column.
const Rows Fixture = {{"3", "2.5", "cd"}, {"-4", "-1", "3"}, {"0", "0.5", ""}};

void FillFixture(MatrixTable &t)
{
    Fill(t, Fixture);
    t.SetColumnType(0, 1);
    t.SetColumnType(1, 3);
    t.SetColumnType(2, 5);
}

using MatrixTableOperators = krztest::ThreadCountTest;

struct OperatorCase
{
    // Shown by SCOPED_TRACE, so a failure inside the shared loop names its case.
    const char *name;
    // Gets both tables so that all cases share one signature; same holds the same cells as t and
    // serves as the right-hand operand where a case needs a table.
    std::function<MatrixTable *(MatrixTable &t, MatrixTable &same)> call;
    bool inPlace; // returns the table itself, changed, or else a new table
    Rows expected;
};

TEST_P(MatrixTableOperators, Results)
{
    // Arithmetic with a number leaves text cells alone, except that + appends. Integer division
    // and remainder by zero give 0, while the real column gives nan for a remainder by 0. Logical
    // operators write 1 or 0 in number columns and True or False in the text column, where only
    // "3" counts as true, not "cd" or "". Assigning 2.5 stores 2 in the integer column, and a text
    // that a number column cannot take leaves that column as it was: "1e3" changes the real column
    // to 1000 but not the integer one.
    const std::vector<OperatorCase> cases = {
        {"add 5: a new table", [](MatrixTable &t, MatrixTable &) { return t.AS_OpAdd(5); }, false,
         {{"8", "7.5", "cd5"}, {"1", "4", "35"}, {"5", "5.5", "5"}}},
        {"add-assign 5: the table itself", [](MatrixTable &t, MatrixTable &) { return t.AS_OpAddAssign(5); }, true,
         {{"8", "7.5", "cd5"}, {"1", "4", "35"}, {"5", "5.5", "5"}}},
        {"add ab appends", [](MatrixTable &t, MatrixTable &) { return t.AS_OpAdd(QString("ab")); }, false,
         {{"3", "2.5", "cdab"}, {"-4", "-1", "3ab"}, {"0", "0.5", "ab"}}},
        {"reversed add ab puts it in front", [](MatrixTable &t, MatrixTable &) { return t.AS_OpAdd_r(QString("ab")); },
         false, {{"3", "2.5", "abcd"}, {"-4", "-1", "ab3"}, {"0", "0.5", "ab"}}},
        {"reversed subtraction", [](MatrixTable &t, MatrixTable &) { return t.AS_OpSub_r(10); }, false,
         {{"7", "7.5", "cd"}, {"14", "11", "3"}, {"10", "9.5", ""}}},
        {"division by a table with zeros", [](MatrixTable &t, MatrixTable &same) { return t.AS_OpDiv(&same); }, false,
         {{"1", "1", "cd"}, {"1", "1", "3"}, {"0", "1", ""}}},
        {"remainder by 0", [](MatrixTable &t, MatrixTable &) { return t.AS_OpModAssign(0); }, true,
         {{"0", "nan", "cd"}, {"0", "nan", "3"}, {"0", "nan", ""}}},
        {"power 2.0", [](MatrixTable &t, MatrixTable &) { return t.AS_OpPow(2.0); }, false,
         {{"9", "6.25", "cd"}, {"16", "1", "3"}, {"0", "0.25", ""}}},
        {"negation", [](MatrixTable &t, MatrixTable &) { return t.AS_OpNeg(); }, false,
         {{"-3", "-2.5", "cd"}, {"4", "1", "3"}, {"0", "-0.5", ""}}},
        {"complement", [](MatrixTable &t, MatrixTable &) { return t.AS_OpCom(); }, false,
         {{"0", "0", "True"}, {"1", "1", "False"}, {"1", "1", "True"}}},
        {"assign 2.5", [](MatrixTable &t, MatrixTable &) { return t.AS_Assign(2.5); }, true,
         {{"2", "2.5", "2.5"}, {"2", "2.5", "2.5"}, {"2", "2.5", "2.5"}}},
        {"assign the text 12", [](MatrixTable &t, MatrixTable &) { return t.AS_Assign(QString("12")); }, true,
         {{"12", "12", "12"}, {"12", "12", "12"}, {"12", "12", "12"}}},
        {"assign the text 1e3", [](MatrixTable &t, MatrixTable &) { return t.AS_Assign(QString("1e3")); }, true,
         {{"3", "1000", "1e3"}, {"-4", "1000", "1e3"}, {"0", "1000", "1e3"}}},
        {"assign the text abc", [](MatrixTable &t, MatrixTable &) { return t.AS_Assign(QString("abc")); }, true,
         {{"3", "2.5", "abc"}, {"-4", "-1", "abc"}, {"0", "0.5", "abc"}}},
        {"assign 1234567", [](MatrixTable &t, MatrixTable &) { return t.AS_Assign(1234567); }, true,
         {{"1234567", "1.23457e+06", "1234567"}, {"1234567", "1.23457e+06", "1234567"},
          {"1234567", "1.23457e+06", "1234567"}}},
        {"and-assign with a table", [](MatrixTable &t, MatrixTable &same) { return t.AS_AndAssign(&same); }, true,
         {{"1", "1", "False"}, {"0", "0", "True"}, {"0", "0", "False"}}},
        {"or-assign with 0", [](MatrixTable &t, MatrixTable &) { return t.AS_OrAssign(0); }, true,
         {{"1", "1", "False"}, {"0", "0", "True"}, {"0", "0", "False"}}},
        {"xor-assign with 1.0", [](MatrixTable &t, MatrixTable &) { return t.AS_XorAssign(1.0); }, true,
         {{"0", "0", "True"}, {"1", "1", "False"}, {"1", "1", "True"}}},
        {"equal to 3", [](MatrixTable &t, MatrixTable &) { return t.AS_EqualTo(3); }, false,
         {{"1", "0", "0"}, {"0", "0", "1"}, {"0", "0", "0"}}},
        {"not equal to the text 3", [](MatrixTable &t, MatrixTable &) { return t.AS_NotEqualTo_r(QString("3")); },
         false, {{"0", "1", "1"}, {"1", "1", "0"}, {"1", "1", "1"}}},
        {"reversed larger than 0: 0 > x", [](MatrixTable &t, MatrixTable &) { return t.AS_LargerThen_r(0); }, false,
         {{"0", "0", "0"}, {"1", "1", "0"}, {"0", "0", "1"}}},
        {"larger or equal to a table", [](MatrixTable &t, MatrixTable &same) { return t.AS_LargerEqualThen(&same); },
         false, {{"1", "1", "1"}, {"1", "1", "1"}, {"1", "1", "1"}}},
    };
    for (const OperatorCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are built anew for each case, since an in-place operator would otherwise
        // hand its changed cells to the next one.
        MatrixTable t;
        FillFixture(t);
        MatrixTable same;
        FillFixture(same);
        MatrixTable *result = c.call(t, same);
        // An in-place result is t, which lives on the stack and must not be deleted, so only a new
        // table is given to the unique_ptr.
        std::unique_ptr<MatrixTable> owned(result == &t ? nullptr : result);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(RowsOf(*result), c.expected);
        EXPECT_EQ(RowsOf(same), Fixture);
        // Returning the table itself must not leave an extra reference behind, so the count stays
        // at 1 for both kinds of operator.
        EXPECT_EQ(t.AS_refcount, 1);
        if (c.inPlace) {
            EXPECT_EQ(result, &t);
        } else {
            EXPECT_NE(result, &t);
            EXPECT_EQ(result->AS_refcount, 1);
            // Together with the check of the result this shows that the operator worked on a copy.
            EXPECT_EQ(RowsOf(t), Fixture);
        }
    }
}

TEST_P(MatrixTableOperators, FailuresCreateAndChangeNothing)
{
    MatrixTable t;
    FillFixture(t);
    MatrixTable small;
    Fill(small, {{"1"}});
    // The cast selects the overload that takes a table. One operator of each kind is tried: plain,
    // assigning and comparing.
    const std::vector<std::pair<const char *, std::function<MatrixTable *()>>> nulls = {
        {"plain", [&] { return t.AS_OpAdd(static_cast<MatrixTable *>(nullptr)); }},
        {"assigning", [&] { return t.AS_OpAddAssign(static_cast<MatrixTable *>(nullptr)); }},
        {"comparison", [&] { return t.AS_EqualTo(static_cast<MatrixTable *>(nullptr)); }},
    };
    for (const auto &c : nulls) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(ThrownCode(c.second), 1);
        // The list must hold exactly one text in every round, so reading the messages also has to
        // remove those of the round before.
        EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0),
                  QStringList{"One of the tables provided to the operator is zero"});
        EXPECT_EQ(RowsOf(t), Fixture);
    }
    // A 3 x 3 table against a 1 x 1 table: the sizes must be compared before the first cell is
    // multiplied, or t would be left partly changed.
    EXPECT_EQ(ThrownCode([&] { t.AS_OpMulAssign(&small); }), 1);
    EXPECT_EQ(krztest::MessageTexts(GetMessagesS(), 0),
              QStringList{"Could not do operation on tables of different size"});
    EXPECT_EQ(RowsOf(t), Fixture);
}

// A table bound to a file works on the table its read function returns.
struct FileBinding
{
    std::vector<QString> reads;
    std::vector<std::pair<QString, Rows>> writes;

    // The lambdas capture this, so the FileBinding must stay at its address for as long as the
    // table may call them.
    void Bind(MatrixTable &t)
    {
        t.AS_FileName = "f.csv";
        t.AS_writeonassign = true;
        t.AS_readfunc = [this](QString name) {
            reads.push_back(name);
            // The table is handed over as a raw pointer; the operator returns it as its result,
            // and the test then owns it.
            auto *read = new MatrixTable();
            FillFixture(*read);
            return read;
        };
        // Stores the rows as they are at the time of the call, so later changes to the table do
        // not alter the record.
        t.AS_writefunc = [this](MatrixTable *w, QString name) { writes.emplace_back(name, RowsOf(*w)); };
    }
};

TEST_P(MatrixTableOperators, BoundTableWorksOnTheTableReadFromItsFile)
{
    MatrixTable t;
    // The cell differs from what the read function returns, so the result shows which of the two
    // tables was used.
    Fill(t, {{"kept"}});
    FileBinding file;
    file.Bind(t);

    std::unique_ptr<MatrixTable> result(t.AS_OpMulAssign(2));
    ASSERT_NE(result.get(), &t);
    // The fixture times 2, with the text column unchanged: 3 becomes 6 and 2.5 becomes 5.
    const Rows doubled = {{"6", "5", "cd"}, {"-8", "-2", "3"}, {"0", "1", ""}};
    EXPECT_EQ(RowsOf(*result), doubled);
    EXPECT_EQ(file.reads, std::vector<QString>{"f.csv"});
    ASSERT_EQ(file.writes.size(), 1u);
    EXPECT_EQ(file.writes[0].first, "f.csv");
    EXPECT_EQ(file.writes[0].second, doubled);
    // The result does not inherit the binding, so a further assignment to it would not write the
    // file.
    EXPECT_FALSE(result->AS_writeonassign);
    EXPECT_EQ(result->AS_refcount, 1);
    // This table keeps its cells and its binding.
    EXPECT_EQ(RowsOf(t), (Rows{{"kept"}}));
    EXPECT_TRUE(t.AS_writeonassign);
    EXPECT_EQ(t.AS_FileName, "f.csv");

    // A failing call writes nothing.
    MatrixTable small;
    Fill(small, {{"1"}});
    EXPECT_EQ(ThrownCode([&] { t.AS_OpAddAssign(&small); }), 1);
    // The size check needs the table from the file, so the read count goes from 1 to 2 although
    // the call fails; the write count stays at 1.
    EXPECT_EQ(file.reads.size(), 2u);
    EXPECT_EQ(file.writes.size(), 1u);
    EXPECT_EQ(RowsOf(t), (Rows{{"kept"}}));
}

TEST_P(MatrixTableOperators, BoundTableWithoutReadFunctionThrowsBeforeAnyChange)
{
    MatrixTable t;
    FillFixture(t);
    FileBinding file;
    file.Bind(t);
    t.AS_readfunc = nullptr;
    // Calling an empty std::function throws std::bad_function_call, and the operator lets it
    // through. It must not fall back to the table's own cells, which would turn the 3 into 4.
    EXPECT_THROW(t.AS_OpAddAssign(1), std::bad_function_call);
    EXPECT_EQ(RowsOf(t), Fixture);
    EXPECT_TRUE(file.writes.empty());
}

INSTANTIATE_TEST_SUITE_P(Threads, MatrixTableOperators, ::testing::Values(1, 4));

} // namespace
