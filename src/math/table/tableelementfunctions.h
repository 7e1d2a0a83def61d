#pragma once

#include <QString>

// The element functions of the table operators: for every operation an
// integer, a real and a text form of one function of two values. x is the
// cell of the table the operator is called on, y the operand. All are pure
// (no state, no captures, no throw), so the driver may call them from many
// threads at once.
//
// Integer forms are 32-bit two's-complement: sums, differences and products
// wrap modulo 2^32. The cells on which C++ integer division has no result are
// given fixed values (see Div and Mod).
namespace TableElement
{

// Truth of a value: integers above 0, reals above 0.5, and texts that read
// "true" in any case or as an integer above 0.
bool IsTrue(int x);
bool IsTrue(double x);
bool IsTrue(const QString &x);

// The text forms of arithmetic other than addition leave the cell's text.
struct KeepText
{
    static QString Text(QString x, QString y);
};

struct Add
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    // x followed by y.
    static QString Text(QString x, QString y);
};

struct Sub : KeepText
{
    static int Int(int x, int y);
    static double Real(double x, double y);
};

struct Mul : KeepText
{
    static int Int(int x, int y);
    static double Real(double x, double y);
};

// Truncates toward zero. A zero divisor gives 0, and -2147483648 / -1 gives
// -2147483648 (its wrapped value).
struct Div : KeepText
{
    static int Int(int x, int y);
    static double Real(double x, double y);
};

// Has the sign of x. A zero divisor gives 0, and so does a divisor of -1
// (also for -2147483648). The real form is fmod: a zero divisor gives NaN.
struct Mod : KeepText
{
    static int Int(int x, int y);
    static double Real(double x, double y);
};

// The integer form truncates the real power toward zero; a power outside the
// 32-bit range, or an infinite one, gives -2147483648.
struct Pow : KeepText
{
    static int Int(int x, int y);
    static double Real(double x, double y);
};

// The complement of x; y is ignored. Text results are "True" and "False".
struct Com
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

// y, whatever x is.
struct Assign
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

// Comparisons give 1/0, 1.0/0.0 and "1"/"0". Texts compare by their UTF-16
// code units (QString's == and <), neither numerically nor by locale.
struct EqualTo
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

struct NotEqualTo
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

struct LargerThen
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

struct SmallerThen
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

struct LargerEqualThen
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

struct SmallerEqualThen
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

// Logical operators by the truth of x and y: 1/0, 1.0/0.0 and "True"/"False".
struct And
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

struct Or
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

struct Xor
{
    static int Int(int x, int y);
    static double Real(double x, double y);
    static QString Text(QString x, QString y);
};

// The reversed forms compute with y on the left: Swapped in all three forms,
// SwappedNumbers in the numeric ones only (the text still keeps the cell).
template <class Op>
struct Swapped
{
    static int Int(int x, int y) { return Op::Int(y, x); }
    static double Real(double x, double y) { return Op::Real(y, x); }
    static QString Text(QString x, QString y) { return Op::Text(y, x); }
};

template <class Op>
struct SwappedNumbers : KeepText
{
    static int Int(int x, int y) { return Op::Int(y, x); }
    static double Real(double x, double y) { return Op::Real(y, x); }
};

using AddR = Swapped<Add>;
using SubR = SwappedNumbers<Sub>;
using DivR = SwappedNumbers<Div>;
using ModR = SwappedNumbers<Mod>;
using PowR = SwappedNumbers<Pow>;
using EqualToR = Swapped<EqualTo>;
using NotEqualToR = Swapped<NotEqualTo>;
using LargerThenR = Swapped<LargerThen>;
using SmallerThenR = Swapped<SmallerThen>;
using LargerEqualThenR = Swapped<LargerEqualThen>;
using SmallerEqualThenR = Swapped<SmallerEqualThen>;
using AndR = Swapped<And>;
using OrR = Swapped<Or>;
using XorR = Swapped<Xor>;

} // namespace TableElement
