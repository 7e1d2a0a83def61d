#version 400
// Placeholder until the layer that draws with this program brings its own:
// one constant colour.
layout(triangles, equal_spacing, ccw) in;

void main()
{
    gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y * gl_in[1].gl_Position +
                  gl_TessCoord.z * gl_in[2].gl_Position;
}
