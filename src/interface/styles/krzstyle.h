#pragma once

#include <QImage>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include "interface/colors/colorf.h"
#include "interface/colors/krzcolorgradient.h"
#include "interface/styles/krzfillstyle.h"
#include "interface/styles/krzlinestyle.h"
#include "math/krzinterval.h"

class OpenGLCLObject;

// Kinds of layer for GetStyleDefault.
constexpr int KRZ_STYLE_DEFAULT_RASTER_GRAYSCALE = 0;
constexpr int KRZ_STYLE_DEFAULT_RASTER_WH = 1;
constexpr int KRZ_STYLE_DEFAULT_RASTER_UI = 2;
constexpr int KRZ_STYLE_DEFAULT_VECTOR = 3;
constexpr int KRZ_STYLE_DEFAULT_MULTIRASTER = 4;
constexpr int KRZ_STYLE_DEFAULT_POINTCLOUD = 5;
constexpr int KRZ_STYLE_DEFAULT_DUORASTER = 6;
constexpr int KRZ_STYLE_DEFAULT_DUORASTER_VEL = 7;

// The display style of one layer: what data it has, which simple controls
// the editor offers, ramps and ranges per band, time animation, elevation
// and sun, velocity arrows, vector line and fill styles, and 3D resources.
// The mutexes and the instanced object are borrowed: copies share them and
// the style never creates, locks or frees them.
class KRZStyle
{
public:
    float m_Transparancy = 0.0f;

    bool m_HasSingleBand = false;
    bool m_HasDuoBand = false;
    bool m_HasTime = false;
    bool m_HasTripleBand = false;
    bool m_HasVectorPointLine = false;
    bool m_HasVectorPointFill = false;
    bool m_HasVectorLineLine = false;
    bool m_HasVectorPolygonLine = false;
    bool m_HasVectorPolygonFill = false;

    bool m_StyleSimpleGradient = false;
    bool m_StyleSimpleFillColor = false;
    bool m_StyleSimpleLineColor = false;
    bool m_StyleSimpleRange = false;
    bool m_StyleSimpleSize = false;

    int m_TimeMax = 0;
    int m_TimeMin = 0;
    int m_Bands = 0;

    KRZColorGradient m_ColorGradientb1;
    KRZColorGradient m_ColorGradientb2;
    KRZInterval m_Intervalb1;
    KRZInterval m_Intervalb2;
    KRZInterval m_Intervalb3;
    int m_IndexB1 = 0;
    int m_IndexB2 = 0;
    int m_IndexB3 = 0;

    int m_CurrentTime = 0;
    float m_PlaySpeed = 0.1f;
    float m_TimePassed = 0.0f;
    bool m_Play = false;

    ColorF SunColor;
    float angle_vert = 70.0f;
    float angle_hor = 240.0f;
    float DemScale = 1.0f;
    bool m_IsDEM = false;
    bool m_IsHS = false;
    bool m_IsSurface = false;
    bool m_IsSurfaceFlow = false;
    bool m_UseSecondDuoBandAsHeight = false;

    bool m_RenderTextured = false;
    QMutex *m_RenderTextureMutex = nullptr;
    QString m_RenderTextureDiffuseLoc;
    QString m_RenderTextureBumpLoc;
    QString m_RenderTextureNormalLoc;
    QString m_RenderTextureSpecularLoc;
    QString m_RenderTextureDiffuseCLoc;
    QString m_RenderTextureBumpCLoc;
    QString m_RenderTextureNormalCLoc;
    QString m_RenderTextureSpecularCLoc;
    QImage m_RenderTextureDiffuse;
    QImage m_RenderTextureBump;
    QImage m_RenderTextureNormal;
    QImage m_RenderTextureSpecular;

    bool m_RenderInstanced = false;
    QMutex *m_RenderInstancedMutex = nullptr;
    QString m_RenderInstancedLoc;
    QString m_RenderInstancedCLoc;
    OpenGLCLObject *m_RenderInstancedObject = nullptr;

    bool m_IsVelocity = false;
    int m_VelSpacing = 36;
    bool m_IsFractional = false;

    float m_PointSize = 5.0f;
    KRZFillStyle m_PointFillStyle;
    KRZLineStyle m_PointLineStyle;
    KRZLineStyle m_LineLineStyle;
    KRZFillStyle m_PolygonFillStyle;
    KRZLineStyle m_PolygonLineStyle;

    KRZStyle() = default;
    KRZStyle(const KRZStyle &) = default;
    KRZStyle(KRZStyle &&) = default;
    KRZStyle &operator=(const KRZStyle &) = default;
    KRZStyle &operator=(KRZStyle &&) = default;

    void Save(QJsonObject *obj) const;
    void Restore(QJsonObject *obj);

    // Takes the user's choices from s; keeps this style's capability and
    // editor flags, time range, band count and 3D resources.
    void CopyFrom(KRZStyle s);

    // Advances the animation by dt. Returns whether the current time stepped.
    bool IncreaseTimeBy(float dt);

    float GetTransparancy() const { return m_Transparancy; }
    void SetTransparancy(float t) { m_Transparancy = t; }

    bool IsSimpleStyleGradient() const { return m_StyleSimpleGradient; }
    bool IsSimpleStyleFill() const { return m_StyleSimpleFillColor; }
    bool IsSimpleStyleLine() const { return m_StyleSimpleLineColor; }
    bool IsSimpleStyleSize() const { return m_StyleSimpleSize; }
    bool IsSimpleStyleRange() const { return m_StyleSimpleRange; }
};

// The default style of a kind of layer (KRZ_STYLE_DEFAULT_...); any other
// code gives the plain default style.
KRZStyle GetStyleDefault(int kind);
