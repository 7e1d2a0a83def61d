#version 400
// One band: the value through the ten-stop ramp (a stop at 1e30 is unused),
// or the grey light of a sun on it (is_hs), with drainage directions over it
// (is_ldd); or raw
// (is_raw), the value times zscale in red for the elevation pass. Missing
// cells (non-finite texels) are discarded.
in vec2 uv;

uniform sampler2D tex;
uniform sampler2D texX;
uniform sampler2D texY;
uniform int is_hs;
uniform int is_ldd;
uniform int is_raw;
uniform int is_legend;
uniform int is_transformedf;
uniform float zscale;
uniform float hs_angle1;
uniform float hs_angle2;
uniform float h_max;
uniform float h_min;
uniform float alpha;
uniform float ul_sizex;
uniform float ul_sizey;
uniform float ul_transx;
uniform float ul_transy;
uniform float ul_pixdx;
uniform float ul_pixdy;
uniform float ug_windowpixsizex;
uniform float ug_windowpixsizey;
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

// Brightness under a sun at azimuth hs_angle1 (degrees clockwise from north)
// and altitude hs_angle2, from central differences of the values times zscale.
float Shade(vec2 t)
{
    vec2 d = vec2(1.0) / vec2(textureSize(tex, 0));
    float c = texture(tex, t).r;
    float l = texture(tex, t - vec2(d.x, 0.0)).r, r = texture(tex, t + vec2(d.x, 0.0)).r;
    float b = texture(tex, t - vec2(0.0, d.y)).r, u = texture(tex, t + vec2(0.0, d.y)).r;
    l = Missing(l) ? c : l; r = Missing(r) ? c : r; b = Missing(b) ? c : b; u = Missing(u) ? c : u;
    // Texture y runs along ul_pixdy, which is negative for north-up rasters.
    float dzdx = zscale * (r - l) / (2.0 * ul_pixdx);
    float dzdy = zscale * (u - b) / (2.0 * ul_pixdy);
    vec3 n = normalize(vec3(-dzdx, -dzdy, 1.0));
    float az = radians(hs_angle1), alt = radians(hs_angle2);
    vec3 sun = vec3(sin(az) * cos(alt), cos(az) * cos(alt), sin(alt));
    return clamp(dot(n, sun), 0.0, 1.0);
}

// Drainage direction v (keypad layout: 8 north, 6 east, 5 a pit) as a dark
// line from the cell's centre towards that neighbour, or a dot for a pit,
// where a cell spans at least 4 pixels. cell: the position in cells; px:
// pixels per cell.
vec4 DrainOver(vec4 colour, vec2 cell, float px, float v)
{
    int code = int(round(v));
    if (px < 4.0 || code < 1 || code > 9) {
        return colour;
    }
    vec2 f = (fract(cell) - 0.5) * px;
    // East and north as cell steps: rows run along ul_pixdy.
    vec2 dir = vec2(float((code - 1) % 3 - 1), float((code - 1) / 3 - 1));
    dir *= vec2(sign(ul_pixdx), sign(ul_pixdy));
    float dist;
    if (code == 5) {
        dist = length(f) - max(1.5, 0.12 * px);
    } else {
        vec2 e = dir * 0.5 * px;
        float h = clamp(dot(f, e) / dot(e, e), 0.0, 1.0);
        dist = length(f - e * h) - 1.0;
    }
    return dist <= 0.0 ? vec4(0.1, 0.1, 0.1, 1.0) : colour;
}

void main()
{
    vec2 t;
    bool inside = RasterUV(t);
    // Derivatives before any fragment leaves.
    vec2 cell = t * vec2(textureSize(tex, 0));
    vec2 w = fwidth(cell);
    if (!inside) {
        discard;
    }
    float v = texture(tex, t).r;
    if (Missing(v) && is_raw == 1) {
        // Linear filtering spreads a missing neighbour's NaN into valid
        // cells: those keep their own value.
        v = texelFetch(tex, ivec2(clamp(floor(t * vec2(textureSize(tex, 0))), vec2(0.0), vec2(textureSize(tex, 0) - 1))), 0).r;
    }
    if (Missing(v)) {
        discard;
    }
    if (is_raw == 1) {
        fragColor = vec4(v * zscale, 0.0, 0.0, 1.0);
        return;
    }
    vec4 colour = RampColor(h_max > h_min ? clamp((v - h_min) / (h_max - h_min), 0.0, 1.0) : 0.0);
    if (is_hs == 1) {
        // A hill shade is grey light on the terrain, without a value legend.
        colour = vec4(vec3(Shade(t)), 1.0);
    }
    if (is_ldd == 1) {
        colour = DrainOver(colour, cell, 1.0 / max(max(w.x, w.y), 1e-12), v);
    }
    fragColor = vec4(colour.rgb, colour.a * alpha);
}
