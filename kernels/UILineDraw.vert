#version 400
// (x, y) in pixels of the render target, bottom-left origin; (u, v) unused.
layout(location = 0) in vec4 vertex;
uniform mat4 projection;

void main()
{
    gl_Position = projection * vec4(vertex.xy, 0.0, 1.0);
}
