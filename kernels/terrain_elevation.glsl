// Joined by the terrain's tessellation stages.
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
