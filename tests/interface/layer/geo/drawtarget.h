#pragma once

// A one-sample render target for layer draw tests, bound as a pass binds its
// target, read back after the draw.

#include "interface/layer/geowindowstate.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "support/gltestcontext.h"

#include <vector>

namespace layertest {

class DrawTarget
{
public:
    // Colour attachment 0 as RGBA8 (or R32F), then `data` R32F attachments.
    DrawTarget(int w, int h, bool r32 = false, int data = 0) : m_W(w), m_H(h)
    {
        if (r32) {
            m_Target.CreateR32(w, h, 0, data);
        } else {
            m_Target.CreateRGBA8(w, h, 0, data);
        }
        m_Target.SetAsTarget();
        glViewport(0, 0, w, h);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, black);
        const float marker[4] = {-7.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 1; i <= data; i++) {
            glClearBufferfv(GL_COLOR, i, marker);
        }
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        // As a 2D pass leaves it: bound, colour attachment 0 alone.
        glBindFramebuffer(GL_FRAMEBUFFER, m_Target.fb_MSAAId);
        const GLenum first = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &first);
    }
    ~DrawTarget()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_Target.Destroy();
    }
    DrawTarget(const DrawTarget &) = delete;
    DrawTarget &operator=(const DrawTarget &) = delete;

    // The value every data attachment was cleared to.
    static constexpr float DataMarker = -7.0f;

    OpenGLCLMSAARenderTarget *Target() { return &m_Target; }
    GeoWindowState In(GeoWindowState s)
    {
        s.GL_FrameBuffer = &m_Target;
        s.GL_PrimaryFrameBuffer = &m_Target;
        return s;
    }
    krztest::RGBA8Image Pixels() { return krztest::ReadTextureRGBA8(m_Target.GetTexture(0), m_W, m_H); }
    std::vector<float> Red(int attachment = 0)
    {
        return krztest::ReadTextureRed32F(m_Target.GetTexture(attachment), m_W, m_H);
    }
    // Depth at (x, y), bottom row first.
    float Depth(int x, int y)
    {
        float d = 0.0f;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Target.fb_MSAAId);
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return d;
    }

private:
    OpenGLCLMSAARenderTarget m_Target;
    int m_W;
    int m_H;
};

} // namespace layertest
