#pragma once

#include "interface/layer/geowindowstate.h"

namespace krztest {

// The 2D view of the layer editors' drawing tests: map x and y 0..extent on a
// square target of `pixels`, the point (x, y) on pixel (x, y) * pixels /
// extent counted from the target's first row, the mouse at (mx, my).
inline GeoWindowState EditorView(float extent, int pixels, float mx, float my)
{
    GeoWindowState s;
    s.tlx = 0.0f;
    s.brx = extent;
    s.tly = 0.0f;
    s.bry = extent;
    s.width = s.height = extent;
    s.translation_x = s.translation_y = 0.5f * extent;
    s.scr_pixwidth = s.scr_width = static_cast<float>(pixels);
    s.scr_pixheight = s.scr_height = static_cast<float>(pixels);
    s.MouseGeoPosX = mx;
    s.MouseGeoPosZ = my;
    s.MousePosX = mx * static_cast<float>(pixels) / extent;
    s.MousePosY = my * static_cast<float>(pixels) / extent;
    return s;
}

} // namespace krztest
