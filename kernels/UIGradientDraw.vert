#version 400
// (x, y) in pixels of the render target, bottom-left origin; u is the
// position along the gradient direction, 0 to 1.
layout(location = 0) in vec4 vertex;
uniform mat4 projection;
out float u;

void main()
{
    u = vertex.z;
    gl_Position = projection * vec4(vertex.xy, 0.0, 1.0);
}
