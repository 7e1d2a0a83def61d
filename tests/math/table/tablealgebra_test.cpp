/*
 * Runs operators over whole tables through ApplyOperatorToMatrixTables and compares the resulting
 * cells with rows written as text. The column types of the first table pick which of an operator's
 * integer, real and text forms is used, and the operand can be a table, an int, a double or a
 * text. The suite runs with 1, 4 and 7 threads, so expected rows must not depend on how the work
 * is split. Functions that record or reject calls show which cells reach the operator.
 */
#include "math/table/tablealgebra.h"

#include "common/error/krzerror.h"
#include "io/table/matrixtable.h"
#include "math/table/tableelementfunctions.h"
#include "support/messagelog.h"
#include "support/tablerows.h"
#include "support/threadcount.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace TableElement;
using krztest::Fill;
using krztest::Rows;
using krztest::RowsOf;
using krztest::ThrownCode;

// The forms of one operation, applied to a new table or in place.
template <class Op, typename Operand>
MatrixTable *Apply(MatrixTable *t, Operand operand, bool write_to_one = false)
{
    // Hands over all three forms and leaves the choice between them to the driver. The deduced
    // Operand type selects the overload. With write_to_one false the caller owns the returned
    // table; with true it gets t back.
    return ApplyOperatorToMatrixTables(t, operand, &Op::Int, &Op::Real, &Op::Text, write_to_one);
}

// Columns typed integer, real, text, none, boolean and 64-bit; the last row
// is short.
void FillFixture(MatrixTable &t)
{
    // Some cells can't be read as the number their column needs: 3000000000 exceeds the int range,
    // true is no number, and 2.5 and abc stand in the integer and real columns. They count as 0,
    // so adding 5 turns each of them into 5.
    Fill(t, {{"7", "1", "ab", "12", "true", "3000000000"},
             {"-3", "0.1", "", "x", "1", "5"},
             {"2.5", "abc"}});
    // Types 1, 4 and 2 go through the integer form, 3 through the real form, and 5 and 0 through
    // the text form, so 12 in the untyped column plus 5 becomes 125.
    for (int c = 0; c < 6; c++) {
        t.SetColumnType(c, std::vector<int>{1, 3, 5, 0, 4, 2}[c]);
    }
}

using TableAlgebraDriver = krztest::ThreadCountTest;

struct DriverCase
{
    const char *name;
    std::function<MatrixTable *(MatrixTable *)> apply;
    Rows expected;
};

