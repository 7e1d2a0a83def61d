#pragma once

#include "interface/colors/krzcolorgradient.h"
#include "interface/layer/geowindowstate.h"

#include <QString>

class OpenGLCLManager;

// Shared by the raster layers' drawing, render thread with the GL context current.

// The ten stops of a gradient as the raster programs take them: a float
// uniform prefix + k (the position) and a vec4 prefix + "c" + k (the colour);
// stops beyond the gradient's own at 1e30 and white. The program is in use.
void BindRasterColorStops(unsigned int program, const KRZColorGradient &g, const QString &prefix);

// The legend box of a single-band raster in slot legendindex of legendtotal
// along the right edge of the target: outline, background, colour bar, title
// and ticks from max (top) to min (bottom).
void DrawRasterLegend(OpenGLCLManager *m, const GeoWindowState &s, const QString &name, KRZColorGradient gradient,
                      float min, float max);
