/*
 * Tests a colour ramp kept as two parallel lists, m_Gradient_Stops and m_Gradient_Colors, in which
 * entries at the same index form a pair. GetDefaultGradient supplies presets, ColorAt reads the
 * colour for a value, and Invert, ApplyLog and ApplyInvLog return changed copies, whereas
 * MakeValid and Restore change the ramp in place. Save and Restore carry the lists through JSON
 * under indexed keys. Since stored text can hold lists of different lengths, the operations are
 * also run on such ramps and have to keep to the pairs both lists share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <QJsonObject>

#include "interface/colors/krzcolorgradient.h"
#include "io/serialization/krzserialize.h"

namespace {

// The decimal points matter: integer arguments are divided by 255, so ColorF(1, 1, 1, 1) would be
// almost black and almost transparent.
const ColorF kBlack(0.0, 0.0, 0.0, 1.0);
const ColorF kWhite(1.0, 1.0, 1.0, 1.0);
const ColorF kRed(1.0, 0.0, 0.0, 1.0);
const ColorF kGreen(0.0, 1.0, 0.0, 1.0);
const ColorF kBlue(0.0, 0.0, 1.0, 1.0);

::testing::AssertionResult SameColor(const ColorF &c, const ColorF &e, float tol = 1e-6f)
{
    // Asks whether the difference is within the tolerance, not whether it exceeds it, so a NaN
    // channel makes the test false and the colours count as different.
    if (std::fabs(c.r - e.r) <= tol && std::fabs(c.g - e.g) <= tol &&
        std::fabs(c.b - e.b) <= tol && std::fabs(c.a - e.a) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << c.toString().toStdString() << " != " << e.toString().toStdString();
}

// On this ramp the grey level equals the value asked for between 0 and 1, which makes expected
// colours easy to read: 0.25 gives 0.25 in red, green and blue.
KRZColorGradient BlackToWhite()
{
    return KRZColorGradient({0.0f, 1.0f}, {kBlack, kWhite});
}

// Restores quietly (Restore prints trace lines).
void QuietRestore(KRZColorGradient &g, QJsonObject obj)
{
    ::testing::internal::CaptureStdout();
    // obj is this function's own copy, so the caller's object stays as it is whatever Restore does
    // through the pointer.
    g.Restore(&obj);
    ::testing::internal::GetCapturedStdout();
}

TEST(KRZColorGradient, ColorAtPicksAndMixesStops)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected colours follow from looking for the first stop greater than the value and
    // mixing it with the stop before. On stops 0, 0, 1 the value 0 finds the third stop and mixes
    // green and blue with weight 0, which is green. If no stop is greater, the last colour is
    // used; NaN ends there too, as comparisons with it are false. The floor on the gap avoids
    // dividing by almost nothing: 5e-8 / 1e-6 gives 0.05 rather than 0.5.
    const struct
    {
        const char *name;
        KRZColorGradient ramp;
        float value;
        ColorF expected;
    } cases[] = {
        {"below first stop", BlackToWhite(), -1.0f, kBlack},
        {"on first stop", BlackToWhite(), 0.0f, kBlack},
        {"between", BlackToWhite(), 0.25f, ColorF(0.25, 0.25, 0.25, 1.0)},
        {"on last stop", BlackToWhite(), 1.0f, kWhite},
        {"above last stop", BlackToWhite(), 5.0f, kWhite},
        {"NaN takes the last colour", BlackToWhite(), nan, kWhite},
        {"inner stop gets its own colour",
         KRZColorGradient({0.0f, 0.5f, 1.0f}, {kRed, kGreen, kBlue}), 0.5f, kGreen},
        {"duplicate stops: first stop greater than the value decides",
         KRZColorGradient({0.0f, 0.0f, 1.0f}, {kRed, kGreen, kBlue}), 0.0f, kGreen},
        {"gap floored at 1e-6", KRZColorGradient({0.0f, 1e-7f}, {kBlack, kWhite}), 5e-8f,
         ColorF(0.05, 0.05, 0.05, 1.0)},
        {"empty ramp", KRZColorGradient(), 0.5f, ColorF(0, 0, 0, 1)},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_TRUE(SameColor(tc.ramp.ColorAt(tc.value), tc.expected));
    }
}

TEST(KRZColorGradient, EmptyRampIsAlmostTransparentBlack)
{
    const ColorF c = KRZColorGradient().ColorAt(0.0f);
    // The fallback equals ColorF(0, 0, 0, 1) built from integers, so alpha is 1/255, about 0.0039.
    // Building it from floating-point values would make it opaque and fail both checks.
    EXPECT_NEAR(c.a, 1.0f / 255.0f, 1e-7f);
    EXPECT_LT(c.a, 0.004f);
}

TEST(KRZColorGradient, ColorAtOnPresets)
{
    const KRZColorGradient gray = GetDefaultGradient(1);
    // The entries behind stop 1 are white as well, so 1.5 mixes white with white and 100 ends on a
    // white last entry.
    for (float v : {1.0f, 1.5f, 2.0f, 100.0f}) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(SameColor(gray.ColorAt(v), kWhite));
    }
    EXPECT_TRUE(SameColor(gray.ColorAt(0.5f), ColorF(0.5, 0.5, 0.5, 1.0)));

    // VEL_WHITE: white throughout, alpha rising from 0 to 1.
    const KRZColorGradient vel = GetDefaultGradient(11);
    EXPECT_FLOAT_EQ(vel.ColorAt(0.0f).a, 0.0f);
    EXPECT_NEAR(vel.ColorAt(0.5f).a, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(vel.ColorAt(1.0f).a, 1.0f);
    // Red stays at 1 halfway, which tells a fade in alpha alone from one that also darkens the
    // colour.
    EXPECT_FLOAT_EQ(vel.ColorAt(0.5f).r, 1.0f);
}

TEST(KRZColorGradient, PresetsWithOddEntries)
{
    // The first UI colour's blue is 355/255, above 1.
    EXPECT_NEAR(GetDefaultGradient(2).ColorAt(0.0f).b, 1.39216f, 1e-5f);
    // BLUES runs white to red, REDS white to blue.
    EXPECT_TRUE(SameColor(GetDefaultGradient(6).ColorAt(0.0f), kWhite));
    EXPECT_TRUE(SameColor(GetDefaultGradient(6).ColorAt(1.0f), kRed));
    EXPECT_TRUE(SameColor(GetDefaultGradient(7).ColorAt(0.0f), kWhite));
    EXPECT_TRUE(SameColor(GetDefaultGradient(7).ColorAt(1.0f), kBlue));
    // VEL_WHITE carries stops 0.6, 0.8, 1, 2 behind its filler stop 2.
    const KRZColorGradient vel = GetDefaultGradient(11);
    // The stops are not in ascending order here. A lookup from the front meets the filler 2 first,
    // so values below 2 do not reach the entries behind it. Sorting the pairs would move the
    // opaque white at 0.6 in among the leading stops and alter the fade.
    ASSERT_EQ(vel.m_Gradient_Stops.size(), 10);
    EXPECT_FLOAT_EQ(vel.m_Gradient_Stops.at(2), 2.0f);
    EXPECT_FLOAT_EQ(vel.m_Gradient_Stops.at(3), 0.6f);
    EXPECT_FLOAT_EQ(vel.m_Gradient_Stops.at(6), 2.0f);
    EXPECT_TRUE(SameColor(vel.m_Gradient_Colors.at(3), kWhite));
}

TEST(KRZColorGradient, EveryPresetHasTenPairsAndUnknownNumbersGiveUi)
{
    for (int g = 0; g < 12; ++g) {
        SCOPED_TRACE(g);
        const KRZColorGradient ramp = GetDefaultGradient(g);
        EXPECT_EQ(ramp.m_Gradient_Stops.size(), 10);
        EXPECT_EQ(ramp.m_Gradient_Colors.size(), 10);
        // Meaningful stops start at 0 and ascend up to the first filler stop.
        EXPECT_FLOAT_EQ(ramp.m_Gradient_Stops.at(0), 0.0f);
        // The condition looks at the previous stop, so the first stop above 1 is still compared
        // with its neighbour before the loop ends. What follows may go down again, as in
        // VEL_WHITE, where 0.6 comes after 2.
        for (int i = 1; i < 10 && ramp.m_Gradient_Stops.at(i - 1) <= 1.0f; ++i) {
            EXPECT_GT(ramp.m_Gradient_Stops.at(i), ramp.m_Gradient_Stops.at(i - 1));
        }
    }
    const KRZColorGradient ui = GetDefaultGradient(2);
    // 12 is the first number past the presets; the negative ones check the other end of the range,
    // down to the smallest int.
    for (int g : {12, -1, 1000, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(g);
        const KRZColorGradient ramp = GetDefaultGradient(g);
        // Stops are floats and can be compared as whole lists, exactly. Colours are compared one
        // at a time with a tolerance, so their counts must match before the loop indexes both
        // lists.
        EXPECT_EQ(ramp.m_Gradient_Stops, ui.m_Gradient_Stops);
        ASSERT_EQ(ramp.m_Gradient_Colors.size(), ui.m_Gradient_Colors.size());
        for (int i = 0; i < ramp.m_Gradient_Colors.size(); ++i) {
            EXPECT_TRUE(SameColor(ramp.m_Gradient_Colors.at(i), ui.m_Gradient_Colors.at(i)));
        }
    }
}

TEST(KRZColorGradient, InvertReversesOnlyTheMeaningfulStops)
{
    const KRZColorGradient gray = GetDefaultGradient(1);
    const KRZColorGradient inv = gray.Invert();
    // Stops keep their places and colours move. With 0 and 1 as the leading stops, entries 0 and 1
    // swap colours, while entries 2 to 9 belong to stops above 1 and stay as they were.
    EXPECT_EQ(inv.m_Gradient_Stops, gray.m_Gradient_Stops);
    ASSERT_EQ(inv.m_Gradient_Colors.size(), 10);
    EXPECT_TRUE(SameColor(inv.m_Gradient_Colors.at(0), kWhite));
    EXPECT_TRUE(SameColor(inv.m_Gradient_Colors.at(1), kBlack));
    for (int i = 2; i < 10; ++i) {
        EXPECT_TRUE(SameColor(inv.m_Gradient_Colors.at(i), kWhite));
    }
    // The original is not changed.
    EXPECT_TRUE(SameColor(gray.m_Gradient_Colors.at(0), kBlack));

    // UI has no stop above 1: all ten colours reversed.
    const KRZColorGradient ui = GetDefaultGradient(2);
    const KRZColorGradient uiInv = ui.Invert();
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(SameColor(uiInv.m_Gradient_Colors.at(i), ui.m_Gradient_Colors.at(9 - i)));
    }
    // Inverting twice gives the ramp back.
    const KRZColorGradient twice = GetDefaultGradient(8).Invert().Invert();
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(
            SameColor(twice.m_Gradient_Colors.at(i), GetDefaultGradient(8).m_Gradient_Colors.at(i)));
    }
}

TEST(KRZColorGradient, ApplyLogAndInverse)
{
    // The mapping is ln(100 * stop) / 100, with negative results held at 0: 0.02 gives ln(2) / 100
    // = 0.0069, and 0.5 gives ln(50) / 100 = 0.0391. The stops 0, 1 and 2 come out as they went
    // in, so both ends of the ramp and the filler keep their positions.
    const KRZColorGradient ramp({0.0f, 0.001f, 0.02f, 0.5f, 1.0f, 2.0f},
                                {kBlack, kRed, kGreen, kBlue, kWhite, kWhite});
    const KRZColorGradient log = ramp.ApplyLog();
    const QList<float> &s = log.m_Gradient_Stops;
    ASSERT_EQ(s.size(), 6);
    EXPECT_FLOAT_EQ(s.at(0), 0.0f);
    EXPECT_FLOAT_EQ(s.at(1), 0.0f); // ln(0.1)/100 < 0, clamped
    EXPECT_FLOAT_EQ(s.at(2), float(std::log(2.0) / 100.0));
    EXPECT_FLOAT_EQ(s.at(3), float(std::log(50.0) / 100.0));
    EXPECT_NEAR(s.at(3), 0.0391f, 1e-4f);
    EXPECT_FLOAT_EQ(s.at(4), 1.0f);
    EXPECT_FLOAT_EQ(s.at(5), 2.0f);
    EXPECT_TRUE(SameColor(log.m_Gradient_Colors.at(3), kBlue));
    EXPECT_FLOAT_EQ(ramp.m_Gradient_Stops.at(3), 0.5f); // original unchanged

    // The inverse mapping undoes ApplyLog where the result lies inside 0 to 1.
    const KRZColorGradient back = log.ApplyInvLog();
    // The way back is exp(100 * stop) / 100, so 0.0069 returns to 0.02. The stop that began as
    // 0.001 is not compared, because clamping it to 0 lost its value.
    EXPECT_NEAR(back.m_Gradient_Stops.at(2), 0.02f, 1e-6f);
    EXPECT_NEAR(back.m_Gradient_Stops.at(3), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(back.m_Gradient_Stops.at(4), 1.0f);

    // Unclamped: 0.5 grows to exp(50)/100; a stop near 1 leaves the float range.
    const KRZColorGradient big = KRZColorGradient({0.5f, 0.99f}, {kBlack, kWhite}).ApplyInvLog();
    EXPECT_FLOAT_EQ(big.m_Gradient_Stops.at(0), float(std::exp(50.0) / 100.0));
    // For 0.99, exp(99) / 100 is about 1e41, above the float maximum of about 3.4e38, so the
    // stored stop is infinity.
    EXPECT_EQ(big.m_Gradient_Stops.at(1), std::numeric_limits<float>::infinity());
}

TEST(KRZColorGradient, MakeValidOnlyReplacesShortRamps)
{
    // One stop is too few even with two colours, and the ramp becomes black to white on 0 and 1.
    // Two stops with three colours stay untouched, so the lists may still differ in length after
    // MakeValid.
    const struct
    {
        const char *name;
        KRZColorGradient ramp;
        bool replaced;
    } cases[] = {
        {"empty", KRZColorGradient(), true},
        {"one stop", KRZColorGradient({0.3f}, {kRed}), true},
        {"one stop, two colours", KRZColorGradient({0.3f}, {kRed, kGreen}), true},
        {"two stops, three colours", KRZColorGradient({0.2f, 0.4f}, {kRed, kGreen, kBlue}), false},
        {"three stops", KRZColorGradient({0.2f, 0.4f, 0.6f}, {kRed, kGreen, kBlue}), false},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        // MakeValid changes the ramp in place, and tc.ramp is still needed afterwards as the
        // reference for the rows that must stay the same.
        KRZColorGradient g = tc.ramp;
        g.MakeValid();
        if (tc.replaced) {
            EXPECT_EQ(g.m_Gradient_Stops, QList<float>({0.0f, 1.0f}));
            ASSERT_EQ(g.m_Gradient_Colors.size(), 2);
            EXPECT_TRUE(SameColor(g.m_Gradient_Colors.at(0), kBlack));
            EXPECT_TRUE(SameColor(g.m_Gradient_Colors.at(1), kWhite));
        } else {
            EXPECT_EQ(g.m_Gradient_Stops, tc.ramp.m_Gradient_Stops);
            EXPECT_EQ(g.m_Gradient_Colors.size(), tc.ramp.m_Gradient_Colors.size());
        }
    }
}

TEST(KRZColorGradient, ToggleTransparancyReturnsTheRampUnchanged)
{
    const KRZColorGradient ramp = GetDefaultGradient(9);
    const KRZColorGradient t = ramp.ToggleTransparancy();
    EXPECT_EQ(t.m_Gradient_Stops, ramp.m_Gradient_Stops);
    for (int i = 0; i < 10; ++i) {
        // A tolerance of 0 asks for identical channels, not merely close ones.
        EXPECT_TRUE(SameColor(t.m_Gradient_Colors.at(i), ramp.m_Gradient_Colors.at(i), 0.0f));
    }
}

TEST(KRZColorGradient, SaveWritesIndexedKeys)
{
    QJsonObject obj;
    KRZColorGradient({0.0f, 0.725f}, {ColorF(1.0, 0.5, 0.0, 1.0), kWhite}).Save(&obj);
    // Two stops and two colours give exactly four entries, so no list length is stored; a reader
    // has to find the end of a list from the keys themselves.
    EXPECT_EQ(obj.size(), 4);
    EXPECT_EQ(obj.value("ColorStops_internalarray_0").toString(), QString("0"));
    EXPECT_EQ(obj.value("ColorStops_internalarray_1").toString(), QString("0.725"));
    EXPECT_EQ(obj.value("Colors_internalarray_0").toString(), QString("1;0.5;0;1"));
    EXPECT_EQ(obj.value("Colors_internalarray_1").toString(), QString("1;1;1;1"));
}

TEST(KRZColorGradient, UiPresetSurvivesSaveAndRestore)
{
    const KRZColorGradient ui = GetDefaultGradient(2);
    QJsonObject obj;
    ui.Save(&obj);
    EXPECT_EQ(obj.value("Colors_internalarray_0").toString(),
              QString("0.207843;0.0117647;1.39216;1"));

    KRZColorGradient back({5.0f}, {kRed}); // restore replaces what was there
    QuietRestore(back, obj);
    ASSERT_EQ(back.m_Gradient_Stops.size(), 10);
    ASSERT_EQ(back.m_Gradient_Colors.size(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(back.m_Gradient_Stops.at(i), ui.m_Gradient_Stops.at(i), 1e-6f);
        // Colours need more room than the default 1e-6: the text keeps six digits, so 355/255 =
        // 1.3921569 returns as 1.39216, about 3e-6 off. The same row shows that neither saving nor
        // restoring cuts a channel at 1.
        EXPECT_TRUE(SameColor(back.m_Gradient_Colors.at(i), ui.m_Gradient_Colors.at(i), 5e-6f));
    }
    // Compared with the rounded number from the text instead of 355/255, which is why the tighter
    // tolerance holds here.
    EXPECT_NEAR(back.m_Gradient_Colors.at(0).b, 1.39216f, 1e-6f);
}

TEST(KRZColorGradient, RestorePrintsTraceAndEmptiesWithoutKeys)
{
    KRZColorGradient g = GetDefaultGradient(0);
    QJsonObject empty;
    ::testing::internal::CaptureStdout();
    // The ten pairs of the preset must be gone afterwards: absent keys give empty lists and do not
    // keep the old ramp. MakeValid can then supply a usable one.
    g.Restore(&empty);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "restore color gradient\ncount 0 0\n");
    EXPECT_TRUE(g.m_Gradient_Stops.isEmpty());
    EXPECT_TRUE(g.m_Gradient_Colors.isEmpty());
}

TEST(KRZColorGradient, RestoredColourTextsAreParsedOneByOne)
{
    // "x" is not a number and becomes stop 0. "broken" has one part where a colour needs four, so
    // it becomes opaque red. A bad entry thus keeps its place in the list, and the pairs after it
    // do not shift.
    QJsonObject obj{{"ColorStops_internalarray_0", "0"},
                    {"ColorStops_internalarray_1", "x"},
                    {"Colors_internalarray_0", "0;0;1;1"},
                    {"Colors_internalarray_1", "broken"},
                    {"Colors_internalarray_3", "1;1;1;1"}}; // index 2 missing ends the list
    KRZColorGradient g;
    QuietRestore(g, obj);
    EXPECT_EQ(g.m_Gradient_Stops, QList<float>({0.0f, 0.0f}));
    ASSERT_EQ(g.m_Gradient_Colors.size(), 2);
    EXPECT_TRUE(SameColor(g.m_Gradient_Colors.at(0), kBlue));
    EXPECT_TRUE(SameColor(g.m_Gradient_Colors.at(1), kRed));
}

// A hand-edited file can give lists of unequal length; the ramp then works
// on the pairs both lists hold and never reads past the shorter one.
class UnequalRamp : public ::testing::TestWithParam<std::pair<int, int>>
{
protected:
    // Goes through the JSON keys instead of the constructor, so the ramp takes the same path as
    // stored data. The first parameter is the number of stops and the second the number of
    // colours; neither may exceed 3, the length of the two arrays.
    KRZColorGradient Make() const
    {
        const float stops[] = {0.0f, 0.5f, 0.9f};
        const ColorF colors[] = {kRed, kGreen, kBlue};
        QJsonObject obj;
        QList<float> s;
        QList<QString> c;
        for (int i = 0; i < GetParam().first; ++i) {
            s.append(stops[i]);
        }
        for (int i = 0; i < GetParam().second; ++i) {
            c.append(colors[i].toString());
        }
        KRZSerialize::FromQListFloat(&obj, "ColorStops", s);
        KRZSerialize::FromQListString(&obj, "Colors", c);
        KRZColorGradient g;
        QuietRestore(g, obj);
        return g;
    }
};

TEST_P(UnequalRamp, OperationsStayWithinBothLists)
{
    const KRZColorGradient g = Make();
    // Both lists must come back at their own lengths, neither padded nor cut, or the checks below
    // would not meet a mismatch at all.
    ASSERT_EQ(g.m_Gradient_Stops.size(), GetParam().first);
    ASSERT_EQ(g.m_Gradient_Colors.size(), GetParam().second);

    // Two pairs: red at 0, green at 0.5.
    EXPECT_TRUE(SameColor(g.ColorAt(-1.0f), kRed));
    EXPECT_TRUE(SameColor(g.ColorAt(0.25f), ColorF(0.5, 0.5, 0.0, 1.0)));
    // 0.7 lies past the last complete pair. With three stops, the stop 0.9 has no colour to mix
    // towards; with three colours, blue has no stop. Both ramps therefore end on green at 0.5.
    EXPECT_TRUE(SameColor(g.ColorAt(0.7f), kGreen));
    EXPECT_TRUE(SameColor(g.ColorAt(5.0f), kGreen));

    const KRZColorGradient inv = g.Invert();
    ASSERT_EQ(inv.m_Gradient_Colors.size(), g.m_Gradient_Colors.size());
    // The two shared pairs swap their colours; a third colour without a stop keeps its place
    // instead of moving to the front.
    EXPECT_TRUE(SameColor(inv.m_Gradient_Colors.at(0), kGreen));
    EXPECT_TRUE(SameColor(inv.m_Gradient_Colors.at(1), kRed));
    if (inv.m_Gradient_Colors.size() == 3) {
        EXPECT_TRUE(SameColor(inv.m_Gradient_Colors.at(2), kBlue));
    }
    EXPECT_EQ(inv.m_Gradient_Stops, g.m_Gradient_Stops);

    const KRZColorGradient log = g.ApplyLog();
    ASSERT_EQ(log.m_Gradient_Stops.size(), g.m_Gradient_Stops.size());
    EXPECT_FLOAT_EQ(log.m_Gradient_Stops.at(1), float(std::log(50.0) / 100.0));
    if (log.m_Gradient_Stops.size() == 3) {
        EXPECT_FLOAT_EQ(log.m_Gradient_Stops.at(2), 0.9f); // no colour: left alone
    }
    const KRZColorGradient inv2 = g.ApplyInvLog();
    ASSERT_EQ(inv2.m_Gradient_Stops.size(), g.m_Gradient_Stops.size());
    EXPECT_FLOAT_EQ(inv2.m_Gradient_Stops.at(1), float(std::exp(50.0) / 100.0));
    EXPECT_EQ(inv2.m_Gradient_Colors.size(), g.m_Gradient_Colors.size());
}

// (3, 2) leaves a stop without a colour and (2, 3) a colour without a stop. The expected values
// assume exactly two shared pairs, so a further parameter needs 2 as its smaller number.
INSTANTIATE_TEST_SUITE_P(StopsAndColours, UnequalRamp,
                         ::testing::Values(std::make_pair(3, 2), std::make_pair(2, 3)));

TEST(KRZColorGradient, RampWithStopsButNoColours)
{
    const KRZColorGradient g({0.0f, 1.0f}, {});
    // Two stops without colours make no pair, so the result is the fallback of the empty ramp,
    // with integer arguments and hence an alpha of 1/255.
    EXPECT_TRUE(SameColor(g.ColorAt(0.5f), ColorF(0, 0, 0, 1)));
    EXPECT_TRUE(g.Invert().m_Gradient_Colors.isEmpty());
    EXPECT_EQ(g.ApplyLog().m_Gradient_Stops, g.m_Gradient_Stops);
}

} // namespace
