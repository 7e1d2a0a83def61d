#version 400
// Filled triangles in map units; point-symbol fills ("is_relative" 1) are
// scaled around their symbol's origin to "relative_size" pixels across.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texcoord;
layout(location = 2) in vec3 origin;

uniform mat4 matrix;
uniform int is_relative;
uniform float relative_size;
uniform float ug_windowpixsizex;
uniform float ug_windowpixsizey;
uniform float ug_windowsizex;
uniform float ug_windowsizey;
uniform float ug_windowtransx;
uniform float ug_windowtransy;

void main()
{
    vec2 p = position.xy;
    if (is_relative == 1) {
        vec2 pix = vec2(ug_windowsizex / ug_windowpixsizex, ug_windowsizey / ug_windowpixsizey);
        p = origin.xy + (position.xy - origin.xy) * 0.5 * relative_size * pix;
    }
    vec2 ndc = vec2((p.x - ug_windowtransx) / (ug_windowsizex * 0.5),
                    (p.y - ug_windowtransy) / (ug_windowsizey * 0.5));
    gl_Position = matrix * vec4(ndc, 0.0, 1.0);
}
