#version 400
// Terrain: the grid point in [-1, 1]^2 goes on to the tessellation.
layout(location = 0) in vec3 position;

out vec3 vGrid;

void main()
{
    vGrid = position;
}
