#version 400
// Model particles: position in metres from the elevation map's top-left
// corner with y running south, so the map point is (x, -y); the layer shifts
// the view translation by that corner. The second attribute holds the
// particle's index and speed.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 velocity;

uniform mat4 matrix;
uniform float ug_windowpixsizex;
uniform float ug_windowpixsizey;
uniform float ug_windowsizex;
uniform float ug_windowsizey;
uniform float ug_windowhwration;
uniform float ug_windowtransx;
uniform float ug_windowtransy;

out float speed;

void main()
{
    vec2 p = vec2(position.x, -position.y);
    vec2 ndc = vec2((p.x - ug_windowtransx) / (ug_windowsizex * 0.5),
                    (p.y - ug_windowtransy) / (ug_windowsizey * 0.5));
    speed = velocity.y;
    gl_Position = matrix * vec4(ndc, 0.0, 1.0);
}
