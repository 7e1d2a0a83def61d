// Joined by the fragment stages of the terrain, the ocean and a raster layer's
// surface: the colour, and the position (x and z relative to the camera, y
// absolute) and normal for the 3D target's other layers.
layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outPosX;
layout(location = 2) out vec4 outPosY;
layout(location = 3) out vec4 outPosZ;
layout(location = 4) out vec4 outNormalX;
layout(location = 5) out vec4 outNormalY;
layout(location = 6) out vec4 outNormalZ;

void WriteTargets(vec4 color, vec3 pos, vec3 normal)
{
    outColor = color;
    outPosX = vec4(pos.x, 0.0, 0.0, 1.0);
    outPosY = vec4(pos.y, 0.0, 0.0, 1.0);
    outPosZ = vec4(pos.z, 0.0, 0.0, 1.0);
    outNormalX = vec4(normal.x, 0.0, 0.0, 1.0);
    outNormalY = vec4(normal.y, 0.0, 0.0, 1.0);
    outNormalZ = vec4(normal.z, 0.0, 0.0, 1.0);
}
