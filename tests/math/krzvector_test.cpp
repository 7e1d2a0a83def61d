/*
 * Checks the text form of vectors and intervals, and the basic vector arithmetic. Text is parts
 * joined by ";" with a decimal point and up to six significant digits, whatever the default
 * locale. Parsing never reports an error here: a wrong number of parts gives all zeros, and an
 * unreadable part gives 0 in its own place.
 */
#include "math/krzinterval.h"
#include "math/krzvector.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

TEST(KRZVectorText, Vector3FromString)
{
    struct Case { const char *text; float x, y, z; };
    const Case cases[] = {
        {"1;2;3", 1, 2, 3},
        {"-1.5;1e-05;1.23457e+06", -1.5f, 1e-05f, 1234570.0f},
        {"1;2", 0, 0, 0},          // too few parts: all zero
        {"1;2;3;4", 0, 0, 0},      // too many parts: all zero
        {"", 0, 0, 0},
        {"1;2;x", 1, 2, 0},        // an unreadable part is 0
        {"1;;2", 1, 0, 2},         // empty parts count
        {";;", 0, 0, 0},
        {"1,5;2;3", 0, 2, 3},      // "," is no decimal point
        {"1e40;0;-1e40", INFINITY, 0, -INFINITY},
    };
    for (const Case &c : cases) {
        // Starts from values other than zero, so an expected 0 proves that fromString wrote it.
        KRZVector3 v(7, 8, 9);
        v.fromString(c.text);
        EXPECT_EQ(v.x, c.x) << c.text;
        EXPECT_EQ(v.y, c.y) << c.text;
        EXPECT_EQ(v.z, c.z) << c.text;
    }
}

TEST(KRZVectorText, IntervalFromString)
{
    struct Case { const char *text; float min, max; };
    // "2;1" stays as 2 and 1: the parts are stored as given, without being sorted into lower and
    // upper.
    const Case cases[] = {
        {"1;2", 1, 2}, {"5", 0, 0}, {"1;2;3", 0, 0}, {";", 0, 0}, {"-1.5;x", -1.5f, 0}, {"2;1", 2, 1},
    };
    for (const Case &c : cases) {
        KRZInterval r;
        // As above, old values of 7 and 8 would show if a failed parse left the interval alone.
        r.Set(7, 8);
        r.fromString(c.text);
        EXPECT_EQ(r.GetMin(), c.min) << c.text;
        EXPECT_EQ(r.GetMax(), c.max) << c.text;
    }
}

TEST(KRZVectorText, ToStringIgnoresLocale)
{
    const QLocale saved;
    // German writes a decimal comma, which the expected text must not contain.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString v = KRZVector3(0.1f, 2.0f, 1234567.0f).toString();
    const QString w = KRZVector3(-0.5f, 1e-05f, 0.0f).toString();
    KRZInterval r;
    r.Set(0.725f, 100000.0f);
    const QString rt = r.toString();
    // The default locale is shared by the whole process, so it is put back before anything is
    // compared.
    QLocale::setDefault(saved);

    // 1234567 needs seven digits and is rounded to 1.23457e+06, while 100000 in the interval below
    // fits in six and stays plain.
    EXPECT_EQ(v, "0.1;2;1.23457e+06");
    EXPECT_EQ(w, "-0.5;1e-05;0");
    EXPECT_EQ(rt, "0.725;100000");
}

TEST(KRZVectorText, RoundTripKeepsSixDigits)
{
    const KRZVector3 in(1.0f / 3.0f, -2.5e-7f, 98765.4321f);
    KRZVector3 out;
    out.fromString(in.toString());
    // Rounding to six significant digits shifts a value by at most 5e-6 of its size, so the
    // tolerance scales with the input. A fixed one would mean nothing for -2.5e-7.
    EXPECT_NEAR(out.x, in.x, 5e-6f * std::fabs(in.x));
    EXPECT_NEAR(out.y, in.y, 5e-6f * std::fabs(in.y));
    EXPECT_NEAR(out.z, in.z, 5e-6f * std::fabs(in.z));
}

TEST(KRZVector3, Angle)
{
    const float pi = 3.14159265f;
    struct Case { KRZVector3 a, b; float expected; };
    const Case cases[] = {
        {{1, 0, 0}, {0, 2, 0}, pi / 2},
        {{1, 1, 0}, {3, 3, 0}, 0},           // parallel: 0, not NaN from rounding
        {{0.1f, 0.7f, 0.3f}, {0.1f, 0.7f, 0.3f}, 0},
        {{0.3f, -0.2f, 0.9f}, {-0.6f, 0.4f, -1.8f}, pi},
        {{1, 0, 0}, {1, 1, 0}, pi / 4},
        {{0, 0, 0}, {1, 0, 0}, 0},           // zero length: 0
    };
    for (const Case &c : cases) {
        const float angle = c.a.Angle(c.b);
        // Rounding can push the cosine of parallel vectors slightly above 1, where acos gives NaN.
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.expected, 1e-5f);
    }
}

TEST(KRZVector3, NormalizeAndCross)
{
    const KRZVector3 n = KRZVector3(3, -4, 12).Normalize();
    EXPECT_NEAR(n.length(), 1.0f, 1e-6f);
    // The length of (3, -4, 12) is 13.
    EXPECT_NEAR(n.x, 3.0f / 13.0f, 1e-6f);

    const KRZVector3 z = KRZVector3::CrossProduct(KRZVector3(1, 0, 0), KRZVector3(0, 1, 0));
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
    EXPECT_EQ(z.z, 1);
    const KRZVector3 minusZ = KRZVector3::CrossProduct(KRZVector3(0, 1, 0), KRZVector3(1, 0, 0));
    // Swapping the operands flips the sign: x cross y is +z, y cross x is -z.
    EXPECT_EQ(minusZ.z, -1);
}

TEST(KRZVector4, Normalized)
{
    const KRZVector4 n = KRZVector4(3, 0, 4, 0).normalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    // The length is 0 here, so a plain division would give NaN in each component.
    const KRZVector4 zero = KRZVector4().normalized();
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.w, 0);
    EXPECT_FALSE(std::isnan(zero.x));
}

TEST(KRZVector3, NormalizingZeroGivesZero)
{
    // The three-component vector keeps the same rule for zero length.
    const KRZVector3 zero = KRZVector3().Normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}
