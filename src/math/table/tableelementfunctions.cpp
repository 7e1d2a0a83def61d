/*
 * Computes one result cell of each table operator from two ints, two doubles or two texts. The
 * logical operators first reduce their operands with the IsTrue overloads and then combine plain
 * booleans. Text results of comparisons go through Flag and those of logical operators through
 * Truth; IsTrue reads both notations, so results can be fed to further logical operators.
 */
#include "math/table/tableelementfunctions.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace TableElement
{

namespace
{

// Signed overflow is undefined in C++; unsigned arithmetic wraps as the
// operators must.
int Wrap(uint32_t v)
{
    // Reinterprets the low 32 bits as signed: 2147483647 + 1 arrives as 2147483648 and becomes
    // -2147483648.
    return static_cast<int>(v);
}

QString Flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString Truth(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

bool IsTrue(int x)
{
    return x > 0;
}

bool IsTrue(double x)
{
    // Exactly 0.5 is false, and so is NaN.
    return x > 0.5;
}

bool IsTrue(const QString &x)
{
    if (x.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (x.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    const int v = x.toInt(&ok, 10);
    // Only whole numbers convert, so the text "0.7" is false although the real 0.7 is true; "12"
    // is true, "-3" and "yes" are false.
    return ok && v > 0;
}

QString KeepText::Text(QString x, QString)
{
    return x;
}

int Add::Int(int x, int y)
{
    return Wrap(static_cast<uint32_t>(x) + static_cast<uint32_t>(y));
}

double Add::Real(double x, double y)
{
    return x + y;
}

QString Add::Text(QString x, QString y)
{
    return x + y;
}

int Sub::Int(int x, int y)
{
    return Wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y));
}

double Sub::Real(double x, double y)
{
    return x - y;
}

int Mul::Int(int x, int y)
{
    // The low 32 bits of a product are the same for signed and unsigned factors, so -3 * 2 still
    // gives -6, while 65536 * 65536 gives 0.
    return Wrap(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
}

double Mul::Real(double x, double y)
{
    return x * y;
}

int Div::Int(int x, int y)
{
    // Integer division by zero is undefined and may end the program.
    if (y == 0) {
        return 0;
    }
    if (y == -1) {
        // x / -1 as -x, wrapped: INT_MIN / -1 traps on x86-64.
        return Sub::Int(0, x);
    }
    return x / y;
}

double Div::Real(double x, double y)
{
    // Unlike the integer form, a zero divisor is let through: 5 / 0 gives infinity and 0 / 0 NaN.
    return x / y;
}

int Mod::Int(int x, int y)
{
    // Every x is a multiple of -1; INT_MIN % -1 traps on x86-64.
    if (y == 0 || y == -1) {
        return 0;
    }
    // Consistent with Div: -7 / 3 is -2, and -7 % 3 is -1, since -2 * 3 - 1 = -7.
    return x % y;
}

double Mod::Real(double x, double y)
{
    return std::fmod(x, y);
}

int Pow::Int(int x, int y)
{
    const double p = std::pow(static_cast<double>(x), static_cast<double>(y));
    // Checked before the conversion, which is undefined out of range; the
    // negated test also catches NaN.
    if (!(p > static_cast<double>(INT_MIN) - 1.0 && p < static_cast<double>(INT_MAX) + 1.0)) {
        // 2 to the power 31 equals the excluded upper bound and ends here, as does 0 to the power
        // -1, which is infinite.
        return INT_MIN;
    }
    // 2 to the power -1 is 0.5 and becomes 0.
    return static_cast<int>(p);
}

double Pow::Real(double x, double y)
{
    return std::pow(x, y);
}

int Com::Int(int x, int)
{
    // Negative values count as false, so -5 gives 1.
    return IsTrue(x) ? 0 : 1;
}

double Com::Real(double x, double)
{
    return IsTrue(x) ? 0.0 : 1.0;
}

QString Com::Text(QString x, QString)
{
    return Truth(!IsTrue(x));
}

int Assign::Int(int, int y)
{
    return y;
}

double Assign::Real(double, double y)
{
    return y;
}

QString Assign::Text(QString, QString y)
{
    return y;
}

int EqualTo::Int(int x, int y)
{
    return x == y ? 1 : 0;
}

double EqualTo::Real(double x, double y)
{
    // Exact comparison without tolerance; NaN equals nothing, itself included.
    return x == y ? 1.0 : 0.0;
}

QString EqualTo::Text(QString x, QString y)
{
    return Flag(x == y);
}

int NotEqualTo::Int(int x, int y)
{
    return x != y ? 1 : 0;
}

double NotEqualTo::Real(double x, double y)
{
    return x != y ? 1.0 : 0.0;
}

QString NotEqualTo::Text(QString x, QString y)
{
    return Flag(x != y);
}

int LargerThen::Int(int x, int y)
{
    return x > y ? 1 : 0;
}

double LargerThen::Real(double x, double y)
{
    return x > y ? 1.0 : 0.0;
}

QString LargerThen::Text(QString x, QString y)
{
    // "10" against "9" gives "0", because the character 1 sorts before 9.
    return Flag(y < x);
}

int SmallerThen::Int(int x, int y)
{
    return x < y ? 1 : 0;
}

double SmallerThen::Real(double x, double y)
{
    return x < y ? 1.0 : 0.0;
}

QString SmallerThen::Text(QString x, QString y)
{
    return Flag(x < y);
}

int LargerEqualThen::Int(int x, int y)
{
    return x >= y ? 1 : 0;
}

double LargerEqualThen::Real(double x, double y)
{
    // Not written as the negation of <, which would yield 1.0 for NaN.
    return x >= y ? 1.0 : 0.0;
}

QString LargerEqualThen::Text(QString x, QString y)
{
    // Two texts are always ordered, so "not less" is the same as "larger or equal".
    return Flag(!(x < y));
}

int SmallerEqualThen::Int(int x, int y)
{
    return x <= y ? 1 : 0;
}

double SmallerEqualThen::Real(double x, double y)
{
    return x <= y ? 1.0 : 0.0;
}

QString SmallerEqualThen::Text(QString x, QString y)
{
    return Flag(!(y < x));
}

int And::Int(int x, int y)
{
    // Works on truth, not on bits: 2 and 4 give 1, where a bitwise and would give 0.
    return IsTrue(x) && IsTrue(y) ? 1 : 0;
}

double And::Real(double x, double y)
{
    return IsTrue(x) && IsTrue(y) ? 1.0 : 0.0;
}

QString And::Text(QString x, QString y)
{
    return Truth(IsTrue(x) && IsTrue(y));
}

int Or::Int(int x, int y)
{
    return IsTrue(x) || IsTrue(y) ? 1 : 0;
}

double Or::Real(double x, double y)
{
    return IsTrue(x) || IsTrue(y) ? 1.0 : 0.0;
}

QString Or::Text(QString x, QString y)
{
    return Truth(IsTrue(x) || IsTrue(y));
}

int Xor::Int(int x, int y)
{
    // Compares truths, not values: 3 and 5 are both true and give 0, while 3 and -5 give 1.
    return IsTrue(x) != IsTrue(y) ? 1 : 0;
}

double Xor::Real(double x, double y)
{
    return IsTrue(x) != IsTrue(y) ? 1.0 : 0.0;
}

QString Xor::Text(QString x, QString y)
{
    // "True" and "7" are different texts but equally true, so the result is "False".
    return Truth(IsTrue(x) != IsTrue(y));
}

} // namespace TableElement
