/*
 * Checks how KRZFillStyle goes to JSON and back, and what GetDefaultFillStyle returns for each
 * preset number. Most tests save a style with Saved, change or keep the object, restore it into
 * another style and compare members. The target's earlier values matter, because Restore
 * overwrites some members when their key is missing and leaves others alone. The shape flag
 * belongs to the second group and gets tests of its own.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "interface/styles/krzfillstyle.h"
#include "interface/styles/stylecheck.h"

namespace {

using stylecheck::SameColor;
using stylecheck::Saved;

KRZFillStyle Unusual()
{
    // The numbers differ from member to member, so a reader that mixes up two keys is noticed.
    // Lines and shapes are both on here, a combination that no preset has, so both flags can be
    // followed through one save.
    KRZFillStyle s;
    s.m_DoDraw = true;
    s.m_HasBackGroundColor = true;
    s.m_Color1 = ColorF(0.1, 0.2, 0.3, 0.4);
    s.m_Color2 = ColorF(0.5, 0.6, 0.7, 0.8);
    s.m_Color1Parameter = "p1";
    s.m_Color2Parameter = "p2";
    s.m_Color1Interval.Set(-1.0f, 1.0f);
    s.m_Color2Interval.Set(10.0f, 20.0f);
    s.m_IsLines = true;
    s.m_LineSize = 2.5f;
    s.m_LineSeperation = 3.5f;
    s.m_LineAngle = 135.0f;
    s.m_IsShapes = true;
    s.m_ShapeType = 2;
    s.m_ShapeSize = 0.75f;
    s.m_ShapeSeperation = 9.0f;
    s.m_ScreenUnits = true;
    return s;
}

TEST(KRZFillStyle, EveryMemberRoundTripsShapeFlagIncluded)
{
    const KRZFillStyle s = Unusual();
    QJsonObject obj = Saved(s);
    EXPECT_EQ(obj.value("IsShapes"), QJsonValue(true));
    KRZFillStyle back;
    back.Restore(&obj);

    EXPECT_TRUE(back.m_DoDraw);
    EXPECT_TRUE(back.m_HasBackGroundColor);
    EXPECT_TRUE(SameColor(back.m_Color1, s.m_Color1));
    EXPECT_TRUE(SameColor(back.m_Color2, s.m_Color2));
    EXPECT_EQ(back.m_Color1Parameter, QString("p1"));
    EXPECT_EQ(back.m_Color2Parameter, QString("p2"));
    EXPECT_FLOAT_EQ(back.m_Color1Interval.GetMin(), -1.0f);
    EXPECT_FLOAT_EQ(back.m_Color2Interval.GetMax(), 20.0f);
    EXPECT_TRUE(back.m_IsLines);
    EXPECT_FLOAT_EQ(back.m_LineSize, 2.5f);
    EXPECT_FLOAT_EQ(back.m_LineSeperation, 3.5f);
    EXPECT_FLOAT_EQ(back.m_LineAngle, 135.0f);
    EXPECT_TRUE(back.m_IsShapes);
    EXPECT_EQ(back.m_ShapeType, 2);
    EXPECT_FLOAT_EQ(back.m_ShapeSize, 0.75f);
    EXPECT_FLOAT_EQ(back.m_ShapeSeperation, 9.0f);
    EXPECT_TRUE(back.m_ScreenUnits);

    // And false over true.
    KRZFillStyle off = Unusual();
    // The target below starts with the flag on, so it can end up false only if the saved false is
    // really read; a key left out when false would keep it true.
    off.m_IsShapes = false;
    QJsonObject offObj = Saved(off);
    KRZFillStyle target = Unusual();
    target.Restore(&offObj);
    EXPECT_FALSE(target.m_IsShapes);
}

TEST(KRZFillStyle, ShapePresetsSurviveSaveAndRestore)
{
    for (int n = 7; n <= 10; ++n) {
        SCOPED_TRACE(n);
        QJsonObject obj = Saved(GetDefaultFillStyle(n));
        KRZFillStyle back;
        back.Restore(&obj);
        EXPECT_TRUE(back.m_IsShapes);
        EXPECT_EQ(back.m_ShapeType, 1);
        // Comparing the whole saved objects covers the members not named above, such as colours
        // and separations.
        EXPECT_EQ(Saved(back), obj);
    }
}

TEST(KRZFillStyle, ShapeFlagReadOnlyWhenBoolean)
{
    // Restore takes the flag only from a JSON boolean and otherwise keeps what the style had. The
    // number 0 does not clear a true flag, 1 does not set a false one, and the string "false" is
    // not converted. Each starting value is chosen so that a wrong conversion would change it.
    const struct
    {
        const char *name;
        bool present;
        QJsonValue value;
        bool before;
        bool after;
    } cases[] = {
        {"absent keeps true", false, QJsonValue(), true, true},
        {"absent keeps false", false, QJsonValue(), false, false},
        {"true", true, QJsonValue(true), false, true},
        {"false", true, QJsonValue(false), true, false},
        {"number keeps true", true, QJsonValue(0), true, true},
        {"number keeps false", true, QJsonValue(1), false, false},
        {"string keeps true", true, QJsonValue("false"), true, true},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        QJsonObject obj = Saved(Unusual());
        // Saved has written the key as true, so it must go first; otherwise the two absent cases
        // would read that value.
        obj.remove("IsShapes");
        if (tc.present) {
            obj.insert("IsShapes", tc.value);
        }
        KRZFillStyle s;
        s.m_IsShapes = tc.before;
        s.Restore(&obj);
        EXPECT_EQ(s.m_IsShapes, tc.after);
        EXPECT_TRUE(s.m_IsLines); // the rest is read as usual
    }
}

TEST(KRZFillStyle, ReadsTheFileFormWithoutShapeKey)
{
    // A file written before "IsShapes" was saved.
    const char *json = R"({
        "Draw": false, "HasBackGroundColor": true,
        "Color1": "0.2;0.2;0.2;1", "Color2": "0;0;0;1",
        "Color1Parameter": "", "Color2Parameter": "",
        "Color1Interval": "0;0", "Color2Interval": "0;0",
        "IsLines": true, "LineSize": 1, "LineSeperation": 3, "LineAngle": 45,
        "ShapeType": 0, "ShapeSize": 1, "ShapeSeperation": 1, "UseScreenUnits": false
    })";
    QJsonObject obj = QJsonDocument::fromJson(json).object();
    // Text that fails to parse gives an empty object, so a slip in the literal stops the test
    // here.
    ASSERT_FALSE(obj.isEmpty());
    KRZFillStyle s;
    // Set before Restore, so the check for true further down shows that a missing key leaves the
    // flag alone.
    s.m_IsShapes = true;
    s.Restore(&obj);
    EXPECT_TRUE(s.m_HasBackGroundColor);
    EXPECT_TRUE(SameColor(s.m_Color1, ColorF(0.2, 0.2, 0.2, 1.0)));
    EXPECT_TRUE(s.m_IsLines);
    EXPECT_FLOAT_EQ(s.m_LineSeperation, 3.0f);
    EXPECT_FLOAT_EQ(s.m_LineAngle, 45.0f);
    EXPECT_TRUE(s.m_IsShapes);

    // Saving adds only the shape key to the old form.
    QJsonObject again = Saved(s);
    EXPECT_EQ(again.value("IsShapes"), QJsonValue(true));
    again.remove("IsShapes");
    EXPECT_EQ(again, obj);
}

TEST(KRZFillStyle, EmptyObjectGivesReaderDefaultsButKeepsColoursIntervalsAndShapes)
{
    // Starting from values that are not defaults tells the two groups apart: missing plain
    // booleans, numbers and strings are reset to false, 0 and empty, while the colours, the
    // intervals and m_IsShapes survive. The zeros come from the reader; the presets, for example,
    // have a line size of 1.
    KRZFillStyle s = Unusual();
    QJsonObject empty;
    s.Restore(&empty);
    EXPECT_FALSE(s.m_DoDraw);
    EXPECT_FALSE(s.m_HasBackGroundColor);
    EXPECT_FALSE(s.m_IsLines);
    EXPECT_FALSE(s.m_ScreenUnits);
    EXPECT_TRUE(s.m_Color1Parameter.isEmpty());
    EXPECT_TRUE(s.m_Color2Parameter.isEmpty());
    EXPECT_EQ(s.m_LineSize, 0.0f);
    EXPECT_EQ(s.m_LineSeperation, 0.0f);
    EXPECT_EQ(s.m_LineAngle, 0.0f);
    EXPECT_EQ(s.m_ShapeType, 0);
    EXPECT_EQ(s.m_ShapeSize, 0.0f);
    EXPECT_EQ(s.m_ShapeSeperation, 0.0f);
    EXPECT_TRUE(s.m_IsShapes);
    EXPECT_TRUE(SameColor(s.m_Color1, Unusual().m_Color1));
    EXPECT_TRUE(SameColor(s.m_Color2, Unusual().m_Color2));
    EXPECT_EQ(s.m_Color1Interval.GetMin(), -1.0f);
    EXPECT_EQ(s.m_Color2Interval.GetMax(), 20.0f);
}

TEST(KRZFillStyle, PresetsShareOneShape)
{
    for (int n = 0; n <= 13; ++n) {
        SCOPED_TRACE(n);
        const KRZFillStyle s = GetDefaultFillStyle(n);
        EXPECT_FALSE(s.m_DoDraw);
        EXPECT_FLOAT_EQ(s.m_LineSize, 1.0f);
        EXPECT_FLOAT_EQ(s.m_ShapeSize, 1.0f);
        EXPECT_FLOAT_EQ(s.m_ShapeSeperation, 1.0f);
        EXPECT_FALSE(s.m_ScreenUnits);
        // A preset uses lines or shapes or neither, but not both. The two checks after this follow
        // from the choice: shape type 1 goes with shapes, and a line separation of 3 goes with
        // lines, against 1 elsewhere.
        EXPECT_FALSE(s.m_IsLines && s.m_IsShapes);
        EXPECT_EQ(s.m_ShapeType, s.m_IsShapes ? 1 : 0);
        EXPECT_FLOAT_EQ(s.m_LineSeperation, s.m_IsLines ? 3.0f : 1.0f);
        // Something visible is drawn in every preset.
        EXPECT_TRUE((s.m_HasBackGroundColor && s.m_Color1.a > 0.0f) ||
                    ((s.m_IsLines || s.m_IsShapes) && s.m_Color2.a > 0.0f));
    }
    EXPECT_FLOAT_EQ(GetDefaultFillStyle(3).m_Color2.a, 0.67f);
    EXPECT_FLOAT_EQ(GetDefaultFillStyle(11).m_LineAngle, 90.0f);
    EXPECT_FLOAT_EQ(GetDefaultFillStyle(12).m_LineAngle, 135.0f);
    EXPECT_FLOAT_EQ(GetDefaultFillStyle(13).m_LineAngle, 45.0f);
}

TEST(KRZFillStyle, NumbersWithoutPresetGivePresetZero)
{
    const KRZFillStyle zero = GetDefaultFillStyle(0);
    EXPECT_TRUE(zero.m_HasBackGroundColor);
    EXPECT_TRUE(SameColor(zero.m_Color1, ColorF(0.0, 0.0, 0.0, 0.5)));
    // 14 is the first number past the last preset, so adding a preset means changing this list and
    // the loop bound of 13 above.
    for (int n : {14, -1, 1000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Saved(GetDefaultFillStyle(n)), Saved(zero));
    }
}

} // namespace
