#version 400
// Tessellation by the on-screen length of each patch edge, about one step per
// ten pixels.
layout(vertices = 3) out;

in vec2 vs_plane[];
out vec2 tc_plane[];

uniform mat4 CMatrix;
uniform vec2 viewportSize;
uniform vec2 TerrainSize;
uniform float ZScale;
uniform sampler2D TextureD;
uniform sampler2D TextureDL;

// The texel under uv, unfiltered: filtering would mix values with the no-data -1e30.
float Texel(sampler2D t, vec2 uv)
{
    ivec2 size = textureSize(t, 0);
    return texelFetch(t, clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), 0).r;
}

// The surface height at a plane point: the level's terrain (0 where it has
// none) plus the layer's value.
float Height(vec2 p)
{
    vec2 uv = p * 0.5 + 0.5;
    float d = Texel(TextureD, uv);
    float dl = Texel(TextureDL, uv);
    return ZScale * ((d <= -1e25 ? 0.0 : d) + (dl <= -1e25 ? 0.0 : dl));
}

vec4 Clip(vec2 p)
{
    return CMatrix * vec4(p.x * TerrainSize.x * 0.5, Height(p), p.y * TerrainSize.y * 0.5, 1.0);
}

float EdgeLevel(vec2 a, vec2 b)
{
    vec4 ca = Clip(a);
    vec4 cb = Clip(b);
    if (ca.w <= 1e-3 || cb.w <= 1e-3) {
        return 16.0;
    }
    vec2 sa = ca.xy / ca.w * 0.5 * viewportSize;
    vec2 sb = cb.xy / cb.w * 0.5 * viewportSize;
    return clamp(length(sa - sb) / 10.0, 1.0, 64.0);
}

void main()
{
    tc_plane[gl_InvocationID] = vs_plane[gl_InvocationID];
    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;
    if (gl_InvocationID == 0) {
        // Outer level i lies opposite corner i.
        float e0 = EdgeLevel(vs_plane[1], vs_plane[2]);
        float e1 = EdgeLevel(vs_plane[2], vs_plane[0]);
        float e2 = EdgeLevel(vs_plane[0], vs_plane[1]);
        gl_TessLevelOuter[0] = e0;
        gl_TessLevelOuter[1] = e1;
        gl_TessLevelOuter[2] = e2;
        gl_TessLevelInner[0] = max(e0, max(e1, e2));
    }
}