TEST_P(TableAlgebraDriver, OperandKindsByColumnKind)
{
    // The same size as the fixture, with a short second row: its missing
    // cells read as 0, 0.0 and the empty text. Its types are never read.
    MatrixTable other;
    // The third row is longer here than in the fixture. Rows of the result keep their length from
    // the first table, so the z cells must not show up.
    Fill(other, {{"1", "2", "cd", "3", "1", "1"}, {"2", "0.2"}, {"3", "1", "z", "z", "z", "z"}});
    for (int c = 0; c < 6; c++) {
        other.SetColumnType(c, 5);
    }
    // On integer columns a double operand is cut toward zero and clamped, so 2.9 gives 2 and -1e10
    // gives -2147483648. A text operand acts on a numeric column if it reads as a number: 4 is
    // added, while abc leaves the cells as they were, even unreadable ones such as true.
    const std::vector<DriverCase> cases = {
        {"table operand, addition",
         [&](MatrixTable *t) { return Apply<Add>(t, &other); },
         {{"8", "3", "abcd", "123", "1", "1"}, {"-1", "0.3", "", "x", "1", "5"}, {"3", "1"}}},
        {"int operand, addition",
         [](MatrixTable *t) { return Apply<Add>(t, 5); },
         {{"12", "6", "ab5", "125", "5", "5"}, {"2", "5.1", "5", "x5", "6", "10"}, {"5", "5"}}},
        {"int operand 7, assignment",
         [](MatrixTable *t) { return Apply<Assign>(t, 7); },
         {{"7", "7", "7", "7", "7", "7"}, {"7", "7", "7", "7", "7", "7"}, {"7", "7"}}},
        {"double operand 2.9 truncated on integer columns",
         [](MatrixTable *t) { return Apply<Assign>(t, 2.9); },
         {{"2", "2.9", "2.9", "2.9", "2", "2"}, {"2", "2.9", "2.9", "2.9", "2", "2"}, {"2", "2.9"}}},
        {"double operand -2.9 truncated toward zero",
         [](MatrixTable *t) { return Apply<Assign>(t, -2.9); },
         {{"-2", "-2.9", "-2.9", "-2.9", "-2", "-2"}, {"-2", "-2.9", "-2.9", "-2.9", "-2", "-2"}, {"-2", "-2.9"}}},
        {"double operand 0.5 as text",
         [](MatrixTable *t) { return Apply<Add>(t, 0.5); },
         {{"7", "1.5", "ab0.5", "120.5", "0", "0"}, {"-3", "0.6", "0.5", "x0.5", "1", "5"}, {"0", "0.5"}}},
        {"double operand NaN reads as 0 on integer columns",
         [](MatrixTable *t) { return Apply<Assign>(t, std::nan("")); },
         {{"0", "nan", "nan", "nan", "0", "0"}, {"0", "nan", "nan", "nan", "0", "0"}, {"0", "nan"}}},
        {"double operand beyond the int range is clamped",
         [](MatrixTable *t) { return Apply<Assign>(t, -1e10); },
         {{"-2147483648", "-1e+10", "-1e+10", "-1e+10", "-2147483648", "-2147483648"},
          {"-2147483648", "-1e+10", "-1e+10", "-1e+10", "-2147483648", "-2147483648"},
          {"-2147483648", "-1e+10"}}},
        {"text operand abc leaves numeric rows alone",
         [](MatrixTable *t) { return Apply<Assign>(t, QString("abc")); },
         {{"7", "1", "abc", "abc", "true", "3000000000"}, {"-3", "0.1", "abc", "abc", "1", "5"}, {"2.5", "abc"}}},
        {"text operand 4 reads as 4",
         [](MatrixTable *t) { return Apply<Add>(t, QString("4")); },
         {{"11", "5", "ab4", "124", "4", "4"}, {"1", "4.1", "4", "x4", "5", "9"}, {"4", "4"}}},
        {"real results in six significant digits: 1e+06",
         [](MatrixTable *t) { return Apply<Mul>(t, 1000000); },
         {{"7000000", "1e+06", "ab", "12", "0", "0"}, {"-3000000", "100000", "", "x", "1000000", "5000000"},
          {"0", "0"}}},
        {"real results in six significant digits: 0.333333",
         [](MatrixTable *t) { return Apply<Div>(t, 3); },
         {{"2", "0.333333", "ab", "12", "0", "0"}, {"-1", "0.0333333", "", "x", "0", "1"}, {"0", "0"}}},
    };
    for (const DriverCase &c : cases) {
        SCOPED_TRACE(c.name);
        MatrixTable t;
        FillFixture(t);
        std::unique_ptr<MatrixTable> result(c.apply(&t));
        ASSERT_NE(result.get(), &t);
        EXPECT_EQ(RowsOf(*result), c.expected);
        // The result needs the types too, because a further operator applied to it picks its forms
        // by them.
        EXPECT_EQ(result->m_ColumnTypes, t.m_ColumnTypes);
        MatrixTable unchanged;
        FillFixture(unchanged);
        EXPECT_EQ(RowsOf(t), RowsOf(unchanged));
    }
}

// The arguments of every call of a text form, and its results.
struct TextCalls
{
    // The driver may call the function from several threads at once, and an unguarded emplace_back
    // on the shared vector would be a data race.
    QMutex mutex;
    std::vector<std::pair<QString, QString>> calls;
    // The returned function holds a pointer to this object, so its copies fill the same list and
    // the object must outlive them.
    std::function<QString(QString, QString)> Recorder()
    {
        return [this](QString x, QString y) {
            QMutexLocker lock(&mutex);
            calls.emplace_back(x, y);
            return x + "|" + y;
        };
    }
};

int UncalledInt(int, int)
{
    // ADD_FAILURE records the failure and goes on; FAIL would not compile in a function that
    // returns a value.
    ADD_FAILURE() << "integer form called";
    return 0;
}

double UncalledReal(double, double)
{
    ADD_FAILURE() << "real form called";
    return 0.0;
}

