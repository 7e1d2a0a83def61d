#version 400
// A raster layer's surface over the terrain: the unit plane's vertices (x, z
// in -1..1) go on to the tessellation.
layout(location = 0) in vec3 position;

out vec3 vGrid;

void main()
{
    vGrid = position;
}
