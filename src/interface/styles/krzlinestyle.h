/*
 * Holds the settings for drawing a line and carries them to and from a JSON object. Save() and
 * Restore() use the same keys, so a new field needs a line in both, and a renamed key no longer
 * finds the value in files already written. Restore() works on the object in place.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "interface/colors/colorf.h"
#include "io/serialization/krzserialize.h"
#include "math/krzinterval.h"

// How a line, a polygon outline or a marker outline is drawn. Colour 1 is
// the continuous background line, colour 2 the dash pattern.
class KRZLineStyle
{
public:
    bool m_DoDraw = false;
    bool m_HasBackGroundColor = false;
    ColorF m_Color1;
    ColorF m_Color2;
    QString m_Color1Parameter;
    QString m_Color2Parameter;
    KRZInterval m_Color1Interval;
    KRZInterval m_Color2Interval;
    QString m_LineWParameter;
    KRZInterval m_LineWInterval;
    // The 2 holds for a fresh style; restoring from an object without "LineWMax" replaces it with
    // 0.
    float m_LineWMax = 2.0f;
    // The dashed presets set this flag together with the pattern list, as {1, 1}: equal dashes and
    // gaps.
    bool m_HasPattern = false;
    // Alternating dash and gap lengths.
    QList<float> pattern;
    // Line styles have no separate shape flag as fill styles do; presets without markers leave
    // this at 0, those with markers set 1.
    int m_ShapeType = 0;
    float m_ShapeSize = 1.0f;
    float m_ShapeSeperation = 1.0f;
    bool m_ScreenUnits = false;

    KRZLineStyle() = default;
    KRZLineStyle(const KRZLineStyle &) = default;
    KRZLineStyle(KRZLineStyle &&) = default;
    KRZLineStyle &operator=(const KRZLineStyle &) = default;
    KRZLineStyle &operator=(KRZLineStyle &&) = default;

    void Save(QJsonObject *obj) const
    {
        using namespace KRZSerialize;
        From(obj, "Draw", m_DoDraw);
        From(obj, "HasBackGroundColor", m_HasBackGroundColor);
        From(obj, "Color1", m_Color1);
        From(obj, "Color2", m_Color2);
        From(obj, "Color1Parameter", m_Color1Parameter);
        From(obj, "Color2Parameter", m_Color2Parameter);
        From(obj, "Color1Interval", m_Color1Interval);
        From(obj, "Color2Interval", m_Color2Interval);
        From(obj, "LineWParameter", m_LineWParameter);
        From(obj, "LineWInterval", m_LineWInterval);
        From(obj, "LineWMax", m_LineWMax);
        From(obj, "HasPattern", m_HasPattern);
        From(obj, "Pattern", pattern);
        From(obj, "ShapeType", m_ShapeType);
        From(obj, "ShapeSize", m_ShapeSize);
        // This spelling is part of the stored format and has to stay the same in Restore().
        From(obj, "ShapeSeperation", m_ShapeSeperation);
        // The key differs from the field name; Restore() reads it back under the same key.
        From(obj, "UseScreenUnits", m_ScreenUnits);
    }

    // A missing key gives false, 0 or empty text; colours and intervals stay.
    void Restore(QJsonObject *obj)
    {
        using namespace KRZSerialize;
        To(obj, "Draw", m_DoDraw);
        To(obj, "HasBackGroundColor", m_HasBackGroundColor);
        To(obj, "Color1", m_Color1);
        To(obj, "Color2", m_Color2);
        To(obj, "Color1Parameter", m_Color1Parameter);
        To(obj, "Color2Parameter", m_Color2Parameter);
        To(obj, "Color1Interval", m_Color1Interval);
        To(obj, "Color2Interval", m_Color2Interval);
        To(obj, "LineWParameter", m_LineWParameter);
        To(obj, "LineWInterval", m_LineWInterval);
        To(obj, "LineWMax", m_LineWMax);
        To(obj, "HasPattern", m_HasPattern);
        To(obj, "Pattern", pattern);
        To(obj, "ShapeType", m_ShapeType);
        To(obj, "ShapeSize", m_ShapeSize);
        To(obj, "ShapeSeperation", m_ShapeSeperation);
        To(obj, "UseScreenUnits", m_ScreenUnits);
    }
};

// Line preset n (0 to 10); any other number gives preset 0.
KRZLineStyle GetDefaultLineStyle(int n);
