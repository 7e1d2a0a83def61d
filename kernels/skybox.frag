#version 400
// Sky (isclouds 0): a gradient from the zenith to a lighter horizon, a sun
// towards iSunDir and a faint variation from iChannel0.
// Clouds (isclouds 1): a march through the slab iCloudHeight to
// iCloudHeight + iCloudThickness over iCloudIter steps, with density from
// iChannel1 drifting with iTime; it stops at the surface seen at this pixel.
in vec3 vDir;

uniform float SResolutionX;
uniform float SResolutionY;
uniform float iTime;
uniform int isclouds;
uniform vec3 iSunDir;
uniform vec3 CameraPosition;
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;

uniform float iCloudHeight;
uniform float iCloudThickness;
uniform int iCloudIter;
uniform float iCloudCover;
uniform vec2 cloudSize;
uniform float cloudRoughness;
uniform float cloudOpacity;
uniform sampler2D iPosX;
uniform sampler2D iPosY;
uniform sampler2D iPosZ;

layout(location = 0) out vec4 outColor;

const vec3 Zenith = vec3(0.16, 0.36, 0.74);
const vec3 Horizon = vec3(0.78, 0.86, 0.95);
const vec3 Ground = vec3(0.62, 0.66, 0.70);
// Map units per repeat of the cloud image at cloudSize 1.
const float CloudScale = 200000.0;

vec3 Sky(vec3 d)
{
    vec3 sun = normalize(iSunDir);
    float up = d.y;
    vec3 c = up >= 0.0 ? mix(Horizon, Zenith, pow(up, 0.6)) : mix(Horizon, Ground, pow(-up, 0.5));
    c += 0.04 * (texture(iChannel0, d.xz / (abs(d.y) + 0.25) * 0.35).rgb - 0.5);
    // A glow that grows towards the sun without saturating, and the disc.
    float toSun = max(dot(d, sun), 0.0);
    c = mix(clamp(c, 0.0, 1.0), vec3(1.0, 0.93, 0.8), 0.55 * pow(toSun, 24.0));
    if (toSun > 0.9993) {
        c = vec3(1.0);
    }
    return c;
}

float Density(vec2 xz)
{
    vec2 uv = xz * cloudSize / CloudScale + vec2(0.004, 0.002) * iTime;
    float n = texture(iChannel1, uv).r;
    n += cloudRoughness * 0.1 * (texture(iChannel1, uv * 5.0).r - 0.5);
    return smoothstep(iCloudCover - 0.08, iCloudCover + 0.2, n);
}

vec4 Clouds(vec3 d)
{
    float y0 = iCloudHeight;
    float y1 = iCloudHeight + iCloudThickness;
    float eye = CameraPosition.y;
    if (abs(d.y) < 1e-4) {
        return vec4(0.0);
    }
    float ta = (y0 - eye) / d.y;
    float tb = (y1 - eye) / d.y;
    float t0 = max(min(ta, tb), 0.0);
    float t1 = max(ta, tb);
    vec2 at = gl_FragCoord.xy / vec2(SResolutionX, SResolutionY);
    float px = texture(iPosX, at).r;
    if (px > -1e25) {
        vec3 p = vec3(px, texture(iPosY, at).r, texture(iPosZ, at).r);
        t1 = min(t1, length(p - vec3(0.0, eye, 0.0)));
    }
    if (t1 <= t0) {
        return vec4(0.0);
    }
    int steps = max(iCloudIter, 1);
    float dt = (t1 - t0) / float(steps);
    float a = 0.0;
    for (int i = 0; i < steps; i++) {
        vec3 w = vec3(CameraPosition.x, eye, CameraPosition.z) + d * (t0 + (float(i) + 0.5) * dt);
        a += (1.0 - a) * Density(w.xz) * min(dt / max(iCloudThickness, 1e-3), 1.0) * 4.0;
        if (a > 0.99) {
            break;
        }
    }
    // Far off the slab thins into haze, which also hides the image's repeats.
    float fade = exp(-t0 / (20.0 * max(iCloudHeight, 1.0)));
    float lit = 0.75 + 0.25 * max(dot(d, normalize(iSunDir)), 0.0);
    return vec4(vec3(lit), clamp(a, 0.0, 1.0) * cloudOpacity * fade);
}

void main()
{
    vec3 d = normalize(vDir);
    outColor = isclouds == 1 ? Clouds(d) : vec4(Sky(d), 1.0);
}
