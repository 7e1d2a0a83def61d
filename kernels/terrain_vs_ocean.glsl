#version 400
// Placeholder until the layer that draws with this program brings its own:
// one constant colour.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec3 tangent;
layout(location = 4) in vec3 bitangent;
layout(location = 5) in vec3 color;

uniform mat4 matrix;

void main()
{
    gl_Position = matrix * vec4(position, 1.0);
}
