#version 400
// Terrain: the grid point becomes the camera-relative point of its 3D
// window, raised by the window's elevation (none counts as 0).
layout(triangles, equal_spacing, ccw) in;

in vec3 tcGrid[];
out vec3 tePos;
out vec2 teUV;

uniform mat4 CMatrix;
uniform vec2 TerrainSize;
uniform float ZScale;
#join terrain_elevation.glsl

void main()
{
    vec3 g = gl_TessCoord.x * tcGrid[0] + gl_TessCoord.y * tcGrid[1] + gl_TessCoord.z * tcGrid[2];
    vec2 uv = (g.xz + 1.0) * 0.5;
    float h = Elevation(uv) * ZScale;
    tePos = vec3(g.x * TerrainSize.x * 0.5, h, g.z * TerrainSize.y * 0.5);
    teUV = uv;
    gl_Position = CMatrix * vec4(tePos, 1.0);
}
