#version 400
// (x, y) in pixels of the render target, bottom-left origin; (s, t) on the
// glyph texture, t = 0 at the glyph's top row.
layout(location = 0) in vec4 vertex;
uniform mat4 projection;
out vec2 texCoords;

void main()
{
    texCoords = vertex.zw;
    gl_Position = projection * vec4(vertex.xy, 0.0, 1.0);
}
