#version 400
// A raster layer's surface: its colour, and the position and normal for the
// 3D target's other layers. Nothing where the layer has no value or where the
// next finer level draws.
in vec3 gPos;
in vec2 gUV;
in vec3 gNormal;

uniform vec2 TerrainSizeL;
uniform sampler2D TextureC;

#join terrain_layer_height.glsl
#join terrain_fs_targets.glsl

void main()
{
    if (abs(gPos.x) < TerrainSizeL.x * 0.5 && abs(gPos.z) < TerrainSizeL.y * 0.5) {
        discard;
    }
    if (any(lessThan(gUV, vec2(0.0))) || any(greaterThan(gUV, vec2(1.0)))) {
        discard;
    }
    if (Texel(TextureDL, gUV) <= -1e25) {
        discard;
    }
    // The height of this pixel's own texels: a patch across the layer's edge
    // interpolates between corners with and without the layer.
    WriteTargets(vec4(texture(TextureC, gUV).rgb, 1.0), vec3(gPos.x, LayerHeight(gUV), gPos.z), gNormal);
}
