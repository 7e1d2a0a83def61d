// Joined by the geometry stages of the terrain, the ocean and a raster layer's
// surface: one upward face normal per triangle.
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

in vec3 tePos[];
in vec2 teUV[];
out vec3 gPos;
out vec2 gUV;
out vec3 gNormal;

void main()
{
    vec3 n = cross(tePos[1] - tePos[0], tePos[2] - tePos[0]);
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
    if (n.y < 0.0) {
        n = -n;
    }
    for (int i = 0; i < 3; i++) {
        gPos = tePos[i];
        gUV = teUV[i];
        gNormal = n;
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
