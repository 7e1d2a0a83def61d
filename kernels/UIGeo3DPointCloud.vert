#version 400
// Points of a cloud in the 3D view: the world point is (x, z, y), y being
// height, placed by the camera matrix.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 color;

uniform mat4 CMatrix;
uniform mat4 matrix;

out vec3 pointcolor;

void main()
{
    pointcolor = color;
    gl_Position = CMatrix * matrix * vec4(position.x, position.z, position.y, 1.0);
}
