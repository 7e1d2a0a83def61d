/*
 * Checks the complete layer style: which members go to JSON, which ones CopyFrom takes, how
 * IncreaseTimeBy advances the animation, and what GetStyleDefault sets for each kind.
 * SavedMembersChanged builds a style that differs from the defaults, and ExpectSavedMembersEqual
 * compares two styles afterwards, so the pair defines here what counts as saved. Members outside
 * that set must keep the target's values on Restore. Since Restore prints to standard output, most
 * tests go through QuietRestore. Mutexes and the instanced object are held as plain pointers that
 * a style shares and does not own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include "interface/styles/krzstyle.h"
#include "interface/styles/stylecheck.h"

namespace {

using stylecheck::SameColor;
using stylecheck::Saved;

::testing::AssertionResult SameRamp(const KRZColorGradient &g, const KRZColorGradient &e)
{
    // Stops are compared exactly, while colours go through SameColor one at a time so that the
    // failure message can give the index.
    if (g.m_Gradient_Stops != e.m_Gradient_Stops) {
        return ::testing::AssertionFailure() << "stops differ";
    }
    // The loop below indexes both lists by the length of the first, so unequal lengths have to be
    // caught before it.
    if (g.m_Gradient_Colors.size() != e.m_Gradient_Colors.size()) {
        return ::testing::AssertionFailure() << "colour counts differ";
    }
    for (int i = 0; i < g.m_Gradient_Colors.size(); ++i) {
        if (!SameColor(g.m_Gradient_Colors.at(i), e.m_Gradient_Colors.at(i))) {
            return ::testing::AssertionFailure() << "colour " << i << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

// Restore prints trace lines; keep the test output readable.
void QuietRestore(KRZStyle &s, QJsonObject obj)
{
    ::testing::internal::CaptureStdout();
    // The object was taken by value, so callers can pass a temporary and Restore still gets an
    // address. Googletest allows one stdout capture at a time, so this helper must not be called
    // while another capture is open.
    s.Restore(&obj);
    ::testing::internal::GetCapturedStdout();
}

// A style whose saved members all differ from the defaults.
KRZStyle SavedMembersChanged()
{
    KRZStyle s;
    s.m_Transparancy = 0.25f;
    s.m_ColorGradientb1 = GetDefaultGradient(8);
    s.m_ColorGradientb2 = GetDefaultGradient(3);
    s.m_Intervalb1.Set(1.0f, 2.0f);
    s.m_Intervalb2.Set(-3.0f, 4.5f);
    s.m_Intervalb3.Set(100.0f, 250.0f);
    s.m_PointSize = 12.5f;
    // Preset 8 is one of the shape fills, so the nested style also carries a true m_IsShapes
    // through the save.
    s.m_PointFillStyle = GetDefaultFillStyle(8);
    s.m_PolygonFillStyle = GetDefaultFillStyle(12);
    s.m_PointLineStyle = GetDefaultLineStyle(9);
    s.m_PolygonLineStyle = GetDefaultLineStyle(6);
    s.m_LineLineStyle = GetDefaultLineStyle(1);
    // Three different numbers, so that band indices stored under each other's keys would be
    // noticed.
    s.m_IndexB1 = 3;
    s.m_IndexB2 = 5;
    s.m_IndexB3 = 7;
    s.m_CurrentTime = 42;
    s.m_PlaySpeed = 0.5f;
    s.m_Play = true;
    s.SunColor = ColorF(1.0, 0.9, 0.8, 1.0);
    s.angle_vert = 33.0f;
    s.angle_hor = 123.0f;
    s.m_IsDEM = true;
    s.m_IsHS = true;
    s.m_IsVelocity = true;
    s.m_IsFractional = true;
    s.m_VelSpacing = 12;
    return s;
}

void ExpectSavedMembersEqual(const KRZStyle &a, const KRZStyle &b)
{
    // Floats are compared exactly here, which works because the values in SavedMembersChanged,
    // such as 0.25, 4.5 and 12.5, have exact binary forms. A value like 0.1 might not come back
    // identical from a text form. A newly saved member belongs both in that function and in this
    // list, or its loss would go unnoticed.
    EXPECT_EQ(a.m_Transparancy, b.m_Transparancy);
    EXPECT_TRUE(SameRamp(a.m_ColorGradientb1, b.m_ColorGradientb1));
    EXPECT_TRUE(SameRamp(a.m_ColorGradientb2, b.m_ColorGradientb2));
    EXPECT_EQ(a.m_Intervalb1.GetMin(), b.m_Intervalb1.GetMin());
    EXPECT_EQ(a.m_Intervalb1.GetMax(), b.m_Intervalb1.GetMax());
    EXPECT_EQ(a.m_Intervalb2.GetMin(), b.m_Intervalb2.GetMin());
    EXPECT_EQ(a.m_Intervalb2.GetMax(), b.m_Intervalb2.GetMax());
    EXPECT_EQ(a.m_Intervalb3.GetMin(), b.m_Intervalb3.GetMin());
    EXPECT_EQ(a.m_Intervalb3.GetMax(), b.m_Intervalb3.GetMax());
    EXPECT_EQ(a.m_PointSize, b.m_PointSize);
    EXPECT_EQ(Saved(a.m_PointFillStyle), Saved(b.m_PointFillStyle));
    EXPECT_EQ(Saved(a.m_PolygonFillStyle), Saved(b.m_PolygonFillStyle));
    EXPECT_EQ(Saved(a.m_PointLineStyle), Saved(b.m_PointLineStyle));
    EXPECT_EQ(Saved(a.m_PolygonLineStyle), Saved(b.m_PolygonLineStyle));
    EXPECT_EQ(Saved(a.m_LineLineStyle), Saved(b.m_LineLineStyle));
    // Compared directly as well, because two saved forms would look equal if the writer left the
    // flag out.
    EXPECT_EQ(a.m_PointFillStyle.m_IsShapes, b.m_PointFillStyle.m_IsShapes);
    EXPECT_EQ(a.m_IndexB1, b.m_IndexB1);
    EXPECT_EQ(a.m_IndexB2, b.m_IndexB2);
    EXPECT_EQ(a.m_IndexB3, b.m_IndexB3);
    EXPECT_EQ(a.m_CurrentTime, b.m_CurrentTime);
    EXPECT_EQ(a.m_PlaySpeed, b.m_PlaySpeed);
    EXPECT_EQ(a.m_Play, b.m_Play);
    EXPECT_TRUE(SameColor(a.SunColor, b.SunColor));
    EXPECT_EQ(a.angle_vert, b.angle_vert);
    EXPECT_EQ(a.angle_hor, b.angle_hor);
    EXPECT_EQ(a.m_IsDEM, b.m_IsDEM);
    EXPECT_EQ(a.m_IsHS, b.m_IsHS);
    EXPECT_EQ(a.m_IsVelocity, b.m_IsVelocity);
    EXPECT_EQ(a.m_IsFractional, b.m_IsFractional);
    EXPECT_EQ(a.m_VelSpacing, b.m_VelSpacing);
}

TEST(KRZStyle, SavedMembersRoundTrip)
{
    const KRZStyle s = SavedMembersChanged();
    const QJsonObject obj = Saved(s);
    // The ends of an interval are written as short decimal text with a semicolon between them and
    // no padding zeros, so -3 and 4.5 become "-3;4.5".
    EXPECT_EQ(obj.value("IntervalB1").toString(), QString("1;2"));
    EXPECT_EQ(obj.value("IntervalB2").toString(), QString("-3;4.5"));
    EXPECT_EQ(obj.value("IntervalB3").toString(), QString("100;250"));
    EXPECT_TRUE(obj.value("ColorGradient1").isObject());
    EXPECT_TRUE(obj.value("PointFillStyle").isObject());

    KRZStyle back;
    QuietRestore(back, obj);
    ExpectSavedMembersEqual(back, s);
    // The shape fill of the point style survives too.
    EXPECT_TRUE(back.m_PointFillStyle.m_IsShapes);
}

TEST(KRZStyle, UnsavedMembersKeepTheTargetsValues)
{
    QMutex texMutex;
    QMutex instMutex;
    int dummy = 0;
    // The address serves only as a recognisable pointer value. It doesn't point to a real
    // OpenGLCLObject, so nothing in this test may dereference it.
    OpenGLCLObject *object = reinterpret_cast<OpenGLCLObject *>(&dummy);

    KRZStyle target;
    target.m_HasSingleBand = true;
    target.m_HasTime = true;
    target.m_HasVectorPolygonFill = true;
    target.m_StyleSimpleSize = true;
    target.m_TimeMax = 9;
    target.m_TimeMin = 2;
    target.m_Bands = 4;
    target.m_TimePassed = 0.05f;
    target.DemScale = 3.0f;
    target.m_IsSurface = true;
    target.m_IsSurfaceFlow = true;
    target.m_UseSecondDuoBandAsHeight = true;
    target.m_RenderTextured = true;
    target.m_RenderTextureMutex = &texMutex;
    target.m_RenderTextureDiffuseLoc = "diffuse.png";
    target.m_RenderTextureSpecularCLoc = "specular_c.png";
    target.m_RenderTextureBump = QImage(2, 2, QImage::Format_RGBA8888);
    target.m_RenderInstanced = true;
    target.m_RenderInstancedMutex = &instMutex;
    target.m_RenderInstancedLoc = "tree.obj";
    target.m_RenderInstancedObject = object;

    KRZStyle source = SavedMembersChanged();
    // These two are not saved, so they must not reach the target: it keeps 3 and 9 rather than
    // taking 7 and 100.
    source.DemScale = 7.0f;
    source.m_TimeMax = 100;
    // Restoring in place must leave the capability flags, the time range, the texture and
    // instancing data and the pointers alone, while it replaces the saved members.
    QuietRestore(target, Saved(source));

    ExpectSavedMembersEqual(target, source);
    EXPECT_TRUE(target.m_HasSingleBand);
    EXPECT_TRUE(target.m_HasTime);
    EXPECT_TRUE(target.m_HasVectorPolygonFill);
    EXPECT_TRUE(target.m_StyleSimpleSize);
    EXPECT_EQ(target.m_TimeMax, 9);
    EXPECT_EQ(target.m_TimeMin, 2);
    EXPECT_EQ(target.m_Bands, 4);
    EXPECT_EQ(target.m_TimePassed, 0.05f);
    EXPECT_EQ(target.DemScale, 3.0f);
    EXPECT_TRUE(target.m_IsSurface);
    EXPECT_TRUE(target.m_IsSurfaceFlow);
    EXPECT_TRUE(target.m_UseSecondDuoBandAsHeight);
    EXPECT_TRUE(target.m_RenderTextured);
    EXPECT_EQ(target.m_RenderTextureMutex, &texMutex);
    EXPECT_EQ(target.m_RenderTextureDiffuseLoc, QString("diffuse.png"));
    EXPECT_EQ(target.m_RenderTextureSpecularCLoc, QString("specular_c.png"));
    EXPECT_EQ(target.m_RenderTextureBump.size(), QSize(2, 2));
    EXPECT_TRUE(target.m_RenderInstanced);
    EXPECT_EQ(target.m_RenderInstancedMutex, &instMutex);
    EXPECT_EQ(target.m_RenderInstancedLoc, QString("tree.obj"));
    EXPECT_EQ(target.m_RenderInstancedObject, object);
}

TEST(KRZStyle, MissingNestedOrRangeKeyLeavesThatMember)
{
    const QJsonObject full = Saved(SavedMembersChanged());
    // One key is removed per round, and the target starts with values of its own. With
    // "IntervalB2" gone, the second interval stays at -7, while the third still reads 250 and the
    // first ramp becomes gradient 8. A missing key must therefore neither reset its member nor
    // stop the reading of the others.
    for (const char *key : {"IntervalB2", "IntervalB3", "ColorGradient1"}) {
        SCOPED_TRACE(key);
        QJsonObject obj = full;
        obj.remove(key);
        KRZStyle s;
        s.m_Intervalb2.Set(-7.0f, -6.0f);
        s.m_Intervalb3.Set(8.0f, 9.0f);
        s.m_ColorGradientb1 = GetDefaultGradient(4);
        QuietRestore(s, obj);
        // A std::string compares by content in the checks below; comparing the char pointers with
        // literals would compare addresses.
        const std::string k = key;
        EXPECT_EQ(s.m_Intervalb2.GetMin(), k == "IntervalB2" ? -7.0f : -3.0f);
        EXPECT_EQ(s.m_Intervalb3.GetMax(), k == "IntervalB3" ? 9.0f : 250.0f);
        EXPECT_TRUE(SameRamp(s.m_ColorGradientb1,
                             GetDefaultGradient(k == "ColorGradient1" ? 4 : 8)));
        // The ramp of band 2 is read in every case.
        EXPECT_TRUE(SameRamp(s.m_ColorGradientb2, GetDefaultGradient(3)));
    }
}

TEST(KRZStyle, EmptyObjectGivesReaderDefaults)
{
    KRZStyle s = SavedMembersChanged();
    // Plain numbers and booleans fall to 0 and false even though the style had other values. That
    // includes the play speed, which is 0.1 in a new style, so a style restored from an empty
    // object has its animation stopped.
    QuietRestore(s, QJsonObject());
    EXPECT_EQ(s.m_Transparancy, 0.0f);
    EXPECT_EQ(s.m_PointSize, 0.0f);
    EXPECT_EQ(s.m_IndexB1, 0);
    EXPECT_EQ(s.m_IndexB2, 0);
    EXPECT_EQ(s.m_IndexB3, 0);
    EXPECT_EQ(s.m_CurrentTime, 0);
    EXPECT_EQ(s.m_PlaySpeed, 0.0f);
    EXPECT_EQ(s.angle_vert, 0.0f);
    EXPECT_EQ(s.angle_hor, 0.0f);
    EXPECT_EQ(s.m_VelSpacing, 0);
    EXPECT_FALSE(s.m_Play);
    EXPECT_FALSE(s.m_IsDEM);
    EXPECT_FALSE(s.m_IsHS);
    EXPECT_FALSE(s.m_IsVelocity);
    EXPECT_FALSE(s.m_IsFractional);
    // Text-valued and nested members stay.
    EXPECT_EQ(s.m_Intervalb3.GetMax(), 250.0f);
    EXPECT_TRUE(SameColor(s.SunColor, ColorF(1.0, 0.9, 0.8, 1.0)));
    EXPECT_TRUE(SameRamp(s.m_ColorGradientb1, GetDefaultGradient(8)));
}

TEST(KRZStyle, RestoreTraceLines)
{
    KRZStyle s;
    s.m_ColorGradientb1 = GetDefaultGradient(1);
    QJsonObject obj = Saved(SavedMembersChanged());
    // With this key gone, the expected output holds the gradient lines once, for the ramp that is
    // still present.
    obj.remove("ColorGradient2");
    ::testing::internal::CaptureStdout();
    // Called directly, since QuietRestore would open a second capture and throw the text away. The
    // output is compared as a whole, so a changed blank, number or line end in Restore fails the
    // test.
    s.Restore(&obj);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "style restore 10\n"
                   "restore color gradient\n"
                   "count 10 10\n"
                   "style restore2 100.25\n");
}

TEST(KRZStyle, CopyFromTakesChoicesAndKeepsCapabilities)
{
    KRZStyle raster = GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI);
    raster.m_TimeMax = 5;
    raster.m_VelSpacing = 20;
    raster.m_IsSurface = true;
    raster.m_RenderTextureDiffuseLoc = "keep.png";

    KRZStyle vector = GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR);
    vector.m_LineLineStyle = GetDefaultLineStyle(5);
    vector.m_PolygonFillStyle = GetDefaultFillStyle(9);
    vector.m_Transparancy = 0.5f;
    vector.DemScale = 4.0f;
    vector.m_TimeMax = 50;
    vector.m_VelSpacing = 99;

    // CopyFrom and JSON do not cover the same members. DemScale is copied here but not saved,
    // while m_VelSpacing is saved but not copied and stays at 20. The first ramp is taken over
    // even when it is empty, so the raster style loses its own. Flags that say what the layer can
    // do, such as m_HasSingleBand, stay with the target, and so does the time range.
    raster.CopyFrom(vector);

    EXPECT_EQ(Saved(raster.m_LineLineStyle), Saved(GetDefaultLineStyle(5)));
    EXPECT_EQ(Saved(raster.m_PolygonFillStyle), Saved(GetDefaultFillStyle(9)));
    EXPECT_TRUE(raster.m_PolygonFillStyle.m_IsShapes);
    EXPECT_EQ(Saved(raster.m_PointLineStyle), Saved(GetDefaultLineStyle(0)));
    EXPECT_EQ(raster.m_Transparancy, 0.5f);
    EXPECT_EQ(raster.DemScale, 4.0f);
    EXPECT_TRUE(raster.m_ColorGradientb1.m_Gradient_Stops.isEmpty());

    EXPECT_TRUE(raster.m_HasSingleBand);
    EXPECT_TRUE(raster.m_StyleSimpleGradient);
    EXPECT_TRUE(raster.m_StyleSimpleRange);
    EXPECT_FALSE(raster.m_HasVectorPolygonFill);
    EXPECT_FALSE(raster.m_HasVectorLineLine);
    EXPECT_EQ(raster.m_TimeMax, 5);
    EXPECT_EQ(raster.m_VelSpacing, 20);
    EXPECT_TRUE(raster.m_IsSurface);
    EXPECT_EQ(raster.m_RenderTextureDiffuseLoc, QString("keep.png"));
}

TEST(KRZStyle, ElevenSmallStepsWrapOnce)
{
    KRZStyle s;
    s.m_PlaySpeed = 0.1f;
    s.m_TimeMin = 0;
    s.m_TimeMax = 3;
    s.m_CurrentTime = 3;
    // Ten steps of 0.01f add up to just under 0.1 in float, and even a full 0.1 would not count,
    // because the elapsed time has to exceed the speed. The eleventh call brings the ratio to
    // about 1.1, which makes one step; from 3, the last time, it wraps to 0 and clears the elapsed
    // time.
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(s.IncreaseTimeBy(0.01f));
    }
    EXPECT_EQ(s.m_CurrentTime, 3);
    EXPECT_LT(s.m_TimePassed / s.m_PlaySpeed, 1.0f);
    EXPECT_GT(s.m_TimePassed, 0.0f);
    EXPECT_TRUE(s.IncreaseTimeBy(0.01f));
    EXPECT_EQ(s.m_CurrentTime, 0);
    EXPECT_EQ(s.m_TimePassed, 0.0f);
}

TEST(KRZStyle, IncreaseTimeByStepsWholeStepsAndWraps)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int imax = std::numeric_limits<int>::max();
    // The step count is the elapsed time divided by the speed, cut to a whole number once it
    // exceeds 1. With 0.35 / 0.1 that is 3 steps, and the remaining half step is dropped. From 8
    // with a range of 1 to 10, 4 steps would reach 12, so the time goes to 1, not to a position
    // carried over. A count too large for int must also end at the minimum, because converting
    // such a float to int is undefined in C++.
    const struct
    {
        const char *name;
        float speed;
        int time, min, max;
        // The elapsed time before the call and the amount added. If -3e38 is added to -3e38, the
        // sum overflows to minus infinity, and it must be reset to 0 rather than kept, or no later
        // call could bring it back.
        float passed, dt;
        bool stepped;
        int timeAfter;
        // Expected leftover: 0 after a step or a rejected input, but the running sum when no step
        // is due, as in 0.05 - 0.2 = -0.15.
        float passedAfter;
    } cases[] = {
        {"three steps, remainder dropped", 0.1f, 0, 0, 10, 0.0f, 0.35f, true, 3, 0.0f},
        {"exactly one step does not step", 1.0f, 2, 0, 10, 0.0f, 1.0f, false, 2, 1.0f},
        {"past the end wraps to the first", 0.5f, 8, 1, 10, 0.0f, 2.0f, true, 1, 0.0f},
        {"landing on the last stays", 0.5f, 8, 1, 10, 0.0f, 1.01f, true, 10, 0.0f},
        {"negative dt counts back without stepping", 0.1f, 4, 0, 10, 0.05f, -0.2f, false, 4,
         -0.15f},
        {"huge dt wraps", 0.1f, 5, 1, 10, 0.0f, 1e30f, true, 1, 0.0f},
        {"huge dt near the int limit wraps", 1e-30f, imax - 1, 0, imax, 0.0f, 3e38f, true, 0,
         0.0f},
        {"tiny speed, step count beyond float", 1e-45f, 0, 7, 10, 0.0f, 1.0f, true, 7, 0.0f},
        {"infinite dt is ignored", 0.1f, 5, 0, 10, 0.0f, inf, false, 5, 0.0f},
        {"NaN dt is ignored", 0.1f, 5, 0, 10, 0.0f, nan, false, 5, 0.0f},
        {"overflowing accumulation is dropped", 0.1f, 5, 0, 10, -3e38f, -3e38f, false, 5, 0.0f},
        {"zero speed holds", 0.0f, 5, 0, 10, 0.0f, 0.5f, false, 5, 0.0f},
        {"negative speed holds", -0.1f, 5, 0, 10, 0.0f, 0.5f, false, 5, 0.0f},
        {"NaN speed holds", nan, 5, 0, 10, 0.0f, 0.5f, false, 5, 0.0f},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        KRZStyle s;
        s.m_PlaySpeed = tc.speed;
        s.m_CurrentTime = tc.time;
        s.m_TimeMin = tc.min;
        s.m_TimeMax = tc.max;
        s.m_TimePassed = tc.passed;
        EXPECT_EQ(s.IncreaseTimeBy(tc.dt), tc.stepped);
        EXPECT_EQ(s.m_CurrentTime, tc.timeAfter);
        EXPECT_FLOAT_EQ(s.m_TimePassed, tc.passedAfter);
    }
}

TEST(KRZStyle, ZeroSpeedHoldsOverManyCalls)
{
    // What a restore without "PlaySpeed" leaves.
    KRZStyle s;
    QuietRestore(s, QJsonObject());
    s.m_TimeMax = 10;
    s.m_CurrentTime = 4;
    // Elapsed time must not pile up while the speed is 0. If these calls left 10 units behind, the
    // later call with speed 0.1 would make about 100 steps and wrap; with nothing stored, 0.25 /
    // 0.1 gives 2 steps, from 4 to 6.
    for (int i = 0; i < 1000; ++i) {
        s.IncreaseTimeBy(0.01f);
    }
    EXPECT_EQ(s.m_CurrentTime, 4);
    EXPECT_EQ(s.m_TimePassed, 0.0f);
    // A positive speed starts it again from there.
    s.m_PlaySpeed = 0.1f;
    s.IncreaseTimeBy(0.25f);
    EXPECT_EQ(s.m_CurrentTime, 6);
}

TEST(KRZStyle, DefaultsPerKind)
{
    // The raster kinds and the point cloud share one set of flags and differ in the first ramp,
    // which is why the ramps are checked one by one after the loop.
    for (int kind : {KRZ_STYLE_DEFAULT_RASTER_GRAYSCALE, KRZ_STYLE_DEFAULT_RASTER_WH,
                     KRZ_STYLE_DEFAULT_RASTER_UI, KRZ_STYLE_DEFAULT_POINTCLOUD}) {
        SCOPED_TRACE(kind);
        const KRZStyle s = GetStyleDefault(kind);
        EXPECT_TRUE(s.m_HasSingleBand);
        EXPECT_TRUE(s.IsSimpleStyleGradient());
        EXPECT_TRUE(s.IsSimpleStyleRange());
        EXPECT_FALSE(s.m_HasTripleBand);
        EXPECT_FALSE(s.m_HasDuoBand);
        EXPECT_FALSE(s.m_HasVectorPolygonFill);
        EXPECT_TRUE(s.m_ColorGradientb2.m_Gradient_Stops.isEmpty());
    }
    EXPECT_TRUE(SameRamp(GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_GRAYSCALE).m_ColorGradientb1,
                         GetDefaultGradient(1)));
    EXPECT_TRUE(SameRamp(GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_WH).m_ColorGradientb1,
                         GetDefaultGradient(0)));
    EXPECT_TRUE(SameRamp(GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI).m_ColorGradientb1,
                         GetDefaultGradient(2)));
    EXPECT_TRUE(SameRamp(GetStyleDefault(KRZ_STYLE_DEFAULT_POINTCLOUD).m_ColorGradientb1,
                         GetDefaultGradient(2)));

    const KRZStyle vec = GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR);
    EXPECT_TRUE(vec.m_HasVectorPointLine && vec.m_HasVectorPointFill && vec.m_HasVectorLineLine &&
                vec.m_HasVectorPolygonLine && vec.m_HasVectorPolygonFill);
    // The kinds exclude each other: a vector style must not also claim bands or a simple gradient,
    // and it carries no ramp.
    EXPECT_FALSE(vec.m_HasSingleBand || vec.m_HasTripleBand || vec.IsSimpleStyleGradient() ||
                 vec.IsSimpleStyleRange());
    EXPECT_EQ(Saved(vec.m_PointLineStyle), Saved(GetDefaultLineStyle(0)));
    EXPECT_EQ(Saved(vec.m_LineLineStyle), Saved(GetDefaultLineStyle(0)));
    EXPECT_EQ(Saved(vec.m_PolygonLineStyle), Saved(GetDefaultLineStyle(0)));
    EXPECT_EQ(Saved(vec.m_PointFillStyle), Saved(GetDefaultFillStyle(0)));
    EXPECT_EQ(Saved(vec.m_PolygonFillStyle), Saved(GetDefaultFillStyle(0)));
    EXPECT_FALSE(vec.m_LineLineStyle.m_DoDraw);
    EXPECT_TRUE(vec.m_ColorGradientb1.m_Gradient_Stops.isEmpty());

    const KRZStyle multi = GetStyleDefault(KRZ_STYLE_DEFAULT_MULTIRASTER);
    EXPECT_TRUE(multi.m_HasTripleBand);
    EXPECT_FALSE(multi.m_HasSingleBand || multi.IsSimpleStyleRange() ||
                 multi.IsSimpleStyleGradient() || multi.m_HasVectorPointLine);
    // The three bands default to the first three indices, counted from 0.
    EXPECT_EQ(multi.m_IndexB1, 0);
    EXPECT_EQ(multi.m_IndexB2, 1);
    EXPECT_EQ(multi.m_IndexB3, 2);

    const struct
    {
        int kind;
        // Gradient numbers expected for the first and second ramp. The velocity kind differs from
        // the plain two-band kind in both of them and in the m_IsVelocity flag.
        int ramp1, ramp2;
        bool velocity;
    } duo[] = {
        {KRZ_STYLE_DEFAULT_DUORASTER, 9, 10, false},
        {KRZ_STYLE_DEFAULT_DUORASTER_VEL, 11, 0, true},
    };
    for (const auto &tc : duo) {
        SCOPED_TRACE(tc.kind);
        const KRZStyle s = GetStyleDefault(tc.kind);
        EXPECT_TRUE(s.m_HasDuoBand);
        EXPECT_FALSE(s.m_HasSingleBand || s.m_HasTripleBand || s.IsSimpleStyleGradient() ||
                     s.IsSimpleStyleRange());
        EXPECT_EQ(s.m_IndexB1, 0);
        EXPECT_EQ(s.m_IndexB2, 1);
        EXPECT_EQ(s.m_IndexB3, 2);
        EXPECT_EQ(s.m_IsVelocity, tc.velocity);
        EXPECT_TRUE(SameRamp(s.m_ColorGradientb1, GetDefaultGradient(tc.ramp1)));
        EXPECT_TRUE(SameRamp(s.m_ColorGradientb2, GetDefaultGradient(tc.ramp2)));
    }

    // Every kind keeps the other defaults.
    for (int kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        const KRZStyle s = GetStyleDefault(kind);
        EXPECT_EQ(s.GetTransparancy(), 0.0f);
        EXPECT_EQ(s.m_PlaySpeed, 0.1f);
        EXPECT_EQ(s.m_VelSpacing, 36);
        EXPECT_EQ(s.m_PointSize, 5.0f);
        EXPECT_EQ(s.angle_vert, 70.0f);
        EXPECT_EQ(s.angle_hor, 240.0f);
        EXPECT_FALSE(s.m_HasTime);
    }
}

TEST(KRZStyle, UnknownKindGivesThePlainDefault)
{
    const KRZStyle plain;
    for (int kind : {-1, 8, 100}) {
        SCOPED_TRACE(kind);
        const KRZStyle s = GetStyleDefault(kind);
        EXPECT_EQ(s.GetTransparancy(), 0.0f);
        // The saved form leaves out the capability flags, so these are checked separately in the
        // next statement.
        EXPECT_EQ(Saved(s), Saved(plain));
        EXPECT_FALSE(s.m_HasSingleBand || s.m_HasDuoBand || s.m_HasTripleBand ||
                     s.m_HasVectorPointLine || s.IsSimpleStyleGradient());
    }
}

TEST(KRZStyle, CopiesShareMutexesAndObject)
{
    auto texMutex = std::make_unique<QMutex>();
    auto instMutex = std::make_unique<QMutex>();
    int dummy = 0;
    OpenGLCLObject *object = reinterpret_cast<OpenGLCLObject *>(&dummy);

    KRZStyle original;
    original.m_RenderTextureMutex = texMutex.get();
    original.m_RenderInstancedMutex = instMutex.get();
    original.m_RenderInstancedObject = object;
    {
        // The inner scope makes both copies end before the mutexes are tried again. If a style
        // deleted the pointers it holds, the checks after the scope would work on freed memory.
        const KRZStyle copy(original);
        EXPECT_EQ(copy.m_RenderTextureMutex, texMutex.get());
        EXPECT_EQ(copy.m_RenderInstancedMutex, instMutex.get());
        EXPECT_EQ(copy.m_RenderInstancedObject, object);
        KRZStyle assigned;
        // Assignment is checked apart from copy construction, as the two are separate functions in
        // C++ and could treat the pointers differently.
        assigned = original;
        EXPECT_EQ(assigned.m_RenderTextureMutex, texMutex.get());
        EXPECT_EQ(assigned.m_RenderInstancedObject, object);
    }
    // The copies are gone; the mutexes still work and nothing was freed.
    EXPECT_TRUE(texMutex->tryLock());
    // A QMutex must not be destroyed while locked, so each successful tryLock is undone at once.
    texMutex->unlock();
    EXPECT_TRUE(instMutex->tryLock());
    instMutex->unlock();
    EXPECT_EQ(original.m_RenderInstancedObject, object);
    // Still 0, so no style wrote through the borrowed pointer.
    EXPECT_EQ(dummy, 0);
}

} // namespace
