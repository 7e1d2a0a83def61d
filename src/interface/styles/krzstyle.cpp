/*
 * Saves, restores and copies a layer style, steps its animation time, and builds the default style
 * for each kind of layer. GetStyleDefault() sets the flags that tell which parts a style has, and
 * fills in gradients and line and fill presets. Save() and Restore() carry the adjustable values
 * but not those flags, so a restored style keeps the flags its object already had.
 */
#include "interface/styles/krzstyle.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "io/serialization/krzserialize.h"

// Plain values go through From(), while gradients and the line and fill styles go through
// FromObject(). The animation's time range and the time accumulated towards the next step are not
// written.
void KRZStyle::Save(QJsonObject *obj) const
{
    using namespace KRZSerialize;
    From(obj, "Transparancy", m_Transparancy);
    FromObject(obj, "ColorGradient1", m_ColorGradientb1);
    FromObject(obj, "ColorGradient2", m_ColorGradientb2);
    From(obj, "IntervalB1", m_Intervalb1);
    From(obj, "IntervalB2", m_Intervalb2);
    From(obj, "IntervalB3", m_Intervalb3);
    From(obj, "PointSize", m_PointSize);
    FromObject(obj, "PointFillStyle", m_PointFillStyle);
    FromObject(obj, "PolygonFillStyle", m_PolygonFillStyle);
    FromObject(obj, "PointLineStyle", m_PointLineStyle);
    FromObject(obj, "PolygonLineStyle", m_PolygonLineStyle);
    FromObject(obj, "LineLineStyle", m_LineLineStyle);
    From(obj, "Band1", m_IndexB1);
    From(obj, "Band2", m_IndexB2);
    From(obj, "Band3", m_IndexB3);
    From(obj, "CurrentTime", m_CurrentTime);
    From(obj, "PlaySpeed", m_PlaySpeed);
    From(obj, "Play", m_Play);
    From(obj, "SunColor", SunColor);
    From(obj, "AngleVertical", angle_vert);
    From(obj, "AngleHorizontal", angle_hor);
    From(obj, "IsElevation", m_IsDEM);
    From(obj, "IsHillShade", m_IsHS);
    From(obj, "IsVelocity", m_IsVelocity);
    From(obj, "IsDuoFractional", m_IsFractional);
    From(obj, "ArrowSpacing", m_VelSpacing);
}

void KRZStyle::Restore(QJsonObject *obj)
{
    using namespace KRZSerialize;
    // Prints the number of gradient stops before reading; the second print below shows it after
    // reading, so the two can be compared.
    std::cout << qPrintable(
                     QString("style restore %1").arg(m_ColorGradientb1.m_Gradient_Stops.size()))
              << std::endl;
    To(obj, "Transparancy", m_Transparancy);
    ToObject(obj, "ColorGradient1", m_ColorGradientb1);
    ToObject(obj, "ColorGradient2", m_ColorGradientb2);
    To(obj, "IntervalB1", m_Intervalb1);
    To(obj, "IntervalB2", m_Intervalb2);
    To(obj, "IntervalB3", m_Intervalb3);
    // The two numbers follow each other without a gap: 5 stops and a transparency of 0.5 print as
    // "style restore2 50.5".
    std::cout << qPrintable(QString("style restore2 %1%2")
                                .arg(m_ColorGradientb1.m_Gradient_Stops.size())
                                .arg(QString::number(double(m_Transparancy), 'g', 6)))
              << std::endl;
    To(obj, "PointSize", m_PointSize);
    ToObject(obj, "PointFillStyle", m_PointFillStyle);
    ToObject(obj, "PolygonFillStyle", m_PolygonFillStyle);
    ToObject(obj, "PointLineStyle", m_PointLineStyle);
    ToObject(obj, "PolygonLineStyle", m_PolygonLineStyle);
    ToObject(obj, "LineLineStyle", m_LineLineStyle);
    To(obj, "Band1", m_IndexB1);
    To(obj, "Band2", m_IndexB2);
    To(obj, "Band3", m_IndexB3);
    To(obj, "CurrentTime", m_CurrentTime);
    To(obj, "PlaySpeed", m_PlaySpeed);
    To(obj, "Play", m_Play);
    To(obj, "SunColor", SunColor);
    To(obj, "AngleVertical", angle_vert);
    To(obj, "AngleHorizontal", angle_hor);
    To(obj, "IsElevation", m_IsDEM);
    To(obj, "IsHillShade", m_IsHS);
    To(obj, "IsVelocity", m_IsVelocity);
    To(obj, "IsDuoFractional", m_IsFractional);
    To(obj, "ArrowSpacing", m_VelSpacing);
}

