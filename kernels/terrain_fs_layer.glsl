#version 400
// The 3D target's layout: colour, then position x, y, z (x and z relative to
// the camera) and normal x, y, z; every output with alpha 1. Nothing where
// the layer has no value or where the next finer level draws.
in vec3 gs_position;
in vec2 gs_uv;
in vec3 gs_normal;

uniform vec2 TerrainSizeL;
uniform float ZScale;
uniform sampler2D TextureC;
uniform sampler2D TextureD;
uniform sampler2D TextureDL;

// The texel under uv, unfiltered: filtering would mix values with the no-data -1e30.
float Texel(sampler2D t, vec2 uv)
{
    ivec2 size = textureSize(t, 0);
    return texelFetch(t, clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), 0).r;
}

layout(location = 0) out vec4 out_colour;
layout(location = 1) out vec4 out_px;
layout(location = 2) out vec4 out_py;
layout(location = 3) out vec4 out_pz;
layout(location = 4) out vec4 out_nx;
layout(location = 5) out vec4 out_ny;
layout(location = 6) out vec4 out_nz;

void main()
{
    if (abs(gs_position.x) < TerrainSizeL.x * 0.5 && abs(gs_position.z) < TerrainSizeL.y * 0.5) {
        discard;
    }
    if (any(lessThan(gs_uv, vec2(0.0))) || any(greaterThan(gs_uv, vec2(1.0)))) {
        discard;
    }
    float dl = Texel(TextureDL, gs_uv);
    if (dl <= -1e25) {
        discard;
    }
    // The height of this pixel's own texels: a patch across the layer's edge
    // interpolates between corners with and without the layer.
    float d = Texel(TextureD, gs_uv);
    float h = ZScale * ((d <= -1e25 ? 0.0 : d) + dl);
    out_colour = vec4(texture(TextureC, gs_uv).rgb, 1.0);
    out_px = vec4(gs_position.x, 0.0, 0.0, 1.0);
    out_py = vec4(h, 0.0, 0.0, 1.0);
    out_pz = vec4(gs_position.z, 0.0, 0.0, 1.0);
    out_nx = vec4(gs_normal.x, 0.0, 0.0, 1.0);
    out_ny = vec4(gs_normal.y, 0.0, 0.0, 1.0);
    out_nz = vec4(gs_normal.z, 0.0, 0.0, 1.0);
}
