#version 400
// A raster map over the view: the unit quad spans the map, whose signed sizes
// put texture row 0 on its first (for north-up maps: north) row; the map's
// coordinates then go to the view's normalised device coordinates.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texcoord;

uniform mat4 matrix;
uniform int is_hs;
uniform int is_ldd;
uniform int is_raw;
uniform int is_legend;
uniform int is_transformed;
uniform float ul_sizex;
uniform float ul_sizey;
uniform float ul_pixx;
uniform float ul_pixy;
uniform float ul_pixdx;
uniform float ul_pixdy;
uniform float ul_transx;
uniform float ul_transy;
uniform float ug_windowpixsizex;
uniform float ug_windowpixsizey;
uniform float ug_windowsizex;
uniform float ug_windowsizey;
uniform float ug_windowhwration;
uniform float ug_windowtransx;
uniform float ug_windowtransy;
uniform float ug_scrwidth;
uniform float ug_scrheight;
uniform float tr_sizex;
uniform float tr_sizey;
uniform float tr_transx;
uniform float tr_transy;

out vec2 uv;
out vec2 mappos;

void main()
{
    vec2 p = vec2(ul_transx + position.x * ul_sizex * 0.5, ul_transy + position.y * ul_sizey * 0.5);
    mappos = p;
    uv = texcoord;
    vec2 ndc = vec2((p.x - ug_windowtransx) / (ug_windowsizex * 0.5),
                    (p.y - ug_windowtransy) / (ug_windowsizey * 0.5));
    gl_Position = matrix * vec4(ndc, 0.0, 1.0);
}