QString UncalledText(QString, QString)
{
    ADD_FAILURE() << "text form called";
    return QString();
}

TEST_P(TableAlgebraDriver, MissingCellsAreFedToTheFunctionAndTheirResultsDropped)
{
    MatrixTable t;
    // Two rows with a longest row of two make four calls for three cells. The missing cell is
    // passed as an empty text, and its result |y is not stored, so the second row stays one cell
    // long.
    Fill(t, {{"a", "b"}, {"c"}});
    TextCalls record;
    std::unique_ptr<MatrixTable> result(
        ApplyOperatorToMatrixTables(&t, QString("y"), &UncalledInt, &UncalledReal, record.Recorder(), false));
    EXPECT_EQ(RowsOf(*result), (Rows{{"a|y", "b|y"}, {"c|y"}}));
    // Threads make their calls in no fixed order, so the list is sorted before it is compared.
    std::sort(record.calls.begin(), record.calls.end());
    const std::vector<std::pair<QString, QString>> expected = {{"", "y"}, {"a", "y"}, {"b", "y"}, {"c", "y"}};
    EXPECT_EQ(record.calls, expected);
}

TEST_P(TableAlgebraDriver, NewTableOrInPlace)
{
    MatrixTable t;
    FillFixture(t);
    // A count other than 1 shows whether it is copied: the new table has to start at 1, while the
    // table changed in place keeps 3.
    t.AS_refcount = 3;
    std::unique_ptr<MatrixTable> copy(Apply<Add>(&t, 1));
    EXPECT_NE(copy.get(), &t);
    EXPECT_EQ(copy->AS_refcount, 1);
    EXPECT_EQ(t.GetValueStringQ(0, 0), "7");
    EXPECT_EQ(copy->GetValueStringQ(0, 0), "8");

    EXPECT_EQ(Apply<Add>(&t, 1, true), &t);
    EXPECT_EQ(t.GetValueStringQ(0, 0), "8");
    EXPECT_EQ(t.AS_refcount, 3);

    // With itself as operand each cell is read before its thread writes it.
    EXPECT_EQ(Apply<Add>(&t, &t, true), &t);
    // Two additions lie behind these cells: 7 + 1 = 8, then 8 + 8 = 16, and in the text column ab,
    // ab1, ab1ab1. The 2.5 of the last row counts as 0, becomes 1 and then 2.
    EXPECT_EQ(RowsOf(t), (Rows{{"16", "4", "ab1ab1", "121121", "2", "2"},
                               {"-4", "2.2", "11", "x1x1", "4", "12"},
                               {"2", "2"}}));
}

TEST_P(TableAlgebraDriver, Failures)
{
    struct Case
    {
        const char *name;
        Rows other;
    };
    // Sizes match if the number of rows and the length of the longest row agree. The first case
    // differs just in rows, with a longest row of 3 on both sides; the second has 3 rows on both
    // sides.
    const std::vector<Case> cases = {
        {"3 rows against 4", {{"1", "2", "3"}, {"1"}, {"1"}, {"1"}}},
        {"longest row of 3 against 2", {{"1", "2"}, {"1", "2"}, {"1", "2"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MatrixTable t;
        Fill(t, {{"a", "b", "c"}, {"d"}, {"e"}});
        MatrixTable other;
        Fill(other, c.other);
        for (bool inPlace : {false, true}) {
            testing::internal::CaptureStdout();
            EXPECT_EQ(ThrownCode([&] {
                          ApplyOperatorToMatrixTables(&t, &other, &UncalledInt, &UncalledReal, &UncalledText, inPlace);
                      }),
                      1);
            // A size mismatch prints nothing, unlike a null table below. Each pass expects its
            // message exactly once, so nothing may be left over from the pass before.
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(RowsOf(t), (Rows{{"a", "b", "c"}, {"d"}, {"e"}}));
            EXPECT_EQ(RowsOf(other), c.other);
            const QString text = "Could not do operation on tables of different size";
            EXPECT_EQ(krztest::MessageTexts(GetMessagesS(), 0), QStringList{text});
            EXPECT_EQ(krztest::MessageTexts(GetMessagesSTD(), 0), QStringList{text});
            EXPECT_TRUE(GetMessages().isEmpty());
        }
    }

    MatrixTable t;
    Fill(t, {{"a"}});
    // The cast on a null operand lets the template deduce a MatrixTable pointer; a bare nullptr
    // would give std::nullptr_t.
    const std::vector<std::pair<const char *, std::function<void()>>> nulls = {
        {"null first table", [] { Apply<Add>(static_cast<MatrixTable *>(nullptr), 1); }},
        {"null first table against a table", [&] { Apply<Add>(static_cast<MatrixTable *>(nullptr), &t); }},
        {"null second table", [&] { Apply<Add>(&t, static_cast<MatrixTable *>(nullptr), true); }},
        {"null first table, text operand", [] { Apply<Add>(static_cast<MatrixTable *>(nullptr), QString("x")); }},
    };
    for (const auto &c : nulls) {
        SCOPED_TRACE(c.first);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ThrownCode(c.second), 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("One of the tables provided to the operator is zero"), std::string::npos) << out;
        EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0),
                  QStringList{"One of the tables provided to the operator is zero"});
        EXPECT_EQ(RowsOf(t), (Rows{{"a"}}));
    }
}

