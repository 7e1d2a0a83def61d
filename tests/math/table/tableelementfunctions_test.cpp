/*
 * Calls the integer, real and text forms of the operators directly, without tables, and checks
 * their edge cases with one call per entry. The calls run while the vectors are being built, so an
 * arithmetic trap would stop the test before the comparisons start. The loops then compare the
 * stored results and print the entry's name on failure. IsTrue is checked last, with int, double
 * and text arguments.
 */
#include "math/table/tableelementfunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace TableElement;

// NaN compares unequal to itself, so EXPECT_EQ can't confirm it and the real cases need a branch
// of their own.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// result holds what the operator returned when the entry was built, not a call still to be made.
struct IntCase
{
    const char *name;
    int result;
    int expected;
};

struct RealCase
{
    const char *name;
    double result;
    double expected; // NaN expects NaN
};

struct TextCase
{
    const char *name;
    QString result;
    QString expected;
};

struct TruthCase
{
    const char *name;
    bool result;
    bool expected;
};

// The reversed comparisons are checked with x = 7 and y = 5 in every form:
// they put y on the left, so 5 > 7, 5 < 7, 5 <= 7 and 5 >= 7.
TEST(TableElementFunctions, Forms)
{
    // In the reversed forms x is the right-hand side, so DivR::Int(2, 7) is 7 / 2 = 3. INT_MIN /
    // -1 would be 2147483648, one more than an int holds, which is undefined in plain C++, as is
    // division by zero; the operators must give a fixed value for both. Pow gives INT_MIN for 2 ^
    // 31 because the result is out of range, but for -2 ^ 31 because that is the true value. 65536
    // * 65536 is 2 ^ 32, which wraps to 0. Com ignores its second argument.
    const std::vector<IntCase> ints = {
        {"7 / 2 truncates", Div::Int(7, 2), 3},
        {"-7 / 2 truncates toward zero", Div::Int(-7, 2), -3},
        {"division by zero gives 0", Div::Int(7, 0), 0},
        {"INT_MIN / -1 gives INT_MIN", Div::Int(INT_MIN, -1), INT_MIN},
        {"-7 / -1", Div::Int(-7, -1), 7},
        {"reversed division divides y by x", DivR::Int(2, 7), 3},
        {"reversed division by a zero cell gives 0", DivR::Int(0, 7), 0},
        {"7 rem -3 has the sign of the dividend", Mod::Int(7, -3), 1},
        {"-7 rem 3 has the sign of the dividend", Mod::Int(-7, 3), -1},
        {"remainder by zero gives 0", Mod::Int(7, 0), 0},
        {"INT_MIN rem -1 gives 0", Mod::Int(INT_MIN, -1), 0},
        {"reversed remainder by a zero cell gives 0", ModR::Int(0, 7), 0},
        {"reversed remainder", ModR::Int(3, 7), 1},
        {"2 ^ 10", Pow::Int(2, 10), 1024},
        {"2 ^ 31 is out of range", Pow::Int(2, 31), INT_MIN},
        {"2 ^ -1 truncates to 0", Pow::Int(2, -1), 0},
        {"-1 ^ -3", Pow::Int(-1, -3), -1},
        {"0 ^ -1 is infinite", Pow::Int(0, -1), INT_MIN},
        {"-2 ^ 31 is in range", Pow::Int(-2, 31), INT_MIN},
        {"reversed power", PowR::Int(10, 2), 1024},
        {"INT_MAX + 1 wraps", Add::Int(INT_MAX, 1), INT_MIN},
        {"INT_MIN - 1 wraps", Sub::Int(INT_MIN, 1), INT_MAX},
        {"reversed subtraction", SubR::Int(2, 7), 5},
        {"65536 * 65536 wraps", Mul::Int(65536, 65536), 0},
        {"INT_MIN * -1 wraps", Mul::Int(INT_MIN, -1), INT_MIN},
        {"complement of -5", Com::Int(-5, 0), 1},
        {"complement of 3", Com::Int(3, 0), 0},
        {"complement of 0", Com::Int(0, 7), 1},
        {"assignment gives y", Assign::Int(9, 4), 4},
        {"-1 is false in and", And::Int(-1, 1), 0},
        {"and of two positives", And::Int(2, 1), 1},
        {"or of two non-positives", Or::Int(-1, 0), 0},
        {"xor of two trues", Xor::Int(1, 5), 0},
        {"xor of one true", Xor::Int(1, -5), 1},
        {"7 >= 5", LargerEqualThen::Int(7, 5), 1},
        {"reversed >", LargerThenR::Int(7, 5), 0},
        {"reversed <", SmallerThenR::Int(7, 5), 1},
        {"reversed <=", SmallerEqualThenR::Int(7, 5), 1},
        {"reversed >=", LargerEqualThenR::Int(7, 5), 0},
        {"reversed equal", EqualToR::Int(7, 7), 1},
    };
    // The checks are non-fatal, so one run reports every wrong entry.
    for (const IntCase &c : ints) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }

    // Division by zero gives an infinity or NaN here, not the 0 of the integer form. The remainder
    // takes the sign of the dividend: -7.5 = -3 * 2 - 1.5, where rounding the quotient to the
    // nearest integer would leave 0.5. PowR::Real(0.5, 4.0) is 4 ^ 0.5 = 2. Truth starts above
    // 0.5, so 0.5 and NaN are false and their complement is 1. The finite expected values are
    // exact in binary and need no tolerance.
    const std::vector<RealCase> reals = {
        {"1 / 0 is infinite", Div::Real(1.0, 0.0), Inf},
        {"-1 / 0 is minus infinity", Div::Real(-1.0, 0.0), -Inf},
        {"0 / 0 is NaN", Div::Real(0.0, 0.0), NaN},
        {"remainder(-7.5, 2)", Mod::Real(-7.5, 2.0), -1.5},
        {"remainder(5, 0) is NaN", Mod::Real(5.0, 0.0), NaN},
        {"reversed remainder", ModR::Real(2.0, -7.5), -1.5},
        {"negative base, fractional exponent", Pow::Real(-8.0, 1.0 / 3.0), NaN},
        {"reversed power", PowR::Real(0.5, 4.0), 2.0},
        {"reversed subtraction", SubR::Real(0.5, 2.0), 1.5},
        {"NaN equals nothing", EqualTo::Real(NaN, 1.0), 0.0},
        {"NaN does not equal itself", EqualTo::Real(NaN, NaN), 0.0},
        {"NaN is unequal to itself", NotEqualTo::Real(NaN, NaN), 1.0},
        {"NaN is unequal to a number", NotEqualTo::Real(1.0, NaN), 1.0},
        {"NaN is not >= anything", LargerEqualThen::Real(NaN, 0.0), 0.0},
        {"NaN is not < anything", SmallerThen::Real(NaN, 0.0), 0.0},
        {"complement of 0.5", Com::Real(0.5, 0.0), 1.0},
        {"complement of NaN", Com::Real(NaN, 0.0), 1.0},
        {"complement of 0.51", Com::Real(0.51, 0.0), 0.0},
        {"0.5 is false in and", And::Real(0.5, 1.0), 0.0},
        {"0.51 is true in and", And::Real(0.51, 1.0), 1.0},
        {"xor of 0.51 and 0.5", Xor::Real(0.51, 0.5), 1.0},
        {"assignment gives y", Assign::Real(9.0, 0.25), 0.25},
        {"7 >= 5", LargerEqualThen::Real(7.0, 5.0), 1.0},
        {"reversed >", LargerThenR::Real(7.0, 5.0), 0.0},
        {"reversed <", SmallerThenR::Real(7.0, 5.0), 1.0},
        {"reversed <=", SmallerEqualThenR::Real(7.0, 5.0), 1.0},
        {"reversed >=", LargerEqualThenR::Real(7.0, 5.0), 0.0},
    };
    for (const RealCase &c : reals) {
        // The expected value picks the check, so a NaN that turns up where a number is expected
        // still fails in the other branch.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(c.result)) << c.name << ": " << c.result;
        } else {
            EXPECT_EQ(c.result, c.expected) << c.name;
        }
    }

    // Of the arithmetic operators tried here, only addition changes the cell. Comparisons answer 0
    // or 1, while logical operators answer True or False. Texts are compared character by
    // character, not as numbers: 10 comes before 9 because 1 sorts before 9, and ABC before abc
    // because upper-case letters have lower codes. Logical operators read both sides as truth
    // values first, so yes xor 2 is false xor true, which gives True.
    const std::vector<TextCase> texts = {
        {"addition appends", Add::Text("cd", "ab"), "cdab"},
        {"reversed addition puts y in front", AddR::Text("cd", "ab"), "abcd"},
        {"an empty operand leaves the cell", Add::Text("cd", ""), "cd"},
        {"subtraction keeps the cell", Sub::Text("cd", "ab"), "cd"},
        {"reversed subtraction keeps the cell", SubR::Text("cd", "ab"), "cd"},
        {"multiplication keeps the cell", Mul::Text("cd", "ab"), "cd"},
        {"reversed division keeps the cell", DivR::Text("cd", "ab"), "cd"},
        {"reversed remainder keeps the cell", ModR::Text("cd", "ab"), "cd"},
        {"reversed power keeps the cell", PowR::Text("cd", "ab"), "cd"},
        {"assignment gives y", Assign::Text("cd", "ab"), "ab"},
        {"complement of true", Com::Text("true", "1"), "False"},
        {"complement of the empty text", Com::Text("", "1"), "True"},
        {"xor of true and 1", Xor::Text("true", "1"), "False"},
        {"xor of 0 and FALSE", Xor::Text("0", "FALSE"), "False"},
        {"xor of yes and 2", Xor::Text("yes", "2"), "True"},
        {"or of the empty text and 5", Or::Text("", "5"), "True"},
        {"and of TRUE and 2", And::Text("TRUE", "2"), "True"},
        {"and of True and 1.5", And::Text("True", "1.5"), "False"},
        {"10 does not sort after 9", LargerThen::Text("10", "9"), "0"},
        {"10 sorts before 9", SmallerThen::Text("10", "9"), "1"},
        {"upper case sorts first", SmallerThen::Text("ABC", "abc"), "1"},
        {"case matters in equality", EqualTo::Text("abc", "ABC"), "0"},
        {"1.0 is not the text 1", EqualTo::Text("1.0", "1"), "0"},
        {"1.0 differs from 1", NotEqualTo::Text("1.0", "1"), "1"},
        {"equal texts are <=", SmallerEqualThen::Text("ab", "ab"), "1"},
        {"equal texts are >=", LargerEqualThen::Text("ab", "ab"), "1"},
        {"a prefix sorts first", LargerEqualThen::Text("ab", "abc"), "0"},
        {"7 >= 5", LargerEqualThen::Text("7", "5"), "1"},
        {"reversed >", LargerThenR::Text("7", "5"), "0"},
        {"reversed <", SmallerThenR::Text("7", "5"), "1"},
        {"reversed <=", SmallerEqualThenR::Text("7", "5"), "1"},
        {"reversed >=", LargerEqualThenR::Text("7", "5"), "0"},
        {"reversed not equal", NotEqualToR::Text("7", "5"), "1"},
        {"reversed or", OrR::Text("0", "true"), "True"},
    };
    for (const TextCase &c : texts) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }

    // The argument's type picks the rule. An int is true above 0 and a real above 0.5. A text is
    // true if it spells true, in lower or upper case, or reads as an int above 0; 1.5 is no
    // integer and 3000000000 does not fit an int, so both are false although they are positive.
    const std::vector<TruthCase> truths = {
        {"integer -1", IsTrue(-1), false},
        {"integer 0", IsTrue(0), false},
        {"integer 1", IsTrue(1), true},
        {"real 0.5", IsTrue(0.5), false},
        {"real 0.51", IsTrue(0.51), true},
        {"real NaN", IsTrue(NaN), false},
        {"text true", IsTrue(QString("true")), true},
        {"text TRUE", IsTrue(QString("TRUE")), true},
        {"text 2", IsTrue(QString("2")), true},
        {"text FALSE", IsTrue(QString("FALSE")), false},
        {"text -1", IsTrue(QString("-1")), false},
        {"text 1.5", IsTrue(QString("1.5")), false},
        {"text yes", IsTrue(QString("yes")), false},
        {"empty text", IsTrue(QString("")), false},
        {"text beyond the int range", IsTrue(QString("3000000000")), false},
    };
    for (const TruthCase &c : truths) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
}

} // namespace
