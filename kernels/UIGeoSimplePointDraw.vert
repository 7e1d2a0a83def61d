#version 400
// Vertex markers: one point per vertex, in map units.
layout(location = 0) in vec3 position;

uniform mat4 matrix;
uniform float ug_windowsizex;
uniform float ug_windowsizey;
uniform float ug_windowtransx;
uniform float ug_windowtransy;

void main()
{
    vec2 ndc = vec2((position.x - ug_windowtransx) / (ug_windowsizex * 0.5),
                    (position.y - ug_windowtransy) / (ug_windowsizey * 0.5));
    gl_Position = matrix * vec4(ndc, 0.0, 1.0);
}