TEST_P(TableAlgebraDriver, TablesWithoutCellsComeBackUnchanged)
{
    const std::vector<Rows> shapes = {{}, {{}, {}}};
    for (const Rows &shape : shapes) {
        for (bool inPlace : {false, true}) {
            MatrixTable t;
            Fill(t, shape);
            // The type is set although the table has no cells, and it has to survive in the
            // result.
            t.SetColumnType(0, 1);
            MatrixTable *result =
                ApplyOperatorToMatrixTables(&t, 1, &UncalledInt, &UncalledReal, &UncalledText, inPlace);
            // In place the result is t itself, a local object, which would be destroyed twice if
            // it were owned here.
            std::unique_ptr<MatrixTable> owned(result == &t ? nullptr : result);
            EXPECT_EQ(result == &t, inPlace);
            EXPECT_EQ(RowsOf(*result), shape);
            EXPECT_EQ(result->m_ColumnTypes, QVector<int>{1});
        }
    }
}

// Thousands of rows, so that every thread gets a block, some of uneven size.
TEST_P(TableAlgebraDriver, LargeTableGivesTheSameResultOnAnyThreadCount)
{
    // 5003 leaves a remainder of 3 with 4 threads and of 5 with 7, so the rows can't be shared out
    // evenly.
    const int rows = 5003;
    MatrixTable t;
    t.SetSize(rows, 4);
    for (int r = 0; r < rows; r++) {
        // Runs from -20000000 to 19610838, so the doubled values still fit an int while most of
        // their cubes do not.
        t.SetValue(r, 0, r * 7919 - 20000000);
        t.SetValue(r, 1, r * 0.37 - 900.0);
        t.SetValue(r, 2, QString::number(r % 97));
        t.SetValue(r, 3, r % 3 == 0 ? QString("true") : QString::number(r % 5));
    }
    for (int c = 0; c < 4; c++) {
        t.SetColumnType(c, std::vector<int>{1, 3, 5, 4}[c]);
    }
    auto results = [&](int threads) {
        omp_set_num_threads(threads);
        std::unique_ptr<MatrixTable> sum(Apply<Add>(&t, &t));
        std::unique_ptr<MatrixTable> pow(Apply<Pow>(sum.get(), 3));
        std::unique_ptr<MatrixTable> xored(Apply<Xor>(pow.get(), QString("1")));
        MatrixTable inPlace;
        inPlace.CopyFrom(&t);
        Apply<Mod>(&inPlace, &inPlace, true);
        Apply<SmallerThenR>(&inPlace, 0.5, true);
        return std::vector<Rows>{RowsOf(*sum), RowsOf(*pow), RowsOf(*xored), RowsOf(inPlace)};
    };
    const std::vector<Rows> single = results(1);
    // Pins one cell to a value worked out here, -39984162, since comparing runs with each other
    // would not notice an error they share.
    EXPECT_EQ(single[0][1][0], QString::number(2 * (7919 - 20000000)));
    EXPECT_EQ(results(GetParam()), single);
}

INSTANTIATE_TEST_SUITE_P(Threads, TableAlgebraDriver, ::testing::Values(1, 4, 7));

} // namespace
