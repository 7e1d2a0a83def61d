#pragma once

#include "math/krzvector.h"
#include "spatial/geo/geoprojection.h"
#include "spatial/geometry/boundingbox.h"

#include <QList>

class GL3DCamera;
class OpenGLCLMSAARenderTarget;
class UILayer;
class cTMap;

// The view as one layer or editor call sees it. Every call gets its own copy,
// so a callee may change its copy freely: copies take lists by value and
// pointers as pointers; nothing is owned through the pointers.
class GeoWindowState
{
public:
    // A texture name with all bits set: there is no such texture. Texture
    // names are GL names (GLuint), kept as unsigned int so that this header
    // stays free of the GL loader.
    static constexpr unsigned int NoTexture = ~0u;

    UILayer *FocusLayer = nullptr;
    GeoProjection projection;
    bool MouseHit = false;
    // X east, Y height (0 in 2D), Z north.
    float MouseGeoPosX = 0.0f;
    float MouseGeoPosY = 0.0f;
    float MouseGeoPosZ = 0.0f;
    // Pixels; y counted from the bottom row.
    float MousePosX = 0.0f;
    float MousePosY = 0.0f;
    float scale = 1.0f;
    float width = 1.0f;
    float height = 1.0f;
    float translation_x = 0.0f;
    float translation_y = 0.0f;
    float tlx = -0.5f;
    float tly = -0.5f;
    float brx = 0.5f;
    float bry = 0.5f;
    float scr_pixwidth = 1.0f;
    float scr_pixheight = 1.0f;
    float scr_ratio = 1.0f;
    float scr_width = 1.0f;
    float scr_height = 1.0f;
    GL3DCamera *Camera3D = nullptr;
    // Rows bottom first; null: no position data.
    cTMap *ScreenPosX = nullptr;
    cTMap *ScreenPosY = nullptr;
    cTMap *ScreenPosZ = nullptr;
    unsigned int ScreenPosXTex = NoTexture;
    unsigned int ScreenPosYTex = NoTexture;
    unsigned int ScreenPosZTex = NoTexture;
    unsigned int ScreenNormalXTex = NoTexture;
    unsigned int ScreenNormalYTex = NoTexture;
    unsigned int ScreenNormalZTex = NoTexture;
    int legendindex = 0;
    int legendtotal = 1;
    float ui_scale = 1.0f;
    float ui_scalem = 1.0f;
    float ui_scale2d3d = 1.0f;
    bool draw_lines = false;
    bool draw_ui = true;
    bool draw_legends = true;
    bool is_3d = false;
    bool is_globe = false;
    KRZVector3 SunDir = KRZVector3(0.0f, 0.4f, 1.0f);
    float m_time = 0.0f;
    QList<KRZVector2> m_FocusLocations;
    QList<BoundingBox> m_FocusSquare;
    OpenGLCLMSAARenderTarget *GL_FrameBuffer = nullptr;
    OpenGLCLMSAARenderTarget *GL_PrimaryFrameBuffer = nullptr;
    // Per 2D-to-3D detail level.
    QList<BoundingBox> GL_FrameBuffer3DWindow;
    QList<OpenGLCLMSAARenderTarget *> GL_FrameBuffer3DColor;
    QList<OpenGLCLMSAARenderTarget *> GL_FrameBuffer3DElevation;
    OpenGLCLMSAARenderTarget *GL_FrameBuffer3DLayerColor = nullptr;
    OpenGLCLMSAARenderTarget *GL_FrameBuffer3DLayerElevation = nullptr;
    QList<float> m_2D3DRenderTargetScales;
    QList<BoundingBox> m_2D3DRenderTargetBoundingBox;
    bool no_async = false;

    GeoWindowState() = default;
    GeoWindowState(const GeoWindowState &) = default;
    GeoWindowState &operator=(const GeoWindowState &) = default;
    ~GeoWindowState() = default;
};
