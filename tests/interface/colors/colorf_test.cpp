/*
 * Pins down how ColorF holds a colour and converts it: construction from floating-point or integer
 * channels, the semicolon-separated text, QColor with and without clamping, and JSON storage,
 * which uses the same text. Channels are floats with 1 as full intensity, but they are not
 * confined to 0 to 1. Many cases therefore look at what a conversion does with larger, negative,
 * infinite or NaN channels.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include <QColor>
#include <QJsonObject>
#include <QLocale>

#include "interface/colors/colorf.h"
#include "io/serialization/krzserialize.h"

namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place, so 51/255 matches 0.2f. A failure is
// reported at a line in this helper, so callers that loop over a table use SCOPED_TRACE to name
// the row.
void ExpectColor(const ColorF &c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

TEST(ColorF, ConstructorsKeepChannelsOrScaleIntegers)
{
    ExpectColor(ColorF(), 0, 0, 0, 0);
    // The literal types choose the constructor: 0.25 and 0.25f are stored as they are, even 2.0f
    // and -1.0f, while ints such as 51 are divided by 255.
    ExpectColor(ColorF(0.25, 0.5, 0.75, 1.0), 0.25f, 0.5f, 0.75f, 1.0f);
    ExpectColor(ColorF(0.25f, 2.0f, -1.0f, 0.5f), 0.25f, 2.0f, -1.0f, 0.5f);
    // Integers are on the 0 to 255 scale: alpha 1 is 1/255, not opaque.
    ExpectColor(ColorF(0, 0, 0, 1), 0, 0, 0, 1.0f / 255.0f);
    ExpectColor(ColorF(255, 51, 0, 255), 1.0f, 0.2f, 0.0f, 1.0f);
    // No range check: 355 stays above 1.
    EXPECT_NEAR(ColorF(53, 3, 355, 255).b, 1.39216f, 1e-5f);
}

TEST(ColorF, ToStringUsesSixSignificantDigits)
{
    // Rounding to six digits makes the text slightly lossy: 355/255 is 1.3921569 and prints as
    // 1.39216. Very small and very large channels switch to exponent form.
    const struct
    {
        ColorF c;
        const char *text;
    } cases[] = {
        {ColorF(1.0, 0.5, 0.0, 1.0), "1;0.5;0;1"},
        {ColorF(0.2, 0.1, 0.4, 1.0), "0.2;0.1;0.4;1"},
        {ColorF(53, 3, 355, 255), "0.207843;0.0117647;1.39216;1"},
        {ColorF(1e-5f, -2.5f, 1234567.0f, 0.0f), "1e-05;-2.5;1.23457e+06;0"},
    };
    for (const auto &tc : cases) {
        EXPECT_EQ(tc.c.toString(), QString(tc.text));
    }
}

TEST(ColorF, FromStringNeedsExactlyFourParts)
{
    // Empty parts count: ";;;;" has five parts and falls back to opaque red, while "0;;1;1" has
    // four and reads the empty one as 0. A part that is not a number also becomes 0, including
    // "0,5" with its decimal comma.
    const struct
    {
        const char *text;
        float r, g, b, a;
    } cases[] = {
        {"", 1, 0, 0, 1},
        {"1;2;3", 1, 0, 0, 1},
        {"1;2;3;4;5", 1, 0, 0, 1},
        {";;;;", 1, 0, 0, 1},
        {"0;;1;1", 0, 0, 1, 1},
        {"a;b;c;d", 0, 0, 0, 0},
        {"0.5;0.25;1e-3;1", 0.5f, 0.25f, 0.001f, 1},
        {"0,5;1;1;1", 0, 1, 1, 1},
        {"-2;3.5;1.39216;0", -2.0f, 3.5f, 1.39216f, 0},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.text);
        // 0.3 occurs in no expected row, so a channel that fromString leaves untouched fails the
        // comparison.
        ColorF c(0.3f, 0.3f, 0.3f, 0.3f);
        c.fromString(tc.text);
        ExpectColor(c, tc.r, tc.g, tc.b, tc.a);
    }
}

TEST(ColorF, HugeNumberInTextBecomesInfinityNotGarbage)
{
    ColorF c;
    // 1e300 fits a double but exceeds the float maximum of about 3.4e38; the sign has to survive
    // the narrowing.
    c.fromString("1e300;-1e300;0;1");
    EXPECT_EQ(c.r, std::numeric_limits<float>::infinity());
    EXPECT_EQ(c.g, -std::numeric_limits<float>::infinity());
}

TEST(ColorF, TextFormIgnoresTheLocale)
{
    const QLocale savedLocale;
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // may be missing; Qt's default locale still changes

    ColorF c(0.5, 0.25, 0.0, 1.0);
    const QString text = c.toString();
    ColorF back;
    back.fromString("0.5;0.25;0;1");

    // Both locales are process-wide. They are restored before the checks, so a failure report and
    // later tests do not run under German settings.
    QLocale::setDefault(savedLocale);
    std::setlocale(LC_ALL, savedC.c_str());

    EXPECT_EQ(text, QString("0.5;0.25;0;1"));
    ExpectColor(back, 0.5f, 0.25f, 0.0f, 1.0f);
}

TEST(ColorF, ToQColorTruncatesAndRejectsOutOfRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A channel is multiplied by 255 and truncated, and the result must lie in 0 to 255: 0.999
    // gives 254.7 and so 254, and 1.003 gives 255.8 and so 255. -0.01 gives -2.55 and so -2, and
    // 1.01 gives 257.55; both are out of range. One such channel makes the whole QColor invalid.
    const struct
    {
        ColorF c;
        bool valid;
        int r, g, b, a;
    } cases[] = {
        {ColorF(0.5f, 1.0f, 0.0f, 1.0f), true, 127, 255, 0, 255},
        {ColorF(0.999f, 0.2f, 0.1f, 0.5f), true, 254, 51, 25, 127},
        // Truncation toward zero: a tiny negative product still gives 0.
        {ColorF(-0.001f, 0.0f, 0.0f, 1.0f), true, 0, 0, 0, 255},
        {ColorF(-0.01f, 0.0f, 0.0f, 1.0f), false, 0, 0, 0, 0},
        {ColorF(53, 3, 355, 255), false, 0, 0, 0, 0},
        {ColorF(1.0f, 1.0f, 1.0f, 1.003f), true, 255, 255, 255, 255},
        {ColorF(1.0f, 1.0f, 1.0f, 1.01f), false, 0, 0, 0, 0},
        {ColorF(nan, 0.0f, 0.0f, 1.0f), false, 0, 0, 0, 0},
        {ColorF(0.0f, 0.0f, 1e30f, 1.0f), false, 0, 0, 0, 0},
        {ColorF(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity()), false, 0, 0, 0, 0},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.c.toString().toStdString());
        const QColor q = tc.c.ToQColor();
        ASSERT_EQ(q.isValid(), tc.valid);
        if (tc.valid) {
            EXPECT_EQ(q.red(), tc.r);
            EXPECT_EQ(q.green(), tc.g);
            EXPECT_EQ(q.blue(), tc.b);
            EXPECT_EQ(q.alpha(), tc.a);
        }
    }
}

TEST(ColorF, ToQColorClampedHoldsEveryChannelToTheByteScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The same blue of 355/255 that makes ToQColor return an invalid colour is held at 255 here.
    // NaN goes to 0, not to the upper limit.
    const struct
    {
        const char *name;
        ColorF c;
        int r, g, b, a;
    } cases[] = {
        {"in range truncates", ColorF(0.5f, 0.999f, 0.1f, 0.5f), 127, 254, 25, 127},
        {"ramp blue above 1", ColorF(53, 3, 355, 255), 53, 3, 255, 255},
        {"negative", ColorF(-0.5f, 0.0f, 0.0f, 1.0f), 0, 0, 0, 255},
        {"huge and NaN", ColorF(1e30f, nan, 2.0f, -1e30f), 255, 0, 255, 0},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        const QColor q = tc.c.ToQColorClamped();
        ASSERT_TRUE(q.isValid());
        EXPECT_EQ(q, QColor(tc.r, tc.g, tc.b, tc.a));
    }
}

TEST(ColorF, FromQColorTakesFloatComponents)
{
    ColorF c;
    c.FromQColor(QColor(255, 0, 51, 102));
    ExpectColor(c, 1.0f, 0.0f, 0.2f, 0.4f);
    // ToQColor truncates, so a component stored a little below 51/255 would come back as 50; the
    // round trip would show that.
    const QColor back = c.ToQColor();
    EXPECT_EQ(back, QColor(255, 0, 51, 102));
}

TEST(ColorF, StoredAsTextInJson)
{
    QJsonObject obj;
    KRZSerialize::From(&obj, "Color1", ColorF(1.0, 0.5, 0.0, 1.0));
    EXPECT_EQ(obj.value("Color1").toString(), QString("1;0.5;0;1"));

    // The preset proves that an absent key leaves the target alone. A present key overwrites it,
    // even when its value has the wrong type.
    ColorF c(0.1f, 0.2f, 0.3f, 0.4f);
    KRZSerialize::To(&obj, "Missing", c);
    ExpectColor(c, 0.1f, 0.2f, 0.3f, 0.4f);
    KRZSerialize::To(&obj, "Color1", c);
    ExpectColor(c, 1.0f, 0.5f, 0.0f, 1.0f);
    // A number where text belongs reads as the empty text: opaque red.
    obj.insert("Color2", 3);
    KRZSerialize::To(&obj, "Color2", c);
    ExpectColor(c, 1.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace
