#version 400
// Placeholder until the layer that draws with this program brings its own:
// one constant colour.
out vec4 fragColor;

void main()
{
    fragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
