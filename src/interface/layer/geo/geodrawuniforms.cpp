/*
 * Looks each uniform up by name on every call and writes it to the program currently in use, so no
 * locations are kept between calls.
 */
#include "interface/layer/geo/geodrawuniforms.h"

#include "interface/layer/geowindowstate.h"

namespace GeoDrawUniforms
{

void SetWindow(GLuint program, const GeoWindowState &s, float transx, float transy)
{
    // A name the program does not declare gives location -1, which glUniform1f ignores.
    const auto f = [program](const char *name, float v) { glUniform1f(glGetUniformLocation(program, name), v); };
    f("ug_windowpixsizex", s.scr_pixwidth);
    f("ug_windowpixsizey", s.scr_pixheight);
    f("ug_windowsizex", s.width);
    f("ug_windowsizey", s.height);
    f("ug_windowhwration", s.scr_ratio);
    f("ug_windowtransx", transx);
    f("ug_windowtransy", transy);
}

void SetIdentity(GLuint program, const char *name)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, identity);
}

} // namespace GeoDrawUniforms
