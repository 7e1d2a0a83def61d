#version 400
// All four channels pass through, so one program copies RGBA8 colour targets
// and single-channel float textures alike.
in vec2 uv;
uniform sampler2D tex;
out vec4 fragColor;

void main()
{
    fragColor = texture(tex, uv);
}
