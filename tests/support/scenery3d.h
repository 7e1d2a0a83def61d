#pragma once

#include "interface/glplot/gl3dcamera.h"
#include "interface/layer/geowindowstate.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "support/gltestcontext.h"

#include <glad/gl.h>

#include <vector>

namespace krztest {

// A 3D view state of its own for drawing one scenery layer: a target with the
// 3D target's layers (colour, then positions 1-3 and normals 4-6 as floats),
// a camera at height 100 above the origin looking along dir, and one 3D
// window of 200 x 100 map units centred on (10, 20). GL context current.
class Scenery3D
{
public:
    int width;
    int height;
    OpenGLCLMSAARenderTarget target;
    GL3DCamera camera;
    GeoWindowState s;

    Scenery3D(int w, int h, KRZVector3 dir) : width(w), height(h)
    {
        target.Create(w, h, 1, GL_RGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 6);
        camera.aspect = static_cast<double>(w) / h;
        camera.m_Position = KRZVector3(0.0f, 100.0f, 0.0f);
        camera.m_ViewDir = dir.Normalize();
        camera.SetCurrentMatrix();
        s.is_3d = true;
        s.Camera3D = &camera;
        s.GL_FrameBuffer = &target;
        s.GL_PrimaryFrameBuffer = &target;
        s.scr_pixwidth = s.scr_width = static_cast<float>(w);
        s.scr_pixheight = s.scr_height = static_cast<float>(h);
        s.GL_FrameBuffer3DWindow = {BoundingBox(-90.0, 110.0, -30.0, 70.0)};
        Clear();
    }
    ~Scenery3D() { target.Destroy(); }
    Scenery3D(const Scenery3D &) = delete;
    Scenery3D &operator=(const Scenery3D &) = delete;

    // Grey colour, no surface in the float layers, the viewport on the target.
    void Clear()
    {
        target.ClearAll();
        glBindFramebuffer(GL_FRAMEBUFFER, target.fb_MSAAId);
        const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, grey);
        glViewport(0, 0, width, height);
    }
    RGBA8Image Colour()
    {
        target.BlitToTexture();
        return ReadTextureRGBA8(target.GetTexture(0), width, height);
    }
    std::vector<float> Layer(int i)
    {
        target.BlitToTexture();
        return ReadTextureRed32F(target.GetTexture(i), width, height);
    }
};

// Uniform values of a program as it holds them now.
inline std::vector<float> UniformFloats(GLuint program, const char *name, int count)
{
    std::vector<float> v(static_cast<size_t>(count), -12345.0f);
    const GLint loc = glGetUniformLocation(program, name);
    if (loc >= 0) {
        glGetUniformfv(program, loc, v.data());
    }
    return v;
}
inline int UniformInt(GLuint program, const char *name)
{
    GLint v = -12345;
    const GLint loc = glGetUniformLocation(program, name);
    if (loc >= 0) {
        glGetUniformiv(program, loc, &v);
    }
    return v;
}

} // namespace krztest
