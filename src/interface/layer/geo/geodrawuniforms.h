#pragma once

#include <glad/gl.h>

class GeoWindowState;

// Uniforms that every 2D geo layer program receives in the same naming; the
// program must be in use.
namespace GeoDrawUniforms
{

// "ug_windowpixsizex/y", "ug_windowsizex/y", "ug_windowhwration" from the
// state, and "ug_windowtransx/y" = the given translation.
void SetWindow(GLuint program, const GeoWindowState &s, float transx, float transy);
// The 4 x 4 identity under the given name, not transposed.
void SetIdentity(GLuint program, const char *name);

} // namespace GeoDrawUniforms
