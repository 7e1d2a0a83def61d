#version 400
// A raster map's values through the ten-stop colour ramp; missing cells
// (non-finite texels) stay transparent. A stop at 1e30 is unused.
in vec2 uv;
in vec2 mappos;

uniform sampler2D tex;
uniform sampler2D texX;
uniform sampler2D texY;
uniform int is_hs;
uniform int is_ldd;
uniform int is_raw;
uniform int is_legend;
uniform int is_transformedf;
uniform float zscale;
uniform float h_max;
uniform float h_min;
uniform float alpha;
uniform float colorstop_0;
uniform vec4 colorstop_c0;
uniform float colorstop_1;
uniform vec4 colorstop_c1;
uniform float colorstop_2;
uniform vec4 colorstop_c2;
uniform float colorstop_3;
uniform vec4 colorstop_c3;
uniform float colorstop_4;
uniform vec4 colorstop_c4;
uniform float colorstop_5;
uniform vec4 colorstop_c5;
uniform float colorstop_6;
uniform vec4 colorstop_c6;
uniform float colorstop_7;
uniform vec4 colorstop_c7;
uniform float colorstop_8;
uniform vec4 colorstop_c8;
uniform float colorstop_9;
uniform vec4 colorstop_c9;

out vec4 fragColor;

vec4 RampColor(float t)
{
    float s[10] = float[10](colorstop_0, colorstop_1, colorstop_2, colorstop_3, colorstop_4, colorstop_5, colorstop_6, colorstop_7, colorstop_8, colorstop_9);
    vec4 c[10] = vec4[10](colorstop_c0, colorstop_c1, colorstop_c2, colorstop_c3, colorstop_c4, colorstop_c5, colorstop_c6, colorstop_c7, colorstop_c8, colorstop_c9);
    vec4 colour = c[0];
    if (t <= s[0]) {
        return colour;
    }
    for (int i = 1; i < 10; i++) {
        if (s[i] > 1e29) {
            break;
        }
        if (t <= s[i]) {
            float span = s[i] - s[i - 1];
            float f = span > 0.0 ? (t - s[i - 1]) / span : 1.0;
            return mix(c[i - 1], c[i], f);
        }
        colour = c[i];
    }
    return colour;
}

void main()
{
    float v = texture(tex, uv).r;
    if (isnan(v) || isinf(v)) {
        discard;
    }
    float t = h_max > h_min ? clamp((v - h_min) / (h_max - h_min), 0.0, 1.0) : 0.0;
    vec4 colour = RampColor(t);
    fragColor = vec4(colour.rgb, colour.a * alpha);
}
