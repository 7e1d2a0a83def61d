#version 400
// Ocean: the grid point (outer ring out to +-1000) goes on to the tessellation.
layout(location = 0) in vec3 position;

out vec3 vGrid;

void main()
{
    vGrid = position;
}
