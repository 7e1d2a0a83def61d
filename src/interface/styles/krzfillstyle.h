#pragma once

#include <QJsonObject>
#include <QString>

#include "interface/colors/colorf.h"
#include "io/serialization/krzserialize.h"
#include "math/krzinterval.h"

// How an area (a polygon or a marker) is filled. Colour 1 is the area
// colour, colour 2 that of the hatch lines and the repeated shapes.
class KRZFillStyle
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
    bool m_IsLines = false;
    float m_LineSize = 1.0f;
    float m_LineSeperation = 1.0f;
    float m_LineAngle = 0.0f;
    bool m_IsShapes = false;
    int m_ShapeType = 0;
    float m_ShapeSize = 1.0f;
    float m_ShapeSeperation = 1.0f;
    bool m_ScreenUnits = false;

    KRZFillStyle() = default;
    KRZFillStyle(const KRZFillStyle &) = default;
    KRZFillStyle(KRZFillStyle &&) = default;
    KRZFillStyle &operator=(const KRZFillStyle &) = default;
    KRZFillStyle &operator=(KRZFillStyle &&) = default;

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
        From(obj, "IsLines", m_IsLines);
        From(obj, "LineSize", m_LineSize);
        From(obj, "LineSeperation", m_LineSeperation);
        From(obj, "LineAngle", m_LineAngle);
        From(obj, "ShapeType", m_ShapeType);
        From(obj, "ShapeSize", m_ShapeSize);
        From(obj, "ShapeSeperation", m_ShapeSeperation);
        From(obj, "UseScreenUnits", m_ScreenUnits);
        From(obj, "IsShapes", m_IsShapes);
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
        To(obj, "IsLines", m_IsLines);
        To(obj, "LineSize", m_LineSize);
        To(obj, "LineSeperation", m_LineSeperation);
        To(obj, "LineAngle", m_LineAngle);
        To(obj, "ShapeType", m_ShapeType);
        To(obj, "ShapeSize", m_ShapeSize);
        To(obj, "ShapeSeperation", m_ShapeSeperation);
        To(obj, "UseScreenUnits", m_ScreenUnits);
        // Files from before this key existed keep the shape flag as it is.
        ToBool(obj, "IsShapes", m_IsShapes, m_IsShapes);
    }
};

// Fill preset n (0 to 13); any other number gives preset 0.
KRZFillStyle GetDefaultFillStyle(int n);
