#pragma once

#include <glad/gl.h>

#include <QString>

// The render-target record the manager keeps beside its painters: a folder
// text and the framebuffer and size last given to it. It draws nothing.
class OpenGLTexturePainter
{
public:
    QString m_AssetDir;
    GLuint m_RenderTarget = 0;
    int m_RenderTargetWidth = 0;
    int m_RenderTargetHeight = 0;

    explicit OpenGLTexturePainter(QString assetdir = QString()) : m_AssetDir(std::move(assetdir)) {}

    void UpdateRenderTargetProperties(GLuint target, int width, int height)
    {
        m_RenderTarget = target;
        m_RenderTargetWidth = width;
        m_RenderTargetHeight = height;
    }
};
