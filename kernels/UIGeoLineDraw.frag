#version 400
// "Color1", or "Color2" where the running length, in line widths and modulo
// "patterntotal", falls in an even-numbered interval of the cumulative
// dash table "pattern".
in float run;

uniform vec4 Color1;
uniform vec4 Color2;
uniform mat4 pattern;
uniform float patterntotal;
uniform float alpha;

out vec4 fragColor;

void main()
{
    vec4 c = Color1;
    if (patterntotal > 0.0) {
        float m = mod(run, patterntotal);
        for (int k = 0; k < 16; k++) {
            float edge = pattern[k / 4][k % 4];
            if (edge > 0.0 && m < edge) {
                if (k % 2 == 0) {
                    c = Color2;
                }
                break;
            }
        }
    }
    fragColor = vec4(c.rgb, c.a * alpha);
}
