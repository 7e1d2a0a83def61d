#version 400
uniform vec4 inColor;
out vec4 fragColor;

void main()
{
    fragColor = inColor;
}
