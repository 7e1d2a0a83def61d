#version 400
// Places each tessellated point: relative to the camera in x and z, at the
// level's terrain height plus the layer's value (the layer stands on that
// level's terrain, so a water depth floats on the DEM).
layout(triangles, equal_spacing, ccw) in;

in vec2 tc_plane[];
out vec3 te_position;
out vec2 te_uv;

uniform mat4 CMatrix;
uniform vec2 TerrainSize;
uniform float ZScale;
uniform sampler2D TextureD;
uniform sampler2D TextureDL;

// The texel under uv, unfiltered: filtering would mix values with the no-data -1e30.
float Texel(sampler2D t, vec2 uv)
{
    ivec2 size = textureSize(t, 0);
    return texelFetch(t, clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), 0).r;
}

void main()
{
    vec2 p = gl_TessCoord.x * tc_plane[0] + gl_TessCoord.y * tc_plane[1] + gl_TessCoord.z * tc_plane[2];
    vec2 uv = p * 0.5 + 0.5;
    float d = Texel(TextureD, uv);
    float dl = Texel(TextureDL, uv);
    float h = ZScale * ((d <= -1e25 ? 0.0 : d) + (dl <= -1e25 ? 0.0 : dl));
    te_position = vec3(p.x * TerrainSize.x * 0.5, h, p.y * TerrainSize.y * 0.5);
    te_uv = uv;
    gl_Position = CMatrix * vec4(te_position, 1.0);
}
