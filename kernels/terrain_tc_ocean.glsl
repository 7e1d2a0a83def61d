#version 400
// Ocean: the edges are measured at sea level.
#join terrain_tc_common.glsl

vec4 ClipOf(vec3 g)
{
    return CMatrix * vec4(g.x * TerrainSize.x * 0.5, 0.0, g.z * TerrainSize.y * 0.5, 1.0);
}
