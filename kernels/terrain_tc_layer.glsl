#version 400
// A raster layer's surface: the edges are measured with the grid point at the
// surface height, about one step per ten pixels.
const float PixelsPerStep = 10.0;
const float MaxLevel = 64.0;
#join terrain_tc_common.glsl
#join terrain_layer_height.glsl

vec4 ClipOf(vec3 g)
{
    return CMatrix * vec4(g.x * TerrainSize.x * 0.5, LayerHeight((g.xz + 1.0) * 0.5), g.z * TerrainSize.y * 0.5, 1.0);
}
