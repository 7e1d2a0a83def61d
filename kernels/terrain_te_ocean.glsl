#version 400
// Ocean: the camera-relative point at sea level 0, raised by the drifting
// wave heights times a swell of 0.5 m (in map units through ZScale).
layout(triangles, equal_spacing, ccw) in;

in vec3 tcGrid[];
out vec3 tePos;
out vec2 teUV;

uniform mat4 CMatrix;
uniform vec3 CameraPosition;
uniform vec2 TerrainSize;
uniform float ZScale;
uniform float iTextureScale;
uniform float iTime;
uniform sampler2D TextureH;

const float SwellAmplitude = 0.5;

void main()
{
    vec3 g = gl_TessCoord.x * tcGrid[0] + gl_TessCoord.y * tcGrid[1] + gl_TessCoord.z * tcGrid[2];
    vec2 rel = vec2(g.x * TerrainSize.x * 0.5, g.z * TerrainSize.y * 0.5);
    vec2 uv = (rel + CameraPosition.xz) / iTextureScale + vec2(0.013, 0.007) * iTime;
    float h = textureLod(TextureH, uv, 0.0).r * SwellAmplitude * ZScale;
    tePos = vec3(rel.x, h, rel.y);
    teUV = uv;
    gl_Position = CMatrix * vec4(tePos, 1.0);
}
