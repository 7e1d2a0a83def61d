#version 400
// Points of a cloud in the 2D view: map x, y to the view's normalised device
// coordinates, as the 2D map programs do; the colour is passed on.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 color;

uniform mat4 matrix;
uniform float ug_windowpixsizex;
uniform float ug_windowpixsizey;
uniform float ug_windowsizex;
uniform float ug_windowsizey;
uniform float ug_windowhwration;
uniform float ug_windowtransx;
uniform float ug_windowtransy;

out vec3 pointcolor;

void main()
{
    vec2 ndc = vec2((position.x - ug_windowtransx) / (ug_windowsizex * 0.5),
                    (position.y - ug_windowtransy) / (ug_windowsizey * 0.5));
    pointcolor = color;
    gl_Position = matrix * vec4(ndc, 0.0, 1.0);
}
