#pragma once

#include "interface/colors/krzcolorgradient.h"
#include "interface/layer/geowindowstate.h"
#include "math/krzinterval.h"

#include <QString>

class OpenGLCLManager;
class WorldGLTransform;
class cTMap;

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

// Where a raster program's quad puts its texture: columns, rows, signed cell
// sizes and the corner of texel row 0, column 0.
struct RasterPlacement
{
    int cols = 0;
    int rows = 0;
    double dx = 0.0;
    double dy = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;
};

// An in-memory map: its cell sizes as stored and its north-west corner.
RasterPlacement PlaceRasterMap(const cTMap *map);

// The placement ("ul_…") and view uniforms of the raster programs (with
// "ug_scrwidth" and "ug_scrheight"), "matrix" the identity, "is_legend" 0, "alpha", and
// "is_transformed" and "is_transformedf" by transformed. The program is in use.
void BindRasterPlacement(unsigned int program, const RasterPlacement &place, const GeoWindowState &s, float alpha,
                         bool transformed);

// A reprojected draw: "tr_…" from the transform's box, "texX" and "texY" at
// units unit and unit + 1 with its coordinate textures bound there.
void BindRasterTransform(unsigned int program, const WorldGLTransform *t, int unit);

// The style interval replaces the range when it is set (not 0 at both ends)
// and ascending.
void ApplyRasterInterval(const KRZInterval &interval, float *lo, float *hi);

// Metres per unit of the view's CRS, for elevations drawn in it: 1 when
// generic, the linear unit when projected, else per radian of the earth's
// 6371 km radius.
float RasterElevationUnitScale(const GeoProjection &view);
