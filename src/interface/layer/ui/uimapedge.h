#pragma once

#include "interface/layer/uilayer.h"

#include <QList>
#include <QString>

// Sizes of the frame in pixels of the render target, from its width W, its
// height H and the interface scale.
struct MapEdgeSizes
{
    float framewidth = 0.0f;       // F: bottom, left and top strips
    float ticktextscale = 0.0f;    // T
    float legendwidth = 0.0f;
    float legendspacing = 0.0f;
    float spacingright = 0.0f;     // R: the right strip is F + R wide
    float xright = 0.0f;           // right edge of the inner map rectangle
    float ytop = 0.0f;             // top edge of the inner map rectangle
    float tickdist = 0.0f;
    float tickwidth = 0.0f;
    float ticklength = 0.0f;
    float ticksmalllength = 0.0f;
    float ticksmallwidth = 0.0f;
    float linethickness = 0.0f;
    float textsize = 0.0f;
};

MapEdgeSizes MapEdgeSizesFor(float W, float H, float ui_scalem);

// The ticks of one axis: value of tick i is start + i * step.
struct MapEdgeAxis
{
    float step = 1.0f;
    int count = 0;
    float start = 0.0f;
};

// Both axes of the view (X from tlx over brx - tlx, Y from tly over bry - tly);
// a degenerate extent on either side makes both extents 1.
void MapEdgeAxesFor(const GeoWindowState &s, MapEdgeAxis *x, MapEdgeAxis *y);

// One mark to draw along an axis: its pixel (column on the bottom axis, row on
// the right axis) and its value; minor marks carry no label.
struct MapEdgeMark
{
    float pix = 0.0f;
    float value = 0.0f;
    bool major = true;
};

// The marks inside the inner rectangle: in 2D placed from the map extent with
// four minor marks per step; in 3D spread evenly over the screen and labelled
// with the terrain seen at the frame (bottom axis: ScreenPosX plus the
// camera's x; right axis: ScreenPosZ plus the camera's z).
QList<MapEdgeMark> MapEdgeMarksFor(const GeoWindowState &s, const MapEdgeSizes &z, bool bottom);

QString MapEdgeLabel(float value);
// The mouse position and what the focused layer reports there.
QString MapEdgeReadout(const GeoWindowState &s);

// The frame of every map view ("map edge"): border strips, ticks, unit names,
// the focus crosshairs, the mouse cross and, while left Shift is held, the
// readout. Drawn with the manager's painters in target pixels.
class UIMapEdgeLayer : public UILayer
{
public:
    bool m_shift_pressed = false;

    UIMapEdgeLayer();

    QString layertypeName() override { return "MapBorderLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDraw(OpenGLCLManager *, GeoWindowState) override {}
    void OnDestroy(OpenGLCLManager *m) override;
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnPostDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDrawPostProcess(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void UpdatePositionInfo(OpenGLCLManager *) override {}
    void OnKeyPressed(int key, int action, int mods) override;

    void DrawMapEdge(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm, bool drawcursor);
};
