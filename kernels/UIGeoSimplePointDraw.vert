#version 400
// Placeholder until the layer that draws with this program brings its own:
// one constant colour.
layout(location = 0) in vec3 position;

uniform mat4 matrix;

void main()
{
    gl_Position = matrix * vec4(position, 1.0);
}
