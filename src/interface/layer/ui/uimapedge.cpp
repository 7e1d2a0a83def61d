/*
 * Draws the frame of a map view from the window state it is given. Each draw computes the sizes
 * first, then the axis steps, then the marks that fall inside the inner rectangle, and DrawMapEdge
 * passes the result to the manager's shape and text painters. In 2D the marks follow from the map
 * extent; in 3D they are read from screen-position maps. The one field the class adds is the Shift
 * state, which OnKeyPressed records and DrawMapEdge reads to decide on the readout.
 */
#include "interface/layer/ui/uimapedge.h"

#include "interface/glplot/gl3dcamera.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "spatial/geo/raster/ctmap.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace
{

// Four marks cut a step into five parts, so this belongs with the division by 5 in Marks2D; change
// both together.
constexpr int MinorMarks = 4;

const KRZVector4 BorderColor(1.0f, 1.0f, 1.0f, 1.0f);
const KRZVector4 LineColor(0.4f, 0.4f, 0.4f, 1.0f);
const KRZVector4 TickColor(0.2f, 0.2f, 0.2f, 1.0f);
const KRZVector4 TickSmallColor(0.5f, 0.5f, 0.5f, 1.0f);
const KRZVector4 Black(0.0f, 0.0f, 0.0f, 1.0f);
const KRZVector4 CursorWhite(1.0f, 1.0f, 1.0f, 1.0f);
const KRZVector4 CursorGrey(0.5f, 0.5f, 0.5f, 1.0f);

// Takes a quarter, a half or the whole of a power of ten as the step, by the size of d relative to
// that power. For d = 300 and edge = 1030, p is 100 and r is 3, so the step is 50, the count 6 + 3
// = 9 and the start (20 - 1) * 50 = 950; the ticks run from 950 to 1350. d must be above zero for
// the logarithm, which MapEdgeAxesFor ensures.
MapEdgeAxis AxisFor(float d, float edge)
{
    MapEdgeAxis a;
    const float e = std::floor(std::log10(d));
    const float p = std::pow(10.0f, e);
    const float r = d / p;
    if (r < 2.5f) {
        a.step = p / 4.0f;
        a.count = static_cast<int>(std::floor(4.0f * r)) + 3;
    } else if (r < 7.5f) {
        a.step = p / 2.0f;
        a.count = static_cast<int>(std::floor(2.0f * r)) + 3;
    } else {
        a.step = p;
        a.count = static_cast<int>(std::floor(r)) + 3;
    }
    // Begins one step before the multiple at or below the edge. With three ticks more than whole
    // steps, the last one is at or beyond the highest multiple in the extent, so none is missed;
    // Marks2D drops the surplus.
    a.start = (std::floor(edge / a.step) - 1.0f) * a.step;
    return a;
}

// The sample of a screen-position map at (row, col), or nothing when the
// position lies outside it or no surface was drawn there.
bool SampleAt(const cTMap *map, int row, int col, float *value)
{
    if (map == nullptr || row < 0 || col < 0 || row >= map->nrRows() || col >= map->nrCols()) {
        return false;
    }
    const float v = map->data[static_cast<size_t>(row)][col];
    // The negated comparison rejects NaN as well as the large negative values that mean no
    // surface. On failure *value is left untouched.
    if (!(v > -1e25f)) {
        return false;
    }
    *value = v;
    return true;
}

// Maps values to pixels linearly over the full target, then keeps those strictly between lo and
// hi. With edge 1030, an extent of 300 and 1200 pixels, the tick at 1100 lands on 70 * 1200 / 300
// = 280.
QList<MapEdgeMark> Marks2D(const MapEdgeAxis &a, float edge, float extent, float pixels, float lo, float hi)
{
    // Keeps pix from dividing by zero when the view has no extent.
    const float g = extent > 1e-11f ? extent : 1e-11f;
    const auto pix = [&](float v) { return (v - edge) * pixels / g; };
    QList<MapEdgeMark> marks;
    for (int i = 0; i < a.count; i++) {
        const float v = a.start + static_cast<float>(i) * a.step;
        const float p = pix(v);
        if (p > lo && p < hi) {
            marks.append({p, v, true});
        }
        float vs = v;
        for (int k = 0; k < MinorMarks; k++) {
            vs += a.step / 5.0f;
            const float ps = pix(vs);
            if (ps > lo && ps < hi) {
                marks.append({ps, vs, false});
            }
        }
    }
    return marks;
}

} // namespace

