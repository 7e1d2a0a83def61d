#version 400
// Thick vector lines: every segment comes as a band of two triangles whose
// outer vertices lie half a unit beside the line point (one side only), so a
// band of "linewidth" pixels lies on that side. Point-symbol outlines are
// scaled around their symbol's origin to "relative_size" pixels across.
layout(location = 0) in vec3 position; // x, y, running length
layout(location = 1) in vec2 texcoord;
layout(location = 2) in vec3 linepoint;
layout(location = 3) in vec3 origin;
layout(location = 4) in int feature;
layout(location = 5) in float attr;

uniform mat4 matrix;
uniform int is_relative;
uniform float relative_size;
uniform float linewidth;
uniform float ug_windowpixsizex;
uniform float ug_windowpixsizey;
uniform float ug_windowsizex;
uniform float ug_windowsizey;
uniform float ug_windowtransx;
uniform float ug_windowtransy;

// Running length in line widths.
out float run;

void main()
{
    vec2 pix = vec2(ug_windowsizex / ug_windowpixsizex, ug_windowsizey / ug_windowpixsizey);
    vec2 base = linepoint.xy;
    float scale = 1.0;
    if (is_relative == 1) {
        base = origin.xy + (linepoint.xy - origin.xy) * 0.5 * relative_size * pix;
        scale = 0.5 * relative_size * pix.x;
    }
    vec2 p = base + (position.xy - linepoint.xy) * 2.0 * linewidth * pix;
    run = position.z * (is_relative == 1 ? scale / pix.x : 1.0 / pix.x) / max(linewidth, 1e-6);
    vec2 ndc = vec2((p.x - ug_windowtransx) / (ug_windowsizex * 0.5),
                    (p.y - ug_windowtransy) / (ug_windowsizey * 0.5));
    gl_Position = matrix * vec4(ndc, 0.0, 1.0);
}
