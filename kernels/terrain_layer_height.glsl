// Joined by a raster layer's surface stages: the surface stands on its
// level's terrain, so a water depth floats on the DEM.
uniform float ZScale;
uniform sampler2D TextureD;
uniform sampler2D TextureDL;

// The texel under uv, unfiltered: filtering would mix values with the no-data -1e30.
float Texel(sampler2D t, vec2 uv)
{
    ivec2 size = textureSize(t, 0);
    return texelFetch(t, clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), 0).r;
}

// The surface height at uv in view units: the level's terrain plus the
// layer's value, each 0 where it has none.
float LayerHeight(vec2 uv)
{
    float d = Texel(TextureD, uv);
    float dl = Texel(TextureDL, uv);
    return ZScale * ((d <= -1e25 ? 0.0 : d) + (dl <= -1e25 ? 0.0 : dl));
}