// For W = 1200, H = 800 and scale 1 the mean is 1000, so base is 50, framewidth 32.5 and T 0.845.
// The legend takes 102 + 2 * 18 = 138, which puts xright at 1029.5 and ytop at 767.5. Up to a mean
// of 500 the base stays at 25.
MapEdgeSizes MapEdgeSizesFor(float W, float H, float ui_scalem)
{
    MapEdgeSizes z;
    const float mean = (W + H) / 2.0f;
    float base = 25.0f;
    if (mean > 0.0f && 0.05f * mean > 25.0f) {
        base = 0.05f * mean;
    }
    z.framewidth = base * ui_scalem * 0.65f;
    // The scale enters T twice, directly and through framewidth, so doubling it makes T four times
    // as large as long as the 0.3 floor is not reached.
    const float T = ui_scalem * std::max(0.65f * z.framewidth / 25.0f, 0.3f);
    z.ticktextscale = T;
    z.legendwidth = 0.085f * ui_scalem * W;
    z.legendspacing = 0.015f * ui_scalem * W;
    z.spacingright = z.legendwidth + 2.0f * z.legendspacing;
    z.xright = W - z.framewidth - z.spacingright;
    z.ytop = H - z.framewidth;
    z.tickdist = 2.0f * T;
    z.tickwidth = 2.0f * T;
    z.ticklength = 7.0f * T;
    z.ticksmalllength = 4.0f * T;
    z.ticksmallwidth = std::max(1.5f * T, 2.0f);
    z.linethickness = std::max(T, 1.0f);
    z.textsize = 12.0f * T;
    return z;
}

void MapEdgeAxesFor(const GeoWindowState &s, MapEdgeAxis *x, MapEdgeAxis *y)
{
    float dx = s.brx - s.tlx;
    float dy = s.bry - s.tly;
    // Written as negations so that a NaN extent also falls back to 1, which keeps AxisFor's
    // logarithm defined.
    if (!(dx > 1e-8f) || !(dy > 1e-8f)) {
        dx = 1.0f;
        dy = 1.0f;
    }
    *x = AxisFor(dx, s.tlx);
    *y = AxisFor(dy, s.tly);
}

QList<MapEdgeMark> MapEdgeMarksFor(const GeoWindowState &s, const MapEdgeSizes &z, bool bottom)
{
    MapEdgeAxis ax;
    MapEdgeAxis ay;
    MapEdgeAxesFor(s, &ax, &ay);
    const float F = z.framewidth;
    if (!s.is_3d) {
        return bottom ? Marks2D(ax, s.tlx, s.brx - s.tlx, s.scr_pixwidth, F, z.xright)
                      : Marks2D(ay, s.tly, s.bry - s.tly, s.scr_pixheight, F, z.ytop);
    }
    QList<MapEdgeMark> marks;
    if (s.Camera3D == nullptr) {
        return marks;
    }
    const KRZVector3 eye = s.Camera3D->m_Position;
    // In 3D only the count of the axis is used; its start and step play no part, because the
    // values come from the samples.
    const MapEdgeAxis &a = bottom ? ax : ay;
    for (int i = 0; i < a.count; i++) {
        float sample = 0.0f;
        if (bottom) {
            // With 1200 pixels and 9 ticks the columns are 0, 133, 266 and so on. Those under the
            // left or right strip are dropped, and so are those without a surface, so fewer marks
            // than the count may result.
            const int col = static_cast<int>(static_cast<float>(i) * s.scr_pixwidth / static_cast<float>(a.count));
            if (SampleAt(s.ScreenPosX, static_cast<int>(F), col, &sample) && F < col && col < z.xright) {
                marks.append({static_cast<float>(col), sample + eye.x, true});
            }
        } else {
            const int row = static_cast<int>(static_cast<float>(i) * s.scr_pixheight / static_cast<float>(a.count));
            if (SampleAt(s.ScreenPosZ, row, static_cast<int>(z.xright), &sample) && F < row && row < z.ytop) {
                marks.append({static_cast<float>(row), sample + eye.z, true});
            }
        }
    }
    return marks;
}

