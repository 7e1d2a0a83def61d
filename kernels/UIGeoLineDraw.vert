#version 400
// Placeholder until the layer that draws with this program brings its own:
// one constant colour.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texcoord;
layout(location = 2) in vec3 lineorigin;
layout(location = 3) in vec3 origin;
layout(location = 4) in int featureindex;
layout(location = 5) in float value;

uniform mat4 matrix;

void main()
{
    gl_Position = matrix * vec4(position, 1.0);
}
