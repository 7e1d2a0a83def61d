#version 400
// The unit quad over the whole target; uv runs from (0, 0) at the bottom-left.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texcoord;
uniform mat4 matrix;
out vec2 uv;

void main()
{
    uv = texcoord;
    gl_Position = matrix * vec4(position, 1.0);
}
