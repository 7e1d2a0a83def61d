#version 400
// Terrain: each edge is split by its length on screen (one step per 24
// pixels, 1 to 16 steps); patches wholly outside the view are dropped.
layout(vertices = 3) out;

in vec3 vGrid[];
out vec3 tcGrid[];

uniform mat4 CMatrix;
uniform vec2 viewportSize;
uniform vec2 TerrainSize;
uniform float ZScale;
uniform sampler2D TextureD;

const float PixelsPerStep = 24.0;
const float MaxLevel = 16.0;

// The elevation at uv: bilinear over the valid texels only (no elevation,
// -1e30 or anything at or below -1e25, never mixes into a height); 0 where
// none of the four is valid.
float Elevation(vec2 uv)
{
    vec2 size = vec2(textureSize(TextureD, 0));
    vec2 p = clamp(uv * size - 0.5, vec2(0.0), size - 1.0);
    ivec2 i0 = ivec2(floor(p));
    ivec2 i1 = min(i0 + 1, ivec2(size) - 1);
    vec2 f = p - vec2(i0);
    float h[4] = float[4](texelFetch(TextureD, i0, 0).r, texelFetch(TextureD, ivec2(i1.x, i0.y), 0).r,
                          texelFetch(TextureD, ivec2(i0.x, i1.y), 0).r, texelFetch(TextureD, i1, 0).r);
    float w[4] = float[4]((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y);
    float sum = 0.0;
    float weight = 0.0;
    for (int k = 0; k < 4; k++) {
        if (h[k] > -1e25) {
            sum += h[k] * w[k];
            weight += w[k];
        }
    }
    return weight > 0.0 ? sum / weight : 0.0;
}

vec4 ClipOf(vec3 g)
{
    float h = Elevation((g.xz + 1.0) * 0.5) * ZScale;
    return CMatrix * vec4(g.x * TerrainSize.x * 0.5, h, g.z * TerrainSize.y * 0.5, 1.0);
}

float Level(vec4 a, vec4 b)
{
    if (a.w <= 0.0 || b.w <= 0.0) {
        return MaxLevel;
    }
    vec2 sa = (a.xy / a.w * 0.5 + 0.5) * viewportSize;
    vec2 sb = (b.xy / b.w * 0.5 + 0.5) * viewportSize;
    return clamp(distance(sa, sb) / PixelsPerStep, 1.0, MaxLevel);
}

// All three corners beyond one side of the (widened) view volume.
bool Outside(vec4 a, vec4 b, vec4 c)
{
    const float m = 1.5;
    return (a.w <= 0.0 && b.w <= 0.0 && c.w <= 0.0) ||
           (a.x > m * a.w && b.x > m * b.w && c.x > m * c.w) ||
           (a.x < -m * a.w && b.x < -m * b.w && c.x < -m * c.w) ||
           (a.y > m * a.w && b.y > m * b.w && c.y > m * c.w) ||
           (a.y < -m * a.w && b.y < -m * b.w && c.y < -m * c.w);
}

void main()
{
    tcGrid[gl_InvocationID] = vGrid[gl_InvocationID];
    if (gl_InvocationID == 0) {
        vec4 c0 = ClipOf(vGrid[0]);
        vec4 c1 = ClipOf(vGrid[1]);
        vec4 c2 = ClipOf(vGrid[2]);
        if (Outside(c0, c1, c2)) {
            gl_TessLevelOuter[0] = 0.0;
            gl_TessLevelOuter[1] = 0.0;
            gl_TessLevelOuter[2] = 0.0;
            gl_TessLevelInner[0] = 0.0;
            return;
        }
        gl_TessLevelOuter[0] = Level(c1, c2);
        gl_TessLevelOuter[1] = Level(c2, c0);
        gl_TessLevelOuter[2] = Level(c0, c1);
        gl_TessLevelInner[0] = max(gl_TessLevelOuter[0], max(gl_TessLevelOuter[1], gl_TessLevelOuter[2]));
    }
}
