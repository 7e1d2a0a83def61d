#version 400
// The glyph's coverage (red channel) scales the text colour's alpha.
in vec2 texCoords;
uniform sampler2D glyph;
uniform vec4 textColor;
out vec4 fragColor;

void main()
{
    fragColor = vec4(textColor.rgb, textColor.a * texture(glyph, texCoords).r);
}
