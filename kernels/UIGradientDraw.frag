#version 400
// Maps u onto up to ten colour stops the way the colour ramp does on the host:
// below the first stop its colour, at or above the last stop the last colour,
// in between a linear mix. Unused stops are 1e30.
in float u;
uniform float alpha;
uniform float colorstop_0;
uniform float colorstop_1;
uniform float colorstop_2;
uniform float colorstop_3;
uniform float colorstop_4;
uniform float colorstop_5;
uniform float colorstop_6;
uniform float colorstop_7;
uniform float colorstop_8;
uniform float colorstop_9;
uniform vec4 colorstop_c0;
uniform vec4 colorstop_c1;
uniform vec4 colorstop_c2;
uniform vec4 colorstop_c3;
uniform vec4 colorstop_c4;
uniform vec4 colorstop_c5;
uniform vec4 colorstop_c6;
uniform vec4 colorstop_c7;
uniform vec4 colorstop_c8;
uniform vec4 colorstop_c9;
out vec4 fragColor;

void main()
{
    float s[10] = float[10](colorstop_0, colorstop_1, colorstop_2, colorstop_3, colorstop_4,
                            colorstop_5, colorstop_6, colorstop_7, colorstop_8, colorstop_9);
    vec4 c[10] = vec4[10](colorstop_c0, colorstop_c1, colorstop_c2, colorstop_c3, colorstop_c4,
                          colorstop_c5, colorstop_c6, colorstop_c7, colorstop_c8, colorstop_c9);
    int n = 0;
    while (n < 10 && s[n] < 1e30) {
        n++;
    }

    vec4 color;
    if (n == 0) {
        color = vec4(0.0, 0.0, 0.0, 1.0 / 255.0);
    } else {
        int i = 0;
        while (i < n && !(s[i] > u)) {
            i++;
        }
        if (i == 0) {
            color = c[0];
        } else if (i == n) {
            color = c[n - 1];
        } else {
            float d = s[i] - s[i - 1];
            if (!(d > 1e-6)) {
                d = 1e-6;
            }
            color = mix(c[i - 1], c[i], (u - s[i - 1]) / d);
        }
    }
    fragColor = vec4(color.rgb, color.a * alpha);
}