// Takes its source by value, so even a style copied onto itself is read from a separate object.
// The flags for bands, vector parts and simple gradient or range stay those of the target, as do
// its time range and accumulated time.
void KRZStyle::CopyFrom(KRZStyle s)
{
    m_Transparancy = s.m_Transparancy;
    m_ColorGradientb1 = s.m_ColorGradientb1;
    m_ColorGradientb2 = s.m_ColorGradientb2;
    m_Intervalb1 = s.m_Intervalb1;
    m_Intervalb2 = s.m_Intervalb2;
    m_Intervalb3 = s.m_Intervalb3;
    m_PointSize = s.m_PointSize;
    m_PointFillStyle = s.m_PointFillStyle;
    m_PolygonFillStyle = s.m_PolygonFillStyle;
    m_PointLineStyle = s.m_PointLineStyle;
    m_PolygonLineStyle = s.m_PolygonLineStyle;
    m_LineLineStyle = s.m_LineLineStyle;
    m_IndexB1 = s.m_IndexB1;
    m_IndexB2 = s.m_IndexB2;
    m_IndexB3 = s.m_IndexB3;
    m_CurrentTime = s.m_CurrentTime;
    m_PlaySpeed = s.m_PlaySpeed;
    m_Play = s.m_Play;
    SunColor = s.SunColor;
    angle_vert = s.angle_vert;
    angle_hor = s.angle_hor;
    // Copied between styles in memory, although Save() doesn't write it.
    DemScale = s.DemScale;
    m_IsDEM = s.m_IsDEM;
    m_IsHS = s.m_IsHS;
    m_IsVelocity = s.m_IsVelocity;
    m_IsFractional = s.m_IsFractional;
}

// Adds dt to the accumulated time and moves m_CurrentTime on by whole steps once more than one
// play speed has gathered. With a speed of 0.5, a dt of 0.5 gives ratio 1 and no step yet; a
// further 0.25 gives 1.5 and one step. Returns true when the current time was set, even if a wrap
// gives the same value again.
bool KRZStyle::IncreaseTimeBy(float dt)
{
    // Steps are counted in units of the play speed. Without a positive speed
    // (a restore without "PlaySpeed" gives 0) there is no step to count, so
    // the animation holds and no time is accumulated.
    if (!(m_PlaySpeed > 0.0f) || !std::isfinite(dt)) {
        return false;
    }
    m_TimePassed += dt;
    // A sum that has overflowed would stay infinite for good, so counting starts again from zero.
    if (!std::isfinite(m_TimePassed)) {
        m_TimePassed = 0.0f;
        return false;
    }
    const float ratio = m_TimePassed / m_PlaySpeed;
    if (!(ratio > 1.0f)) {
        return false;
    }
    const float steps = std::max(std::floor(ratio), 0.0f);
    // The fraction is dropped, not carried over: a ratio of 3.5 makes three steps and the half is
    // lost.
    m_TimePassed = 0.0f;
    // In double and compared before converting: a huge step count must wrap,
    // not overflow the int.
    const double next = double(m_CurrentTime) + double(steps);
    // Passing the end goes back to m_TimeMin whatever the excess: at time 9 with a maximum of 10,
    // three steps give 12 and so the minimum. A tiny play speed can make the ratio infinite, which
    // also ends here.
    if (next > double(m_TimeMax)) {
        m_CurrentTime = m_TimeMin;
    } else {
        // next is at most m_TimeMax here, so the conversion fits.
        m_CurrentTime = int(next);
    }
    return true;
}

