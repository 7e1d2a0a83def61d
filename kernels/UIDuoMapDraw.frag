#version 400
// Two bands: band 1 through gradient 1, band 2's gradient-2 colour over it by
// its alpha (band 2 / band 1 when fractional); or, as velocity, the speed of
// (band 1 east, band 2 north) with black arrows. Missing band 1: transparent.
in vec2 uv;

uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D texX;
uniform sampler2D texY;
uniform int is_transformedf;
uniform int is_ldd;
uniform float ul_sizex;
uniform float ul_sizey;
uniform float ul_transx;
uniform float ul_transy;
uniform float ul_pixdx;
uniform float ul_pixdy;
uniform float ug_windowpixsizex;
uniform float ug_windowpixsizey;
uniform float alpha;
uniform int is_raw;
uniform int is_hs;
uniform int is_vel;
uniform int is_fractional;
uniform float vel_spacing;
uniform float hs_angle1;
uniform float hs_angle2;
uniform float h_max;
uniform float h_min;
uniform float h_max2;
uniform float h_min2;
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
uniform float colorstop2_0;
uniform vec4 colorstop2_c0;
uniform float colorstop2_1;
uniform vec4 colorstop2_c1;
uniform float colorstop2_2;
uniform vec4 colorstop2_c2;
uniform float colorstop2_3;
uniform vec4 colorstop2_c3;
uniform float colorstop2_4;
uniform vec4 colorstop2_c4;
uniform float colorstop2_5;
uniform vec4 colorstop2_c5;
uniform float colorstop2_6;
uniform vec4 colorstop2_c6;
uniform float colorstop2_7;
uniform vec4 colorstop2_c7;
uniform float colorstop2_8;
uniform vec4 colorstop2_c8;
uniform float colorstop2_9;
uniform vec4 colorstop2_c9;

out vec4 fragColor;

vec4 Ramp1(float t)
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
            return mix(c[i - 1], c[i], span > 0.0 ? (t - s[i - 1]) / span : 1.0);
        }
        colour = c[i];
    }
    return colour;
}

vec4 Ramp2(float t)
{
    float s[10] = float[10](colorstop2_0, colorstop2_1, colorstop2_2, colorstop2_3, colorstop2_4, colorstop2_5, colorstop2_6, colorstop2_7, colorstop2_8, colorstop2_9);
    vec4 c[10] = vec4[10](colorstop2_c0, colorstop2_c1, colorstop2_c2, colorstop2_c3, colorstop2_c4, colorstop2_c5, colorstop2_c6, colorstop2_c7, colorstop2_c8, colorstop2_c9);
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
            return mix(c[i - 1], c[i], span > 0.0 ? (t - s[i - 1]) / span : 1.0);
        }
        colour = c[i];
    }
    return colour;
}

// The texture position of this fragment; false outside the raster.
bool RasterUV(out vec2 t)
{
    t = uv;
    if (is_transformedf == 1) {
        vec2 f = gl_FragCoord.xy / vec2(ug_windowpixsizex, ug_windowpixsizey);
        vec2 p = vec2(texture(texX, f).r, texture(texY, f).r);
        t = vec2((p.x - (ul_transx - 0.5 * ul_sizex)) / ul_sizex, (p.y - (ul_transy - 0.5 * ul_sizey)) / ul_sizey);
    }
    return t.x >= 0.0 && t.x <= 1.0 && t.y >= 0.0 && t.y <= 1.0;
}

bool Missing(float v) { return isnan(v) || isinf(v); }

float Norm(float v, float lo, float hi) { return hi > lo ? clamp((v - lo) / (hi - lo), 0.0, 1.0) : 0.0; }

// Grey of a sun at azimuth hs_angle1 (degrees clockwise from north) and
// altitude hs_angle2 over band 1 by central differences.
float Shade(vec2 t)
{
    vec2 d = vec2(1.0) / vec2(textureSize(tex1, 0));
    float c = texture(tex1, t).r;
    float l = texture(tex1, t - vec2(d.x, 0.0)).r, r = texture(tex1, t + vec2(d.x, 0.0)).r;
    float b = texture(tex1, t - vec2(0.0, d.y)).r, u = texture(tex1, t + vec2(0.0, d.y)).r;
    l = Missing(l) ? c : l; r = Missing(r) ? c : r; b = Missing(b) ? c : b; u = Missing(u) ? c : u;
    // Texture y runs along ul_pixdy, which is negative for north-up rasters.
    float dzdx = (r - l) / (2.0 * ul_pixdx);
    float dzdy = (u - b) / (2.0 * ul_pixdy);
    vec3 n = normalize(vec3(-dzdx, -dzdy, 1.0));
    float az = radians(hs_angle1), alt = radians(hs_angle2);
    vec3 sun = vec3(sin(az) * cos(alt), cos(az) * cos(alt), sin(alt));
    return clamp(dot(n, sun), 0.0, 1.0);
}

// Distance of p from an arrow along dir (unit) of the given length centred on 0.
float Arrow(vec2 p, vec2 dir, float len)
{
    vec2 q = vec2(dot(p, dir), dot(p, vec2(-dir.y, dir.x)));
    float shaft = (abs(q.x) <= 0.5 * len) ? abs(q.y) : 1e9;
    vec2 tip = vec2(0.5 * len, 0.0) - q;
    float head = (tip.x >= 0.0 && tip.x <= 0.3 * len) ? abs(abs(q.y) - 0.5 * tip.x) : 1e9;
    return min(shaft, head);
}

void main()
{
    vec2 t;
    if (!RasterUV(t)) {
        discard;
    }
    float v1 = texture(tex1, t).r;
    float v2 = texture(tex2, t).r;
    if (Missing(v1)) {
        discard;
    }
    vec4 colour;
    if (is_vel == 1) {
        float speed = Missing(v2) ? abs(v1) : length(vec2(v1, v2));
        float top = max(max(abs(h_max), abs(h_min)), max(abs(h_max2), abs(h_min2)));
        colour = Ramp1(Norm(speed, 0.0, top));
        if (vel_spacing >= 4.0 && !Missing(v2) && speed > 0.0) {
            vec2 cell = floor(gl_FragCoord.xy / vel_spacing) * vel_spacing + 0.5 * vel_spacing;
            vec2 dir = vec2(v1, v2) / speed;
            if (Arrow(gl_FragCoord.xy - cell, dir, 0.9 * vel_spacing * clamp(speed / max(top, 1e-30), 0.2, 1.0)) < 1.0) {
                colour = vec4(0.0, 0.0, 0.0, 1.0);
            }
        }
    } else {
        colour = Ramp1(Norm(v1, h_min, h_max));
        if (!Missing(v2)) {
            float w = is_fractional == 1 ? (v1 > 0.0 ? v2 / v1 : 0.0) : v2;
            float lo = is_fractional == 1 ? 0.0 : h_min2;
            float hi = is_fractional == 1 ? 1.0 : h_max2;
            vec4 over = Ramp2(Norm(w, lo, hi));
            colour = vec4(mix(colour.rgb, over.rgb, over.a), max(colour.a, over.a));
        }
    }
    if (is_hs == 1) {
        colour.rgb *= Shade(t);
    }
    fragColor = vec4(colour.rgb, colour.a * alpha);
}
