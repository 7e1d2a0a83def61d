#version 400
// Ocean: the edges are measured at sea level.
const float PixelsPerStep = 24.0;
const float MaxLevel = 16.0;
#join terrain_tc_common.glsl

vec4 ClipOf(vec3 g)
{
    return CMatrix * vec4(g.x * TerrainSize.x * 0.5, 0.0, g.z * TerrainSize.y * 0.5, 1.0);
}
