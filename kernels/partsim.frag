#version 400
// The first gradient at the particle's speed within h_min .. h_max.
in float speed;

uniform float alpha;
uniform float h_max;
uniform float h_min;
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

vec4 Gradient(float v)
{
    float stops[10] = float[10](colorstop_0, colorstop_1, colorstop_2, colorstop_3, colorstop_4, colorstop_5,
                                colorstop_6, colorstop_7, colorstop_8, colorstop_9);
    vec4 colors[10] = vec4[10](colorstop_c0, colorstop_c1, colorstop_c2, colorstop_c3, colorstop_c4,
                               colorstop_c5, colorstop_c6, colorstop_c7, colorstop_c8, colorstop_c9);
    if (v <= stops[0]) {
        return colors[0];
    }
    for (int k = 1; k < 10; k++) {
        if (stops[k] > 1e29) {
            return colors[k - 1];
        }
        if (v <= stops[k]) {
            float t = (v - stops[k - 1]) / max(stops[k] - stops[k - 1], 1e-12);
            return mix(colors[k - 1], colors[k], t);
        }
    }
    return colors[9];
}

void main()
{
    float v = clamp((speed - h_min) / (h_max - h_min), 0.0, 1.0);
    vec4 c = Gradient(v);
    fragColor = vec4(c.rgb, alpha);
}
