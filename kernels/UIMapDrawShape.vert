#version 400
// The paint editor's brush over one band, placed as the band is. The unit
// quad spans the raster, whose signed sizes put texture row 0 at ul_transy - ul_sizey / 2 (for north-up maps: north);
// map coordinates then go to the view's normalised device coordinates.
// Reprojected (is_transformed 1), the quad covers the target and the
// fragments look their positions up.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texcoord;

uniform mat4 matrix;
uniform int is_transformed;
uniform float ul_sizex;
uniform float ul_sizey;
uniform float ul_transx;
uniform float ul_transy;
uniform float ug_windowsizex;
uniform float ug_windowsizey;
uniform float ug_windowtransx;
uniform float ug_windowtransy;

out vec2 uv;

void main()
{
    uv = texcoord;
    if (is_transformed == 1) {
        gl_Position = vec4(position.xy, 0.0, 1.0);
        return;
    }
    vec2 p = vec2(ul_transx + position.x * ul_sizex * 0.5, ul_transy + position.y * ul_sizey * 0.5);
    vec2 ndc = vec2((p.x - ug_windowtransx) / (ug_windowsizex * 0.5), (p.y - ug_windowtransy) / (ug_windowsizey * 0.5));
    gl_Position = matrix * vec4(ndc, 0.0, 1.0);
}
