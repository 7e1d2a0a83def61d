#version 400
// Sky and clouds: the cube around the camera, at the far plane; the
// direction of each corner goes on to the fragments.
layout(location = 0) in vec3 position;

uniform mat4 CMatrix;

out vec3 vDir;

void main()
{
    vDir = position;
    gl_Position = (CMatrix * vec4(position, 1.0)).xyww;
}