// Six significant digits: 123456 stays as it is, while 1234567 becomes 1.23457e+06.
QString MapEdgeLabel(float value) { return QString::number(value, 'g', 6); }

QString MapEdgeReadout(const GeoWindowState &s)
{
    QString text = "(x:" + QString::number(s.MouseGeoPosX, 'g', 6) + " ,y:" + QString::number(s.MouseGeoPosZ, 'g', 6);
    if (s.FocusLayer == nullptr) {
        return text + ")  ";
    }
    text += ")   ";
    // The probe radius is 2% of the shorter side of the view in map units, so it shrinks as the
    // user zooms in.
    const double tolerence = 0.02 * std::min(s.height, s.width);
    const LayerProbeResult r = s.FocusLayer->Probe(KRZVector2(s.MouseGeoPosX, s.MouseGeoPosZ), s.projection, tolerence);
    // Stops at the shorter list, so names and values of unequal length cannot be read out of
    // range. An empty result adds nothing to the position.
    for (int i = 0; i < r.AttrNames.size() && i < r.AttrValues.size(); i++) {
        text += r.AttrNames.at(i) + " : " + r.AttrValues.at(i);
    }
    return text;
}

UIMapEdgeLayer::UIMapEdgeLayer() : UILayer("map edge", false, "", false) {}

void UIMapEdgeLayer::OnPrepare(OpenGLCLManager *, GeoWindowState) { m_IsPrepared = true; }

void UIMapEdgeLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *)
{
    // Clearing the flag is enough, since every draw derives its marks and unit name from the state
    // passed in.
    m_IsCRSChanged = false;
}

void UIMapEdgeLayer::OnDestroy(OpenGLCLManager *) { m_IsPrepared = false; }

void UIMapEdgeLayer::OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    if (!s.is_3d) {
        DrawMapEdge(m, s, tm, true);
    }
}

void UIMapEdgeLayer::OnPostDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    // The painters write colour only: the positions and normals under the
    // frame stay as the surfaces left them.
    OpenGLCLMSAARenderTarget::SetSurfaceLayersWritable(false);
    DrawMapEdge(m, s, tm, false);
    OpenGLCLMSAARenderTarget::SetSurfaceLayersWritable(true);
}

void UIMapEdgeLayer::OnDrawPostProcess(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    // Has an effect in 2D only, because OnDrawGeo draws nothing for a 3D view.
    OnDrawGeo(m, s, tm);
}

// Key repeat events match neither branch, so the state holds from press to release.
void UIMapEdgeLayer::OnKeyPressed(int key, int action, int)
{
    if (key != GLFW_KEY_LEFT_SHIFT) {
        return;
    }
    if (action == GLFW_PRESS) {
        m_shift_pressed = true;
    } else if (action == GLFW_RELEASE) {
        m_shift_pressed = false;
    }
}

