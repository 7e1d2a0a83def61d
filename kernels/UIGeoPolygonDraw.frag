#version 400
// "Color1", and with "type" 1 hatch lines of "Color2", "linewidth" pixels
// wide and "lineseperation" pixels apart (centre to centre), at "lineangle"
// degrees in screen space.
uniform vec4 Color1;
uniform vec4 Color2;
uniform int type;
uniform float linewidth;
uniform float lineangle;
uniform float lineseperation;
uniform float alpha;

out vec4 fragColor;

void main()
{
    vec4 c = Color1;
    if (type == 1 && lineseperation > 0.0) {
        float a = radians(lineangle);
        // Distance across the hatch lines, whose direction is (cos a, sin a).
        float d = dot(gl_FragCoord.xy, vec2(-sin(a), cos(a)));
        if (mod(d, lineseperation) < linewidth) {
            c = Color2;
        }
    }
    fragColor = vec4(c.rgb, c.a * alpha);
}
