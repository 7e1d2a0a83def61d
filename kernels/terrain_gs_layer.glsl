#version 400
// A raster layer's surface: one upward face normal per triangle.
#join terrain_gs_common.glsl
