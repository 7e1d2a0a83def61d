#version 400
// Three bands as red, green and blue, each normalised by its range (0 when
// the band is absent). Missing band 1: transparent.
in vec2 uv;

uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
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
uniform float h1max;
uniform float h1min;
uniform float h2max;
uniform float h2min;
uniform float h3max;
uniform float h3min;

out vec4 fragColor;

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

float Channel(float v, float lo, float hi) { return Missing(v) ? 0.0 : Norm(v, lo, hi); }

void main()
{
    vec2 t;
    if (!RasterUV(t)) {
        discard;
    }
    float r = texture(tex1, t).r;
    if (Missing(r)) {
        discard;
    }
    // An absent band is bound to texture 0, which samples as 0.
    vec3 rgb = vec3(Channel(r, h1min, h1max), Channel(texture(tex2, t).r, h2min, h2max),
                    Channel(texture(tex3, t).r, h3min, h3max));
    fragColor = vec4(rgb, alpha);
}
