#version 400
// A raster layer's surface: the grid point becomes the camera-relative point
// in x and z, at the surface height.
layout(triangles, equal_spacing, ccw) in;

in vec3 tcGrid[];
out vec3 tePos;
out vec2 teUV;

uniform mat4 CMatrix;
uniform vec2 TerrainSize;
#join terrain_layer_height.glsl

void main()
{
    vec3 g = gl_TessCoord.x * tcGrid[0] + gl_TessCoord.y * tcGrid[1] + gl_TessCoord.z * tcGrid[2];
    teUV = (g.xz + 1.0) * 0.5;
    tePos = vec3(g.x * TerrainSize.x * 0.5, LayerHeight(teUV), g.z * TerrainSize.y * 0.5);
    gl_Position = CMatrix * vec4(tePos, 1.0);
}
