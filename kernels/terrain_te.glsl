#version 400
// Terrain: the grid point becomes the camera-relative point of its 3D
// window, raised by the window's elevation (none counts as 0).
layout(triangles, equal_spacing, ccw) in;

in vec3 tcGrid[];
out vec3 tePos;
out vec2 teUV;

uniform mat4 CMatrix;
uniform vec2 TerrainSize;
uniform float ZScale;
uniform sampler2D TextureD;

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

void main()
{
    vec3 g = gl_TessCoord.x * tcGrid[0] + gl_TessCoord.y * tcGrid[1] + gl_TessCoord.z * tcGrid[2];
    vec2 uv = (g.xz + 1.0) * 0.5;
    float h = Elevation(uv) * ZScale;
    tePos = vec3(g.x * TerrainSize.x * 0.5, h, g.z * TerrainSize.y * 0.5);
    teUV = uv;
    gl_Position = CMatrix * vec4(tePos, 1.0);
}
