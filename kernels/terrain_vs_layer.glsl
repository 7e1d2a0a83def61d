#version 400
// A raster layer's surface over the terrain: the unit plane's vertices (x, z
// in -1..1) as patch corners.
layout(location = 0) in vec3 position;

out vec2 vs_plane;

void main()
{
    vs_plane = position.xz;
    gl_Position = vec4(position, 1.0);
}
