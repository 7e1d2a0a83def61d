#version 400
// Adds each triangle's upward normal.
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

in vec3 te_position[];
in vec2 te_uv[];
out vec3 gs_position;
out vec2 gs_uv;
out vec3 gs_normal;

void main()
{
    vec3 n = cross(te_position[1] - te_position[0], te_position[2] - te_position[0]);
    float l = length(n);
    n = l > 0.0 ? n / l : vec3(0.0, 1.0, 0.0);
    if (n.y < 0.0) {
        n = -n;
    }
    for (int i = 0; i < 3; ++i) {
        gs_position = te_position[i];
        gs_uv = te_uv[i];
        gs_normal = n;
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
