#version 400
// Terrain: the edges are measured with the grid point raised by its elevation.
const float PixelsPerStep = 24.0;
const float MaxLevel = 16.0;
#join terrain_tc_common.glsl
#join terrain_elevation.glsl

uniform float ZScale;

vec4 ClipOf(vec3 g)
{
    float h = Elevation((g.xz + 1.0) * 0.5) * ZScale;
    return CMatrix * vec4(g.x * TerrainSize.x * 0.5, h, g.z * TerrainSize.y * 0.5, 1.0);
}
