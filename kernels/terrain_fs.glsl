#version 400
// Terrain: the window's 2D colour, and the position and normal for the 3D
// target's other layers. The middle that the next finer window covers is
// left to it.
in vec3 gPos;
in vec2 gUV;
in vec3 gNormal;

uniform vec2 TerrainSizeL;
uniform sampler2D TextureC;

#join terrain_fs_targets.glsl

void main()
{
    if (TerrainSizeL.x > 0.0 && abs(gPos.x) < TerrainSizeL.x * 0.5 && abs(gPos.z) < TerrainSizeL.y * 0.5) {
        discard;
    }
    WriteTargets(vec4(texture(TextureC, gUV).rgb, 1.0), gPos, gNormal);
}
