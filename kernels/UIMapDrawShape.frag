#version 400
// The paint editor's brush footprint over one band: white, its alpha falling
// with the brush weight, nothing outside the footprint or over missing cells.
// The operation is not shown; the range and ramp uniforms are declared for
// the editor's common binding and not read.
in vec2 uv;

uniform sampler2D tex;
uniform sampler2D texX;
uniform sampler2D texY;
uniform int is_legend;
uniform int is_raw;
uniform int is_transformed;
uniform int is_transformedf;
uniform int is_ldd;
uniform int edit_shapetype;
uniform float h_max;
uniform float h_min;
uniform float alpha;
uniform float tr_sizex;
uniform float tr_sizey;
uniform float tr_transx;
uniform float tr_transy;
uniform float edit_cx;
uniform float edit_cy;
uniform float edit_sx;
uniform float edit_sy;
uniform float edit_ff;
uniform float edit_value;
uniform float ul_sizex;
uniform float ul_sizey;
uniform float ul_transx;
uniform float ul_transy;
uniform float ul_pixx;
uniform float ul_pixy;
uniform float ul_pixdx;
uniform float ul_pixdy;
uniform float ug_windowpixsizex;
uniform float ug_windowpixsizey;
uniform float ug_windowsizex;
uniform float ug_windowsizey;
uniform float ug_windowhwration;
uniform float ug_windowtransx;
uniform float ug_windowtransy;
uniform float ug_scrwidth;
uniform float ug_scrheight;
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

// The texture position of this fragment and its point in the layer's CRS;
// false outside the raster.
bool LayerPoint(out vec2 t, out vec2 p)
{
    t = uv;
    if (is_transformedf == 1) {
        vec2 f = gl_FragCoord.xy / vec2(ug_windowpixsizex, ug_windowpixsizey);
        p = vec2(texture(texX, f).r, texture(texY, f).r);
        t = vec2((p.x - (ul_transx - 0.5 * ul_sizex)) / ul_sizex, (p.y - (ul_transy - 0.5 * ul_sizey)) / ul_sizey);
    } else {
        p = vec2(ul_transx - 0.5 * ul_sizex + t.x * ul_sizex, ul_transy - 0.5 * ul_sizey + t.y * ul_sizey);
    }
    return t.x >= 0.0 && t.x <= 1.0 && t.y >= 0.0 && t.y <= 1.0;
}

// The corner point (west + column * cell width, north + row * cell height)
// of the cell under texture position t, where the painting tests the cell:
// the rectangle's preview then covers exactly the cells a click paints.
vec2 CellCorner(vec2 t)
{
    vec2 cells = vec2(ul_pixx, ul_pixy);
    vec2 index = min(floor(t * cells), cells - 1.0);
    return vec2(ul_transx - 0.5 * ul_sizex, ul_transy - 0.5 * ul_sizey) + index * vec2(ul_pixdx, ul_pixdy);
}

// The brush weight at p (the fragment's layer point; the rectangle tests
// the corner of the cell under t), negative outside the footprint.
float Weight(vec2 p, vec2 t)
{
    if (edit_shapetype != 1) {
        p = CellCorner(t);
    }
    vec2 d = abs(p - vec2(edit_cx, edit_cy));
    if (edit_shapetype == 1) {
        vec2 q = d / max(vec2(edit_sx, edit_sy) * 0.5, vec2(1e-30));
        float r = sqrt(dot(q, q));
        if (r >= 1.0) {
            return -1.0;
        }
        return edit_ff > 0.0 ? pow(1.0 - r, edit_ff) : 1.0;
    }
    if (d.x >= 0.5 * edit_sx || d.y >= 0.5 * edit_sy) {
        return -1.0;
    }
    float m = max(d.y / max(edit_sy, 1e-30), d.x / max(edit_sx, 1e-30));
    return edit_ff > 0.0 ? pow(clamp(1.0 - 2.0 * m, 0.0, 1.0), edit_ff) : 1.0;
}

void main()
{
    vec2 t;
    vec2 p;
    if (!LayerPoint(t, p)) {
        discard;
    }
    float v = texture(tex, t).r;
    float w = Weight(p, t);
    if (isnan(v) || isinf(v) || w < 0.0) {
        discard;
    }
    fragColor = vec4(1.0, 1.0, 1.0, 0.5 * w * alpha);
}
