// Joined by the tessellation control stages of the terrain, the ocean and a
// raster layer's surface, which give PixelsPerStep, MaxLevel and ClipOf, the
// clip position of a grid point: each edge is split by its length on screen
// (one step per PixelsPerStep pixels, 1 to MaxLevel steps); patches wholly
// outside the view are dropped.
layout(vertices = 3) out;

in vec3 vGrid[];
out vec3 tcGrid[];

uniform mat4 CMatrix;
uniform vec2 viewportSize;
uniform vec2 TerrainSize;

vec4 ClipOf(vec3 g);

float Level(vec4 a, vec4 b)
{
    if (a.w <= 0.0 || b.w <= 0.0) {
        return MaxLevel;
    }
    vec2 sa = (a.xy / a.w * 0.5 + 0.5) * viewportSize;
    vec2 sb = (b.xy / b.w * 0.5 + 0.5) * viewportSize;
    return clamp(distance(sa, sb) / PixelsPerStep, 1.0, MaxLevel);
}

// All three corners beyond one side of the (widened) view volume.
bool Outside(vec4 a, vec4 b, vec4 c)
{
    const float m = 1.5;
    return (a.w <= 0.0 && b.w <= 0.0 && c.w <= 0.0) ||
           (a.x > m * a.w && b.x > m * b.w && c.x > m * c.w) ||
           (a.x < -m * a.w && b.x < -m * b.w && c.x < -m * c.w) ||
           (a.y > m * a.w && b.y > m * b.w && c.y > m * c.w) ||
           (a.y < -m * a.w && b.y < -m * b.w && c.y < -m * c.w);
}

void main()
{
    tcGrid[gl_InvocationID] = vGrid[gl_InvocationID];
    if (gl_InvocationID == 0) {
        vec4 c0 = ClipOf(vGrid[0]);
        vec4 c1 = ClipOf(vGrid[1]);
        vec4 c2 = ClipOf(vGrid[2]);
        if (Outside(c0, c1, c2)) {
            gl_TessLevelOuter[0] = 0.0;
            gl_TessLevelOuter[1] = 0.0;
            gl_TessLevelOuter[2] = 0.0;
            gl_TessLevelInner[0] = 0.0;
            return;
        }
        gl_TessLevelOuter[0] = Level(c1, c2);
        gl_TessLevelOuter[1] = Level(c2, c0);
        gl_TessLevelOuter[2] = Level(c0, c1);
        gl_TessLevelInner[0] = max(gl_TessLevelOuter[0], max(gl_TessLevelOuter[1], gl_TessLevelOuter[2]));
    }
}
