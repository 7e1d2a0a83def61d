#version 400
// Terrain: the window's 2D colour, and the position (x and z relative to the
// camera, y absolute) and normal for the 3D target's other layers. The
// middle that the next finer window covers is left to it.
in vec3 gPos;
in vec2 gUV;
in vec3 gNormal;

uniform vec2 TerrainSizeL;
uniform sampler2D TextureC;

layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outPosX;
layout(location = 2) out vec4 outPosY;
layout(location = 3) out vec4 outPosZ;
layout(location = 4) out vec4 outNormalX;
layout(location = 5) out vec4 outNormalY;
layout(location = 6) out vec4 outNormalZ;

void main()
{
    if (TerrainSizeL.x > 0.0 && abs(gPos.x) < TerrainSizeL.x * 0.5 && abs(gPos.z) < TerrainSizeL.y * 0.5) {
        discard;
    }
    outColor = vec4(texture(TextureC, gUV).rgb, 1.0);
    outPosX = vec4(gPos.x, 0.0, 0.0, 1.0);
    outPosY = vec4(gPos.y, 0.0, 0.0, 1.0);
    outPosZ = vec4(gPos.z, 0.0, 0.0, 1.0);
    outNormalX = vec4(gNormal.x, 0.0, 0.0, 1.0);
    outNormalY = vec4(gNormal.y, 0.0, 0.0, 1.0);
    outNormalZ = vec4(gNormal.z, 0.0, 0.0, 1.0);
}