void UIMapEdgeLayer::DrawMapEdge(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *, bool drawcursor)
{
    OpenGLShapePainter *shapes = m->m_ShapePainter;
    OpenGLTextPainter *text = m->m_TextPainter;
    const float W = s.scr_pixwidth;
    const float H = s.scr_pixheight;
    const MapEdgeSizes z = MapEdgeSizesFor(W, H, s.ui_scalem);
    const float F = z.framewidth;
    const float T = z.ticktextscale;

    if (!s.is_3d) {
        // Drawn before the frame, so that the strips cover the ends of the full-width and
        // full-height lines. The fifth point repeats the first to close the 6 pixel box.
        for (const KRZVector2 &f : s.m_FocusLocations) {
            const float fx = (f.x - s.tlx) * s.scr_width / s.width;
            const float fy = (f.y - s.tly) * s.scr_height / s.height;
            float px[5] = {fx - 3.0f, fx + 3.0f, fx + 3.0f, fx - 3.0f, fx - 3.0f};
            float py[5] = {fy - 3.0f, fy - 3.0f, fy + 3.0f, fy + 3.0f, fy - 3.0f};
            shapes->DrawLines(px, py, 2.0f, 5, Black);
            shapes->DrawLine(0.0f, fy, s.scr_width, fy, 1.0f, Black);
            shapes->DrawLine(fx, 0.0f, fx, s.scr_height, 1.0f, Black);
        }
    }

    if (s.draw_ui) {
        const QString units = s.projection.GetUnitName();
        shapes->DrawSquare(0.0f, 0.0f, W, F, BorderColor);
        shapes->DrawSquare(0.0f, F, F, H - 2.0f * F, BorderColor);
        shapes->DrawSquare(0.0f, H - F, W, F, BorderColor);
        // The side strips start at F and are 2F shorter than the target, so they fit between the
        // bottom and top strips. This one ends at W, since xright + spacingright + F = W.
        shapes->DrawSquare(z.xright, F, z.spacingright + F, H - 2.0f * F, BorderColor);
        float ox[5] = {F, z.xright, z.xright, F, F};
        float oy[5] = {F, F, z.ytop, z.ytop, F};
        shapes->DrawLines(ox, oy, z.linethickness, 5, LineColor);
        text->DrawString(units, nullptr, F - 30.0f * T, F - 20.0f * T, Black, z.textsize);

        // Bottom ticks start tickdist below the inner rectangle and run downwards, with the label
        // beneath. The right ticks start on the rectangle's edge and cross that gap, so their
        // length includes tickdist.
        const float tickend = F - z.tickdist;
        for (const MapEdgeMark &k : MapEdgeMarksFor(s, z, true)) {
            if (k.major) {
                shapes->DrawLine(k.pix, tickend, k.pix, tickend - z.ticklength, z.tickwidth, TickColor);
                text->DrawString(MapEdgeLabel(k.value), nullptr, k.pix - 20.0f,
                                 tickend - z.ticklength - 1.0f - 13.8f * T, Black, z.textsize);
            } else {
                shapes->DrawLine(k.pix, tickend, k.pix, tickend - z.ticksmalllength, z.ticksmallwidth,
                                 TickSmallColor);
            }
        }
        text->DrawString(units, nullptr, z.xright - 25.0f * T, z.ytop + 15.0f * T, Black, z.textsize);
        for (const MapEdgeMark &k : MapEdgeMarksFor(s, z, false)) {
            if (k.major) {
                const float x2 = z.xright + z.tickdist + z.ticklength;
                shapes->DrawLine(z.xright, k.pix, x2, k.pix, z.tickwidth, TickColor);
                text->DrawString(MapEdgeLabel(k.value), nullptr, x2 + 1.0f, k.pix - 10.0f, Black, z.textsize);
            } else {
                shapes->DrawLine(z.xright, k.pix, z.xright + z.tickdist + z.ticksmalllength, k.pix,
                                 z.ticksmallwidth, TickSmallColor);
            }
        }
    }

    if (drawcursor) {
        const float cx = (s.MouseGeoPosX - s.tlx) * s.scr_width / s.width;
        const float cy = (s.MouseGeoPosZ - s.tly) * s.scr_height / s.height;
        const float k = s.ui_scale2d3d;
        const auto atLeastOne = [](float v) { return v > 1.0f ? v : 1.0f; };
        const float size = atLeastOne(10.0f * k);
        const float white = atLeastOne(4.0f * k);
        const float grey = atLeastOne(2.0f * k);
        // The wider white lines must come first: the grey ones then leave a white rim that shows
        // on dark and light maps. At k = 0.25 both widths are 1 and the grey covers the white.
        shapes->DrawLine(cx - size, cy, cx + size, cy, white, CursorWhite);
        shapes->DrawLine(cx, cy - size, cx, cy + size, white, CursorWhite);
        shapes->DrawLine(cx - size, cy, cx + size, cy, grey, CursorGrey);
        shapes->DrawLine(cx, cy - size, cx, cy + size, grey, CursorGrey);
    }

    // Outside the draw_ui block, so the readout also works with the frame hidden. Being last, it
    // lies on top of the bottom strip.
    if (s.MouseHit && m_shift_pressed) {
        text->DrawString(MapEdgeReadout(s), nullptr, 0.0f, 5.0f, Black, z.textsize);
    }
}
