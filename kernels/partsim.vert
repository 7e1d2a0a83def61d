#version 400
// Placeholder until the layer that draws with this program brings its own:
// one constant colour.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 velocity;

uniform mat4 matrix;

void main()
{
    gl_Position = matrix * vec4(position, 0.0, 1.0);
}