KRZStyle GetStyleDefault(int kind)
{
    KRZStyle s;
    // Set ahead of the switch, so it also holds for an unknown kind, which otherwise gets the
    // class defaults.
    s.m_Transparancy = 0.0f;

    switch (kind) {
    // These four kinds share the single-band setup and differ only in the gradient chosen below.
    case KRZ_STYLE_DEFAULT_RASTER_GRAYSCALE:
    case KRZ_STYLE_DEFAULT_RASTER_WH:
    case KRZ_STYLE_DEFAULT_RASTER_UI:
    case KRZ_STYLE_DEFAULT_POINTCLOUD:
        s.m_StyleSimpleGradient = true;
        s.m_StyleSimpleRange = true;
        s.m_HasSingleBand = true;
        s.m_HasTripleBand = false;
        if (kind == KRZ_STYLE_DEFAULT_RASTER_GRAYSCALE) {
            s.m_ColorGradientb1 = GetDefaultGradient(1);
        } else if (kind == KRZ_STYLE_DEFAULT_RASTER_WH) {
            s.m_ColorGradientb1 = GetDefaultGradient(0);
        } else {
            // Reached by both the UI raster and the point cloud.
            s.m_ColorGradientb1 = GetDefaultGradient(2);
        }
        break;
    case KRZ_STYLE_DEFAULT_VECTOR:
        s.m_HasVectorPointLine = true;
        s.m_HasVectorPointFill = true;
        s.m_HasVectorLineLine = true;
        s.m_HasVectorPolygonLine = true;
        s.m_HasVectorPolygonFill = true;
        s.m_StyleSimpleGradient = false;
        s.m_StyleSimpleRange = false;
        s.m_HasSingleBand = false;
        s.m_HasTripleBand = false;
        // Preset 0 is a continuous black line, and for fills a half-transparent black area. Both
        // leave m_DoDraw false.
        s.m_PointLineStyle = GetDefaultLineStyle(0);
        s.m_LineLineStyle = GetDefaultLineStyle(0);
        s.m_PolygonLineStyle = GetDefaultLineStyle(0);
        s.m_PointFillStyle = GetDefaultFillStyle(0);
        s.m_PolygonFillStyle = GetDefaultFillStyle(0);
        break;
    case KRZ_STYLE_DEFAULT_MULTIRASTER:
        s.m_HasTripleBand = true;
        s.m_HasSingleBand = false;
        s.m_StyleSimpleRange = false;
        s.m_StyleSimpleGradient = false;
        s.m_HasVectorPointLine = false;
        s.m_HasVectorPointFill = false;
        s.m_HasVectorLineLine = false;
        s.m_HasVectorPolygonLine = false;
        s.m_HasVectorPolygonFill = false;
        // The three bands start out as the first three of the raster, counted from 0.
        s.m_IndexB1 = 0;
        s.m_IndexB2 = 1;
        s.m_IndexB3 = 2;
        break;
    case KRZ_STYLE_DEFAULT_DUORASTER:
    case KRZ_STYLE_DEFAULT_DUORASTER_VEL:
        // Both duo kinds use two bands with a gradient for each; the velocity kind differs in its
        // gradients and in setting m_IsVelocity.
        s.m_HasDuoBand = true;
        s.m_HasSingleBand = false;
        s.m_HasTripleBand = false;
        s.m_StyleSimpleGradient = false;
        s.m_StyleSimpleRange = false;
        s.m_IndexB1 = 0;
        s.m_IndexB2 = 1;
        s.m_IndexB3 = 2;
        if (kind == KRZ_STYLE_DEFAULT_DUORASTER) {
            s.m_ColorGradientb1 = GetDefaultGradient(9);  // FLUIDS
            s.m_ColorGradientb2 = GetDefaultGradient(10); // SOLIDS
        } else {
            s.m_IsVelocity = true;
            s.m_ColorGradientb1 = GetDefaultGradient(11); // VEL_WHITE
            s.m_ColorGradientb2 = GetDefaultGradient(0);  // WH
        }
        break;
    default:
        break;
    }
    return s;
}
