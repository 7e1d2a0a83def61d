#version 400
// Ocean: one upward face normal per triangle.
#join terrain_gs_common.glsl
