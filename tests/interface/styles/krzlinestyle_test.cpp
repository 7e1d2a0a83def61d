/*
 * Checks that KRZLineStyle survives saving to JSON and restoring, and that the numbered presets of
 * GetDefaultLineStyle keep their common values. The tests restore into styles that already hold
 * other values, which shows whether a member was read, reset or left alone. Hand-written JSON pins
 * the key names and text forms, so a change to both writer and reader at once is still noticed.
 * The dash pattern needs extra care, since it is a list spread over several keys.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "interface/styles/krzlinestyle.h"
#include "interface/styles/stylecheck.h"

namespace {

using stylecheck::SameColor;
using stylecheck::Saved;

// Every member away from its default.
KRZLineStyle Unusual()
{
    KRZLineStyle s;
    s.m_DoDraw = true;
    s.m_HasBackGroundColor = true;
    s.m_Color1 = ColorF(0.1, 0.2, 0.3, 0.4);
    s.m_Color2 = ColorF(0.5, 0.6, 0.7, 0.8);
    s.m_Color1Parameter = "height";
    // The literal is split because a hex escape runs on through every hex digit: without the
    // break, the b of "bit" would be taken into \xa9.
    s.m_Color2Parameter = QString::fromUtf8("d\xc3\xa9" "bit");
    s.m_Color1Interval.Set(-1.5f, 2.5f);
    s.m_Color2Interval.Set(3.0f, 4.0f);
    s.m_LineWParameter = "width";
    s.m_LineWInterval.Set(0.25f, 8.0f);
    s.m_LineWMax = 7.5f;
    s.m_HasPattern = true;
    // Three lengths that test the text form: a fraction with no exact binary value, a plain one,
    // and one with seven digits. The last comes back as 1234570, because the seventh digit is
    // rounded away.
    s.pattern = {0.1f, 2.5f, 1234567.0f};
    s.m_ShapeType = 3;
    s.m_ShapeSize = 4.5f;
    s.m_ShapeSeperation = 6.25f;
    s.m_ScreenUnits = true;
    return s;
}

TEST(KRZLineStyle, EveryMemberRoundTrips)
{
    const KRZLineStyle s = Unusual();
    QJsonObject obj = Saved(s);
    KRZLineStyle back;
    back.Restore(&obj);

    EXPECT_TRUE(back.m_DoDraw);
    EXPECT_TRUE(back.m_HasBackGroundColor);
    EXPECT_TRUE(SameColor(back.m_Color1, s.m_Color1));
    EXPECT_TRUE(SameColor(back.m_Color2, s.m_Color2));
    EXPECT_EQ(back.m_Color1Parameter, s.m_Color1Parameter);
    EXPECT_EQ(back.m_Color2Parameter, s.m_Color2Parameter);
    EXPECT_FLOAT_EQ(back.m_Color1Interval.GetMin(), -1.5f);
    EXPECT_FLOAT_EQ(back.m_Color1Interval.GetMax(), 2.5f);
    EXPECT_FLOAT_EQ(back.m_Color2Interval.GetMin(), 3.0f);
    EXPECT_FLOAT_EQ(back.m_Color2Interval.GetMax(), 4.0f);
    EXPECT_EQ(back.m_LineWParameter, s.m_LineWParameter);
    EXPECT_FLOAT_EQ(back.m_LineWInterval.GetMin(), 0.25f);
    EXPECT_FLOAT_EQ(back.m_LineWInterval.GetMax(), 8.0f);
    EXPECT_FLOAT_EQ(back.m_LineWMax, 7.5f);
    EXPECT_TRUE(back.m_HasPattern);
    // An ASSERT, since at() on a shorter list would abort the run instead of failing one test.
    ASSERT_EQ(back.pattern.size(), 3);
    EXPECT_FLOAT_EQ(back.pattern.at(0), 0.1f);
    EXPECT_FLOAT_EQ(back.pattern.at(1), 2.5f);
    // Lengths are kept to 6 significant digits.
    EXPECT_FLOAT_EQ(back.pattern.at(2), 1234570.0f);
    EXPECT_EQ(back.m_ShapeType, 3);
    EXPECT_FLOAT_EQ(back.m_ShapeSize, 4.5f);
    EXPECT_FLOAT_EQ(back.m_ShapeSeperation, 6.25f);
    EXPECT_TRUE(back.m_ScreenUnits);
}

TEST(KRZLineStyle, ReadsTheFileForm)
{
    const char *json = R"({
        "Draw": true, "HasBackGroundColor": false,
        "Color1": "1;0.5;0;1", "Color2": "0;0;1;0.5",
        "Color1Parameter": "a", "Color2Parameter": "",
        "Color1Interval": "0;10", "Color2Interval": "-5;5",
        "LineWParameter": "w", "LineWInterval": "1;2", "LineWMax": 3,
        "HasPattern": true, "Pattern_internalarray_0": "2", "Pattern_internalarray_1": "0.5",
        "ShapeType": 1, "ShapeSize": 2, "ShapeSeperation": 4, "UseScreenUnits": true
    })";
    // Intervals and colours are texts separated by semicolons, and each pattern length is a text
    // under its own numbered key, so keys 0 and 1 holding "2" and "0.5" must give the list {2,
    // 0.5} in that order.
    QJsonObject obj = QJsonDocument::fromJson(json).object();
    ASSERT_FALSE(obj.isEmpty());
    KRZLineStyle s;
    s.Restore(&obj);
    EXPECT_TRUE(s.m_DoDraw);
    EXPECT_TRUE(SameColor(s.m_Color1, ColorF(1.0, 0.5, 0.0, 1.0)));
    EXPECT_TRUE(SameColor(s.m_Color2, ColorF(0.0, 0.0, 1.0, 0.5)));
    EXPECT_EQ(s.m_Color1Parameter, QString("a"));
    EXPECT_FLOAT_EQ(s.m_Color2Interval.GetMin(), -5.0f);
    EXPECT_EQ(s.m_LineWParameter, QString("w"));
    EXPECT_FLOAT_EQ(s.m_LineWInterval.GetMax(), 2.0f);
    EXPECT_FLOAT_EQ(s.m_LineWMax, 3.0f);
    EXPECT_EQ(s.pattern, QList<float>({2.0f, 0.5f}));
    EXPECT_EQ(s.m_ShapeType, 1);
    EXPECT_FLOAT_EQ(s.m_ShapeSeperation, 4.0f);
    EXPECT_TRUE(s.m_ScreenUnits);

    // Writing it again gives the same object.
    EXPECT_EQ(Saved(s), obj);
}

TEST(KRZLineStyle, EmptyPatternWritesNoKeyAndRestoresEmpty)
{
    KRZLineStyle s = Unusual();
    s.pattern.clear();
    QJsonObject obj = Saved(s);
    // The "HasPattern" key is still written and doesn't trip this check, as it doesn't begin with
    // "Pattern".
    for (const QString &key : obj.keys()) {
        EXPECT_FALSE(key.startsWith("Pattern")) << key.toStdString();
    }
    // The target already holds three lengths, so Restore has to clear the list before reading;
    // merely appending what it finds would leave them in place.
    KRZLineStyle back = Unusual();
    back.Restore(&obj);
    EXPECT_TRUE(back.pattern.isEmpty());
}

TEST(KRZLineStyle, EmptyObjectGivesReaderDefaultsButKeepsColoursAndIntervals)
{
    // A missing key resets booleans, numbers, strings and the pattern, but leaves colours and
    // intervals as they were.
    KRZLineStyle s = Unusual();
    QJsonObject empty;
    s.Restore(&empty);
    EXPECT_FALSE(s.m_DoDraw);
    EXPECT_FALSE(s.m_HasBackGroundColor);
    EXPECT_FALSE(s.m_HasPattern);
    EXPECT_FALSE(s.m_ScreenUnits);
    EXPECT_TRUE(s.m_Color1Parameter.isEmpty());
    EXPECT_TRUE(s.m_Color2Parameter.isEmpty());
    EXPECT_TRUE(s.m_LineWParameter.isEmpty());
    EXPECT_EQ(s.m_LineWMax, 0.0f);
    EXPECT_EQ(s.m_ShapeType, 0);
    EXPECT_EQ(s.m_ShapeSize, 0.0f);
    EXPECT_EQ(s.m_ShapeSeperation, 0.0f);
    EXPECT_TRUE(s.pattern.isEmpty());
    const KRZLineStyle u = Unusual();
    EXPECT_TRUE(SameColor(s.m_Color1, u.m_Color1));
    EXPECT_TRUE(SameColor(s.m_Color2, u.m_Color2));
    EXPECT_EQ(s.m_Color1Interval.GetMin(), -1.5f);
    EXPECT_EQ(s.m_LineWInterval.GetMax(), 8.0f);
}

TEST(KRZLineStyle, MistypedValuesGiveTheReaderDefault)
{
    // A value of the wrong type is not converted and doesn't keep the old one either: 1 is not
    // taken as true, and the string "7.5" gives 0. For colours and intervals this differs from a
    // missing key. The number 5 turns Color1 into opaque red, and an interval text with three
    // parts becomes 0 to 0.
    QJsonObject obj = Saved(Unusual());
    obj.insert("Draw", 1);
    obj.insert("LineWMax", "7.5");
    obj.insert("Color1", 5);
    obj.insert("Color1Interval", "1;2;3");
    KRZLineStyle s = Unusual();
    s.Restore(&obj);
    EXPECT_FALSE(s.m_DoDraw);
    EXPECT_EQ(s.m_LineWMax, 0.0f);
    EXPECT_TRUE(SameColor(s.m_Color1, ColorF(1.0, 0.0, 0.0, 1.0)));
    EXPECT_EQ(s.m_Color1Interval.GetMin(), 0.0f);
    EXPECT_EQ(s.m_Color1Interval.GetMax(), 0.0f);
}

TEST(KRZLineStyle, PresetsShareOneShape)
{
    for (int n = 0; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const KRZLineStyle s = GetDefaultLineStyle(n);
        EXPECT_FALSE(s.m_DoDraw);
        EXPECT_FLOAT_EQ(s.m_LineWMax, 2.0f);
        EXPECT_FLOAT_EQ(s.m_ShapeSize, 1.0f);
        EXPECT_FALSE(s.m_ScreenUnits);
        // Something visible is drawn in every preset.
        EXPECT_TRUE((s.m_HasBackGroundColor && s.m_Color1.a > 0.0f) ||
                    (s.m_HasPattern && s.m_Color2.a > 0.0f));
        // The flag and the list must agree in the presets: a pattern flag without lengths, or
        // lengths without the flag, fails here.
        EXPECT_EQ(s.m_HasPattern, !s.pattern.isEmpty());
        if (s.m_HasPattern) {
            EXPECT_EQ(s.pattern, QList<float>({1.0f, 1.0f}));
        }
    }
    // 7 to 10 are 3 to 6 with markers.
    for (int n = 7; n <= 10; ++n) {
        SCOPED_TRACE(n);
        KRZLineStyle marker = GetDefaultLineStyle(n);
        EXPECT_EQ(marker.m_ShapeType, 1);
        EXPECT_EQ(GetDefaultLineStyle(n - 4).m_ShapeType, 0);
        // With the marker type cleared, nothing else may differ, so preset 7 must save exactly
        // like preset 3, and 10 like 6.
        marker.m_ShapeType = 0;
        EXPECT_EQ(Saved(marker), Saved(GetDefaultLineStyle(n - 4)));
    }
}

TEST(KRZLineStyle, NumbersWithoutPresetGivePresetZero)
{
    const QJsonObject zero = Saved(GetDefaultLineStyle(0));
    EXPECT_TRUE(GetDefaultLineStyle(0).m_HasBackGroundColor);
    EXPECT_TRUE(SameColor(GetDefaultLineStyle(0).m_Color1, ColorF(0.0, 0.0, 0.0, 1.0)));
    // 11 is the first number past the last preset; a new preset would move this limit and the loop
    // bound above.
    for (int n : {11, -1, 1000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Saved(GetDefaultLineStyle(n)), zero);
    }
}

} // namespace
