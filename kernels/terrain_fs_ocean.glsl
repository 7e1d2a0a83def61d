#version 400
// Ocean: deep water lit by the sun through the wave normals, tinted by a
// noise image, with foam where the second noise is high; position and
// normal for the 3D target's other layers as the terrain writes them.
in vec3 gPos;
in vec2 gUV;
in vec3 gNormal;

uniform vec3 iSunDir;
uniform vec3 CameraPosition;
uniform float iTime;
uniform sampler2D TextureN;
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;

#join terrain_fs_targets.glsl

void main()
{
    // The image's z is up; the world's up is y.
    vec3 t = texture(TextureN, gUV).xyz * 2.0 - 1.0;
    vec3 n = normalize(vec3(t.x, t.z, t.y));
    vec3 sun = normalize(iSunDir);
    vec3 view = normalize(vec3(0.0, CameraPosition.y, 0.0) - gPos);
    float diffuse = max(dot(n, sun), 0.0);
    float spec = pow(max(dot(reflect(-sun, n), view), 0.0), 64.0);
    vec3 deep = vec3(0.02, 0.16, 0.30);
    vec3 tint = texture(iChannel0, gUV * 0.25).rgb;
    float foam = smoothstep(0.72, 0.9, texture(iChannel1, gUV * 0.5 + vec2(0.02, 0.01) * iTime).r);
    vec3 c = deep * (0.35 + 0.65 * diffuse) + 0.08 * tint + vec3(0.9) * spec + vec3(0.85) * foam * 0.35;
    WriteTargets(vec4(clamp(c, 0.0, 1.0), 1.0), gPos, gNormal);
}
