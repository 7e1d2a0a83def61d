#version 400
// Terrain: one upward face normal per triangle.
#join terrain_gs_common.glsl
