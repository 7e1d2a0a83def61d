#version 400
// The point's own colour at the layer's opacity.
in vec3 pointcolor;

uniform float alpha;
uniform float h_max;
uniform float h_min;

out vec4 fragColor;

void main()
{
    fragColor = vec4(pointcolor, alpha);
}
