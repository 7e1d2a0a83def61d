#version 400
uniform vec4 Color1;
uniform float alpha;

out vec4 fragColor;

void main() { fragColor = vec4(Color1.rgb, Color1.a * alpha); }
